#ifndef KOVA_SCRIPT_RUNNER_H
#define KOVA_SCRIPT_RUNNER_H

// The script runner behind KOVA_SCRIPT: attached to a display as its idle hook, it performs the
// next step each time the program waits for input; after the last step the display reports that
// no more input will come, so the program's loop ends. A failed step ends the program with a
// message naming the step and exit status 1 (unless a failure handler is set).

#include "platform/display/backend.h"
#include "platform/script/script.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kova::pm::script {

// Called with the complete failure message ("script FILE:LINE: STEP: reason").
using FailureHandler = std::function<void(const std::string& message)>;

class ScriptRunner {
public:
    ScriptRunner(std::string name, std::vector<ParsedStep> steps, std::unique_ptr<ScriptHost> host,
                 display::Backend& backend);

    // The idle hook's work.
    display::IdleAnswer OnIdle(uint64_t deadline);

    bool Finished() const { return next_ >= steps_.size(); }
    bool HasFailed() const { return failed_; }
    size_t NextStep() const { return next_; }
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
    display::Backend& Backend() { return context_.backend(); }

private:
    std::string name_;
    std::vector<ParsedStep> steps_;
    std::unique_ptr<ScriptHost> host_;
    ScriptContext context_;
    size_t next_ = 0;
    bool stepStarted_ = false;
    bool failed_ = false;
    bool doneReported_ = false;
    FailureHandler onFailure_;
};

// Parses `text` and attaches a runner to `backend` (replacing any attached one). `name` names
// the script in messages. `host` nullptr: the window-call host. Answers the runner, owned by
// the display's idle hook (it goes with the display, or at DetachScript), or nullptr with
// `error` set.
ScriptRunner* AttachScript(display::Backend& backend, const std::string& name,
                           const std::string& text, std::unique_ptr<ScriptHost> host,
                           std::string* error);

// Reads and attaches a script file; false with `error` set.
bool AttachScriptFile(display::Backend& backend, const std::string& path, std::string* error);

// Removes the attached runner from its display, if any.
void DetachScript();

// The attached runner, or nullptr.
ScriptRunner* ActiveScript();

} // namespace kova::pm::script

#endif

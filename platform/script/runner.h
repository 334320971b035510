#ifndef KOVA_SCRIPT_RUNNER_H
#define KOVA_SCRIPT_RUNNER_H

// The script runner behind KOVA_SCRIPT: attached to a display as its idle hook, it performs the
// next step each time the program waits for input; after the last step the display reports that
// no more input will come, so the program's loop ends. A failed step ends the program with a
// message naming the step and exit status 1 (unless a failure handler is set). A run passes only
// when every step was performed: a program that ends before its script's last step fails with
// the first step not performed, unless that step is `expect end`, which is performed by the
// program ending there (and fails if the program waits for input instead).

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
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The idle hook's work.
    display::IdleAnswer OnIdle(uint64_t deadline);

    bool Finished() const { return next_ >= steps_.size(); }
    bool HasFailed() const { return failed_; }
    size_t NextStep() const { return next_; }
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
    display::Backend& Backend() { return context_.backend(); }

    // What is wrong if the program ends now: "script FILE:LINE: step N \"TEXT\" was not
    // performed: the program ended"; empty when every step was performed, when the next step is
    // `expect end`, or when the run has already failed (and said so).
    std::string EndReport() const;

    // Makes the program's end part of the run (for the attached runner): when the process exits
    // while EndReport() has something to say (this runner still attached, or gone with its display
    // before the exit), the report is written to standard error and the exit status becomes 1.
    void WatchProgramEnd();

private:
    void Fail(const ParsedStep& step, const std::string& why);

    std::string name_;
    std::vector<ParsedStep> steps_;
    std::unique_ptr<ScriptHost> host_;
    ScriptContext context_;
    size_t next_ = 0;
    bool stepStarted_ = false;
    bool failed_ = false;
    bool doneReported_ = false;
    bool performing_ = false; // inside a step: a wait for input now would re-enter the runner
    bool watched_ = false;
    FailureHandler onFailure_;
};

// Parses `text` and attaches a runner to `backend` (replacing any attached one). `name` names
// the script in messages. `host` nullptr: the window-call host. Answers the runner, owned by
// the display's idle hook (it goes with the display, or at DetachScript), or nullptr with
// `error` set.
ScriptRunner* AttachScript(display::Backend& backend, const std::string& name,
                           const std::string& text, std::unique_ptr<ScriptHost> host,
                           std::string* error);

// Reads and attaches a script file as the program's run: the program's end is watched (see
// WatchProgramEnd). False with `error` set when the file cannot be read to its end or parsed.
bool AttachScriptFile(display::Backend& backend, const std::string& path, std::string* error);

// Removes the attached runner from its display, if any.
void DetachScript();

// The attached runner, or nullptr.
ScriptRunner* ActiveScript();

} // namespace kova::pm::script

#endif

#include "platform/script/runner.h"

#include "platform/core/trace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kova::pm::script {

namespace {

// The display's idle hook owns the runner, so the runner lives exactly as long as its display
// keeps it; this only watches it.
std::weak_ptr<ScriptRunner>& Current() {
    static std::weak_ptr<ScriptRunner> current;
    return current;
}

} // namespace

ScriptRunner::ScriptRunner(std::string name, std::vector<ParsedStep> steps,
                           std::unique_ptr<ScriptHost> host, display::Backend& backend)
    : name_(std::move(name)), steps_(std::move(steps)), host_(std::move(host)),
      context_(backend, *host_) {
    // Pointer steps start from the display's idea of the pointer, if it has one.
    const SIZEL screen = backend.ScreenSize();
    context_.SetPointer({screen.cx / 2, screen.cy / 2});
}

display::IdleAnswer ScriptRunner::OnIdle(uint64_t deadline) {
    while (!failed_ && next_ < steps_.size()) {
        ParsedStep& current = steps_[next_];
        if (!stepStarted_) {
            if (current.step->IsInput())
                context_.backend().AdvanceClock(ScriptContext::kStepGap);
            Trace("script", "%s:%d: step %zu at %llu ms: %s", name_.c_str(), current.line,
                  next_ + 1, static_cast<unsigned long long>(context_.backend().Now()),
                  current.source.c_str());
        }
        stepStarted_ = true;
        std::string message;
        switch (current.step->Perform(context_, deadline, message)) {
        case StepStatus::Done:
            ++next_;
            stepStarted_ = false;
            continue;
        case StepStatus::Injected:
            ++next_;
            stepStarted_ = false;
            return display::IdleAnswer::Acted;
        case StepStatus::WaitClock:
            return display::IdleAnswer::Nothing;
        case StepStatus::CallAgain:
            return display::IdleAnswer::Acted;
        case StepStatus::Failed: {
            failed_ = true;
            const std::string text = "script " + name_ + ":" + std::to_string(current.line) +
                                     ": step " + std::to_string(next_ + 1) + " \"" +
                                     current.source + "\" failed: " + message;
            if (onFailure_) {
                onFailure_(text);
            } else {
                std::fprintf(stderr, "%s\n", text.c_str());
                std::fflush(stderr);
                std::exit(1);
            }
            return display::IdleAnswer::End;
        }
        }
    }
    if (!failed_ && !doneReported_) {
        doneReported_ = true;
        Trace("script", "%s: all %zu steps done; no more input", name_.c_str(), steps_.size());
    }
    return display::IdleAnswer::End;
}

ScriptRunner* AttachScript(display::Backend& backend, const std::string& name,
                           const std::string& text, std::unique_ptr<ScriptHost> host,
                           std::string* error) {
    std::vector<ParsedStep> steps;
    std::string why;
    if (!ParseScript(text, steps, why)) {
        if (error)
            *error = "script " + name + ":" + why;
        return nullptr;
    }
    DetachScript();
    if (!host)
        host = MakeCoreHost();
    auto runner = std::make_shared<ScriptRunner>(name, std::move(steps), std::move(host), backend);
    Current() = runner;
    backend.SetIdleHook([runner](uint64_t deadline) { return runner->OnIdle(deadline); });
    return runner.get();
}

bool AttachScriptFile(display::Backend& backend, const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "script " + path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return AttachScript(backend, path, text.str(), nullptr, error) != nullptr;
}

void DetachScript() {
    if (std::shared_ptr<ScriptRunner> runner = Current().lock())
        runner->Backend().SetIdleHook({});
    Current().reset();
}

ScriptRunner* ActiveScript() {
    return Current().lock().get();
}

} // namespace kova::pm::script

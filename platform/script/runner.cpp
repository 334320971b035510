#include "platform/script/runner.h"

#include "platform/core/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kova::pm::script {

namespace {

// The display's idle hook owns the runner, so the runner lives exactly as long as its display
// keeps it; this only watches it.
std::weak_ptr<ScriptRunner>& Current() {
    static std::weak_ptr<ScriptRunner> current;
    return current;
}

// The run whose program's end is watched. Never destroyed: a runner may go with its display
// during the exit, after this file's statics would have been.
struct EndWatch {
    std::weak_ptr<ScriptRunner> runner;
    std::string report; // left by the watched runner when it went before the exit
    bool registered = false;
};
EndWatch& Watch() {
    static EndWatch& watch = *new EndWatch;
    return watch;
}

// Reads a whole script file; false with `why` set when it cannot be read to its end (a folder,
// a device that never ends, an I/O error).
bool ReadScriptFile(const std::string& path, std::string& text, std::string& why) {
    constexpr size_t kMaxScriptBytes = size_t{16} << 20;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kMaxScriptBytes)
        text.append(buffer, got);
    const int readError = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (readError != 0) {
        why = std::strerror(readError);
        return false;
    }
    if (text.size() > kMaxScriptBytes) {
        why = "it is larger than 16 MB";
        return false;
    }
    return true;
}

void CheckEndAtExit() {
    EndWatch& watch = Watch();
    const std::shared_ptr<ScriptRunner> runner = watch.runner.lock();
    const std::string report = runner ? runner->EndReport() : watch.report;
    if (report.empty())
        return;
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    std::_Exit(1);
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

ScriptRunner::~ScriptRunner() {
    // The display (and this runner with it) may go before the process exits: the verdict on the
    // program's end is taken now.
    if (watched_)
        Watch().report = EndReport();
}

display::IdleAnswer ScriptRunner::OnIdle(uint64_t deadline) {
    if (performing_) {
        // A step made the program wait for input (a modal loop opened inside the step): no step
        // can be performed now, and waiting would never end.
        Fail(steps_[next_], "the program waited for input while the step was being performed");
        return display::IdleAnswer::End;
    }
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
        StepStatus status = StepStatus::Failed;
        performing_ = true;
        try {
            status = current.step->Perform(context_, deadline, message);
        } catch (const std::exception& e) {
            status = StepStatus::Failed;
            message = std::string("the step could not be performed: ") + e.what();
        }
        performing_ = false;
        if (failed_) // failed while performing (see above); already reported
            return display::IdleAnswer::End;
        switch (status) {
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
        case StepStatus::Failed:
            Fail(current, message);
            return display::IdleAnswer::End;
        }
    }
    if (!failed_ && !doneReported_) {
        doneReported_ = true;
        Trace("script", "%s: all %zu steps done; no more input", name_.c_str(), steps_.size());
    }
    return display::IdleAnswer::End;
}

void ScriptRunner::Fail(const ParsedStep& step, const std::string& why) {
    failed_ = true;
    const std::string text = "script " + name_ + ":" + std::to_string(step.line) + ": step " +
                             std::to_string(next_ + 1) + " \"" + step.source + "\" failed: " + why;
    if (onFailure_) {
        onFailure_(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::exit(1);
}

std::string ScriptRunner::EndReport() const {
    if (failed_ || next_ >= steps_.size() || steps_[next_].step->ExpectsEnd())
        return {};
    const ParsedStep& step = steps_[next_];
    std::string text = "script " + name_ + ":" + std::to_string(step.line) + ": step " +
                       std::to_string(next_ + 1) + " \"" + step.source + "\" was not " +
                       (stepStarted_ ? "completed" : "performed") + ": the program ended";
    if (const std::string progress = step.step->Progress(); !progress.empty())
        text += " " + progress;
    return text;
}

void ScriptRunner::WatchProgramEnd() {
    if (watched_ || Current().lock().get() != this)
        return;
    watched_ = true;
    EndWatch& watch = Watch();
    watch.report.clear();
    watch.runner = Current().lock();
    if (!watch.registered) {
        watch.registered = true;
        std::atexit(CheckEndAtExit);
    }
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
    std::string text, why;
    if (!ReadScriptFile(path, text, why)) {
        if (error)
            *error = "script " + path + ": cannot be read: " + why;
        return false;
    }
    ScriptRunner* runner = AttachScript(backend, path, text, nullptr, error);
    if (runner)
        runner->WatchProgramEnd();
    return runner != nullptr;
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

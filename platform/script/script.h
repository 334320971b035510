#ifndef KOVA_SCRIPT_SCRIPT_H
#define KOVA_SCRIPT_SCRIPT_H

// Scripts that drive a program through its display: one step per line, performed each time the
// program waits for input. The commands that need only the window manager are built in; other
// modules (controls, menus, dialogs) add their own with RegisterScriptCommand.
//
// A line is words separated by blanks; "double quotes" make one word of a text (a backslash
// before a quote or a backslash takes it literally); a line whose first word starts with '#' is
// a comment.
// Coordinates are screen pixels, origin at the bottom-left corner, y upwards.

#include "platform/display/backend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kova::pm::script {

// What the script may ask of the window manager. The default host uses the window calls; tests
// of the runner can supply their own.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // The screen rectangle (half-open) of a showing window whose text is exactly `text`, the
    // topmost first; false when there is none.
    virtual bool FindWindowByText(const std::string& text, RECTL& screenRect) = 0;
    // The text of the window that has the keyboard focus; false when no window has it.
    virtual bool QueryFocusText(std::string& text) = 0;
    // Asks the showing top-level window with this text to close, as its close box would;
    // false when there is none.
    virtual bool CloseWindowByText(const std::string& text) = 0;
};

// The host over the window calls of pm_win.h.
std::unique_ptr<ScriptHost> MakeCoreHost();

class ScriptContext;

enum class StepStatus : uint8_t {
    Done,      // go on with the next step at once (checks, snapshots)
    Injected,  // input was queued: the next step waits until the program waits again
    WaitClock, // not finished: let the clock run to the wait's deadline, then call again
    CallAgain, // not finished, but acted (e.g. moved the clock): call again at the next wait
    Failed,    // a check failed or the step could not be performed: the message says why
};

// One parsed line.
class Step {
public:
    virtual ~Step() = default;
    // `deadline` is the program's next timer (display::kNoDeadline: none).
    virtual StepStatus Perform(ScriptContext& context, uint64_t deadline, std::string& message) = 0;
    // Input steps are spaced out on the clock (see ScriptContext::kStepGap).
    virtual bool IsInput() const { return false; }
    // True for the step that is performed by the program ending (`expect end`): nothing may
    // follow it.
    virtual bool ExpectsEnd() const { return false; }
    // How far a step that runs over many waits has come, for the report when the program ends
    // during it ("after 10 of 100 actions"); empty: nothing to add.
    virtual std::string Progress() const { return {}; }
};

// Makes a step from the words after the command (for "check ..." commands, after the second
// word); answers nullptr and sets `error` for bad arguments.
using StepFactory =
    std::function<std::unique_ptr<Step>(const std::vector<std::string>& args, std::string& error)>;

// Adds or replaces a command. `name` is one word ("click"), or "check " + a word
// ("check listbox") for checks.
void RegisterScriptCommand(const std::string& name, StepFactory factory);
bool IsScriptCommand(const std::string& name);

struct ParsedStep {
    int line = 0;
    std::string source; // the line as written, trimmed
    std::unique_ptr<Step> step;
};

// The text of a window, as the window calls give it.
std::string WindowText(HWND w);
// A menu or button text as the user sees it: the '~' mnemonic markers removed ("~~" is a tilde).
std::string ShownText(const std::string& text);

// Splits one line into words; false with `error` set for an unterminated quote.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Parses a whole script; false with `error` = "LINE: reason" on the first bad line.
bool ParseScript(const std::string& text, std::vector<ParsedStep>& steps, std::string& error);

// What steps act through.
class ScriptContext {
public:
    // Virtual time between two input steps, longer than the double-click interval, so two
    // separate clicks never make a double click.
    static constexpr uint64_t kStepGap = 600;

    ScriptContext(display::Backend& backend, ScriptHost& host) : backend_(backend), host_(host) {}

    display::Backend& backend() { return backend_; }
    ScriptHost& host() { return host_; }

    // Input, queued on the display. Modifiers are kMod* bits.
    void MovePointer(POINTL at);
    void Button(POINTL at, LONG button, bool press, ULONG modifiers = 0);
    void Wheel(POINTL at, LONG notches);
    void Key(ULONG vk, const char* text, bool press, ULONG modifiers);

    // The pointer position after the injected input.
    POINTL Pointer() const { return pointer_; }
    void SetPointer(POINTL at) { pointer_ = at; }

private:
    display::Backend& backend_;
    ScriptHost& host_;
    POINTL pointer_{0, 0};
};

} // namespace kova::pm::script

#endif

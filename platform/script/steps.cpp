// The commands built into the script runner: pointer and keyboard input, waiting on the clock,
// checks that need only the window manager, and snapshots.

#include "platform/display/png.h"
#include "platform/fonts/cp850.h"
#include "platform/pm_win.h"
#include "platform/script/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kova::pm::script {

// Declared outside the unnamed namespace so script.cpp can call it; it does so once, when it first
// fills the command table.
void RegisterBuiltinScriptCommands();

namespace {

using display::kModAlt;
using display::kModCtrl;
using display::kModShift;

// Accepts only a whole decimal word within ±1,000,000; "", "12x" and out-of-range values fail,
// which callers use to treat a word as text instead. errno is cleared first because strtol sets it
// only on overflow.
bool ParseInt(const std::string& word, LONG& out) {
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<LONG>(v);
    return true;
}

// UTF-8 (how script files are written) to the code page 850 bytes the window system uses.
bool Utf8ToCp850(const std::string& in, std::string& out, std::string& error) {
    // Built on the first call from each code page 850 byte's Unicode value, then searched by
    // Unicode value below.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b)
            t[b] = fonts::Cp850ToUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        char32_t cp = 0;
        size_t len = 0;
        // The lead byte gives the sequence length and its payload bits; e.g. C3 A9 starts with
        // 0x03, and the continuation byte makes (0x03 << 6) | 0x29 = 0xE9.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            error = "the text is not valid UTF-8";
            return false;
        }
        // A sequence cut off by the end of the text fails here instead of reading past the end.
        if (i + len > in.size()) {
            error = "the text is not valid UTF-8";
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                error = "the text is not valid UTF-8";
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        // Code points below 0x80 map to the same byte; others are searched among the table's upper
        // 128 entries, lowest byte first.
        int found = -1;
        if (cp < 0x80)
            found = static_cast<int>(cp);
        else
            for (int b = 0x80; b < 256 && found < 0; ++b)
                if (table[static_cast<size_t>(b)] == cp)
                    found = b;
        if (found < 0) {
            error = "the text holds a character that code page 850 cannot show";
            return false;
        }
        out += static_cast<char>(found);
    }
    return true;
}

// Where a pointer step acts: fixed screen coordinates, or the centre of a showing window found
// by its text when the step runs.
struct Target {
    bool byText = false;
    POINTL point{};
    std::string text;

    // A target is resolved each time the step runs, not at parse time, so it can name a window
    // that earlier steps opened.
    bool Resolve(ScriptContext& context, POINTL& at, std::string& message) const {
        if (!byText) {
            at = point;
            return true;
        }
        RECTL r{};
        if (!context.host().FindWindowByText(text, r)) {
            message = "no showing window has the text \"" + text + "\"";
            return false;
        }
        // The centre of the half-open rectangle, e.g. (10,0) to (31,11) gives (20,5) by integer
        // division.
        at = {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        return true;
    }
};

// Takes a target from args[i...]: "X Y" or one text.
bool TakeTarget(const std::vector<std::string>& args, size_t& i, Target& target,
                std::string& error) {
    if (i >= args.size()) {
        error = "a position (X Y) or a window text is needed";
        return false;
    }
    LONG x = 0, y = 0;
    // A first word that reads as an integer always starts a position, so a window whose text is a
    // number cannot be named as a target.
    if (ParseInt(args[i], x)) {
        if (i + 1 >= args.size() || !ParseInt(args[i + 1], y)) {
            error = "a position needs X and Y";
            return false;
        }
        target.point = {x, y};
        i += 2;
        return true;
    }
    target.byText = true;
    target.text = args[i++];
    return true;
}

// Optional trailing words: a button (left, right, middle, 1, 2, 3) and modifiers (shift, ctrl,
// alt).
bool TakeButtonAndModifiers(const std::vector<std::string>& args, size_t i, LONG& button,
                            ULONG& modifiers, std::string& error) {
    // Consumes every remaining word: the last button word wins, modifiers accumulate, and any
    // other word is an error, so these words must end the line.
    button = 1;
    modifiers = 0;
    for (; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w == "left" || w == "1")
            button = 1;
        else if (w == "right" || w == "2")
            button = 2;
        else if (w == "middle" || w == "3")
            button = 3;
        else if (w == "shift")
            modifiers |= kModShift;
        else if (w == "ctrl")
            modifiers |= kModCtrl;
        else if (w == "alt")
            modifiers |= kModAlt;
        else {
            error = "unexpected \"" + w + "\" (expected a button or shift, ctrl, alt)";
            return false;
        }
    }
    return true;
}

struct ModifierKey {
    ULONG bit;
    ULONG vk;
};
// Presses walk this array forward and releases walk it backward from index 2, so the release loop
// assumes exactly these three entries.
constexpr ModifierKey kModifierKeys[] = {
    {kModShift, VK_SHIFT}, {kModCtrl, VK_CTRL}, {kModAlt, VK_ALT}};

// Presses (or releases, in reverse order) the modifier keys in `modifiers`.
void HoldModifiers(ScriptContext& context, ULONG modifiers, bool press) {
    // Each event carries the modifiers already down: for shift|ctrl the presses are shift (0),
    // then ctrl (shift); the releases are ctrl (shift|ctrl), then shift (shift).
    ULONG held = press ? 0 : modifiers;
    if (press) {
        for (const auto& m : kModifierKeys)
            if (modifiers & m.bit) {
                context.Key(m.vk, "", true, held);
                held |= m.bit;
            }
    } else {
        for (int k = 2; k >= 0; --k) {
            const auto& m = kModifierKeys[k];
            if (modifiers & m.bit) {
                context.Key(m.vk, "", false, held);
                held &= ~m.bit;
            }
        }
    }
}

// Every step that injects input derives from this so IsInput is true and the runner spaces it from
// the previous input step by kStepGap.
class InputStep : public Step {
public:
    bool IsInput() const override { return true; }
};

class MoveStep final : public InputStep {
public:
    explicit MoveStep(Target t) : target_(std::move(t)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        POINTL at;
        if (!target_.Resolve(context, at, message))
            return StepStatus::Failed;
        context.MovePointer(at);
        return StepStatus::Injected;
    }

private:
    Target target_;
};

// click, double-click, press, release.
class ButtonStep final : public InputStep {
public:
    enum Kind { Click, DoubleClick, Press, Release };
    ButtonStep(Kind kind, Target t, LONG button, ULONG modifiers)
        : kind_(kind), target_(std::move(t)), button_(button), modifiers_(modifiers) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        POINTL at;
        if (!target_.Resolve(context, at, message))
            return StepStatus::Failed;
        // Moving here, before HoldModifiers, queues the pointer move ahead of the modifier
        // presses; otherwise Button would move the pointer after them.
        if (at.x != context.Pointer().x || at.y != context.Pointer().y)
            context.MovePointer(at);
        HoldModifiers(context, modifiers_, true);
        // Both clicks of a double click are queued within one step, with no step gap between them;
        // Press queues only the press and Release only the release.
        const int clicks = kind_ == DoubleClick ? 2 : 1;
        for (int c = 0; c < clicks; ++c) {
            if (kind_ != Release)
                context.Button(at, button_, true, modifiers_);
            if (kind_ != Press)
                context.Button(at, button_, false, modifiers_);
        }
        HoldModifiers(context, modifiers_, false);
        return StepStatus::Injected;
    }

private:
    Kind kind_;
    Target target_;
    LONG button_;
    ULONG modifiers_;
};

class DragStep final : public InputStep {
public:
    DragStep(Target from, Target to, LONG button)
        : from_(std::move(from)), to_(std::move(to)), button_(button) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        POINTL a, b;
        if (!from_.Resolve(context, a, message) || !to_.Resolve(context, b, message))
            return StepStatus::Failed;
        // Button first moves the pointer to the start when it is elsewhere.
        context.Button(a, button_, true);
        // Intermediate positions, so trackers that follow the pointer see a path.
        constexpr int kSteps = 4;
        // e.g. from (0,0) to (100,40) the moves are (25,10), (50,20), (75,30), (100,40); the last
        // lands on the end point, so the release needs no further move.
        for (int s = 1; s <= kSteps; ++s)
            context.MovePointer({a.x + (b.x - a.x) * s / kSteps, a.y + (b.y - a.y) * s / kSteps});
        context.Button(b, button_, false);
        return StepStatus::Injected;
    }

private:
    Target from_, to_;
    LONG button_;
};

class WheelStep final : public InputStep {
public:
    WheelStep(Target t, LONG notches) : target_(std::move(t)), notches_(notches) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        POINTL at;
        if (!target_.Resolve(context, at, message))
            return StepStatus::Failed;
        context.Wheel(at, notches_);
        return StepStatus::Injected;
    }

private:
    Target target_;
    LONG notches_;
};

struct KeyStroke {
    ULONG vk = 0;
    // Empty for keys that type no character; one code page 850 byte for a single-character key.
    std::string text; // code page 850
    ULONG modifiers = 0;
};

struct NamedKey {
    const char* name;
    ULONG vk;
    const char* text;
};
// Names match exactly and case matters, so "Tab" is not a named key; entries with an empty text
// send no character.
constexpr NamedKey kNamedKeys[] = {
    {"tab", VK_TAB, "\t"},     {"enter", VK_NEWLINE, "\r"}, {"return", VK_NEWLINE, "\r"},
    {"esc", VK_ESC, "\x1b"},   {"escape", VK_ESC, "\x1b"},  {"backspace", VK_BACKSPACE, "\b"},
    {"space", VK_SPACE, " "},  {"home", VK_HOME, ""},       {"end", VK_END, ""},
    {"left", VK_LEFT, ""},     {"up", VK_UP, ""},           {"right", VK_RIGHT, ""},
    {"down", VK_DOWN, ""},     {"pageup", VK_PAGEUP, ""},   {"pagedown", VK_PAGEDOWN, ""},
    {"insert", VK_INSERT, ""}, {"delete", VK_DELETE, ""},   {"shift", VK_SHIFT, ""},
    {"ctrl", VK_CTRL, ""},     {"alt", VK_ALT, ""},         {"f1", VK_F1, ""},
    {"f2", VK_F2, ""},         {"f3", VK_F3, ""},           {"f4", VK_F4, ""},
    {"f5", VK_F5, ""},         {"f6", VK_F6, ""},           {"f7", VK_F7, ""},
    {"f8", VK_F8, ""},         {"f9", VK_F9, ""},           {"f10", VK_F10, ""},
    {"f11", VK_F11, ""},       {"f12", VK_F12, ""},
};

// "ctrl+shift+tab", "a", "f4", "alt+f4".
bool ParseKeyStroke(const std::string& word, KeyStroke& key, std::string& error) {
    std::string rest = word;
    key = {};
    for (;;) {
        const size_t plus = rest.find('+');
        // Only a '+' with something after it splits off a modifier, so "ctrl++" is ctrl with the
        // '+' key, and "a+" stays one word and fails as an unknown key.
        if (plus == std::string::npos || plus + 1 >= rest.size())
            break;
        const std::string mod = rest.substr(0, plus);
        if (mod == "shift")
            key.modifiers |= kModShift;
        else if (mod == "ctrl")
            key.modifiers |= kModCtrl;
        else if (mod == "alt")
            key.modifiers |= kModAlt;
        else {
            error = "unknown modifier \"" + mod + "\" in \"" + word + "\"";
            return false;
        }
        rest = rest.substr(plus + 1);
    }
    // A named key is tried first, so "shift" alone is the shift key itself; any other word must
    // convert to exactly one code page 850 byte, which is sent as text with vk 0.
    for (const NamedKey& k : kNamedKeys)
        if (rest == k.name) {
            key.vk = k.vk;
            key.text = k.text;
            return true;
        }
    std::string bytes;
    if (!Utf8ToCp850(rest, bytes, error))
        return false;
    if (bytes.size() != 1) {
        error = "unknown key \"" + rest + "\"";
        return false;
    }
    key.text = bytes;
    return true;
}

class KeyStep final : public InputStep {
public:
    explicit KeyStep(std::vector<KeyStroke> keys) : keys_(std::move(keys)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string&) override {
        // Each stroke holds its modifiers, presses and releases the key with them set, then
        // releases them, so "key ctrl+a ctrl+b" makes two separate chords in one step.
        for (const KeyStroke& k : keys_) {
            HoldModifiers(context, k.modifiers, true);
            context.Key(k.vk, k.text.c_str(), true, k.modifiers);
            context.Key(k.vk, k.text.c_str(), false, k.modifiers);
            HoldModifiers(context, k.modifiers, false);
        }
        return StepStatus::Injected;
    }

private:
    std::vector<KeyStroke> keys_;
};

class TypeStep final : public InputStep {
public:
    explicit TypeStep(std::string text) : text_(std::move(text)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string&) override {
        // The text is already code page 850; ordinary characters go with vk 0 and no modifiers,
        // capitals included, and only space, tab and line ends get a virtual key.
        for (char c : text_) {
            const char one[2] = {c, '\0'};
            ULONG vk = 0;
            if (c == ' ')
                vk = VK_SPACE;
            else if (c == '\t')
                vk = VK_TAB;
            else if (c == '\n' || c == '\r')
                vk = VK_NEWLINE;
            // '\n' is sent as a carriage return, as the enter key sends it; '\r' is sent as
            // itself.
            const char* text = c == '\n' ? "\r" : one;
            context.Key(vk, text, true, 0);
            context.Key(vk, text, false, 0);
        }
        return StepStatus::Injected;
    }

private:
    std::string text_;
};

class CloseStep final : public InputStep {
public:
    explicit CloseStep(std::string text) : text_(std::move(text)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        // Answers Injected because the close is queued for the program to handle when it next
        // runs.
        if (context.host().CloseWindowByText(text_))
            return StepStatus::Injected;
        message = "no showing top-level window has the text \"" + text_ + "\"";
        return StepStatus::Failed;
    }

private:
    std::string text_;
};

// Lets the clock run to the program's next timer.
class WaitTimerStep final : public Step {
public:
    StepStatus Perform(ScriptContext&, uint64_t deadline, std::string& message) override {
        // The first call asks the runner to let the clock run to the deadline; the runner calls
        // again afterwards, and the armed step is then done.
        if (armed_)
            return StepStatus::Done;
        // Only the first call can fail: there must be a timer pending when the step starts.
        if (deadline == display::kNoDeadline) {
            message = "no timer is pending";
            return StepStatus::Failed;
        }
        armed_ = true;
        return StepStatus::WaitClock;
    }

private:
    bool armed_ = false;
};

// Lets the clock run for a number of milliseconds, firing the timers that fall due on the way.
class WaitTimeStep final : public Step {
public:
    explicit WaitTimeStep(uint64_t ms) : ms_(ms) {}
    StepStatus Perform(ScriptContext& context, uint64_t deadline, std::string&) override {
        display::Backend& b = context.backend();
        const uint64_t now = b.Now();
        // The target is fixed on the first call from the display's clock, so every later call
        // measures against the same point.
        if (!started_) {
            started_ = true;
            target_ = now + ms_;
        }
        if (now >= target_)
            return StepStatus::Done;
        // e.g. "wait 1000" at clock 5000 aims at 6000; a timer due at 5300 makes the runner run
        // the clock there and fire it, and the next call checks again against the new deadline.
        if (deadline <= target_)
            return StepStatus::WaitClock;
        // With no timer due before the target, the clock is moved straight to it; when
        // AdvanceClock answers false, the thread sleeps the remaining time instead.
        if (!b.AdvanceClock(target_ - now))
            std::this_thread::sleep_for(std::chrono::milliseconds(target_ - now));
        // The next call compares Now() with the target again and answers Done once it is reached.
        return StepStatus::CallAgain;
    }

private:
    uint64_t ms_;
    uint64_t target_ = 0;
    bool started_ = false;
};

class CheckWindowStep final : public Step {
public:
    CheckWindowStep(std::string text, bool present) : text_(std::move(text)), present_(present) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        RECTL r{};
        const bool found = context.host().FindWindowByText(text_, r);
        // present_ true serves "check window" and false "check no-window"; the same search decides
        // both.
        if (found == present_)
            return StepStatus::Done;
        message = present_ ? "no showing window has the text \"" + text_ + "\""
                           : "a showing window has the text \"" + text_ + "\"";
        return StepStatus::Failed;
    }

private:
    std::string text_;
    bool present_;
};

class CheckFocusStep final : public Step {
public:
    explicit CheckFocusStep(std::string text) : text_(std::move(text)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        std::string got;
        if (!context.host().QueryFocusText(got)) {
            message = "no window has the focus";
            return StepStatus::Failed;
        }
        // The whole focus text must equal the expected text exactly.
        if (got == text_)
            return StepStatus::Done;
        message = "the focus window has the text \"" + got + "\"";
        return StepStatus::Failed;
    }

private:
    std::string text_;
};

// A name's index is the shape value compared with PointerShape(), so reordering this list changes
// what each name checks.
constexpr const char* kPointerNames[] = {"hidden",    "arrow",     "text",    "wait",   "move",
                                         "size-nwse", "size-nesw", "size-we", "size-ns"};

class CheckPointerStep final : public Step {
public:
    explicit CheckPointerStep(ULONG shape) : shape_(shape) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        const ULONG got = context.backend().PointerShape();
        if (got == shape_)
            return StepStatus::Done;
        message = std::string("the pointer is ") +
                  (got < std::size(kPointerNames) ? kPointerNames[got] : "of another shape");
        return StepStatus::Failed;
    }

private:
    ULONG shape_;
};

class CheckPixelStep final : public Step {
public:
    CheckPixelStep(POINTL at, uint32_t colour) : at_(at), colour_(colour) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        display::Picture screen;
        if (!context.backend().CaptureScreen(screen)) {
            message = "this display cannot read its screen back";
            return StepStatus::Failed;
        }
        // The point is checked against the captured picture's size before reading it.
        if (at_.x < 0 || at_.y < 0 || at_.x >= screen.width || at_.y >= screen.height) {
            message = "the point lies outside the screen";
            return StepStatus::Failed;
        }
        // e.g. "check pixel 10 20 #FF8000" compares At(10, 20) with 0xFF8000.
        const uint32_t got = screen.At(at_.x, at_.y);
        if (got == colour_)
            return StepStatus::Done;
        char buf[96];
        std::snprintf(buf, sizeof buf, "the pixel is %06X, not %06X", static_cast<unsigned>(got),
                      static_cast<unsigned>(colour_));
        message = buf;
        return StepStatus::Failed;
    }

private:
    POINTL at_;
    uint32_t colour_;
};

// Performed by the program ending here; reached while the program still waits for input, it
// fails.
class ExpectEndStep final : public Step {
public:
    // The runner performs this only when the program waits for input again, so reaching it means
    // the program did not end.
    StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
        message = "the program did not end: it is waiting for input";
        return StepStatus::Failed;
    }
    bool ExpectsEnd() const override { return true; }
};

class SnapshotStep final : public Step {
public:
    explicit SnapshotStep(std::string path) : path_(std::move(path)) {}
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        display::Picture screen;
        if (!context.backend().CaptureScreen(screen)) {
            message = "this display cannot read its screen back";
            return StepStatus::Failed;
        }
        // WritePng fills message itself when it fails.
        if (!display::WritePng(path_, screen, &message))
            return StepStatus::Failed;
        return StepStatus::Done;
    }

private:
    std::string path_;
};

bool NoMoreArgs(const std::vector<std::string>& args, size_t i, std::string& error) {
    if (i < args.size()) {
        error = "unexpected \"" + args[i] + "\"";
        return false;
    }
    return true;
}

// One parser serves click, double-click, press and release; each command's lambda captures its own
// kind.
StepFactory ButtonFactory(ButtonStep::Kind kind) {
    return
        [kind](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            size_t i = 0;
            Target t;
            LONG button = 1;
            ULONG modifiers = 0;
            // e.g. "click OK right shift" targets the window "OK" with button 2 and shift held;
            // "click 100 200" uses button 1 with no modifiers.
            if (!TakeTarget(args, i, t, error) ||
                !TakeButtonAndModifiers(args, i, button, modifiers, error))
                return nullptr;
            return std::make_unique<ButtonStep>(kind, std::move(t), button, modifiers);
        };
}

} // namespace

// Each RegisterScriptCommand below calls back into the one-time registration, which returns at
// once because its flag is already set.
void RegisterBuiltinScriptCommands() {
    RegisterScriptCommand(
        "move",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            size_t i = 0;
            Target t;
            if (!TakeTarget(args, i, t, error) || !NoMoreArgs(args, i, error))
                return nullptr;
            return std::make_unique<MoveStep>(std::move(t));
        });
    RegisterScriptCommand("click", ButtonFactory(ButtonStep::Click));
    RegisterScriptCommand("double-click", ButtonFactory(ButtonStep::DoubleClick));
    RegisterScriptCommand("press", ButtonFactory(ButtonStep::Press));
    RegisterScriptCommand("release", ButtonFactory(ButtonStep::Release));
    RegisterScriptCommand(
        "drag",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            size_t i = 0;
            Target from, to;
            LONG button = 1;
            ULONG modifiers = 0;
            if (!TakeTarget(args, i, from, error) || !TakeTarget(args, i, to, error) ||
                !TakeButtonAndModifiers(args, i, button, modifiers, error))
                return nullptr;
            // DragStep holds no modifier keys, so modifiers are refused while parsing rather than
            // silently dropped.
            if (modifiers) {
                error = "a drag takes no modifiers";
                return nullptr;
            }
            return std::make_unique<DragStep>(std::move(from), std::move(to), button);
        });
    RegisterScriptCommand(
        "wheel",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            size_t i = 0;
            Target t;
            LONG notches = 0;
            if (!TakeTarget(args, i, t, error))
                return nullptr;
            // e.g. "wheel 100 200 -3": the word after the target is a non-zero count, and nothing
            // may follow it.
            if (i >= args.size() || !ParseInt(args[i], notches) || notches == 0) {
                error = "the number of notches (non-zero, + away from the user) is needed";
                return nullptr;
            }
            if (!NoMoreArgs(args, i + 1, error))
                return nullptr;
            return std::make_unique<WheelStep>(std::move(t), notches);
        });
    RegisterScriptCommand(
        "key",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.empty()) {
                error = "a key is needed, e.g. key tab, key ctrl+s";
                return nullptr;
            }
            std::vector<KeyStroke> keys;
            // Each word is one stroke; a single bad word fails the whole line.
            for (const std::string& w : args) {
                KeyStroke k;
                if (!ParseKeyStroke(w, k, error))
                    return nullptr;
                keys.push_back(std::move(k));
            }
            return std::make_unique<KeyStep>(std::move(keys));
        });
    RegisterScriptCommand(
        "type",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one quoted text is needed, e.g. type \"Hello\"";
                return nullptr;
            }
            std::string bytes;
            // Converted while parsing, so a character that code page 850 cannot show fails the
            // parse rather than the run.
            if (!Utf8ToCp850(args[0], bytes, error))
                return nullptr;
            return std::make_unique<TypeStep>(std::move(bytes));
        });
    RegisterScriptCommand(
        "close",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "the window's title is needed, e.g. close \"Main\"";
                return nullptr;
            }
            return std::make_unique<CloseStep>(args[0]);
        });
    RegisterScriptCommand(
        "wait",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            LONG ms = 0;
            // "wait timer" is tried first; any other single word must be a non-negative count of
            // milliseconds, at most ParseInt's limit of 1,000,000.
            if (args.size() == 1 && args[0] == "timer")
                return std::make_unique<WaitTimerStep>();
            if (args.size() == 1 && ParseInt(args[0], ms) && ms >= 0)
                return std::make_unique<WaitTimeStep>(static_cast<uint64_t>(ms));
            error = "write \"wait timer\" or \"wait MILLISECONDS\"";
            return nullptr;
        });
    RegisterScriptCommand(
        "check window",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one window text is needed";
                return nullptr;
            }
            return std::make_unique<CheckWindowStep>(args[0], true);
        });
    RegisterScriptCommand(
        "check no-window",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one window text is needed";
                return nullptr;
            }
            return std::make_unique<CheckWindowStep>(args[0], false);
        });
    RegisterScriptCommand(
        "check focus",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one window text is needed";
                return nullptr;
            }
            return std::make_unique<CheckFocusStep>(args[0]);
        });
    RegisterScriptCommand(
        "check pointer",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            // The argument count is part of the loop condition, so a wrong count goes straight to
            // the error.
            for (ULONG i = 0; args.size() == 1 && i < std::size(kPointerNames); ++i)
                if (args[0] == kPointerNames[i])
                    return std::make_unique<CheckPointerStep>(i);
            error = "name one pointer: hidden, arrow, text, wait, move, size-nwse, size-nesw, "
                    "size-we, size-ns";
            return nullptr;
        });
    RegisterScriptCommand(
        "check pixel",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            LONG x = 0, y = 0;
            if (args.size() != 3 || !ParseInt(args[0], x) || !ParseInt(args[1], y)) {
                error = "write \"check pixel X Y RRGGBB\"";
                return nullptr;
            }
            std::string hex = args[2];
            // An optional leading '#' is dropped; exactly six hexadecimal digits must remain, so
            // strtoul's result always fits 0xRRGGBB.
            if (!hex.empty() && hex[0] == '#')
                hex.erase(0, 1);
            const bool digits = hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](char c) {
                                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                                });
            if (!digits) {
                error = "the colour is six hexadecimal digits RRGGBB";
                return nullptr;
            }
            const auto colour = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
            return std::make_unique<CheckPixelStep>(POINTL{x, y}, colour);
        });
    RegisterScriptCommand(
        "expect",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            // "end" is the only word accepted; ParseScript rejects any step placed after this one.
            if (args.size() != 1 || args[0] != "end") {
                error = "write \"expect end\"";
                return nullptr;
            }
            return std::make_unique<ExpectEndStep>();
        });
    RegisterScriptCommand(
        "snapshot",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            // The path is stored as written and used when the step runs, so a file that cannot be
            // written fails only then.
            if (args.size() != 1) {
                error = "one file name is needed, e.g. snapshot screen.png";
                return nullptr;
            }
            return std::make_unique<SnapshotStep>(args[0]);
        });
}

} // namespace kova::pm::script

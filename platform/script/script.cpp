/*
 * Keeps the table of script commands, turns script text into parsed steps, and queues the input
 * that steps produce on the display. Every entry point that reads or writes the table first fills
 * it once with the built-in, random-input and control commands, so a later registration under the
 * same name replaces a built-in. ParseScript splits each line into words, looks up the factory by
 * the first word (or by "check" and the next word), and keeps each step with its line number and
 * trimmed text. The ScriptContext input methods queue display events and remember where the
 * pointer was last sent; Button, Wheel and Key reuse that position.
 */
#include "platform/script/script.h"

#include "platform/controls/controls.h"
#include "platform/pm_win.h"
#include "platform/script/random_input.h"

#include <map>
#include <vector>

namespace kova::pm::script {

namespace {

// A function-local static, so the table exists at its first use whatever order the program's
// static objects are built in.
std::map<std::string, StepFactory>& Commands() {
    static std::map<std::string, StepFactory> commands;
    return commands;
}

void RegisterBuiltinsOnce();

} // namespace

void RegisterBuiltinScriptCommands(); // steps.cpp

namespace {

void RegisterBuiltinsOnce() {
    // The flag is set before the registrations run because each RegisterScriptCommand they make
    // calls back into this function; setting it afterwards would make every such call recurse.
    static bool done = false;
    if (!done) {
        done = true;
        RegisterBuiltinScriptCommands();
        RegisterRandomInputCommand();
        // A script is parsed when its display opens, before the session registers the
        // controls; their steps (message boxes, list boxes, menus) must be known by then.
        controls::RegisterStandardControls();
    }
}

// Strips spaces, tabs and carriage returns from both ends, e.g. "  click 5 5\r" becomes "click 5
// 5"; the result is the step text shown in messages.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

void RegisterScriptCommand(const std::string& name, StepFactory factory) {
    // Builtins are registered first, so a caller's factory for a built-in name overwrites the
    // built-in rather than being overwritten by it later.
    RegisterBuiltinsOnce();
    Commands()[name] = std::move(factory);
}

bool IsScriptCommand(const std::string& name) {
    RegisterBuiltinsOnce();
    return Commands().count(name) != 0;
}

bool SplitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '#' && words.empty()) {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash escapes only a quote or another backslash; any other backslash stays
                // as written, so "a\nb" keeps both the backslash and the n.
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
            words.push_back(std::move(word));
        } else {
            // An unquoted word also ends at a quote, so abc"def" gives the two words abc and def.
            size_t b = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
                ++i;
            words.push_back(line.substr(b, i - b));
        }
    }
    return true;
}

bool ParseScript(const std::string& text, std::vector<ParsedStep>& steps, std::string& error) {
    RegisterBuiltinsOnce();
    steps.clear();
    size_t pos = 0;
    int lineNo = 0;
    // Runs once per line, including the empty line after a final newline; an empty text is one
    // empty line and yields no steps.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        ++lineNo;
        pos = end + 1;
        std::vector<std::string> words;
        std::string why;
        if (!SplitScriptLine(line, words, why)) {
            error = std::to_string(lineNo) + ": " + why;
            return false;
        }
        if (words.empty())
            continue;
        std::string name = words[0];
        size_t first = 1;
        // "check" pulls the next word into the command name: "check window Main" looks up "check
        // window" and hands the factory ["Main"].
        if (name == "check") {
            if (words.size() < 2) {
                error = std::to_string(lineNo) + ": \"check\" needs what to check";
                return false;
            }
            name += " " + words[1];
            first = 2;
        }
        auto it = Commands().find(name);
        if (it == Commands().end()) {
            error = std::to_string(lineNo) + ": unknown command \"" + name + "\"";
            return false;
        }
        std::vector<std::string> args(words.begin() + static_cast<ptrdiff_t>(first), words.end());
        std::unique_ptr<Step> step = it->second(args, why);
        if (!step) {
            error = std::to_string(lineNo) + ": " + name + ": " + why;
            return false;
        }
        // Tested after the step is built, so a bad line following "expect end" reports its own
        // error first.
        if (!steps.empty() && steps.back().step->ExpectsEnd()) {
            error = std::to_string(lineNo) + ": nothing can follow \"expect end\" (line " +
                    std::to_string(steps.back().line) + ")";
            return false;
        }
        steps.push_back({lineNo, Trim(line), std::move(step)});
        if (end == text.size())
            break;
    }
    return true;
}

// pointer_ changes only after the event is queued; Button and Wheel compare against it to decide
// whether a move must come first.
void ScriptContext::MovePointer(POINTL at) {
    display::Event e;
    e.type = display::EventType::PointerMoved;
    e.pos = at;
    backend_.Inject(e);
    pointer_ = at;
}

void ScriptContext::Button(POINTL at, LONG button, bool press, ULONG modifiers) {
    // The move is queued only when the position differs, so the program sees the pointer arrive
    // before the button changes.
    if (at.x != pointer_.x || at.y != pointer_.y)
        MovePointer(at);
    display::Event e;
    e.type = press ? display::EventType::ButtonPressed : display::EventType::ButtonReleased;
    e.pos = at;
    e.button = button;
    e.modifiers = modifiers;
    backend_.Inject(e);
}

void ScriptContext::Wheel(POINTL at, LONG notches) {
    if (at.x != pointer_.x || at.y != pointer_.y)
        MovePointer(at);
    display::Event e;
    e.type = display::EventType::Wheel;
    e.pos = at;
    e.wheel = notches;
    backend_.Inject(e);
}

void ScriptContext::Key(ULONG vk, const char* text, bool press, ULONG modifiers) {
    display::Event e;
    e.type = press ? display::EventType::KeyPressed : display::EventType::KeyReleased;
    e.pos = pointer_;
    e.key = vk;
    e.modifiers = modifiers;
    // Copies at most sizeof e.text - 1 bytes and always terminates; a null text leaves e.text as
    // the Event was built.
    if (text) {
        size_t i = 0;
        for (; text[i] && i + 1 < sizeof e.text; ++i)
            e.text[i] = text[i];
        e.text[i] = '\0';
    }
    backend_.Inject(e);
}

std::string WindowText(HWND w) {
    const LONG length = WinQueryWindowTextLength(w);
    if (length <= 0)
        return {};
    // One byte more than the length, for the terminator; the answer is cut to the count
    // WinQueryWindowText returns, and is empty when that count is not positive.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const LONG got = WinQueryWindowText(w, length + 1, buffer.data());
    return std::string(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

std::string ShownText(const std::string& text) {
    std::string out;
    // e.g. "~File" gives "File", "a~~b" gives "a~b", and a lone '~' at the end is dropped.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~')
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == '~')
            out += text[++i];
    }
    return out;
}

} // namespace kova::pm::script

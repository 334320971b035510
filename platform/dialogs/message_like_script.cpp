// Script steps for message boxes whose text carries figures the script cannot know in advance
// (memory counts, times), and for the absence of a box:
//   check message-like "PATTERN" [title "TITLE"] [buttons ok|okcancel|yesno|yesnocancel]
//       the innermost message box showing now has a text matching PATTERN, where '#' stands
//       for a decimal integer (an optional '-' and at least one digit), '*' for any text, and a
//       backslash takes the next character literally; a line break of the box's text may be
//       written as a blank. TITLE must be the box's title exactly; buttons names its buttons.
//   check no-message
//       no message box is showing.

#include "platform/controls/button_look.h"
#include "platform/dialogs/message_box.h"
#include "platform/script/script.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kova::pm::dialogs {
namespace {

using script::ScriptContext;
using script::Step;
using script::StepStatus;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One element of a pattern: a literal character, '*' (any text) or '#' (an integer).
struct PatternToken {
    enum Kind : uint8_t { Literal, AnyText, Integer } kind;
    char literal;
};

std::vector<PatternToken> Tokens(const std::string& p) {
    std::vector<PatternToken> out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '*')
            out.push_back({PatternToken::AnyText, 0});
        else if (p[i] == '#')
            out.push_back({PatternToken::Integer, 0});
        else if (p[i] == '\\' && i + 1 < p.size())
            out.push_back({PatternToken::Literal, p[++i]});
        else
            out.push_back({PatternToken::Literal, p[i]});
    }
    return out;
}

// Walks the pattern once, keeping the set of text positions reachable so far: time grows with
// the pattern's length times the text's, whatever the stars (a backtracking match is
// exponential in them).
bool Matches(const std::string& pattern, const std::string& t) {
    std::vector<char> at(t.size() + 1, 0), next(t.size() + 1, 0);
    at[0] = 1;
    for (const PatternToken& token : Tokens(pattern)) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        size_t first = t.size() + 1;
        for (size_t ti = 0; ti <= t.size(); ++ti) {
            if (!at[ti])
                continue;
            switch (token.kind) {
            case PatternToken::AnyText:
                first = std::min(first, ti);
                break;
            case PatternToken::Integer: {
                size_t k = ti;
                if (k < t.size() && t[k] == '-')
                    ++k;
                const size_t digits = k;
                while (k < t.size() && IsDigit(t[k]))
                    ++k;
                // An integer is taken whole: "12" never matches '#' as "1" followed by "2".
                if (k > digits)
                    next[k] = any = 1;
                break;
            }
            case PatternToken::Literal:
                if (ti < t.size() && t[ti] == token.literal)
                    next[ti + 1] = any = 1;
                break;
            }
        }
        for (size_t ti = first; ti <= t.size(); ++ti)
            next[ti] = any = 1;
        if (!any)
            return false;
        at.swap(next);
    }
    return at[t.size()] != 0;
}

// The button labels of each buttons word, in the box's order.
struct ButtonSetName {
    const char* name;
    std::vector<std::string> labels;
};

const std::vector<ButtonSetName>& ButtonSets() {
    static const std::vector<ButtonSetName> sets = {{"ok", {"ok"}},
                                                    {"okcancel", {"ok", "cancel"}},
                                                    {"yesno", {"yes", "no"}},
                                                    {"yesnocancel", {"yes", "no", "cancel"}}};
    return sets;
}

using script::WindowText;

class MessageLikeStep final : public Step {
public:
    MessageLikeStep(std::string pattern, bool checkTitle, std::string title,
                    const std::vector<std::string>* buttons)
        : pattern_(std::move(pattern)), checkTitle_(checkTitle), title_(std::move(title)),
          buttons_(buttons) {}

    StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
        const HWND box = ActiveMessageBox();
        if (!box) {
            message = "no message box is showing";
            return StepStatus::Failed;
        }
        const std::string got = ActiveMessageBoxText();
        if (!Matches(pattern_, got) && !Matches(pattern_, LineBreaksAsBlanks(got))) {
            message = "the message box says \"" + got + "\"";
            return StepStatus::Failed;
        }
        if (checkTitle_) {
            const std::string title = WindowText(box);
            if (title != title_) {
                message = "the message box's title is \"" + title + "\"";
                return StepStatus::Failed;
            }
        }
        if (buttons_ != nullptr) {
            std::vector<std::string> shown;
            std::string names;
            for (const auto& [hwnd, text] : ActiveMessageBoxButtons()) {
                shown.push_back(controls::LowerAscii(text));
                names += (names.empty() ? "" : ", ") + text;
            }
            if (shown != *buttons_) {
                message = "the message box has the buttons " + names;
                return StepStatus::Failed;
            }
        }
        return StepStatus::Done;
    }

private:
    std::string pattern_;
    bool checkTitle_;
    std::string title_;
    const std::vector<std::string>* buttons_;
};

class NoMessageStep final : public Step {
public:
    StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
        if (!ActiveMessageBox())
            return StepStatus::Done;
        message = "a message box is showing: \"" + ActiveMessageBoxText() + "\"";
        return StepStatus::Failed;
    }
};

} // namespace

void RegisterMessageLikeScriptCommand() {
    script::RegisterScriptCommand(
        "check message-like",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.empty()) {
                error = "write check message-like \"PATTERN\" [title \"TITLE\"] [buttons B]";
                return nullptr;
            }
            bool checkTitle = false;
            std::string title;
            const std::vector<std::string>* buttons = nullptr;
            size_t i = 1;
            while (i < args.size()) {
                if (args[i] == "title" && i + 1 < args.size()) {
                    checkTitle = true;
                    title = args[i + 1];
                    i += 2;
                } else if (args[i] == "buttons" && i + 1 < args.size()) {
                    for (const ButtonSetName& set : ButtonSets())
                        if (args[i + 1] == set.name)
                            buttons = &set.labels;
                    if (buttons == nullptr) {
                        error = "unknown buttons \"" + args[i + 1] + "\"";
                        return nullptr;
                    }
                    i += 2;
                } else {
                    error = "unexpected \"" + args[i] + "\"";
                    return nullptr;
                }
            }
            return std::make_unique<MessageLikeStep>(args[0], checkTitle, std::move(title),
                                                     buttons);
        });
    script::RegisterScriptCommand(
        "check no-message",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (!args.empty()) {
                error = "check no-message takes nothing";
                return nullptr;
            }
            return std::make_unique<NoMessageStep>();
        });
}

} // namespace kova::pm::dialogs

// Script steps for message boxes:
//   check message "TEXT"   the innermost message box showing now has exactly this text (a line
//                          break of the box's text may be written as a blank)
//   answer WORD            presses the button of that box whose label is WORD (without '~', any
//                          case), e.g. answer ok, answer Cancel, answer "Yes"

#include "platform/controls/button_look.h"
#include "platform/dialogs/message_box.h"
#include "platform/script/script.h"

namespace kova::pm::dialogs {
namespace {

using script::ScriptContext;
using script::Step;
using script::StepStatus;

// Accepts either the exact text or the text with its line breaks as blanks: "Saved.\nClose?"
// matches the text itself or "Saved. Close?".
class CheckMessageStep final : public Step {
public:
    explicit CheckMessageStep(std::string text) : text_(std::move(text)) {}
    StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
        if (!ActiveMessageBox()) {
            message = "no message box is showing";
            return StepStatus::Failed;
        }
        const std::string got = ActiveMessageBoxText();
        if (got == text_ || LineBreaksAsBlanks(got) == text_)
            return StepStatus::Done;
        message = "the message box says \"" + got + "\"";
        return StepStatus::Failed;
    }

private:
    std::string text_;
};

// Finds the button whose label equals the script's word, ignoring case, and injects a pointer move
// and a left press and release at its centre, like a real click. IsInput marks this as an input
// step.
class AnswerStep final : public Step {
public:
    explicit AnswerStep(std::string label) : label_(std::move(label)) {}
    bool IsInput() const override { return true; }
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        if (!ActiveMessageBox()) {
            message = "no message box is showing";
            return StepStatus::Failed;
        }
        std::string names;
        for (const auto& [hwnd, text] : ActiveMessageBoxButtons()) {
            if (controls::LowerAscii(text) != controls::LowerAscii(label_)) {
                // Labels that do not match are collected for the failure message, e.g. "(it has
                // OK, Cancel)".
                names += (names.empty() ? "" : ", ") + text;
                continue;
            }
            RECTL r{};
            WinQueryWindowRect(hwnd, &r);
            // The rectangle's two corners are mapped as two points into screen coordinates.
            WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
            const POINTL at{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
            context.MovePointer(at);
            context.Button(at, 1, true);
            context.Button(at, 1, false);
            // The step reports Injected rather than Done: the click has been queued, not yet
            // handled.
            return StepStatus::Injected;
        }
        message = "the message box has no button \"" + label_ + "\" (it has " + names + ")";
        return StepStatus::Failed;
    }

private:
    std::string label_;
};

} // namespace

void RegisterMessageLikeScriptCommand(); // message_like_script.cpp

// Also registers the message-like and no-message steps, so one call sets up every message box
// command.
void RegisterMessageBoxScriptCommands() {
    script::RegisterScriptCommand(
        "check message",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one text is needed, e.g. check message \"File saved.\"";
                return nullptr;
            }
            return std::make_unique<CheckMessageStep>(args[0]);
        });
    script::RegisterScriptCommand(
        "answer",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (args.size() != 1) {
                error = "one button label is needed, e.g. answer ok";
                return nullptr;
            }
            return std::make_unique<AnswerStep>(args[0]);
        });
    RegisterMessageLikeScriptCommand();
}

// Only '\n' becomes a blank; any other character, '\r' included, stays as it is.
std::string LineBreaksAsBlanks(std::string text) {
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace kova::pm::dialogs

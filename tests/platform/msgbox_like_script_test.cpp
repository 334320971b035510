// The script steps "check message-like" (patterns with numbers and any text, the title and the
// buttons) and "check no-message", and their parse errors.

#include "button_fixture.h"
#include "platform/dialogs/message_box.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <string>
#include <vector>

namespace {

namespace dialogs = kova::pm::dialogs;
using namespace kova::pm::script;

class MessageLikeTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        dialogs::ClearMessageBoxLog();
    }
    void TearDown() override {
        DetachScript();
        dialogs::ClearMessageBoxLog();
        ControlTest::TearDown();
    }

    // Runs `step` against a box (text, title, style), then answers it; the failure text or "".
    std::string Check(const std::string& step, const char* text, const char* title, ULONG style) {
        std::string failure, error;
        ScriptRunner* runner = AttachScript(*kova::pm::display::ActiveDisplay(), "box",
                                            step + "\nanswer ok\n", nullptr, &error);
        if (runner == nullptr)
            return "parse: " + error;
        runner->SetFailureHandler([&](const std::string& m) { failure = m; });
        WinMessageBox(HWND_DESKTOP, owner, text, title, 0, style);
        DetachScript();
        return failure;
    }
};

struct LikeCase {
    const char* step;
    const char* text;
    const char* title;
    ULONG style;
    bool passes;
};

constexpr ULONG kInfo = MB_OK | MB_ICONASTERISK | MB_MOVEABLE;

// A script ends the program's input after its last step, so every case runs in a test of its
// own.
class MessageLikeCaseTest : public MessageLikeTest,
                            public ::testing::WithParamInterface<LikeCase> {};

TEST_P(MessageLikeCaseTest, MatchesFiguresTitleAndButtons) {
    const LikeCase& c = GetParam();
    SCOPED_TRACE(c.step);
    const std::string failure = Check(c.step, c.text, c.title, c.style);
    EXPECT_EQ(failure.empty(), c.passes) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MessageLikeCaseTest,
    ::testing::Values<LikeCase>(
        LikeCase{"check message-like \"Max mem used: # Current usage: #\" title Info buttons ok",
                 "Max mem used: 81234 Current usage: 70001", "Info", kInfo, true},
        LikeCase{"check message-like \"Max mem used: # Current usage: #\"",
                 "Max mem used: 81234 Current usage: ", "Info", kInfo, false},
        LikeCase{"check message-like \"Max mem used: # Current usage: #\"",
                 "Max mem used: 12x Current usage: 4", "Info", kInfo, false},
        LikeCase{"check message-like \"Count: #\"", "Count: -3", "", kInfo, true},
        LikeCase{"check message-like \"You chose *\" title \"\"", "You chose May", "", kInfo, true},
        LikeCase{"check message-like \"You chose *\" title \"\"", "You chose May", "Info", kInfo,
                 false},
        LikeCase{"check message-like \"Line one *\"", "Line one\nline two", "", kInfo, true},
        LikeCase{"check message-like \"Line one line two\"", "Line one\nline two", "", kInfo, true},
        LikeCase{"check message-like \"Line one\"", "Line one\nline two", "", kInfo, false},
        LikeCase{"check message-like \"Cost \\\\# #\"", "Cost # 5", "", kInfo, true},
        LikeCase{"check message-like \"Cost \\\\# #\"", "Cost 4 5", "", kInfo, false},
        LikeCase{"check message-like \"Text\" buttons okcancel", "Text", "", kInfo, false},
        LikeCase{"check message-like \"Text\" buttons okcancel", "Text", "", MB_OKCANCEL, true},
        LikeCase{"check no-message", "Text", "", kInfo, false},
        // Many stars against a long text that almost matches: answered at once (trying every
        // split of the text among the stars would not end in any useful time).
        LikeCase{"check message-like \"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*!\"",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa?",
                 "", kInfo, false},
        LikeCase{"check message-like \"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*?\"",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa?",
                 "", kInfo, true},
        LikeCase{"check message-like \"#*#\"", "12 and 34", "", kInfo, true},
        LikeCase{"check message-like \"#\"", "-", "", kInfo, false}));

TEST_F(MessageLikeTest, BadArgumentsAreParseErrors) {
    std::vector<ParsedStep> parsed;
    std::string error;
    for (const char* line : {"check message-like\n", "check message-like \"a\" buttons\n",
                             "check message-like \"a\" buttons many\n", "check message-like a b\n",
                             "check no-message now\n"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseScript(line, parsed, error));
    }
}

} // namespace

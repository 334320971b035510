// The script steps of list boxes: "select-item" clicks an item like a user (scrolling it into
// view first), "check list" compares items and selection and names what it found.

#include "listbox_fixture.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <string>
#include <vector>

namespace {

using kova::pm::script::AttachScript;
using kova::pm::script::DetachScript;
using kova::pm::script::ParsedStep;
using kova::pm::script::ParseScript;

// Detaches any attached script before the fixture's own teardown.
class ListScriptTest : public ListBoxTest {
protected:
    void TearDown() override {
        DetachScript();
        ListBoxTest::TearDown();
    }

    // Runs the script through the program's loop; answers the failure message ("" when none).
    std::string RunScript(const std::string& text) {
        std::string error, failure;
        auto* runner =
            AttachScript(*kova::pm::display::ActiveDisplay(), "list.kvs", text, nullptr, &error);
        EXPECT_NE(runner, nullptr) << error;
        // If attaching fails, the parse error is returned in place of a failure message.
        if (!runner)
            return error;
        // The handler writes into failure by reference, so it must not outlive this call.
        // DetachScript in TearDown ends it.
        runner->SetFailureHandler([&](const std::string& m) { failure = m; });
        QMSG m{};
        // Messages are dispatched until WinGetMsg ends the loop, or for at most 100000 messages.
        for (int i = 0; i < 100000 && WinGetMsg(hab, &m, 0, 0, 0); ++i)
            WinDispatchMsg(hab, &m);
        return failure;
    }
};

TEST_F(ListScriptTest, SelectsByTextAndIndexAndChecks) {
    const HWND small = MakeList(0, 10, 150, 200, 120, 10);
    Fill(small, 3);
    // The script below names this item "Grün", so the step must match it against these bytes.
    Send(small, LM_SETITEMTEXT, 1, MPFROMP("Gr\x81n")); // code page 850 u-umlaut
    const HWND big = MakeList(LS_MULTIPLESEL | LS_EXTENDEDSEL, 220, 10, 150, 100, 11);
    Fill(big, 60);
    Pump();
    // List 11 holds 60 items in 100 pixels, so #45 and #50 must be scrolled into view before they
    // are clicked. Shift on #50 gives the run 45 to 50. The last line double-clicks item 0,
    // leaving {0} and a final LN_ENTER.
    EXPECT_EQ(RunScript("select-item \"Owner\" 10 \"Item 2\"\n"
                        "check list \"Owner\" 10 items \"Item 0\" \"Grün\" \"Item 2\" selected 2\n"
                        "select-item \"Owner\" 10 \"Grün\"\n"
                        "check list \"Owner\" 10 selected 1\n"
                        "select-item \"Owner\" 11 #45\n"
                        "select-item \"Owner\" 11 #50 shift\n"
                        "check list \"Owner\" 11 selected 45 46 47 48 49 50\n"
                        "select-item \"Owner\" 10 #0 double\n"),
              "");
    EXPECT_EQ(ReadSelection(small), std::vector<LONG>{0});
    ASSERT_FALSE(ListNotes().empty());
    EXPECT_EQ(ListNotes().back().code, LN_ENTER);
}

TEST_F(ListScriptTest, WheelScrollsThreeRowsANotch) {
    const HWND lb = MakeList(0, 10, 10, 200, 120, 10);
    Fill(lb, 50);
    Pump();
    // Towards the user (negative) scrolls down; the list stops at its last page.
    EXPECT_EQ(RunScript("wheel 100 60 -2\n"), "");
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 6);
    // RunScript ran until the program's loop ended, so a second script needs a fresh session.
    TearDown();
    SetUp();
    const HWND again = MakeList(0, 10, 10, 200, 120, 10);
    Fill(again, 10);
    Send(again, LM_SETTOPINDEX, 2);
    Pump();
    // Nine notches would be 27 rows, but 10 items leave little room: the top only has to move past
    // 2 while item 9 stays shown.
    EXPECT_EQ(RunScript("wheel 100 60 -9\n"), "");
    const LONG top = Send(again, LM_QUERYTOPINDEX);
    RECTL row{};
    EXPECT_TRUE(kova::pm::controls::ListBoxRowRect(again, 9, row)) << "the last item shows";
    EXPECT_GT(top, 2);
}

TEST_F(ListScriptTest, FailuresNameWhatWasFound) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"check list \"Owner\" 10 selected 0\n", "the selected items are 1"},
        {"check list \"Owner\" 10 items \"Item 0\"\n", "\"Item 0\" \"Item 1\""},
        {"select-item \"Owner\" 12 #0\n", "no list box with id 12"},
        {"select-item \"Owner\" 10 \"Nope\"\n", "no item \"Nope\""},
        {"check list \"Nobody\" 10 selected none\n", "no showing window has the text"},
    };
    for (const Case& c : cases) {
        // A fresh session each time: a failed script ends the program's loop for good.
        TearDown();
        SetUp();
        const HWND lb = MakeList(0, 10, 150, 200, 120, 10);
        Fill(lb, 2);
        Send(lb, LM_SELECTITEM, 1, TRUE);
        Pump();
        // Each message must contain what was found: the actual selection, the actual texts, the
        // missing id or item, or the unknown window text.
        const std::string failure = RunScript(c.script);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << c.script << ": " << failure;
    }

    std::vector<ParsedStep> steps;
    std::string error;
    // The parser refuses a check without a clause, "selected" with nothing after it, and a
    // non-numeric index. "selected none" is accepted.
    EXPECT_FALSE(ParseScript("check list \"Owner\" 10\n", steps, error));
    EXPECT_FALSE(ParseScript("check list \"Owner\" 10 selected\n", steps, error));
    EXPECT_FALSE(ParseScript("select-item \"Owner\" 10 #x\n", steps, error));
    EXPECT_TRUE(ParseScript("check list \"Owner\" 10 selected none\n", steps, error)) << error;
}

} // namespace

// WinMessageBox: answers by keyboard and mouse, default and escape answers, modality, the
// queued test answers and the log, work before a session, the script steps, and pictures.

#include "button_fixture.h"
#include "platform/dialogs/message_box.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <deque>
#include <functional>

namespace {

namespace dialogs = kova::pm::dialogs;

// Queued answers and the log are cleared before and after each test. Teardown also drops the idle
// hook and any script, so nothing queued in one test answers a box in the next.
class MessageBoxTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        dialogs::ClearMessageBoxAnswers();
        dialogs::ClearMessageBoxLog();
    }
    void TearDown() override {
        // An empty hook stops the step runner that Then installs.
        PlxSetIdleHook({});
        kova::pm::script::DetachScript();
        dialogs::ClearMessageBoxAnswers();
        dialogs::ClearMessageBoxLog();
        ControlTest::TearDown();
    }

    // Steps run one at a time whenever the program waits for input, i.e. while the box runs.
    void Then(std::function<void()> step) {
        // Steps run in the order queued. Each call installs the hook again, but the hook always
        // reads the same deque and returns false once it is empty.
        steps.push_back(std::move(step));
        PlxSetIdleHook([this] {
            if (steps.empty())
                return false;
            // The step is taken off the deque before it runs, so a step that calls Then only adds
            // behind it.
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            return true;
        });
    }

    // Press and release form one step, so each wait for input gets one whole key.
    void Press(ULONG vk, const char* text, ULONG modifiers = 0) {
        Then([=] {
            PlxInjectKey(vk, text, modifiers, TRUE);
            PlxInjectKey(vk, text, modifiers, FALSE);
        });
    }

    static HWND ButtonLabelled(const std::string& label) {
        for (const auto& [hwnd, text] : dialogs::ActiveMessageBoxButtons())
            if (text == label)
                return hwnd;
        // Zero when the box has no button with that label.
        return 0;
    }

    static RECTL DesktopRect(HWND hwnd) {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // The rectangle's two corners are mapped as two points, giving the window's place on the
        // desktop.
        WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
        return r;
    }

    void ClickLabelled(const std::string& label) {
        // The button is looked up when the step runs, while the box is shown; when ClickLabelled
        // is called, the box doesn't exist yet. The click goes to the centre of the button's
        // desktop rectangle.
        Then([label] {
            const RECTL r = DesktopRect(ButtonLabelled(label));
            PlxInjectClick((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, 1);
        });
    }

    ULONG Show(ULONG style, const char* text = "Message", const char* caption = "Caption",
               ULONG id = 0) {
        // The box is owned by the fixture's owner window.
        return WinMessageBox(HWND_DESKTOP, owner, text, caption, id, style);
    }

    std::deque<std::function<void()>> steps;
};

TEST_F(MessageBoxTest, LogKeepsOnlyTheLatestBoxes) {
    // 40 more boxes than the log holds, each answered from the queue.
    const size_t asked = dialogs::kMessageBoxLogLimit + 40;
    for (size_t i = 0; i < asked; i++) {
        dialogs::QueueMessageBoxAnswer(MBID_OK);
        Show(MB_OK, std::to_string(i).c_str(), "KOVA", 1);
    }
    const auto& log = dialogs::MessageBoxLog();
    ASSERT_EQ(log.size(), dialogs::kMessageBoxLogLimit);
    // The oldest entry left is box number asked - limit, so the first 40 were dropped.
    EXPECT_EQ(log.front().text, std::to_string(asked - dialogs::kMessageBoxLogLimit));
    EXPECT_EQ(log.back().text, std::to_string(asked - 1));
}

TEST_F(MessageBoxTest, QueuedAnswerIsTakenWithoutShowingAndLogged) {
    dialogs::QueueMessageBoxAnswer(MBID_NO);
    EXPECT_EQ(Show(MB_YESNO | MB_QUERY, "Save?", "KOVA", 501), MBID_NO);
    ASSERT_EQ(dialogs::MessageBoxLog().size(), 1u);
    const dialogs::MessageBoxRecord& r = dialogs::MessageBoxLog()[0];
    EXPECT_EQ(r.caption, "KOVA");
    EXPECT_EQ(r.text, "Save?");
    EXPECT_EQ(r.windowId, 501u);
    EXPECT_EQ(r.style, MB_YESNO | MB_QUERY);
    EXPECT_EQ(r.answer, MBID_NO);
    // A queued answer is returned without the box ever being drawn.
    EXPECT_FALSE(r.shown);
}

// With nothing queued and no hook, each box answers its default button at once. MB_DEFBUTTON3 on a
// two-button set falls back to the first button, and style 9 names no button set, so it yields
// MBID_ERROR.
TEST_F(MessageBoxTest, WithNothingToDriveItTheDefaultButtonAnswers) {
    const struct {
        ULONG style;
        ULONG answer;
    } cases[] = {
        {MB_OK, MBID_OK},
        {MB_OKCANCEL | MB_DEFBUTTON2, MBID_CANCEL},
        {MB_RETRYCANCEL, MBID_RETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, MBID_IGNORE},
        {MB_YESNO | MB_DEFBUTTON2, MBID_NO},
        {MB_YESNO | MB_DEFBUTTON3, MBID_YES}, // no third button: the first
        {MB_YESNOCANCEL | MB_ERROR, MBID_YES},
        {MB_CANCEL | MB_ERROR | MB_MOVEABLE, MBID_CANCEL},
        {MB_ENTER, MBID_ENTER},
        {MB_ENTERCANCEL | MB_DEFBUTTON2, MBID_CANCEL},
        {9, MBID_ERROR}, // no such button set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(Show(c.style), c.answer);
        // No box is left active after WinMessageBox returns.
        EXPECT_EQ(dialogs::ActiveMessageBox(), 0u);
    }
}

TEST_F(MessageBoxTest, KeyboardAnswers) {
    struct Key {
        ULONG vk;
        const char* text;
        ULONG modifiers;
    };
    const Key enter{VK_NEWLINE, "\r", 0}, esc{VK_ESC, "\x1b", 0}, tab{VK_TAB, "\t", 0},
        backtab{VK_TAB, "\t", PLX_SHIFT}, right{VK_RIGHT, nullptr, 0}, space{VK_SPACE, " ", 0};
    // Tab moves from Yes to No; Shift+Tab from Abort wraps round to Ignore; Right moves from Retry
    // to Cancel and Space presses it. A letter presses the button it starts, in either case.
    const struct {
        const char* name;
        ULONG style;
        std::vector<Key> keys;
        ULONG answer;
    } cases[] = {
        {"enter", MB_OKCANCEL, {enter}, MBID_OK},
        {"enter, second default", MB_OKCANCEL | MB_DEFBUTTON2, {enter}, MBID_CANCEL},
        {"esc with cancel", MB_YESNOCANCEL, {esc}, MBID_CANCEL},
        {"esc without cancel", MB_YESNO | MB_DEFBUTTON2, {esc}, MBID_NO},
        {"esc on ok", MB_OK, {esc}, MBID_OK},
        {"tab then enter", MB_YESNO, {tab, enter}, MBID_NO},
        {"shift+tab wraps", MB_ABORTRETRYIGNORE, {backtab, enter}, MBID_IGNORE},
        {"arrow then space", MB_RETRYCANCEL, {right, space}, MBID_CANCEL},
        {"mnemonic", MB_YESNOCANCEL, {{0, "n", 0}}, MBID_NO},
        {"mnemonic upper case", MB_ABORTRETRYIGNORE, {{0, "R", PLX_SHIFT}}, MBID_RETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Key& k : c.keys)
            Press(k.vk, k.text, k.modifiers);
        EXPECT_EQ(Show(c.style), c.answer);
        // Every queued key was used while the box was up.
        EXPECT_TRUE(steps.empty());
        // Cleared anyway, so keys left over by a failed case don't answer the next one.
        steps.clear();
        ASSERT_FALSE(dialogs::MessageBoxLog().empty());
        EXPECT_TRUE(dialogs::MessageBoxLog().back().shown);
    }
}

TEST_F(MessageBoxTest, ModalWhileShownAndRestoredAfter) {
    const HWND back = Control(WC_BUTTON, "Back", WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 80, 26, 3);
    WinSetFocus(HWND_DESKTOP, back);
    Pump();
    Take();
    bool checked = false;
    // This step checks the box while it is shown. The click queued by ClickLabelled below runs at
    // the next wait and answers it.
    Then([&] {
        const HWND frame = dialogs::ActiveMessageBox();
        ASSERT_NE(frame, 0u);
        EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 501u);
        EXPECT_EQ(dialogs::ActiveMessageBoxText(), "Really?");
        char title[32] = {};
        WinQueryWindowText(frame, sizeof title, title);
        EXPECT_STREQ(title, "Question");
        ASSERT_EQ(dialogs::ActiveMessageBoxButtons().size(), 2u);
        EXPECT_EQ(dialogs::ActiveMessageBoxButtons()[0].second, "OK");
        EXPECT_EQ(dialogs::ActiveMessageBoxButtons()[1].second, "Cancel");
        // Centred on its owner, which is disabled meanwhile.
        const RECTL r = DesktopRect(frame);
        EXPECT_LE(std::abs((r.xLeft + r.xRight) / 2 - 200), 1);
        EXPECT_LE(std::abs((r.yBottom + r.yTop) / 2 - 150), 1);
        EXPECT_FALSE(WinIsWindowEnabled(owner));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ButtonLabelled("OK"));
        checked = true;
        // A click on the owner's button is not delivered.
        PlxInjectClick(60, 33, 1);
    });
    ClickLabelled("Cancel");
    EXPECT_EQ(Show(MB_OKCANCEL | MB_QUERY, "Really?", "Question", 501), MBID_CANCEL);
    EXPECT_TRUE(checked);
    Pump();
    // The click at 60, 33 aimed at the middle of Back (20 to 100 across, 20 to 46 up). No
    // WM_COMMAND reached the log.
    EXPECT_TRUE(Take(WM_COMMAND).empty());
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    // Focus returns to the button that held it before the box.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), back);
    EXPECT_EQ(dialogs::ActiveMessageBox(), 0u);
}

// A close request gives the escape answer: Cancel where the box has it, and OK for MB_OK.
TEST_F(MessageBoxTest, CloseRequestAnswersTheEscapeAnswer) {
    Then([] {
        const HWND client = WinWindowFromID(dialogs::ActiveMessageBox(), FID_CLIENT);
        WinPostMsg(client, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Show(MB_YESNOCANCEL), MBID_CANCEL);
    Then([] {
        WinPostMsg(WinWindowFromID(dialogs::ActiveMessageBox(), FID_CLIENT), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Show(MB_OK), MBID_OK);
}

TEST_F(MessageBoxTest, OnlyMoveableBoxesCanBeDragged) {
    for (const bool moveable : {false, true}) {
        SCOPED_TRACE(moveable);
        RECTL before{}, after{};
        // The pointer is pressed 10 pixels below the box's top edge at its centre, then moved by
        // -60, -80 in two steps. Only an MB_MOVEABLE box follows it.
        Then([&] {
            before = DesktopRect(dialogs::ActiveMessageBox());
            const LONG x = (before.xLeft + before.xRight) / 2, y = before.yTop - 10;
            PlxInjectPointerMove(x, y);
            PlxInjectButton(1, TRUE);
            PlxInjectPointerMove(x - 30, y - 40);
            PlxInjectPointerMove(x - 60, y - 80);
            PlxInjectButton(1, FALSE);
        });
        Then([&] { after = DesktopRect(dialogs::ActiveMessageBox()); });
        Press(VK_ESC, "\x1b");
        // The queued steps run in order while this box is shown: drag, measure, then Esc to close.
        Show(MB_OK | (moveable ? MB_MOVEABLE : 0));
        if (moveable) {
            EXPECT_EQ(after.xLeft, before.xLeft - 60);
            EXPECT_EQ(after.yBottom, before.yBottom - 80);
        } else {
            EXPECT_EQ(after.xLeft, before.xLeft);
            EXPECT_EQ(after.yBottom, before.yBottom);
        }
    }
}

TEST_F(MessageBoxTest, ScriptChecksTheTextAndAnswers) {
    using namespace kova::pm::script;
    std::string failure, error;
    ScriptRunner* runner =
        AttachScript(*kova::pm::display::ActiveDisplay(), "box",
                     "check message \"Save changes? Now\"\nanswer no\n", nullptr, &error);
    ASSERT_NE(runner, nullptr) << error;
    runner->SetFailureHandler([&](const std::string& m) { failure = m; });
    // The line break in the box text matches the blank in the quoted pattern, and "answer no"
    // gives MBID_NO.
    EXPECT_EQ(Show(MB_YESNOCANCEL, "Save changes?\nNow"), MBID_NO);
    EXPECT_TRUE(runner->Finished());
    EXPECT_EQ(failure, "");

    // This script only checks. After the failed check the box answers its default OK, and the
    // failure quotes the text the box showed.
    runner = AttachScript(*kova::pm::display::ActiveDisplay(), "box", "check message \"Other\"\n",
                          nullptr, &error);
    ASSERT_NE(runner, nullptr) << error;
    runner->SetFailureHandler([&](const std::string& m) { failure = m; });
    EXPECT_EQ(Show(MB_OKCANCEL, "Save changes?"), MBID_OK);
    EXPECT_NE(failure.find("the message box says \"Save changes?\""), std::string::npos) << failure;

    std::vector<ParsedStep> parsed;
    // An answer without a button, and an unquoted two-word message, are both rejected.
    EXPECT_FALSE(ParseScript("answer\n", parsed, error));
    EXPECT_FALSE(ParseScript("check message a b\n", parsed, error));
}

// A failed step ends the display's input for good, hence a test of its own.
TEST_F(MessageBoxTest, ScriptAnswerNamesTheButtonsThereAre) {
    using namespace kova::pm::script;
    std::string failure, error;
    ScriptRunner* runner =
        AttachScript(*kova::pm::display::ActiveDisplay(), "box", "answer maybe\n", nullptr, &error);
    ASSERT_NE(runner, nullptr) << error;
    runner->SetFailureHandler([&](const std::string& m) { failure = m; });
    Show(MB_YESNO);
    // The failure names the buttons the box does have, in order.
    EXPECT_NE(failure.find("no button \"maybe\" (it has Yes, No)"), std::string::npos) << failure;
}

TEST_F(MessageBoxTest, Pictures) {
    const struct {
        const char* name;
        ULONG style;
        const char* text;
    } cases[] = {
        {"msgbox_information", MB_OK | MB_INFORMATION | MB_MOVEABLE, "The file was saved."},
        {"msgbox_query", MB_YESNOCANCEL | MB_QUERY | MB_DEFBUTTON2,
         "Save the changes to the document before closing it?"},
        {"msgbox_warning", MB_OKCANCEL | MB_WARNING, "Two lines:\nthe second one."},
        {"msgbox_error", MB_ABORTRETRYIGNORE | MB_ERROR,
         "A long text that does not fit on one line of the box is wrapped at spaces, so that "
         "the box never grows wider than most of the screen, however much there is to say "
         "about the failure that happened just now."},
        {"msgbox_noicon", MB_ENTER, "No icon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case queues the picture match and then Esc. c is read while Show runs, within its
        // own loop pass.
        Then([&] { EXPECT_TRUE(MatchesReference(dialogs::ActiveMessageBox(), c.name)); });
        Press(VK_ESC, "\x1b");
        Show(c.style, c.text, "Caption");
    }
}

} // namespace

// With only a headless display and no session, a box still answers its default button and is
// logged. Afterwards the program can still start a session and message queue of its own.
TEST(MessageBoxWithoutSession, AnswersTheDefaultButton) {
    ASSERT_TRUE(PlxOpenHeadless(640, 480));
    dialogs::ClearMessageBoxLog();
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "No session", "KOVA FATAL", 0,
                            MB_CANCEL | MB_ERROR | MB_MOVEABLE),
              MBID_CANCEL);
    ASSERT_EQ(dialogs::MessageBoxLog().size(), 1u);
    EXPECT_EQ(dialogs::MessageBoxLog()[0].caption, "KOVA FATAL");
    // The session it needed is gone again; the program opens its own afterwards.
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, 0u);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_NE(hmq, 0u);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    dialogs::ClearMessageBoxLog();
}

// Buttons: notifications of push buttons, check boxes and radio buttons by mouse and keyboard,
// radio groups, the check messages, keys passed on to the owner, and their pictures.

#include "button_fixture.h"

#include <vector>

namespace {

// What the button itself received, to compare with what it passed on.
std::vector<Logged>& SpyLog() {
    // A function-local static, so the one list is shared by every case and must be cleared before
    // each use.
    static std::vector<Logged> log;
    return log;
}
// WinSubclassWindow returns the window's previous procedure, kept here because SpyProc and the
// lambda below are plain functions that cannot capture it.
PFNWP spiedProc = nullptr;

// Logs only WM_CHAR, then hands every message to the saved procedure so the button behaves as
// before.
MRESULT SpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR)
        SpyLog().push_back(Logged{hwnd, msg, mp1, mp2});
    return spiedProc(hwnd, msg, mp1, mp2);
}

class ButtonTest : public ControlTest {
protected:
    // Every button is visible and 90 by 26 unless told otherwise, owned by the test's top-level
    // window.
    HWND Button(const char* text, ULONG style, LONG x, LONG y, ULONG id, LONG cx = 90,
                LONG cy = 26) {
        return Control(WC_BUTTON, text, WS_VISIBLE | style, x, y, cx, cy, id);
    }
    // BM_QUERYCHECK answers 1 for checked and 0 otherwise, push buttons included.
    ULONG Check(HWND b) { return static_cast<ULONG>(WinSendMsg(b, BM_QUERYCHECK, 0, 0)); }
};

TEST_F(ButtonTest, PushButtonClickPostsOneCommandAndNoControl) {
    const HWND b = Button("~Apply", BS_PUSHBUTTON, 20, 20, 5);
    ASSERT_NE(b, 0u);
    Pump();
    Take();
    // The Take above discarded the creation messages, so only what the click produced is checked.
    ClickOn(b);
    const auto got = Take();
    std::vector<Logged> commands;
    for (const Logged& l : got) {
        EXPECT_NE(l.msg, WM_CONTROL);
        if (l.msg == WM_COMMAND)
            commands.push_back(l);
    }
    ASSERT_EQ(commands.size(), 1u);
    // The command carries the id 5 in its first word and, in mp2, the push-button source with TRUE
    // for a pointer click.
    EXPECT_EQ(commands[0], (Logged{owner, WM_COMMAND, MP2(5, 0), MP2(CMDSRC_PUSHBUTTON, TRUE)}));
    // The press took the focus.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(ButtonTest, PushButtonReleasedOutsideDoesNothing) {
    const HWND b = Button("OK", BS_PUSHBUTTON, 20, 20, 5);
    Pump();
    Take();
    // (50, 30) lies inside the button at 20..110 by 20..46, so the press captures the pointer;
    // releasing at (300, 200), outside, gives no command but still ends the capture.
    PlxInjectPointerMove(50, 30);
    PlxInjectButton(1, TRUE);
    Pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b);
    PlxInjectPointerMove(300, 200);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_TRUE(Take(WM_COMMAND).empty());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    // Dragging back in before the release still clicks.
    PlxAdvanceClock(1000);
    PlxInjectPointerMove(50, 30);
    PlxInjectButton(1, TRUE);
    PlxInjectPointerMove(300, 200);
    PlxInjectPointerMove(52, 31);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(Take(WM_COMMAND).size(), 1u);
}

TEST_F(ButtonTest, PushButtonSpaceAndEnterPostTheCommandWithoutPointerFlag) {
    const HWND b = Button("OK", BS_PUSHBUTTON, 20, 20, 9);
    WinSetFocus(HWND_DESKTOP, b);
    Pump();
    Take();
    PlxInjectKey(VK_SPACE, " ", 0, TRUE);
    Pump();
    EXPECT_TRUE(Take(WM_COMMAND).empty()) << "the space bar clicks on its release";
    PlxInjectKey(VK_SPACE, " ", 0, FALSE);
    Pump();
    // The space bar commands on its release, with FALSE in mp2 since no pointer was used; Enter
    // then commands the same way.
    EXPECT_EQ(Take(WM_COMMAND),
              (std::vector<Logged>{{owner, WM_COMMAND, MP2(9, 0), MP2(CMDSRC_PUSHBUTTON, FALSE)}}));
    Key(VK_NEWLINE, "\r");
    EXPECT_EQ(Take(WM_COMMAND),
              (std::vector<Logged>{{owner, WM_COMMAND, MP2(9, 0), MP2(CMDSRC_PUSHBUTTON, FALSE)}}));
    // Neither key reached the owner as a key.
    EXPECT_TRUE(Take(WM_CHAR).empty());
}

TEST_F(ButtonTest, UnusedKeysGoToTheOwnerUnchanged) {
    struct Case {
        const char* name;
        ULONG style;
        ULONG vk;
        const char* text;
        ULONG modifiers;
    };
    const Case cases[] = {
        {"tab", BS_PUSHBUTTON, VK_TAB, "\t", 0},
        {"shift+tab", BS_PUSHBUTTON, VK_TAB, "\t", PLX_SHIFT},
        {"down", BS_PUSHBUTTON, VK_DOWN, nullptr, 0},
        {"esc", BS_PUSHBUTTON, VK_ESC, "\x1b", 0},
        {"letter", BS_PUSHBUTTON, 0, "x", 0},
        {"alt+space", BS_PUSHBUTTON, VK_SPACE, " ", PLX_ALT},
        {"ctrl+enter", BS_PUSHBUTTON, VK_NEWLINE, "\r", PLX_CTRL},
        {"f1", BS_PUSHBUTTON, VK_F1, nullptr, 0},
        {"radio up", BS_AUTORADIOBUTTON, VK_UP, nullptr, 0},
        {"check box enter", BS_AUTOCHECKBOX, VK_NEWLINE, "\r", 0},
        {"check box tab", BS_AUTOCHECKBOX, VK_TAB, "\t", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND b = Button("B", c.style, 20, 20, 3);
        // The spy sits in front of the button, so its log holds exactly the WM_CHAR messages the
        // button got.
        spiedProc = WinSubclassWindow(b, SpyProc);
        WinSetFocus(HWND_DESKTOP, b);
        Pump();
        Take();
        SpyLog().clear();
        Key(c.vk, c.text, c.modifiers);
        // Presses and releases alike reach the owner, once each, exactly as the button got them.
        std::vector<Logged> expected;
        for (const Logged& l : SpyLog())
            expected.push_back(Logged{owner, WM_CHAR, l.mp1, l.mp2});
        EXPECT_EQ(expected.size(), 2u);
        EXPECT_EQ(Take(WM_CHAR), expected);
        EXPECT_TRUE(Take(WM_COMMAND).empty());
        EXPECT_EQ(Check(b), 0u);
        // Destroying the button lets the next case create a fresh one at the same place and id.
        WinDestroyWindow(b);
    }
}

TEST_F(ButtonTest, AutoCheckBoxTogglesAndNotifiesOncePerClick) {
    const HWND b = Button("~Bold", BS_AUTOCHECKBOX, 20, 20, 12, 120);
    Pump();
    Take();
    ClickOn(b);
    EXPECT_EQ(Check(b), 1u);
    // A toggle notifies the owner with WM_CONTROL, the id 12 and BN_CLICKED in mp1 and the
    // button's handle in mp2; check boxes send no WM_COMMAND.
    EXPECT_EQ(Take(WM_CONTROL), (std::vector<Logged>{{owner, WM_CONTROL, MP2(12, BN_CLICKED), b}}));
    EXPECT_TRUE(Take(WM_COMMAND).empty());
    ClickOn(b);
    EXPECT_EQ(Check(b), 0u);
    EXPECT_EQ(Take(WM_CONTROL).size(), 1u);
    // The space bar toggles as well; a double click counts as two clicks.
    Key(VK_SPACE, " ");
    EXPECT_EQ(Check(b), 1u);
    EXPECT_EQ(Take(WM_CONTROL).size(), 1u);
    PlxAdvanceClock(1000);
    // (60, 33) is inside the 120-wide box; the two clicks are not spaced by the clock, so they
    // form a double click, which toggles twice, 1 to 0 to 1, with two notifications.
    PlxInjectClick(60, 33, 1);
    PlxInjectClick(60, 33, 1);
    Pump();
    EXPECT_EQ(Check(b), 1u);
    EXPECT_EQ(Take(WM_CONTROL).size(), 2u);
}

TEST_F(ButtonTest, ProgramChangesNeverNotify) {
    const HWND check = Button("C", BS_AUTOCHECKBOX, 20, 20, 1);
    const HWND r1 = Button("R1", WS_GROUP | BS_AUTORADIOBUTTON, 20, 60, 2);
    const HWND r2 = Button("R2", BS_AUTORADIOBUTTON, 20, 100, 3);
    const HWND push = Button("P", BS_PUSHBUTTON, 20, 140, 4);
    Pump();
    Take();
    // BM_SETCHECK answers the previous state, 0 then 1 twice, and sends no notification.
    EXPECT_EQ(WinSendMsg(check, BM_SETCHECK, 1, 0), 0u);
    EXPECT_EQ(WinSendMsg(check, BM_SETCHECK, 1, 0), 1u);
    EXPECT_EQ(WinSendMsg(check, BM_SETCHECK, 0, 0), 1u);
    // Setting one radio button leaves the others of its group alone.
    WinSendMsg(r1, BM_SETCHECK, 1, 0);
    WinSendMsg(r2, BM_SETCHECK, 1, 0);
    EXPECT_EQ(Check(r1), 1u);
    EXPECT_EQ(Check(r2), 1u);
    // Push buttons have no check state.
    EXPECT_EQ(WinSendMsg(push, BM_SETCHECK, 1, 0), 0u);
    EXPECT_EQ(Check(push), 0u);
    WinSetWindowText(check, "Changed");
    WinEnableWindow(check, FALSE);
    Pump();
    EXPECT_TRUE(Take(WM_CONTROL).empty());
    EXPECT_TRUE(Take(WM_COMMAND).empty());
}

TEST_F(ButtonTest, AutoRadioButtonsClearOnlyTheirOwnGroup) {
    // Two groups, each started by WS_GROUP, in creation (z) order.
    const HWND a1 = Button("A1", WS_GROUP | BS_AUTORADIOBUTTON, 20, 240, 1);
    const HWND a2 = Button("A2", BS_AUTORADIOBUTTON, 20, 210, 2);
    const HWND a3 = Button("A3", BS_AUTORADIOBUTTON, 20, 180, 3);
    const HWND b1 = Button("B1", WS_GROUP | BS_AUTORADIOBUTTON, 200, 240, 4);
    const HWND b2 = Button("B2", BS_AUTORADIOBUTTON, 200, 210, 5);
    Pump();
    // Clicking b1, then a1, then a3: a3 clears a1 in its own group, while b1 in the other group
    // stays checked.
    ClickOn(b1);
    ClickOn(a1);
    ClickOn(a3);
    EXPECT_EQ(Check(a1), 0u);
    EXPECT_EQ(Check(a2), 0u);
    EXPECT_EQ(Check(a3), 1u);
    EXPECT_EQ(Check(b1), 1u);
    EXPECT_EQ(Check(b2), 0u);
    Take();
    // A click on the radio button already checked still notifies.
    ClickOn(a3);
    EXPECT_EQ(Check(a3), 1u);
    EXPECT_EQ(Take(WM_CONTROL), (std::vector<Logged>{{owner, WM_CONTROL, MP2(3, BN_CLICKED), a3}}));
}

TEST_F(ButtonTest, GroupBoxAboveStartsTheGroup) {
    // The library's button groups: a group box with WS_GROUP, then its buttons below it.
    const HWND box1 =
        Control(WC_STATIC, "One", WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 10, 150, 180, 140, 10);
    // The buttons carry no WS_GROUP themselves; they join the group the box above them started,
    // which ends at box2.
    const HWND a1 = Button("A1", BS_AUTORADIOBUTTON, 20, 240, 1);
    const HWND a2 = Button("A2", BS_AUTORADIOBUTTON, 20, 210, 2);
    const HWND box2 =
        Control(WC_STATIC, "Two", WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 200, 150, 180, 140, 11);
    const HWND b1 = Button("B1", BS_AUTORADIOBUTTON, 210, 240, 3);
    ASSERT_TRUE(box1 && box2);
    Pump();
    ClickOn(b1);
    ClickOn(a1);
    // a2 clears a1 but leaves b1, in the second box's group, checked.
    ClickOn(a2);
    EXPECT_EQ(Check(a1), 0u);
    EXPECT_EQ(Check(a2), 1u);
    EXPECT_EQ(Check(b1), 1u);
}

TEST_F(ButtonTest, NonAutomaticKindsNotifyWithoutChangingState) {
    const HWND c = Button("C", BS_CHECKBOX, 20, 20, 1);
    const HWND r = Button("R", BS_RADIOBUTTON, 20, 60, 2);
    Pump();
    Take();
    // BS_CHECKBOX and BS_RADIOBUTTON leave their state to the owner: each click notifies, in click
    // order, but nothing gets checked.
    ClickOn(c);
    ClickOn(r);
    EXPECT_EQ(Check(c), 0u);
    EXPECT_EQ(Check(r), 0u);
    EXPECT_EQ(Take(WM_CONTROL), (std::vector<Logged>{{owner, WM_CONTROL, MP2(1, BN_CLICKED), c},
                                                     {owner, WM_CONTROL, MP2(2, BN_CLICKED), r}}));
}

TEST_F(ButtonTest, DisabledButtonTakesNoInput) {
    const HWND b = Button("OK", WS_DISABLED | BS_AUTOCHECKBOX, 20, 20, 1);
    Pump();
    Take();
    // A disabled button neither toggles, notifies nor takes the focus.
    ClickOn(b);
    EXPECT_EQ(Check(b), 0u);
    EXPECT_TRUE(Take(WM_CONTROL).empty());
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), b);
}

TEST_F(ButtonTest, ButtonDestroyedByItsOwnNotificationIsHarmless) {
    // The owner may destroy the button while handling the click.
    const HWND b = Button("C", BS_AUTOCHECKBOX, 20, 20, 1);
    Pump();
    // The owner is subclassed with a captureless lambda, which converts to a window procedure; on
    // WM_CONTROL it destroys the window in mp2, the notifying button, before passing the message
    // on.
    spiedProc = WinSubclassWindow(owner, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_CONTROL)
            WinDestroyWindow(static_cast<HWND>(mp2));
        return spiedProc(hwnd, msg, mp1, mp2);
    });
    ClickOn(b);
    // The click must end with the button gone and the capture it held released.
    EXPECT_FALSE(WinIsWindow(hab, b));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(ButtonTest, Pictures) {
    // Every kind in its default, focused, disabled and checked or pressed states.
    const HWND panel = owner;
    Button("Default", BS_PUSHBUTTON | BS_DEFAULT, 10, 260, 1);
    const HWND focused = Button("~Focused", BS_PUSHBUTTON, 110, 260, 2);
    Button("Disabled", BS_PUSHBUTTON | WS_DISABLED, 210, 260, 3);
    const HWND pressed = Button("Pressed", BS_PUSHBUTTON, 310, 260, 4, 80);
    Button("Check box", BS_AUTOCHECKBOX, 10, 220, 5, 120);
    const HWND checked = Button("~Checked", BS_AUTOCHECKBOX, 140, 220, 6, 120);
    const HWND cdis = Button("Disabled", BS_AUTOCHECKBOX | WS_DISABLED, 270, 220, 7, 120);
    const HWND r1 = Button("Radio", WS_GROUP | BS_AUTORADIOBUTTON, 10, 180, 8, 120);
    const HWND r2 = Button("~Selected", BS_AUTORADIOBUTTON, 140, 180, 9, 120);
    const HWND rdis = Button("Disabled", BS_AUTORADIOBUTTON | WS_DISABLED, 270, 180, 10, 120);
    (void)r1;
    // The checked box, the disabled box and both later radio buttons are checked by message; r2
    // and rdis share r1's group, and a manual check leaves the others alone.
    WinSendMsg(checked, BM_SETCHECK, 1, 0);
    WinSendMsg(cdis, BM_SETCHECK, 1, 0);
    WinSendMsg(r2, BM_SETCHECK, 1, 0);
    WinSendMsg(rdis, BM_SETCHECK, 1, 0);
    const HWND cfocus = Button("Focus", BS_AUTOCHECKBOX, 10, 140, 11, 120);
    // WS_GROUP puts this radio button in a group of its own, apart from the checked r2 and rdis.
    const HWND rfocus = Button("Focus", WS_GROUP | BS_AUTORADIOBUTTON, 140, 140, 12, 120);
    (void)rfocus;
    Pump();
    // Held down with the pointer inside.
    PlxInjectPointerMove(350, 273);
    PlxInjectButton(1, TRUE);
    Pump();
    ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), pressed);
    WinSetFocus(HWND_DESKTOP, focused);
    Pump();
    // Picture a shows the pressed button with the focus on a push button; picture b moves the
    // focus to the check box.
    EXPECT_TRUE(MatchesReference(panel, "button_states_a"));
    WinSetFocus(HWND_DESKTOP, cfocus);
    Pump();
    EXPECT_TRUE(MatchesReference(panel, "button_states_b"));
    // Releasing the mouse button ends the hold the pictures needed.
    PlxInjectButton(1, FALSE);
    Pump();
}

} // namespace

// Menus: the item messages, the menu bar's layout in its frame, and tracking by mouse and
// keyboard with the notifications in the order the user-interface layer relies on.

#include "menu_fixture.h"
#include "platform/core/classes.h"

#include <gtest/gtest.h>

namespace {

using namespace kova::pm;

TEST_F(MenuTest, ItemMessagesInsertQueryAndChangeItems) {
    EXPECT_EQ(WinSendMsg(bar, MM_QUERYITEMCOUNT, 0, 0), 3u);
    EXPECT_EQ(WinSendMsg(one, MM_QUERYITEMCOUNT, 0, 0), 6u);
    // Positions: at the end, at the front, beyond the end appends.
    EXPECT_EQ(Insert(two, 334, "Thursday", 0, 0), 0);
    EXPECT_EQ(Insert(two, 335, "Friday", 0, 99), 4);
    EXPECT_EQ(WinSendMsg(two, MM_ITEMIDFROMPOSITION, 0, 0), 334u);
    EXPECT_EQ(WinSendMsg(two, MM_ITEMIDFROMPOSITION, 4, 0), 335u);
    EXPECT_EQ(static_cast<LONG>(WinSendMsg(two, MM_ITEMIDFROMPOSITION, 5, 0)), MIT_ERROR);
    EXPECT_EQ(WinSendMsg(two, MM_ITEMPOSITIONFROMID, MP2(331, 0), 0), 1u);

    // Text and attributes are found in sub-menus from the menu bar.
    char text[32] = {};
    EXPECT_EQ(WinSendMsg(bar, MM_QUERYITEMTEXT, MP2(302, sizeof text), MPFROMP(text)), 5u);
    EXPECT_STREQ(text, "A two");
    EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMTEXT, MP2(302, 0), MPFROMP("A ~second")));
    EXPECT_EQ(WinSendMsg(bar, MM_QUERYITEMTEXT, MP2(302, 4), MPFROMP(text)), 3u);
    EXPECT_STREQ(text, "A ~");
    EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMATTR, MP2(311, TRUE), MP2(MIA_DISABLED, MIA_DISABLED)));
    EXPECT_EQ(WinSendMsg(bar, MM_QUERYITEMATTR, MP2(311, TRUE), MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(WinSendMsg(one, MM_QUERYITEMATTR, MP2(311, FALSE), MIA_CHECKED), 0u);
    EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMATTR, MP2(311, TRUE), MP2(MIA_DISABLED, 0)));
    EXPECT_EQ(WinSendMsg(one, MM_QUERYITEMATTR, MP2(311, FALSE), MIA_DISABLED), 0u);
    // Without the search flag only the menu itself is searched.
    EXPECT_FALSE(WinSendMsg(bar, MM_SETITEMATTR, MP2(311, FALSE), MP2(MIA_DISABLED, 0)));

    MENUITEM mi{};
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MP2(312, TRUE), MPFROMP(&mi)));
    EXPECT_EQ(mi.iPosition, 2);
    EXPECT_EQ(mi.afStyle, MIS_TEXT | MIS_SUBMENU);
    EXPECT_EQ(mi.hwndSubMenu, mar);
    EXPECT_FALSE(WinSendMsg(bar, MM_QUERYITEM, MP2(999, TRUE), MPFROMP(&mi)));

    // A program's changes notify nobody.
    EXPECT_TRUE(Notes().empty());
}

TEST_F(MenuTest, SubMenusStayHiddenAndRemovalKeepsThemAlive) {
    EXPECT_FALSE(WinIsWindowVisible(one));
    EXPECT_FALSE(WinIsWindowVisible(mar));
    EXPECT_FALSE(Shows(one, "Jan"));
    // Removing a cascading item leaves its sub-menu window to its maker.
    EXPECT_EQ(static_cast<LONG>(WinSendMsg(bar, MM_REMOVEITEM, MP2(312, TRUE), 0)), 5);
    EXPECT_TRUE(WinIsWindow(hab, mar));
    EXPECT_EQ(static_cast<LONG>(WinSendMsg(bar, MM_REMOVEITEM, MP2(312, TRUE), 0)), -1);
    EXPECT_TRUE(WinDestroyWindow(mar));
    EXPECT_FALSE(WinDestroyWindow(mar)); // twice is harmless
    // Deleting destroys the sub-menu.
    EXPECT_EQ(static_cast<LONG>(WinSendMsg(bar, MM_DELETEITEM, MP2(2, FALSE), 0)), 2);
    EXPECT_FALSE(WinIsWindow(hab, two));
    // Destroying the bar destroys the sub-menus of its items.
    EXPECT_TRUE(WinDestroyWindow(bar));
    EXPECT_FALSE(WinIsWindow(hab, one));
}

TEST_F(MenuTest, TheFrameLaysOutTheBarAndWrapsItWhenNarrow) {
    SWP sb{}, sc{};
    ASSERT_TRUE(WinQueryWindowPos(bar, &sb));
    ASSERT_TRUE(WinQueryWindowPos(client, &sc));
    EXPECT_EQ(sb.cy, 20);
    EXPECT_EQ(sc.y + sc.cy, sb.y);
    EXPECT_EQ(sb.cx, sc.cx);
    // So narrow that each item needs its own row.
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 90, 240, SWP_SIZE));
    Pump();
    ASSERT_TRUE(WinQueryWindowPos(bar, &sb));
    EXPECT_EQ(sb.cy, 60);
    // A longer text grows the bar at once.
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 320, 240, SWP_SIZE));
    ASSERT_TRUE(WinQueryWindowPos(bar, &sb));
    EXPECT_EQ(sb.cy, 20);
    WinSendMsg(bar, MM_SETITEMTEXT, MP2(3, 0),
               MPFROMP("A very long help title that cannot share the bar"));
    ASSERT_TRUE(WinQueryWindowPos(bar, &sb));
    EXPECT_EQ(sb.cy, 40);
}

TEST_F(MenuTest, PressDragReleaseChoosesWithEveryEndBeforeTheCommand) {
    Press(At(bar, "One"));
    ASSERT_TRUE(Shows(one, "Jan"));
    Move(At(one, "Jan"));
    Move(At(one, "Feb"));
    Release(At(one, "Feb"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "select 310 one", "select 311 one", "end one",
                            "end bar", "command 311 src 2 ptr 1"}));
    EXPECT_FALSE(Shows(one, "Jan"));
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focusBefore);
}

TEST_F(MenuTest, ClickModeKeepsThePullDownOpenUntilAnItemIsClicked) {
    Click(At(bar, "One"));
    ASSERT_TRUE(Shows(one, "Jan"));
    // Moving along the bar switches pull-downs: the old one ends before the new highlight.
    Move(At(bar, "Two"));
    EXPECT_TRUE(Shows(two, "Monday"));
    EXPECT_FALSE(Shows(one, "Jan"));
    Click(At(two, "Tuesday"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "end one", "select 2 bar", "select 332 two", "end two",
                            "end bar", "command 332 src 2 ptr 1"}));
}

TEST_F(MenuTest, ClickingTheOpenBarItemAgainClosesIt) {
    Click(At(bar, "One"));
    Click(At(bar, "One"));
    EXPECT_FALSE(Shows(one, "Jan"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "end one", "end bar"}));
}

TEST_F(MenuTest, CascadeEndsBeforeTheNextHighlightInItsParent) {
    Click(At(bar, "One"));
    Move(At(one, "Mar"));
    ASSERT_TRUE(Shows(mar, "A one"));
    Move(At(mar, "A one"));
    Move(At(one, "Apr"));
    EXPECT_FALSE(Shows(mar, "A one"));
    Move(At(one, "Mar"));
    Click(At(mar, "A two"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "select 312 one", "select 301 mar", "end mar",
                            "select 313 one", "select 312 one", "select 302 mar", "end mar",
                            "end one", "end bar", "command 302 src 2 ptr 1"}));
}

TEST_F(MenuTest, SeparatorsAndDisabledItemsAreNeverChosen) {
    WinSendMsg(bar, MM_SETITEMATTR, MP2(313, TRUE), MP2(MIA_DISABLED, MIA_DISABLED));
    Click(At(bar, "One"));
    // The separator lies just above "Apr": no highlight there.
    POINTL apr = At(one, "Apr");
    Move(POINTL{apr.x, apr.y + 12});
    Click(apr); // disabled: highlighted, not chosen
    EXPECT_TRUE(Shows(one, "Jan"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "select 313 one"}));
    EXPECT_EQ(WinSendMsg(one, MM_QUERYITEMATTR, MP2(313, FALSE), MIA_HILITED), MIA_HILITED);
}

TEST_F(MenuTest, APressOutsideEndsTrackingAndIsConsumed) {
    Click(At(bar, "One"));
    SWP sc{};
    WinQueryWindowPos(client, &sc);
    POINTL inClient{sc.cx - 10, 10};
    WinMapWindowPoints(client, HWND_DESKTOP, &inClient, 1);
    Click(inClient);
    const std::vector<Logged> log = MessageLog();
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "end one", "end bar"}));
    for (const Logged& l : log)
        EXPECT_NE(l.msg, WM_BUTTON1DOWN);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(MenuTest, ABarItemWithoutPullDownIsChosenByAClick) {
    Click(At(bar, "Help"));
    EXPECT_EQ(Notes(), (Seq{"select 3 bar", "end bar", "command 3 src 2 ptr 1"}));
}

TEST_F(MenuTest, KeyboardModeByF10ArrowsEnterAndEsc) {
    Key(VK_F10);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focusBefore);
    Key(VK_DOWN);  // opens "One", first item highlighted
    Key(VK_DOWN);  // Feb
    Key(VK_DOWN);  // Mar
    Key(VK_RIGHT); // opens the cascade
    ASSERT_TRUE(Shows(mar, "A one"));
    Key(VK_ESC); // closes the cascade only
    EXPECT_TRUE(Shows(one, "Jan"));
    Key(VK_RIGHT); // opens it again
    Key(VK_LEFT);  // closes it again
    Key(VK_RIGHT);
    Key(VK_DOWN); // A two
    Key(VK_ENTER);
    EXPECT_EQ(Notes(),
              (Seq{"select 1 bar", "select 310 one", "select 311 one", "select 312 one",
                   "select 301 mar", "end mar", "select 301 mar", "end mar", "select 301 mar",
                   "select 302 mar", "end mar", "end one", "end bar", "command 302 src 2 ptr 0"}));
    // Keys reach the focus window again.
    Key(VK_DOWN);
    bool sawChar = false;
    for (const Logged& l : Take())
        sawChar = sawChar || (l.msg == WM_CHAR && l.hwnd == focusBefore);
    EXPECT_TRUE(sawChar);
}

TEST_F(MenuTest, LeftAndRightMoveAlongTheBarWithThePullDownOpen) {
    Key(VK_F10);
    Key(VK_ENTER); // opens "One"
    Key(VK_RIGHT); // "Two" with its pull-down
    ASSERT_TRUE(Shows(two, "Monday"));
    Key(VK_RIGHT); // "Help": no pull-down
    Key(VK_RIGHT); // wraps to "One"
    EXPECT_TRUE(Shows(one, "Jan"));
    Key(VK_ESC);
    Key(VK_ESC);
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "select 310 one", "end one", "select 2 bar",
                            "select 331 two", "end two", "select 3 bar", "select 1 bar",
                            "select 310 one", "end one", "end bar"}));
}

TEST_F(MenuTest, MnemonicsOpenAndChoose) {
    Key(0, "t", PLX_ALT); // Alt+T opens "Two"
    ASSERT_TRUE(Shows(two, "Monday"));
    Key(VK_ESC);
    Key(VK_ESC);
    Take();
    Key(0, "o", PLX_ALT);
    Key(0, "y"); // Ma~y
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "select 310 one", "end one", "end bar",
                            "command 314 src 2 ptr 0"}));
    // A letter that is no mnemonic on the bar goes to the focus window as usual.
    Key(0, "q", PLX_ALT);
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
}

TEST_F(MenuTest, AltAloneEntersAndLeavesTheBar) {
    Key(VK_ALT);
    EXPECT_TRUE(kova::pm::controls::menu::IsTracking());
    Key(VK_ALT);
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "end bar"}));
}

TEST_F(MenuTest, DestroyingTheFrameWhileTrackingEndsTheTracking) {
    Click(At(bar, "One"));
    Move(At(one, "Mar"));
    ASSERT_TRUE(WinDestroyWindow(frame));
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
    EXPECT_EQ(QueryKeyboardGrab(), 0u);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_FALSE(WinIsWindow(hab, mar));
    Pump();
}

TEST_F(MenuTest, AHiddenFrameEndsTheTrackingAtTheNextKey) {
    Click(At(bar, "One"));
    ASSERT_TRUE(WinShowWindow(frame, FALSE));
    Key(VK_DOWN);
    EXPECT_FALSE(kova::pm::controls::menu::IsTracking());
    EXPECT_FALSE(Shows(one, "Jan"));
    EXPECT_EQ(Notes(), (Seq{"select 1 bar", "end one", "end bar"}));
}

// ---------------------------------------------------------------------------------------------
// Popup menus.

class PopupMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        popupOwner = client;
        popup = WinCreateWindow(client, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP,
                                0xFFFF, nullptr, nullptr);
        ASSERT_NE(popup, 0u);
        popupSub = Submenu(popup, "~Add");
        Insert(popup, 101, "~Add", popupSub);
        Insert(popupSub, 103, "Sub1");
        Insert(popupSub, 104, "Sub2");
        Insert(popup, 102, "~Remove");
        Pump();
        MessageLog().clear();
    }
    // Pops up at a point of the client given from its top-left corner, y downwards.
    void PopUp(LONG x, LONG yDown) {
        RECTL r{};
        WinQueryWindowRect(client, &r);
        const LONG h = r.yTop - r.yBottom + 1;
        ASSERT_TRUE(WinPopupMenu(client, client, popup, x, h - yDown - 1, 0,
                                 PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD));
        Pump();
    }
};

TEST_F(PopupMenuTest, OpensAtTheTopLeftCornerOfThePointWithNothingHighlighted) {
    PopUp(0, 0);
    kova::pm::controls::menu::ShownItem item;
    std::string error;
    ASSERT_TRUE(kova::pm::controls::menu::FindShownItem(popup, "Add", item, error)) << error;
    POINTL topLeft{0, 0};
    RECTL r{};
    WinQueryWindowRect(client, &r);
    topLeft.y = r.yTop - 1;
    WinMapWindowPoints(client, HWND_DESKTOP, &topLeft, 1);
    // The item lies inside the menu's border, whose top-left pixel is the client's.
    EXPECT_EQ(item.screen.xLeft, topLeft.x + 2);
    EXPECT_EQ(item.screen.yTop, topLeft.y + 1 - 2);
    EXPECT_EQ(PlxWindowFromPoint(topLeft.x, topLeft.y) != client, true);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focusBefore);
}

TEST_F(PopupMenuTest, TheOpeningReleaseDoesNotChooseButALaterClickDoes) {
    PopUp(10, 10);
    const POINTL at = At(popup, "Remove");
    Key(VK_ESC);
    // The right button goes down over the place of an item, the menu opens under the pointer and
    // the button comes up there: nothing is chosen.
    PlxInjectPointerMove(at.x, at.y);
    PlxInjectButton(2, TRUE);
    Pump();
    PopUp(10, 10);
    PlxInjectButton(2, FALSE);
    Pump();
    EXPECT_TRUE(Shows(popup, "Remove"));
    PlxAdvanceClock(600);
    Take();
    Click(at, 2);
    EXPECT_EQ(Notes(), (Seq{"select 102 popup", "end popup", "command 102 src 2 ptr 1"}));
    EXPECT_FALSE(Shows(popup, "Remove"));
}

TEST_F(PopupMenuTest, CascadesAndButtonsOutsideTheFlags) {
    PopUp(10, 10);
    Move(At(popup, "Add"));
    ASSERT_TRUE(Shows(popupSub, "Sub1"));
    Move(At(popupSub, "Sub2"));
    Click(At(popupSub, "Sub2"), 3); // the middle button may not choose here
    EXPECT_TRUE(Shows(popupSub, "Sub2"));
    Click(At(popupSub, "Sub2"), 1);
    EXPECT_EQ(Notes(), (Seq{"select 101 popup", "select 104 popupsub", "end popupsub", "end popup",
                            "command 104 src 2 ptr 1"}));
}

TEST_F(PopupMenuTest, KeyboardAndEscape) {
    PopUp(10, 10);
    Key(VK_DOWN);
    Key(VK_RIGHT);
    ASSERT_TRUE(Shows(popupSub, "Sub1"));
    Key(VK_ESC);
    Key(VK_ESC);
    EXPECT_FALSE(Shows(popup, "Add"));
    EXPECT_EQ(Notes(),
              (Seq{"select 101 popup", "select 103 popupsub", "end popupsub", "end popup"}));
    PopUp(10, 10);
    Key(0, "r");
    EXPECT_EQ(Notes(), (Seq{"end popup", "command 102 src 2 ptr 0"}));
}

TEST_F(PopupMenuTest, APressElsewhereDismissesAndBadArgumentsFail) {
    PopUp(10, 10);
    Click(POINTL{5, 5});
    EXPECT_FALSE(Shows(popup, "Add"));
    EXPECT_EQ(Notes(), (Seq{"end popup"}));
    EXPECT_FALSE(WinPopupMenu(client, client, 0, 0, 0, 0, 0));
    EXPECT_FALSE(WinPopupMenu(client, client, bar, 0, 0, 0, 0));
    EXPECT_FALSE(WinPopupMenu(client, client, client, 0, 0, 0, 0));
}

TEST_F(PopupMenuTest, StaysOnTheDesktopNearItsEdges) {
    // Near the bottom-right corner of the 640x480 desktop, given in desktop coordinates.
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client, popup, 630, 5, 0, 0x2C0));
    Pump();
    Move(At(popup, "Add"));
    for (HWND m : {popup, popupSub})
        for (const char* text : {"Add", "Remove", "Sub1", "Sub2"}) {
            kova::pm::controls::menu::ShownItem item;
            std::string error;
            if (!kova::pm::controls::menu::FindShownItem(m, text, item, error))
                continue;
            EXPECT_GE(item.screen.xLeft, 0) << text;
            EXPECT_GE(item.screen.yBottom, 0) << text;
            EXPECT_LE(item.screen.xRight, 640) << text;
            EXPECT_LE(item.screen.yTop, 480) << text;
        }
    // The cascade opens to the left of its menu when the right side has no room.
    EXPECT_LT(At(popupSub, "Sub1").x, At(popup, "Add").x);
}

// A window that pops its menu up where the right button goes down, as the user-interface layer
// does from its button-down handler.
HWND popupForClick = 0;

MRESULT PopupClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON2DOWN && popupForClick) {
        MessageLog().push_back(Logged{hwnd, msg, mp1, mp2});
        WinPopupMenu(hwnd, hwnd, popupForClick, MPSLO(mp1), MPSHI(mp1), 0, 0x2C0);
        return 0;
    }
    return RecorderProc(hwnd, msg, mp1, mp2);
}

TEST_F(PopupMenuTest, ARightClickOpensAtThePointerAndItsReleaseChoosesNothing) {
    WinSubclassWindow(client, PopupClientProc);
    popupForClick = popup;
    POINTL p{60, 60};
    WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
    Press(p, 2);
    ASSERT_TRUE(Shows(popup, "Add"));
    // The menu takes the rows just below the point and the columns from it on; the item lies
    // inside the border.
    kova::pm::controls::menu::ShownItem item;
    std::string error;
    ASSERT_TRUE(kova::pm::controls::menu::FindShownItem(popup, "Add", item, error)) << error;
    EXPECT_EQ(item.screen.xLeft, p.x + 2);
    EXPECT_EQ(item.screen.yTop, p.y - 2);
    Release(p, 2);
    EXPECT_TRUE(Shows(popup, "Add"));
    // Another right press outside the menu only dismisses it.
    PlxAdvanceClock(600);
    POINTL q{p.x + 150, p.y - 60};
    Press(q, 2);
    Release(q, 2);
    EXPECT_FALSE(Shows(popup, "Add"));
    int presses = 0;
    for (const Logged& l : MessageLog())
        presses += l.msg == WM_BUTTON2DOWN;
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(Notes(), (Seq{"end popup"}));
    popupForClick = 0;
}

} // namespace

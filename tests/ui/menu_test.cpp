// Menus: building from descriptor tables (separators, duplicates, nesting), the platform menus a
// menu bar and a popup make, commands and highlight events end to end through real input,
// adding, removing, enabling, disabling and retitling items before and after the menu is shown,
// popping up at a point, and destruction with the owner window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "platform/testing.h"
#include "tests/ui/event_probe.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/evbinding.h"
#include "ui/event.h"
#include "ui/menu.h"

namespace {

// A null title ends a descriptor table; every table below closes with this record.
constexpr UI_MenuDescriptor End{nullptr, 0, nullptr};

const UI_MenuDescriptor marTable[] = {{"A one", 301, nullptr}, {"A two", 302, nullptr}, End};
// "---" records become separators, and the id given with them is ignored. "&" marks the mnemonic
// letter.
const UI_MenuDescriptor oneTable[] = {{"&Jan", 310, nullptr},
                                      {"&Feb", 311, nullptr},
                                      {"&Mar", 312, marTable},
                                      {"---", 0, nullptr},
                                      {"&Apr", 313, nullptr},
                                      {"Ma&y", 314, nullptr},
                                      End};
const UI_MenuDescriptor twoTable[] = {
    {"Monday", 331, nullptr}, {"Tuesday", 332, nullptr}, {"Wednesday", 333, nullptr}, End};
// "&Help & Info" has two '&', and the bar test checks that only the first becomes '~'.
const UI_MenuDescriptor barTable[] = {
    {"&One", 1, oneTable}, {"&Two", 2, twoTable}, {"&Help & Info", 3, nullptr}, End};

const UI_MenuDescriptor subTable[] = {{"Sub1", 103, nullptr}, {"Sub2", 104, nullptr}, End};
const UI_MenuDescriptor popupTable[] = {
    {"&Add", 101, subTable}, {"---", 0, nullptr}, {"&Remove", 102, nullptr}, End};

// Records the focus and command events of items as "type title".
class Recorder : public CL_Object {
public:
    // Logs the event type and the origin's title; "?" stands for an event without an origin.
    bool OnEvent(UI_Event& e) {
        log.push_back(std::to_string(e.type) + " " +
                      (e.origin != nullptr ? e.origin->Title().Text() : "?"));
        return true;
    }
    void Watch(UI_MenuItem* item) {
        ASSERT_NE(item, nullptr);
        // One binding serves all three event types. ASSERT_NE in this void function returns early
        // if the item is null.
        const UI_EventBinding1<Recorder> b(this, &Recorder::OnEvent);
        for (unsigned char type : {UIE_GetFocus, UIE_LoseFocus, UIE_Command})
            item->AddEventClient(type, b);
    }
    void WatchAll(UI_Menu& m) {
        // Pre-order walk over the menu tree. The root node, the only one without a parent, is
        // skipped; every other node's content is treated as a UI_MenuItem.
        CL_TreePreOrderIterator walk(m.Tree().Root());
        while (walk.More()) {
            CL_TreeNode* n = walk.Next();
            if (n->Parent() != nullptr)
                Watch(static_cast<UI_MenuItem*>(n->Content()));
        }
    }
    // Focus-gained events minus focus-lost events: 0 when every highlighted item lost it again.
    int FocusBalance() const {
        int balance = 0;
        for (const std::string& s : log)
            balance += s.rfind("23 ", 0) == 0 ? 1 : s.rfind("24 ", 0) == 0 ? -1 : 0;
        return balance;
    }
    std::vector<std::string> log;
};

class MenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The probe log is shared, so it is cleared here so that ChildLog sees only this test's
        // events.
        ProbeLog::Get().Clear();
    }

    ProbeComposite* MainWindow() {
        // Named "main": ChildLog picks out the records this window files under "main.child".
        main = new ProbeComposite(nullptr, UI_Rectangle(40, 50, 300, 200), 1, "main");
        main->Title() = "Main";
        app->SetMainWindow(main);
        return main;
    }

    // The text a platform menu window shows for an item (with its '~').
    static std::string Text(HWND menu, long id) {
        char buffer[128] = {};
        // The returned text holds the platform's '~' marker where the title has '&'.
        WinSendMsg(menu, MM_QUERYITEMTEXT, MP2(static_cast<uint32_t>(id), sizeof buffer),
                   MPFROMP(buffer));
        return buffer;
    }
    static MENUITEM Query(HWND menu, long id) {
        MENUITEM mi{};
        // If the query fills nothing, the returned id stays 0xFFFF.
        mi.id = 0xFFFF;
        WinSendMsg(menu, MM_QUERYITEM, MP2(static_cast<uint32_t>(id), 1), MPFROMP(&mi));
        return mi;
    }
    static bool ShownDisabled(HWND menu, long id) {
        return WinSendMsg(menu, MM_QUERYITEMATTR, MP2(static_cast<uint32_t>(id), 1),
                          MIA_DISABLED) != 0;
    }
    static long Count(HWND menu) {
        return static_cast<long>(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    }

    // The desktop point of a pixel of the client (row from the top).
    POINTL ClientPoint(LONG x, LONG y) { return DesktopPoint(main->ViewHandle(), x, y); }
    void MoveDesktop(POINTL p) {
        PlxInjectPointerMove(p.x, p.y);
        Pump();
    }
    // The row centres of a popup shown at client point (x, y): 2 pixels of border, 20 per item,
    // 8 per separator.
    POINTL PopupRow(LONG x, LONG y, LONG items, LONG separators) {
        // Example: PopupRow(30, 20, 1, 1) gives client x 50 and row 20 + 2 + 20 + 8 + 10 = 60, the
        // centre of "&Remove" below "&Add" and the separator.
        return ClientPoint(x + 20, y + 2 + 20 * items + 8 * separators + 10);
    }
    // Command and focus events the main window's ChildEvent saw, as "type title".
    std::vector<std::string> ChildLog() const {
        std::vector<std::string> out;
        // ChildEvent records name the origin by class ("UI_MenuItem"), not by title, unlike
        // Recorder's log.
        for (const EventRecord& r : ProbeLog::Get().events)
            if (r.who == "main.child" &&
                (r.type == UIE_GetFocus || r.type == UIE_LoseFocus || r.type == UIE_Command))
                out.push_back(std::to_string(r.type) + " " + r.origin);
        return out;
    }

    ProbeComposite* main = nullptr;
};

using Seq = std::vector<std::string>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Building.

TEST_F(MenuTest, BuildsTheTreeFromTheTable) {
    MainWindow();
    // Separator ids come from a shared, descending counter. Reading it first tells which id this
    // table's single separator will receive.
    const long separator = UI_Menu::NextSeparatorId();
    auto* bar = new UI_MenuBar(main, barTable);

    EXPECT_STREQ(bar->ClassName(), "UI_MenuBar");
    // Root holds One, Two and Help. "One" holds six entries, counting the separator and the "Mar"
    // cascade; "Mar" holds two; "Help" holds none.
    EXPECT_EQ(bar->ChildCount(UI_Menu::RootId), 3);
    EXPECT_EQ(bar->ChildCount(1), 6);
    EXPECT_EQ(bar->ChildCount(312), 2);
    EXPECT_EQ(bar->ChildCount(3), 0);
    EXPECT_EQ(bar->Child(1, 2), bar->Item(312));
    // Child indexes are 0-based, so index 6 is past the last of six.
    EXPECT_EQ(bar->Child(1, 6), nullptr);
    EXPECT_EQ(bar->Index(314), 5);
    EXPECT_EQ(bar->Index(2), 1);
    EXPECT_EQ(bar->Current(), nullptr);

    // The separator took the shared counter's value.
    EXPECT_EQ(UI_Menu::NextSeparatorId(), separator - 1);
    UI_MenuItem* sep = bar->Child(1, 3);
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep, bar->Item(separator));
    EXPECT_STREQ(sep->Title().Text(), "---");
    // Id() is the low 16 bits of the negative separator id. This is the id the platform menu
    // answers to, as the separator query in the bar test shows.
    EXPECT_EQ(sep->Id(), separator & 0xFFFF);

    UI_MenuItem* root = bar->RootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Id(), UI_Menu::RootId);
    EXPECT_STREQ(root->Title().Text(), "");

    // Items are visual objects of the owner window, found there by id, titled with the label.
    UI_MenuItem* may = bar->Item(314);
    ASSERT_NE(may, nullptr);
    EXPECT_STREQ(may->ClassName(), "UI_MenuItem");
    EXPECT_EQ(may->Parent(), main);
    EXPECT_EQ(may->Owner(), bar);
    EXPECT_EQ(main->ChildWithId(314), may);
    EXPECT_STREQ(may->Title().Text(), "Ma&y");
    EXPECT_EQ(may->Model(), &may->Title());
    EXPECT_FALSE(may->OwnsModel());
    EXPECT_FALSE(may->TabStop());
    // A plain item has no window class, handle or container while the menu window does not exist.
    EXPECT_EQ(may->WindowClass(), nullptr);
    EXPECT_EQ(may->Handle(), 0u);
    EXPECT_EQ(may->Container(), 0u);
    // Warnings collects the library's diagnostics; building valid tables gives none.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, EmptyAndNullTablesHoldOnlyTheRoot) {
    MainWindow();
    // An empty table and a null pointer both give only the root. The popup still gets a window,
    // holding zero items.
    const UI_MenuDescriptor empty[] = {End};
    auto* a = new UI_PopupMenu(main, empty);
    auto* b = new UI_PopupMenu(main, nullptr);
    for (UI_Menu* m : {static_cast<UI_Menu*>(a), static_cast<UI_Menu*>(b)}) {
        EXPECT_EQ(m->ChildCount(UI_Menu::RootId), 0);
        EXPECT_NE(m->RootItem(), nullptr);
        EXPECT_EQ(m->Child(UI_Menu::RootId, 0), nullptr);
    }
    Pump();
    EXPECT_NE(a->Handle(), 0u);
    EXPECT_EQ(Count(a->Handle()), 0);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, SeparatorIdsContinueAcrossMenus) {
    MainWindow();
    const UI_MenuDescriptor twoSeparators[] = {
        {"a", 1, nullptr}, {"---", 99, nullptr}, {"b", 2, nullptr}, {"---", 99, nullptr}, End};
    // Reading NextSeparatorId does not take the id. Each separator takes the current value and
    // steps the counter down by one.
    const long first = UI_Menu::NextSeparatorId();
    EXPECT_LE(first, -3);
    auto* m1 = new UI_PopupMenu(main, twoSeparators);
    auto* m2 = new UI_PopupMenu(main, twoSeparators);
    // m1's separators got first and first - 1; m2's continued with first - 2 and first - 3. The
    // given id 99 was never used.
    EXPECT_EQ(m1->Index(first), 1);
    EXPECT_EQ(m1->Index(first - 1), 3);
    EXPECT_EQ(m2->Index(first - 2), 1);
    EXPECT_EQ(m2->Index(first - 3), 3);
    EXPECT_EQ(m1->Item(99), nullptr);
    // Position -1 puts the new separator first, at index 0.
    EXPECT_TRUE(m1->AddSeparator(UI_Menu::RootId, -1));
    EXPECT_EQ(m1->Index(first - 4), 0);
    // Five separators have been taken in all since first was read.
    EXPECT_EQ(UI_Menu::NextSeparatorId(), first - 5);
}

TEST_F(MenuTest, DuplicateIdWarnsAndDropsOnlyThatRecordAndItsSubmenu) {
    MainWindow();
    const UI_MenuDescriptor deeper[] = {{"deep", 50, nullptr}, End};
    const UI_MenuDescriptor sub[] = {
        {"x", 11, nullptr}, {"again", 10, deeper}, {"y", 12, nullptr}, End};
    const UI_MenuDescriptor top[] = {{"top", 10, sub}, {"next", 20, nullptr}, End};
    auto* m = new UI_PopupMenu(main, top);
    // The nested record reuses id 10, which gives one warning. That record and its submenu (50)
    // are dropped, while 11 and 12 remain, so item 10 has two children.
    EXPECT_EQ(Warnings(), Seq{"KOVA: UI_Menu: invalid (duplicate?) menu item id 10"});
    EXPECT_EQ(m->ChildCount(10), 2);
    EXPECT_EQ(m->Child(10, 1), m->Item(12));
    EXPECT_EQ(m->Item(50), nullptr);
    EXPECT_EQ(m->ChildCount(UI_Menu::RootId), 2);
    // The first item keeps its id in the owner window.
    ASSERT_NE(m->Item(10), nullptr);
    EXPECT_EQ(main->ChildWithId(10), m->Item(10));
    EXPECT_STREQ(m->Item(10)->Title().Text(), "top");
    Pump();
    // The shown popup holds only "top" and "next".
    EXPECT_EQ(Count(m->Handle()), 2);
}

// ---------------------------------------------------------------------------------------------
// The platform menus.

TEST_F(MenuTest, MenuBarShowsTheItemsInTheFrame) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    SWP before{};
    Pump();
    WinQueryWindowPos(main->ViewHandle(), &before);

    const HWND hbar = bar->Handle();
    ASSERT_NE(hbar, 0u);
    // The bar window is the frame's FID_MENU child, and the root item shares its handle.
    EXPECT_EQ(WinWindowFromID(main->FrameHandle(), FID_MENU), hbar);
    EXPECT_EQ(bar->Id(), UI_Menu::RootId);
    EXPECT_EQ(bar->Style(), WS_VISIBLE | MS_ACTIONBAR);
    EXPECT_TRUE(bar->IsCreated());
    EXPECT_EQ(main->MenuBar(), bar);
    EXPECT_EQ(Controller().ViewForHandle(hbar), bar);
    EXPECT_EQ(bar->RootItem()->Handle(), hbar);
    EXPECT_TRUE(WinIsWindowVisible(hbar));

    // Texts with the mnemonic marker: only the first '&' becomes '~'.
    EXPECT_EQ(Count(hbar), 3);
    EXPECT_EQ(Text(hbar, 1), "~One");
    EXPECT_EQ(Text(hbar, 3), "~Help & Info");
    // "Help" has no children, so it is a plain text entry with no submenu window.
    MENUITEM help = Query(hbar, 3);
    EXPECT_EQ(help.afStyle, MIS_TEXT);
    EXPECT_EQ(help.hwndSubMenu, 0u);

    // Cascading items got sub-menu windows, registered as the items' handles.
    UI_MenuItem* one = bar->Item(1);
    const HWND hone = one->Handle();
    ASSERT_NE(hone, 0u);
    EXPECT_EQ(Controller().ViewForHandle(hone), one);
    EXPECT_EQ(one->Container(), hbar);
    // A cascading entry is marked MIS_SUBMENU. Its submenu window is the item's own handle, while
    // Container() is the menu window it sits in.
    MENUITEM q = Query(hbar, 1);
    EXPECT_EQ(q.afStyle, MIS_TEXT | MIS_SUBMENU);
    EXPECT_EQ(q.hwndSubMenu, hone);
    EXPECT_EQ(Count(hone), 6);
    EXPECT_EQ(Text(hone, 314), "Ma~y");
    const HWND hmar = bar->Item(312)->Handle();
    ASSERT_NE(hmar, 0u);
    EXPECT_EQ(Query(hone, 312).hwndSubMenu, hmar);
    EXPECT_EQ(bar->Item(301)->Container(), hmar);
    EXPECT_EQ(Count(hmar), 2);
    MENUITEM sep = Query(hone, bar->Child(1, 3)->Id());
    EXPECT_EQ(sep.afStyle, MIS_SEPARATOR);
    // The separator sits at platform position 3, the same as its index in the tree.
    EXPECT_EQ(sep.iPosition, 3);
    // Plain entries have no window and are not registered.
    EXPECT_EQ(bar->Item(310)->Handle(), 0u);
    EXPECT_EQ(bar->Item(310)->Container(), hone);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, PopupMenuIsMadeHiddenInTheOwnerWindow) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    // The popup is not visible before PopUp.
    EXPECT_FALSE(popup->IsVisible());
    Pump();
    const HWND h = popup->Handle();
    ASSERT_NE(h, 0u);
    // The popup is a child of the client view, not of the frame. Its style lacks MS_ACTIONBAR, and
    // it does not become the owner's MenuBar.
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), main->ViewHandle());
    EXPECT_EQ(popup->Style(), WS_VISIBLE);
    EXPECT_EQ(Controller().ViewForHandle(h), popup);
    EXPECT_EQ(Count(h), 3);
    EXPECT_EQ(Text(h, 101), "~Add");
    EXPECT_EQ(main->MenuBar(), nullptr);
    EXPECT_EQ(Controller().ViewForHandle(popup->Item(101)->Handle()), popup->Item(101));
    EXPECT_TRUE(Warnings().empty());
}

// ---------------------------------------------------------------------------------------------
// Commands and highlights through real input.

TEST_F(MenuTest, KeyboardChoiceReachesTheItemThenTheOwnerWindow) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    Pump();
    Recorder rec;
    rec.WatchAll(*bar);

    Key(VK_F10);
    Key(VK_DOWN); // opens "One"
    // After "One" opens, one more Down and Enter choose "&Feb". The log's last entry, type 37, is
    // the command, the same type the pointer test expects for a choice.
    Key(VK_DOWN);
    Key(VK_ENTER);
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back(), "37 &Feb");
    // The item's bindings run, then the owner window's ChildEvent with the item as origin.
    const Seq child = ChildLog();
    ASSERT_FALSE(child.empty());
    // The owner window sees the same command, with the item's class as origin.
    EXPECT_EQ(child.back(), "37 UI_MenuItem");
    const EventRecord* command = ProbeLog::Get().Last("main.child", UIE_Command);
    ASSERT_NE(command, nullptr);
    // Choosing an item ends the menu, so no item stays current.
    EXPECT_EQ(bar->Current(), nullptr);
    // Focus events balance: every item that gained the highlight lost it again.
    EXPECT_EQ(rec.FocusBalance(), 0);
}

TEST_F(MenuTest, PointerChoiceOnTheMenuBar) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    Pump();
    Recorder rec;
    rec.WatchAll(*bar);
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(bar->Handle(), &r);
    // The RECTL's two corners are mapped as two POINTLs into desktop coordinates.
    WinMapWindowPoints(bar->Handle(), HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
    // "~One" is the first entry of the bar; its pull-down opens below it: 2 pixels of border,
    // then rows of 20.
    const POINTL one{r.xLeft + 10, r.yTop - 10};
    // y grows upward: yTop - 10 lies inside the bar, and yBottom - 2 - 20 - 10 is the centre of
    // the pull-down's second row, "&Feb".
    const POINTL feb{r.xLeft + 20, r.yBottom - 2 - 20 - 10};
    PlxInjectClick(one.x, one.y, 1);
    Pump();
    EXPECT_EQ(bar->Current(), bar->Item(1));
    PlxAdvanceClock(600);
    MoveDesktop(feb);
    // Moving the pointer alone changes the current item; no click is needed.
    EXPECT_EQ(bar->Current(), bar->Item(311));
    PlxInjectClick(feb.x, feb.y, 1);
    Pump();
    // The highlight passes from One to Feb, each gaining and then losing focus, and the command
    // comes last.
    EXPECT_EQ(rec.log, (Seq{"23 &One", "24 &One", "23 &Feb", "24 &Feb", "37 &Feb"}));
    EXPECT_EQ(bar->Current(), nullptr);
    // A click on a cascading entry opens it and chooses nothing.
    rec.log.clear();
    PlxAdvanceClock(600);
    PlxInjectClick(one.x, one.y, 1);
    Pump();
    // The third row, 40 pixels plus half a row below the border, is "&Mar", a cascade.
    const POINTL mar{r.xLeft + 20, r.yBottom - 2 - 40 - 10};
    PlxAdvanceClock(600);
    PlxInjectClick(mar.x, mar.y, 1);
    Pump();
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "37 &Mar"), 0);
    // "Mar" stays current while its cascade is open. Three Escapes then back out until no item is
    // current.
    EXPECT_EQ(bar->Current(), bar->Item(312));
    Key(VK_ESC);
    Key(VK_ESC);
    Key(VK_ESC);
    EXPECT_EQ(bar->Current(), nullptr);
}

TEST_F(MenuTest, MnemonicChoosesTheItem) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    Pump();
    Recorder rec;
    rec.WatchAll(*bar);
    Key(VK_F10);
    Key(0, "o"); // "~One" opens
    Key(0, "y"); // "Ma~y"
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back(), "37 Ma&y");
}

TEST_F(MenuTest, HighlightAThenBThenCloseGivesBalancedFocusEvents) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    Recorder rec;
    rec.WatchAll(*popup);

    // PopUp takes a client point, with rows counted from the top as ClientPoint does.
    ASSERT_TRUE(popup->PopUp(UI_Point(30, 20)));
    Pump();
    MoveDesktop(PopupRow(30, 20, 0, 0)); // "&Add" (opens its cascade)
    EXPECT_EQ(popup->Current(), popup->Item(101));
    MoveDesktop(PopupRow(30, 20, 1, 1)); // "&Remove", closes the cascade
    EXPECT_EQ(popup->Current(), popup->Item(102));
    Key(VK_ESC);
    EXPECT_EQ(rec.log, (Seq{"23 &Add", "24 &Add", "23 &Remove", "24 &Remove"}));
    EXPECT_EQ(popup->Current(), nullptr);
    // Unhandled, they went on to the owner window.
    EXPECT_EQ(ChildLog(),
              (Seq{"23 UI_MenuItem", "24 UI_MenuItem", "23 UI_MenuItem", "24 UI_MenuItem"}));
}

TEST_F(MenuTest, ChoiceInACascadeOfThePopup) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    Recorder rec;
    rec.WatchAll(*popup);
    ASSERT_TRUE(popup->PopUp(UI_Point(30, 20)));
    Pump();
    MoveDesktop(PopupRow(30, 20, 0, 0)); // "&Add" opens "Sub1", "Sub2" to its right
    Key(VK_RIGHT);                       // into the open cascade
    Key(VK_DOWN);                        // "Sub1"
    Key(VK_ENTER);
    // Moving into the cascade ends Add's highlight before Sub1 gains it, and the command follows.
    EXPECT_EQ(rec.log, (Seq{"23 &Add", "24 &Add", "23 Sub1", "24 Sub1", "37 Sub1"}));
    EXPECT_EQ(popup->Current(), nullptr);
    EXPECT_EQ(rec.FocusBalance(), 0);
}

TEST_F(MenuTest, PopUpAtTheOriginCoversTheTopLeftCorner) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    const POINTL corner = ClientPoint(0, 0);
    // Before PopUp, the corner pixel belongs to the client.
    EXPECT_EQ(PlxWindowFromPoint(corner.x, corner.y), main->ViewHandle());
    ASSERT_TRUE(popup->PopUp(UI_Point(0, 0)));
    Pump();
    const HWND shown = PlxWindowFromPoint(corner.x, corner.y);
    // After PopUp a menu window covers the corner; its neighbour above (y + 1 upward) and its
    // neighbour to the left stay uncovered, so the menu's top-left corner sits exactly on the
    // point.
    EXPECT_NE(shown, main->ViewHandle());
    // The pixel above and the one to the left are not the menu's.
    EXPECT_NE(PlxWindowFromPoint(corner.x, corner.y + 1), shown);
    EXPECT_NE(PlxWindowFromPoint(corner.x - 1, corner.y), shown);
    Key(VK_ESC);
}

TEST_F(MenuTest, PopUpBeforeTheWindowExistsFails) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    // PopUp fails while the menu has no window and succeeds once Pump has created it.
    EXPECT_FALSE(popup->PopUp(UI_Point(0, 0)));
    Pump();
    EXPECT_TRUE(popup->PopUp(UI_Point(0, 0)));
    Key(VK_ESC);
}

TEST_F(MenuTest, MenuMessagesOutsideTheItemRangeReachNobody) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    // AddItem accepts id 32700, yet select messages for it, and for id 0, leave Current() null.
    ASSERT_TRUE(popup->AddItem(32700, "high"));
    Pump();
    ProbeLog::Get().Clear();
    const HWND client = main->ViewHandle();
    WinSendMsg(client, WM_MENUSELECT, MP2(32700, 0), static_cast<MPARAM>(popup->Handle()));
    WinSendMsg(client, WM_MENUSELECT, MP2(0, 0), static_cast<MPARAM>(popup->Handle()));
    EXPECT_EQ(popup->Current(), nullptr);
    WinSendMsg(client, WM_MENUSELECT, MP2(102, 0), static_cast<MPARAM>(popup->Handle()));
    EXPECT_EQ(popup->Current(), popup->Item(102));
    // A menu end for a window nobody knows leaves the highlight alone.
    WinSendMsg(client, WM_MENUEND, MP2(0, 0), static_cast<MPARAM>(0x7FFFFFF0u));
    EXPECT_EQ(popup->Current(), popup->Item(102));
    WinSendMsg(client, WM_MENUEND, MP2(0, 0), static_cast<MPARAM>(popup->Handle()));
    EXPECT_EQ(popup->Current(), nullptr);
    // Only item 102's highlight, gained and then lost, reached the owner window.
    EXPECT_EQ(ChildLog(), (Seq{"23 UI_MenuItem", "24 UI_MenuItem"}));
    // A menu end for a sub-menu window ends its menu's highlight.
    WinSendMsg(client, WM_MENUSELECT, MP2(103, 0), static_cast<MPARAM>(popup->Item(101)->Handle()));
    // A select in Add's submenu window makes Sub1 (103) the popup's current item.
    EXPECT_EQ(popup->Current(), popup->Item(103));
    WinSendMsg(client, WM_MENUEND, MP2(0, 0), static_cast<MPARAM>(popup->Item(101)->Handle()));
    EXPECT_EQ(popup->Current(), nullptr);
}

TEST_F(MenuTest, FocusLostEventClearsTheMenusCurrentItem) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    popup->SetCurrent(popup->Item(102));
    UI_Event e(UIE_LoseFocus, popup);
    // A lose-focus event whose origin is the menu itself, dispatched through the controller,
    // clears the current item.
    Controller().DispatchEvent(e);
    EXPECT_EQ(popup->Current(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Changing a menu.

TEST_F(MenuTest, AddItemRefusals) {
    MainWindow();
    auto* m = new UI_PopupMenu(main, popupTable);
    // Id 0, negative ids, an unknown parent (999) and a duplicate id (102) are all refused; none
    // of them changes the tree or the owner's child 102.
    EXPECT_FALSE(m->AddItem(0, "zero"));
    EXPECT_FALSE(m->AddItem(-5, "negative"));
    EXPECT_FALSE(m->AddItem(500, "orphan", 999));
    EXPECT_FALSE(m->AddItem(102, "duplicate"));
    EXPECT_FALSE(m->AddSeparator(999));
    EXPECT_EQ(m->ChildCount(UI_Menu::RootId), 3);
    EXPECT_STREQ(main->ChildWithId(102)->Title().Text(), "&Remove");
    EXPECT_FALSE(m->Remove(999));
    // The root cannot be removed. Lookups of an unknown id return -1 or null.
    EXPECT_FALSE(m->Remove(UI_Menu::RootId));
    EXPECT_EQ(m->ChildCount(999), -1);
    EXPECT_EQ(m->Index(999), -1);
    EXPECT_EQ(m->Item(999), nullptr);
    EXPECT_EQ(m->Child(999, 0), nullptr);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, AddItemFollowsTheTreePositionRule) {
    MainWindow();
    auto* m = new UI_PopupMenu(main, popupTable); // Add, ---, Remove
    // Position -1 inserts first, n inserts after the child at index n, and a position past the end
    // appends. Trace: Add, ---, Remove becomes 201, Add, ---, Remove; then 201, 202, Add, ---,
    // Remove; then 203 lands at index 5.
    EXPECT_TRUE(m->AddItem(201, "first", UI_Menu::RootId, -1));
    EXPECT_TRUE(m->AddItem(202, "after first", UI_Menu::RootId, 0));
    EXPECT_TRUE(m->AddItem(203, "last", UI_Menu::RootId, 99));
    EXPECT_EQ(m->Index(201), 0);
    EXPECT_EQ(m->Index(202), 1);
    EXPECT_EQ(m->Index(101), 2);
    EXPECT_EQ(m->Index(203), 5);
    Pump();
    // Built before the window existed: shown in the same order.
    const HWND h = m->Handle();
    ASSERT_EQ(Count(h), 6);
    for (long i = 0; i < 6; i++)
        EXPECT_EQ(static_cast<LONG>(WinSendMsg(h, MM_ITEMIDFROMPOSITION, i, 0)),
                  m->Child(UI_Menu::RootId, i)->Id() & 0xFFFF)
            << i;
    // Added to a shown menu: inserted at once, at its place.
    EXPECT_TRUE(m->AddItem(204, "second", UI_Menu::RootId, 0));
    EXPECT_TRUE(m->AddSeparator(UI_Menu::RootId, 99));
    EXPECT_EQ(Count(h), 8);
    EXPECT_EQ(static_cast<LONG>(WinSendMsg(h, MM_ITEMIDFROMPOSITION, 1, 0)), 204);
    EXPECT_EQ(Text(h, 204), "second");
    // The separator appended at 99 becomes index 7 of 8.
    EXPECT_EQ(Query(h, m->Child(UI_Menu::RootId, 7)->Id()).afStyle, MIS_SEPARATOR);
    EXPECT_EQ(m->Item(204)->Container(), h);
    // Under a cascade's sub-menu window.
    EXPECT_TRUE(m->AddItem(105, "Sub&3", 101));
    EXPECT_EQ(Text(m->Item(101)->Handle(), 105), "Sub~3");
    EXPECT_EQ(m->Item(105)->Container(), m->Item(101)->Handle());
}

TEST_F(MenuTest, AddItemUnderAPlainEntryDoesNotMakeItCascade) {
    MainWindow();
    auto* m = new UI_PopupMenu(main, popupTable);
    Pump();
    // A child under plain entry 102 is kept in the tree only. It gets no container, 102 gets no
    // submenu, and the count stays 3.
    EXPECT_TRUE(m->AddItem(110, "inner", 102));
    EXPECT_EQ(m->ChildCount(102), 1);
    EXPECT_EQ(m->Item(110)->Container(), 0u);
    MENUITEM q = Query(m->Handle(), 102);
    EXPECT_EQ(q.afStyle, MIS_TEXT);
    EXPECT_EQ(q.hwndSubMenu, 0u);
    EXPECT_EQ(Count(m->Handle()), 3);
}

TEST_F(MenuTest, RemoveTakesTheSubtreeFromTheMenuTheWindowAndTheController) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    Pump();
    const HWND hone = bar->Item(1)->Handle();
    const HWND hmar = bar->Item(312)->Handle();
    // Making a nested item current checks that removing its ancestor clears Current().
    bar->SetCurrent(bar->Item(301));

    // Removing "Mar" also takes 301 and 302 from the menu and the owner's children. It also
    // unregisters Mar's submenu window from the controller and destroys it.
    EXPECT_TRUE(bar->Remove(312));
    EXPECT_EQ(bar->Item(312), nullptr);
    EXPECT_EQ(bar->Item(301), nullptr);
    EXPECT_EQ(bar->Current(), nullptr);
    EXPECT_EQ(main->ChildWithId(312), nullptr);
    EXPECT_EQ(main->ChildWithId(302), nullptr);
    EXPECT_EQ(Controller().ViewForHandle(hmar), nullptr);
    EXPECT_FALSE(WinIsWindow(0, hmar));
    EXPECT_EQ(Count(hone), 5);
    EXPECT_EQ(bar->ChildCount(1), 5);
    // "Apr" moves from index 4 to 3.
    EXPECT_EQ(bar->Index(313), 3);

    // Removing "One" drops its whole subtree and unregisters its submenu window; a second Remove
    // of the same id fails.
    EXPECT_TRUE(bar->Remove(1));
    EXPECT_EQ(Count(bar->Handle()), 2);
    EXPECT_EQ(main->ChildWithId(310), nullptr);
    EXPECT_EQ(Controller().ViewForHandle(hone), nullptr);
    EXPECT_EQ(bar->ChildCount(UI_Menu::RootId), 2);
    EXPECT_FALSE(bar->Remove(1));

    // Before the window exists: only the tree and the objects.
    auto* popup = new UI_PopupMenu(main, popupTable);
    // The popup is removed before the window exists, so the window created later holds only 2
    // items.
    EXPECT_TRUE(popup->Remove(101));
    EXPECT_EQ(main->ChildWithId(103), nullptr);
    Pump();
    EXPECT_EQ(Count(popup->Handle()), 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, DisableBeforeTheWindowShowsDisabled) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    bar->Item(311)->Disable();
    // Disabling the cascade entry greys its bar entry, but its submenu window stays enabled.
    bar->Item(2)->Disable();
    Pump();
    EXPECT_FALSE(bar->Item(311)->IsEnabled());
    EXPECT_TRUE(ShownDisabled(bar->Handle(), 311));
    EXPECT_TRUE(ShownDisabled(bar->Handle(), 2));
    EXPECT_FALSE(ShownDisabled(bar->Handle(), 310));
    // The cascade still opens: its window was not disabled.
    EXPECT_TRUE(WinIsWindowEnabled(bar->Item(2)->Handle()));

    // On a shown menu, Enable and Disable update the displayed attribute at once, without Pump.
    bar->Item(311)->Enable();
    EXPECT_FALSE(ShownDisabled(bar->Handle(), 311));
    bar->Item(313)->Disable();
    EXPECT_TRUE(ShownDisabled(bar->Handle(), 313));

    // A disabled item is not chosen.
    Recorder rec;
    rec.Watch(bar->Item(313));
    Key(VK_F10);
    Key(0, "o");
    // "o" opens "One" and "a" is Apr's mnemonic. Apr is disabled, so no command is logged.
    Key(0, "a");
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "37 &Apr"), 0);
    Key(VK_ESC);
    Key(VK_ESC);
}

TEST_F(MenuTest, TitleChangeRetitlesTheShownItem) {
    MainWindow();
    auto* bar = new UI_MenuBar(main, barTable);
    bar->Item(310)->Title() = "&January"; // before the window: shown with the new text
    Pump();
    EXPECT_EQ(Text(bar->Handle(), 310), "~January");
    // Only the first '&' becomes '~', and the new text appears without Pump.
    bar->Item(301)->Title() = "A &first & only";
    EXPECT_EQ(Text(bar->Handle(), 301), "A ~first & only");
    // A cascading entry is retitled the same way.
    bar->Item(2)->Title() = "T&wo";
    EXPECT_EQ(Text(bar->Handle(), 2), "T~wo");
}

// ---------------------------------------------------------------------------------------------
// Destruction.

// Under the sanitizers a double deletion or a leaked item fails these.
TEST_F(MenuTest, ClosingTheOwnerWindowDestroysMenusInEveryState) {
    // Round 0 destroys the window before any window exists. Rounds 1 and 2 first show the menus,
    // add, disable, and pop up with a cascade open; round 2 also adds an item just before
    // destruction.
    for (int round = 0; round < 3; round++) {
        auto* w = new ProbeComposite(nullptr, UI_Rectangle(40, 50, 300, 200), 1, "w");
        app->SetMainWindow(w);
        auto* bar = new UI_MenuBar(w, barTable);
        auto* popup = new UI_PopupMenu(w, popupTable);
        if (round > 0) {
            Pump();
            bar->AddItem(600, "later", 1);
            bar->Item(311)->Disable();
            ASSERT_TRUE(popup->PopUp(UI_Point(10, 10)));
            Pump();
            // The same point as PopupRow(10, 10, 0, 0): x 10 + 20, y 10 + 2 + 10 = 22, the centre
            // of "&Add".
            MoveDesktop(DesktopPoint(w->ViewHandle(), 30, 22)); // "&Add", its cascade open
            EXPECT_EQ(popup->Current(), popup->Item(101));
        }
        if (round == 2)
            popup->AddItem(601, "unborn"); // its creation event is still queued
        app->DestroyView(w);
        Pump();
        // Once the queued events run, no view remains under the controller.
        EXPECT_EQ(Controller().Root(), nullptr);
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(MenuTest, DestroyingTheMenuAloneLeavesTheOwnerClean) {
    MainWindow();
    auto* popup = new UI_PopupMenu(main, popupTable);
    Pump();
    const HWND sub = popup->Item(101)->Handle();
    UI_MenuItem* remove = popup->Item(102);
    EXPECT_EQ(main->ChildWithId(102), remove);
    // Only the menu is removed; the owner window stays.
    Controller().RemoveView(popup);
    // Items without windows went with the menu; an item with a window stays the controller's.
    EXPECT_EQ(main->ChildWithId(102), nullptr);
    EXPECT_EQ(main->ChildWithId(103), nullptr);
    // "&Add" has a submenu window, so it stays registered with the controller, with no owner menu.
    auto* add = dynamic_cast<UI_MenuItem*>(Controller().ViewForHandle(sub));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->Owner(), nullptr);
    // Its events and state changes do not reach the dead menu.
    add->Title() = "renamed";
    add->Disable();
    add->Enable();
    main->Disable();
    main->Enable();
    // Pump delivers whatever events these changes queued while the menu is gone.
    Pump();
}

/*
 * Builds, for each test, a shown and active frame whose menu bar holds two pull-downs (one with a
 * cascade) and a plain item, then clears the message log so a test sees only its own traffic. The
 * pointer and key helpers inject events and pump. `Notes` turns the logged messages for the
 * client, or for `popupOwner`, into short words that tests compare as sequences. `At` and `Shows`
 * read back where an item is drawn.
 */
#ifndef KOVA_TESTS_PLATFORM_MENU_FIXTURE_H
#define KOVA_TESTS_PLATFORM_MENU_FIXTURE_H

// A frame with a recording client and a menu bar built the way the user-interface layer builds
// one: sub-menu windows made as zero-size visible children of the menu that holds their item,
// then handed over with MM_INSERTITEM.
//
//   ~One (1): ~Jan 310, ~Feb 311, ~Mar 312 > (A one 301, A two 302), ---, ~Apr 313, Ma~y 314
//   ~Two (2): Monday 331, Tuesday 332, Wednesday 333
//   ~Help (3) without a pull-down

#include "core_fixture.h"
#include "platform/controls/menu_internal.h"

#include <string>
#include <vector>

class MenuTest : public CoreTest {
protected:
    // The frame is sized, shown and activated before the bar is made, so the bar is laid out
    // inside a visible frame. Every sub-menu window exists before the item that carries it is
    // inserted.
    void SetUp() override {
        CoreTest::SetUp();
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recorder", "Menu Frame", 0, 0, 42,
                                   &client);
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 100, 100, 320, 240,
                                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
        bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame,
                              HWND_TOP, FID_MENU, nullptr, nullptr);
        ASSERT_NE(bar, 0u);
        one = Submenu(bar, "~One");
        Insert(bar, 1, "~One", one);
        Insert(one, 310, "~Jan");
        Insert(one, 311, "~Feb");
        mar = Submenu(one, "~Mar");
        Insert(one, 312, "~Mar", mar);
        Insert(mar, 301, "A one");
        Insert(mar, 302, "A two");
        // The id -3 is cast to USHORT, becoming 65533, so the separator's id is distinct from
        // every text item's.
        Separator(one, static_cast<USHORT>(-3));
        Insert(one, 313, "~Apr");
        Insert(one, 314, "Ma~y");
        two = Submenu(bar, "~Two");
        Insert(bar, 2, "~Two", two);
        Insert(two, 331, "Monday");
        Insert(two, 332, "Tuesday");
        Insert(two, 333, "Wednesday");
        Insert(bar, 3, "~Help");
        // Pumping first lets creation messages settle. `focusBefore` is recorded after that and
        // the log is cleared, so expected note sequences start with the test's first input.
        Pump();
        focusBefore = WinQueryFocus(HWND_DESKTOP);
        MessageLog().clear();
    }

    // Each sub-menu has zero size and `FID_MENU` as its id. The menu that will hold its item is
    // both its parent and its owner.
    HWND Submenu(HWND holder, const char* text) {
        return WinCreateWindow(holder, WC_MENU, text, WS_VISIBLE, 0, 0, 0, 0, holder, HWND_BOTTOM,
                               FID_MENU, nullptr, nullptr);
    }
    // Returns what `MM_INSERTITEM` answers, read as a LONG. `MIS_SUBMENU` is added only when a
    // sub-menu handle is given, and `pos` defaults to appending.
    LONG Insert(HWND menu, USHORT id, const char* text, HWND sub = 0, SHORT pos = MIT_END) {
        MENUITEM mi{pos, static_cast<USHORT>(sub ? MIS_TEXT | MIS_SUBMENU : MIS_TEXT), 0, id, sub,
                    0};
        return static_cast<LONG>(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text)));
    }
    void Separator(HWND menu, USHORT id) {
        MENUITEM mi{MIT_END, MIS_SEPARATOR, 0, id, 0, 0};
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), 0);
    }

    // The centre of a shown item, in desktop coordinates.
    POINTL At(HWND menu, const char* text) {
        kova::pm::controls::menu::ShownItem item;
        std::string error;
        EXPECT_TRUE(kova::pm::controls::menu::FindShownItem(menu, text, item, error)) << error;
        // Integer centre of the item's desktop rectangle, for example xLeft 10 and xRight 41 give
        // x 25. A failed lookup is only reported, so the test continues.
        return POINTL{(item.screen.xLeft + item.screen.xRight) / 2,
                      (item.screen.yBottom + item.screen.yTop) / 2};
    }
    bool Shows(HWND menu, const char* text) {
        kova::pm::controls::menu::ShownItem item;
        std::string error;
        return kova::pm::controls::menu::FindShownItem(menu, text, item, error);
    }
    void Move(POINTL p) {
        PlxInjectPointerMove(p.x, p.y);
        Pump();
    }
    void Press(POINTL p, LONG button = 1) {
        // The pointer is moved first so the button event lands at `p`.
        PlxInjectPointerMove(p.x, p.y);
        PlxInjectButton(button, TRUE);
        Pump();
    }
    void Release(POINTL p, LONG button = 1) {
        PlxInjectPointerMove(p.x, p.y);
        PlxInjectButton(button, FALSE);
        Pump();
    }
    void Click(POINTL p, LONG button = 1) {
        Press(p, button);
        Release(p, button);
        PlxAdvanceClock(600); // never a double click with the next one
    }
    void Key(ULONG vk, const char* text = nullptr, ULONG mods = 0) {
        // A key press and its release are both injected before a single pump.
        PlxInjectKey(vk, text, mods, TRUE);
        PlxInjectKey(vk, text, mods, FALSE);
        Pump();
    }

    // The menu notifications and commands the client received, as readable words.
    std::vector<std::string> Notes() {
        std::vector<std::string> out;
        for (const Logged& l : Take()) {
            // Only messages for the client or the popup's owner become notes, so menus' own
            // traffic is dropped.
            if (l.hwnd != client && l.hwnd != popupOwner)
                continue;
            // For these three messages the low word of mp1 carries the item or command id.
            const USHORT lo = MPLO(l.mp1);
            if (l.msg == WM_MENUSELECT)
                out.push_back("select " + std::to_string(lo) + Name(l.mp2));
            else if (l.msg == WM_MENUEND)
                out.push_back("end" + Name(l.mp2));
            else if (l.msg == WM_COMMAND)
                out.push_back("command " + std::to_string(lo) + " src " +
                              std::to_string(MPLO(l.mp2)) + " ptr " + std::to_string(MPHI(l.mp2)));
        }
        return out;
    }
    // Names start with a space so they append directly to a note. A handle matching no field gives
    // " ?".
    std::string Name(MPARAM hwnd) {
        const auto h = static_cast<HWND>(hwnd);
        if (h == bar)
            return " bar";
        if (h == one)
            return " one";
        if (h == two)
            return " two";
        if (h == mar)
            return " mar";
        if (h == popup)
            return " popup";
        if (h == popupSub)
            return " popupsub";
        return " ?";
    }

    // These are all zero until SetUp or a test fills them. The popup handles are set only by popup
    // tests.
    HWND frame = 0, client = 0, bar = 0, one = 0, two = 0, mar = 0;
    HWND popup = 0, popupSub = 0, popupOwner = 0;
    HWND focusBefore = 0;
};

using Seq = std::vector<std::string>;

#endif

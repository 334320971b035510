// List boxes under the pointer and the keyboard: selection modes, notifications (sent after the
// selection changed), keys passed on, the list's own scroll bar, the wheel.

#include "listbox_fixture.h"
#include "platform/display/reference.h"

#include <algorithm>

#include <vector>

namespace {

using Sel = std::vector<LONG>;
using Codes = std::vector<USHORT>;

// A click on row 2 focuses the list and selects the row. ListNotes holds exactly one note for
// owner id 10, and its recorded selection already contains 2, so the owner was told only after the
// change. A second click on the selected row sends nothing.
TEST_F(ListBoxTest, SingleSelectionByClickAndDrag) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    Fill(lb, 8);
    Pump();
    ClickRow(lb, 2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
    ASSERT_EQ(ListNotes().size(), 1u);
    EXPECT_EQ(ListNotes()[0].id, 10);
    EXPECT_EQ(ListNotes()[0].sel, Sel{2}) << "the notification sees the new selection";
    EXPECT_EQ(TakeCodes(), Codes{LN_SELECT});
    ClickRow(lb, 2);
    EXPECT_TRUE(TakeCodes().empty()) << "no change, no notification";

    // Dragging moves the selection item by item, one notification per change.
    const POINTL a = RowPoint(lb, 1), b = RowPoint(lb, 4);
    // The press on row 1 moves the selection from 2 to 1, and the single move jumps it to 4. That
    // is two changes, so two LN_SELECT codes are expected.
    PlxInjectPointerMove(a.x, a.y);
    PlxInjectButton(1, TRUE);
    PlxInjectPointerMove(b.x, b.y);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(ReadSelection(lb), Sel{4});
    EXPECT_EQ(TakeCodes(), (Codes{LN_SELECT, LN_SELECT}));
    // After the release the list no longer holds the pointer capture.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// Holding the button with the pointer below the list keeps the capture. The list's clock then
// moves the selection down one item every 50 ms and scrolls it along. The release stops the clock.
TEST_F(ListBoxTest, DraggingPastTheEdgeScrollsOnTheClock) {
    const HWND lb = MakeList(0, 10, 10, 200, 100);
    Fill(lb, 30);
    Pump();
    const POINTL a = RowPoint(lb, 1);
    PlxInjectPointerMove(a.x, a.y);
    PlxInjectButton(1, TRUE);
    // The list spans y 10 to 110, so y 2 is 8 pixels under its bottom edge.
    PlxInjectPointerMove(a.x, 2); // below the list, still captured
    Pump();
    // first is whatever the pump after the move already selected, so the ten ticks below are
    // counted from that item.
    const LONG first = ReadSelection(lb).at(0);
    // Ten 50 ms steps at one item each should give first + 10.
    for (int i = 0; i < 10; ++i) {
        PlxAdvanceClock(50);
        Pump();
    }
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(ReadSelection(lb), Sel{first + 10}) << "one item a tick";
    EXPECT_GT(Send(lb, LM_QUERYTOPINDEX), 0);
    RECTL row{};
    // A row rectangle for first + 10 is found, which the test takes to mean the selected item was
    // scrolled into view.
    EXPECT_TRUE(kova::pm::controls::ListBoxRowRect(lb, first + 10, row));
    // 500 ms would be ten more ticks if the clock still ran after the release.
    PlxAdvanceClock(500);
    Pump();
    EXPECT_EQ(ReadSelection(lb), Sel{first + 10}) << "the release stops it";
}

// With LS_MULTIPLESEL | LS_EXTENDEDSEL, plain clicks toggle single items and a drag sweeps a run
// of rows. Shift extends the selection and Ctrl toggles one item.
TEST_F(ListBoxTest, MultipleExtendedClicksAndSweepsBothSelectAdjacentItems) {
    const HWND lb = MakeList(LS_MULTIPLESEL | LS_EXTENDEDSEL, 10, 10, 200, 150);
    Fill(lb, 8);
    Pump();
    for (LONG i : {1, 2, 3})
        ClickRow(lb, i);
    EXPECT_EQ(ReadSelection(lb), (Sel{1, 2, 3}));
    EXPECT_EQ(TakeCodes(), (Codes{LN_SELECT, LN_SELECT, LN_SELECT}));
    ClickRow(lb, 2); // a plain click toggles
    EXPECT_EQ(ReadSelection(lb), (Sel{1, 3}));

    // LIT_NONE clears every selected item, so the sweep starts from nothing.
    Send(lb, LM_SELECTITEM, MPFROMLONG(LIT_NONE), 0);
    const POINTL a = RowPoint(lb, 1), b = RowPoint(lb, 3);
    PlxInjectPointerMove(a.x, a.y);
    PlxInjectButton(1, TRUE);
    // The midpoint move crosses row 2, so the sweep covers every row from the press at 1 to the
    // release at 3.
    PlxInjectPointerMove(b.x, (a.y + b.y) / 2);
    PlxInjectPointerMove(b.x, b.y);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(ReadSelection(lb), (Sel{1, 2, 3}));
    // Advancing the clock puts time between the sweep's release and the Shift click, so the two
    // are not paired as a double click like the one in
    // DoubleClickAndEnterSendEnterAfterTheSelection.
    PlxAdvanceClock(1000);

    // Shift extends from the anchor; Ctrl toggles one.
    ClickRow(lb, 6, PLX_SHIFT);
    EXPECT_EQ(ReadSelection(lb), (Sel{1, 2, 3, 4, 5, 6}));
    ClickRow(lb, 4, PLX_CTRL);
    EXPECT_EQ(ReadSelection(lb), (Sel{1, 2, 3, 5, 6}));
}

// The same clicks run on each style. Plain: click 3 replaces 1, and Shift+5 replaces 3. Multiple
// alone toggles, so Shift adds only 5. Extended alone makes Shift select the run 3 to 5. Both
// styles keep 1 and add the run 3 to 5.
TEST_F(ListBoxTest, SelectionModesUnderThePointer) {
    struct Case {
        ULONG style;
        Sel afterClicks; // click 1, then 3
        Sel afterShift;  // then Shift+click 5
    };
    const Case cases[] = {
        {0, {3}, {5}},
        {LS_MULTIPLESEL, {1, 3}, {1, 3, 5}},
        {LS_EXTENDEDSEL, {3}, {3, 4, 5}},
        {LS_MULTIPLESEL | LS_EXTENDEDSEL, {1, 3}, {1, 3, 4, 5}},
    };
    // Each list gets a new id from 20 and is destroyed at the end of its round, so the next list
    // alone sits under the same click points.
    ULONG id = 20;
    for (const Case& c : cases) {
        const HWND lb = MakeList(c.style, 10, 10, 200, 150, id++);
        Fill(lb, 8);
        Pump();
        ClickRow(lb, 1);
        ClickRow(lb, 3);
        EXPECT_EQ(ReadSelection(lb), c.afterClicks) << "style " << c.style;
        ClickRow(lb, 5, PLX_SHIFT);
        EXPECT_EQ(ReadSelection(lb), c.afterShift) << "style " << c.style;
        WinDestroyWindow(lb);
    }
}

// Two quick clicks on row 3 select it and then report LN_ENTER. Enter on the already selected row
// gives LN_ENTER with no LN_SELECT.
TEST_F(ListBoxTest, DoubleClickAndEnterSendEnterAfterTheSelection) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    Fill(lb, 5);
    Pump();
    const POINTL p = RowPoint(lb, 3);
    PlxInjectClick(p.x, p.y, 1);
    PlxInjectClick(p.x, p.y, 1);
    Pump();
    EXPECT_EQ(TakeCodes(), (Codes{LN_SELECT, LN_ENTER}));
    Key(VK_ENTER, 0, "\r");
    EXPECT_EQ(TakeCodes(), Codes{LN_ENTER});
}

TEST_F(ListBoxTest, KeyboardMovesCursorAndSelection) {
    const HWND single = MakeList(0, 10, 10, 200, 100);
    const char* names[] = {"apple", "banana", "blueberry", "cherry", "date", "elder",
                           "fig",   "grape",  "kiwi",      "lemon",  "lime", "mango"};
    for (const char* n : names)
        Send(single, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(n));
    WinSetFocus(HWND_DESKTOP, single);
    Pump();
    // With nothing selected yet, Down selects item 1, so the cursor starts on item 0.
    Key(VK_DOWN);
    EXPECT_EQ(ReadSelection(single), Sel{1});
    Key(VK_END);
    // Twelve names, so End selects the last index, 11.
    EXPECT_EQ(ReadSelection(single), Sel{11});
    EXPECT_GT(Send(single, LM_QUERYTOPINDEX), 0) << "the cursor is scrolled into view";
    Key(VK_HOME);
    EXPECT_EQ(ReadSelection(single), Sel{0});
    EXPECT_EQ(Send(single, LM_QUERYTOPINDEX), 0);
    Key(VK_PAGEDOWN);
    // In a 100-pixel list a page is more than one row, so PageDown from 0 goes past 1.
    EXPECT_GT(ReadSelection(single)[0], 1);
    // The four codes come from Down, End, Home and PageDown, each of which changed the selection.
    EXPECT_EQ(TakeCodes(), (Codes{LN_SELECT, LN_SELECT, LN_SELECT, LN_SELECT}));
    // First letters jump to the next item starting with them, wrapping around.
    Key(VK_HOME);
    // From "apple", "b" finds "banana" (1). "B" matches regardless of case and goes on to
    // "blueberry" (2). "b" again finds no later b-item and wraps to 1.
    Key(0, 0, "b");
    EXPECT_EQ(ReadSelection(single), Sel{1});
    Key(0, 0, "B");
    EXPECT_EQ(ReadSelection(single), Sel{2});
    Key(0, 0, "b");
    EXPECT_EQ(ReadSelection(single), Sel{1});

    const HWND multi = MakeList(LS_MULTIPLESEL, 220, 10, 150, 100, 11);
    Fill(multi, 6);
    WinSetFocus(HWND_DESKTOP, multi);
    Pump();
    // This drops the letter-jump notes of the first list, so TakeCodes below sees only this list's
    // codes.
    ListNotes().clear();
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_TRUE(ReadSelection(multi).empty()) << "arrows move only the cursor";
    Key(VK_SPACE, 0, " ");
    // Trace: two Downs put the cursor on 2 and Space selects it. Down and Space select 3, and the
    // last Space deselects 3, which leaves {2} and three changes.
    Key(VK_DOWN);
    Key(VK_SPACE, 0, " ");
    EXPECT_EQ(ReadSelection(multi), (Sel{2, 3}));
    Key(VK_SPACE, 0, " ");
    EXPECT_EQ(ReadSelection(multi), Sel{2});
    EXPECT_EQ(TakeCodes(), (Codes{LN_SELECT, LN_SELECT, LN_SELECT}));
}

// Keys the list does not use reach the owner as WM_CHAR, both the press and the release, and
// select nothing.
TEST_F(ListBoxTest, UnusedKeysGoToTheOwnerUnchanged) {
    const HWND lb = MakeList(0, 10, 10, 200, 100);
    Fill(lb, 3);
    WinSetFocus(HWND_DESKTOP, lb);
    Pump();
    ListNotes().clear();
    Key(VK_TAB, 0, "\t");
    Key(VK_TAB, PLX_SHIFT, "\t");
    Key(VK_ESC, 0, "\x1b");
    Key(VK_F5);
    Key(VK_DOWN, PLX_ALT);
    // Each note is sorted by its KC_KEYUP flag. The high word of its recorded value is the virtual
    // key.
    std::vector<USHORT> down, up;
    for (const ListNote& n : ListNotes()) {
        // Any note that is not WM_CHAR would mean one of these keys produced a list notification.
        ASSERT_EQ(n.msg, static_cast<ULONG>(WM_CHAR));
        (n.code & KC_KEYUP ? up : down).push_back(MPHI(static_cast<MPARAM>(n.value)));
    }
    // Presses and releases alike; Shift and Alt arrive as keys of their own as well.
    for (USHORT vk : {VK_TAB, VK_BACKTAB, VK_ESC, VK_F5, VK_DOWN}) {
        // Shift+Tab is looked for as VK_BACKTAB, and Alt+Down as VK_DOWN.
        EXPECT_NE(std::find(down.begin(), down.end(), vk), down.end()) << vk;
        EXPECT_NE(std::find(up.begin(), up.end(), vk), up.end()) << vk;
    }
    EXPECT_TRUE(ReadSelection(lb).empty());
}

TEST_F(ListBoxTest, OwnScrollBarArrowsRepeatPagesAndThumb) {
    const HWND lb = MakeList(0, 10, 10, 200, 100);
    Fill(lb, 100);
    Pump();
    SWP swp{};
    WinQueryWindowPos(lb, &swp);
    // The down arrow is the bottom 16 pixels of the bar inside the 2-pixel border.
    const LONG barX = 10 + swp.cx - 2 - 8, downY = 10 + 2 + 8, upY = 10 + swp.cy - 2 - 8;
    // One click on the down arrow scrolls one row, taking the top from 0 to 1.
    PlxInjectClick(barX, downY, 1);
    Pump();
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 1);
    // Held: the first repeat after 400 ms, then every 50 ms.
    PlxInjectPointerMove(barX, downY);
    PlxInjectButton(1, TRUE);
    Pump();
    // The press itself scrolls at once (2). The first repeat at 400 ms gives 3, and four 50 ms
    // repeats give 7.
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 2);
    PlxAdvanceClock(400);
    Pump();
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 3);
    for (int i = 0; i < 4; ++i) {
        PlxAdvanceClock(50);
        Pump();
    }
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 7);
    PlxInjectButton(1, FALSE);
    Pump();
    // 500 ms after the release would be ten repeats if any were still pending.
    PlxAdvanceClock(500);
    Pump();
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 7);
    // A page below the thumb; the thumb dragged to the bottom reaches the last page.
    PlxAdvanceClock(1000);
    // 20 pixels above the arrow's middle is the track under the thumb, so the click pages down
    // from 7, past 8.
    PlxInjectClick(barX, downY + 20, 1);
    Pump();
    EXPECT_GT(Send(lb, LM_QUERYTOPINDEX), 8);
    PlxAdvanceClock(1000);
    // With the top back at 0 the thumb lies right under the up arrow. upY - 16, one arrow lower,
    // is on the thumb. Dragging it to y 0 carries it to the bottom, so the top lands in the last
    // page, 91 to 99.
    Send(lb, LM_SETTOPINDEX, 0);
    Pump();
    PlxInjectPointerMove(barX, upY - 16);
    PlxInjectButton(1, TRUE);
    PlxInjectPointerMove(barX, 0);
    PlxInjectButton(1, FALSE);
    Pump();
    const LONG top = Send(lb, LM_QUERYTOPINDEX);
    EXPECT_GT(top, 90);
    EXPECT_LT(top, 100);
    EXPECT_TRUE(TakeCodes().empty()) << "scrolling is no selection";
}

// Right shifts the wide texts, and ComparePictures gives more than 0 for the differing picture.
// Left restores the start exactly. A further Left changes nothing. Once the list is disabled, a
// click neither selects nor notifies.
TEST_F(ListBoxTest, HorizontalScrollingByKeysAndDisabledListsTakeNoInput) {
    const HWND lb = MakeList(LS_HORZSCROLL, 10, 10, 120, 100);
    Fill(lb, 3, "A line much wider than the list box that shows it ");
    WinSetFocus(HWND_DESKTOP, lb);
    Pump();
    kova::pm::display::Picture start, right, back;
    ASSERT_TRUE(PlxCaptureWindow(lb, &start));
    Key(VK_RIGHT);
    ASSERT_TRUE(PlxCaptureWindow(lb, &right));
    Key(VK_LEFT);
    ASSERT_TRUE(PlxCaptureWindow(lb, &back));
    EXPECT_GT(kova::pm::display::ComparePictures(right, start), 0);
    EXPECT_EQ(kova::pm::display::ComparePictures(back, start), 0);
    Key(VK_LEFT); // already at the left edge
    ASSERT_TRUE(PlxCaptureWindow(lb, &back));
    EXPECT_EQ(kova::pm::display::ComparePictures(back, start), 0);

    WinEnableWindow(lb, FALSE);
    Pump();
    ListNotes().clear();
    const POINTL p = RowPoint(lb, 1);
    PlxInjectClick(p.x, p.y, 1);
    Pump();
    EXPECT_TRUE(ReadSelection(lb).empty());
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ListBoxTest, ScrolledPixelsMatchAFreshPaint) {
    const HWND lb = MakeList(LS_HORZSCROLL, 10, 10, 180, 120);
    Fill(lb, 40, "A rather long line of text number ");
    // Selecting 5 places the cursor there, so four Downs reach 9 and two more reach 11. These
    // steps scroll by copying rows.
    Send(lb, LM_SELECTITEM, 5, TRUE);
    WinSetFocus(HWND_DESKTOP, lb);
    Pump();
    for (int i = 0; i < 4; ++i)
        Key(VK_DOWN); // cursor 9: the list scrolls by copying rows
    Key(VK_DOWN);
    Key(VK_DOWN);
    kova::pm::display::Picture scrolled, fresh;
    ASSERT_TRUE(PlxCaptureWindow(lb, &scrolled));
    // Invalidating the whole 180 by 120 window forces a full paint, which the copied-row picture
    // must match pixel for pixel.
    RECTL all{0, 0, 180, 120};
    WinInvalidateRect(lb, &all, FALSE);
    Pump();
    ASSERT_TRUE(PlxCaptureWindow(lb, &fresh));
    EXPECT_EQ(kova::pm::display::ComparePictures(scrolled, fresh), 0);
}

} // namespace

// Scroll bar control: range and position from the program (silent), and the commands the user's
// actions post to the owner.

#include "listbox_fixture.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <utility>
#include <vector>

namespace {

using Commands = std::vector<std::pair<USHORT, LONG>>; // command, position field

// Reuses the list box fixture's note recording to catch the WM_VSCROLL and WM_HSCROLL commands the
// bar posts to its owner.
class ScrollBarTest : public ListBoxTest {
protected:
    // Range 0 to 100 at position 50, with a thumb sized for 10 visible of 110 in total, so the
    // thumb sits mid-shaft. The default id 7 is the one TakeCommands checks. The pump lets
    // creation settle before a test starts counting notes.
    HWND MakeBar(ULONG style, LONG cx, LONG cy, ULONG id = 7) {
        const HWND sb = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | style, 50, 50, cx, cy,
                                        owner, HWND_TOP, id, nullptr, nullptr);
        WinSendMsg(sb, SBM_SETSCROLLBAR, MP2(50, 0), MP2(0, 100));
        WinSendMsg(sb, SBM_SETTHUMBSIZE, MP2(10, 110), 0);
        Pump();
        return sb;
    }
    // Drains every recorded note and checks that each came from control 7 as expectMsg. It keeps
    // (command, position) pairs and clears the list, so the next call sees only newer notes.
    Commands TakeCommands(ULONG expectMsg = WM_VSCROLL) {
        Commands out;
        for (const ListNote& n : ListNotes()) {
            EXPECT_EQ(n.msg, expectMsg);
            EXPECT_EQ(n.id, 7);
            out.emplace_back(n.code, n.value);
        }
        ListNotes().clear();
        return out;
    }
};

// SBM_SETPOS 140 is clamped to the top of the range (100). A new range of -10..10 with position
// -20 clamps to -10. None of these calls may post a command.
TEST_F(ScrollBarTest, ProgramSetsRangeAndPositionSilently) {
    const HWND sb = MakeBar(SBS_VERT, 18, 200);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 50);
    EXPECT_EQ(WinSendMsg(sb, SBM_QUERYRANGE, 0, 0), MP2(0, 100));
    EXPECT_TRUE(WinSendMsg(sb, SBM_SETPOS, MP2(140, 0), 0));
    EXPECT_EQ(LONGFROMMP(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 100);
    // The negative values are cast to ULONG only to pack them into MP2.
    WinSendMsg(sb, SBM_SETSCROLLBAR, MP2(static_cast<ULONG>(-20), 0),
               MP2(static_cast<ULONG>(-10), 10));
    EXPECT_EQ(LONGFROMMP(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), -10);
    Pump();
    EXPECT_TRUE(ListNotes().empty());
}

// The bar spans desktop y 50..250. Adding or subtracting 8 lands inside a 16-pixel arrow. Adding
// or subtracting 20 lands in the shaft between an arrow and the thumb.
TEST_F(ScrollBarTest, PressesPostTheirCommandAndEndScrollOnRelease) {
    const HWND sb = MakeBar(SBS_VERT, 18, 200);
    // Desktop y of the parts: arrows are the 16 pixels at each end; the thumb sits mid-shaft.
    struct Case {
        LONG y;
        USHORT command;
    };
    const Case cases[] = {
        {50 + 200 - 8, SB_LINEUP},
        {50 + 8, SB_LINEDOWN},
        {50 + 200 - 20, SB_PAGEUP},
        {50 + 20, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        PlxInjectClick(60, c.y, 1);
        Pump();
        PlxAdvanceClock(1000);
        // Each press is reported at 50, then SB_ENDSCROLL on release, because the bar never moves
        // its own thumb.
        EXPECT_EQ(TakeCommands(), (Commands{{c.command, 50}, {SB_ENDSCROLL, 50}})) << c.y;
    }
    // Clicking any part gives the bar the focus.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), sb);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 50) << "the owner moves the thumb";
}

// The press posts one SB_LINERIGHT at once. Nothing more follows before 400 ms, then one repeat
// every 50 ms: 1 + 1 + 3 = 4 in the second batch.
TEST_F(ScrollBarTest, HeldArrowRepeats) {
    MakeBar(SBS_HORZ, 200, 18);
    PlxInjectPointerMove(50 + 200 - 8, 58);
    PlxInjectButton(1, TRUE);
    Pump();
    PlxAdvanceClock(399);
    Pump();
    // At 399 ms only the press's own command has arrived.
    EXPECT_EQ(TakeCommands(WM_HSCROLL).size(), 1u);
    PlxAdvanceClock(1);
    Pump();
    for (int i = 0; i < 3; ++i) {
        PlxAdvanceClock(50);
        Pump();
    }
    EXPECT_EQ(
        TakeCommands(WM_HSCROLL),
        (Commands{{SB_LINERIGHT, 50}, {SB_LINERIGHT, 50}, {SB_LINERIGHT, 50}, {SB_LINERIGHT, 50}}));
    // Leaving the arrow pauses the repeat; releasing ends it.
    PlxInjectPointerMove(50 + 100, 58);
    // Mid-shaft is off the arrow, so 200 ms here posts none of the four repeats it would have
    // posted over the arrow.
    Pump();
    PlxAdvanceClock(200);
    Pump();
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(TakeCommands(WM_HSCROLL), (Commands{{SB_ENDSCROLL, 50}}));
}

// The shaft is 200 minus two 16-pixel arrows, 168 px. Y 150 is on the thumb.
TEST_F(ScrollBarTest, DraggingTheThumbTracksThenPositions) {
    const HWND sb = MakeBar(SBS_VERT, 18, 200);
    // Shaft 168 px from y 66 to 234 (desktop); thumb at position 50 is mid-shaft.
    PlxInjectPointerMove(58, 150);
    PlxInjectButton(1, TRUE);
    Pump();
    PlxInjectPointerMove(58, 140);
    // Moving down 10 px raises the position above 50, since the top of a vertical bar is the
    // range's start.
    Pump();
    PlxInjectPointerMove(58, 0); // past the end: clamped to the last position
    Pump();
    PlxInjectButton(1, FALSE);
    Pump();
    const Commands got = TakeCommands();
    // The two track reports, SB_SLIDERPOSITION on release, then SB_ENDSCROLL.
    ASSERT_EQ(got.size(), 4u) << "one track report for each pointer move that changes it";
    EXPECT_EQ(got[0].first, SB_SLIDERTRACK);
    EXPECT_GT(got[0].second, 50);
    EXPECT_EQ(got[1], (std::pair<USHORT, LONG>{SB_SLIDERTRACK, 100}));
    EXPECT_EQ(got[2], (std::pair<USHORT, LONG>{SB_SLIDERPOSITION, 100}));
    EXPECT_EQ(got[3].first, SB_ENDSCROLL);
    // Dragging only reports; the thumb stays at 50 until the owner sets it.
    EXPECT_EQ(LONGFROMMP(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 50);
}

TEST_F(ScrollBarTest, KeysScrollAndOthersGoToTheOwner) {
    const HWND sb = MakeBar(SBS_VERT, 18, 200);
    WinSetFocus(HWND_DESKTOP, sb);
    Pump();
    // Drops whatever the focus change recorded, so only the keys' notes are counted.
    ListNotes().clear();
    // Each scrolling key posts its command followed by SB_ENDSCROLL.
    Key(VK_DOWN);
    Key(VK_PAGEUP);
    EXPECT_EQ(
        TakeCommands(),
        (Commands{{SB_LINEDOWN, 50}, {SB_ENDSCROLL, 50}, {SB_PAGEUP, 50}, {SB_ENDSCROLL, 50}}));
    // Keys the bar does not use go on to the owner as WM_CHAR.
    Key(VK_TAB, 0, "\t");
    ASSERT_EQ(ListNotes().size(), 2u);
    EXPECT_EQ(ListNotes()[0].msg, static_cast<ULONG>(WM_CHAR));
    // The high half of the recorded value carries the virtual key.
    EXPECT_EQ(MPHI(static_cast<MPARAM>(ListNotes()[0].value)), VK_TAB);
    ListNotes().clear();
}

TEST_F(ScrollBarTest, WheelStepsByLines) {
    MakeBar(SBS_VERT, 18, 200);
    std::string error;
    // The script turns one wheel notch down over the bar into input. The bar answers with three
    // SB_LINEDOWN and one SB_ENDSCROLL.
    ASSERT_NE(kova::pm::script::AttachScript(*kova::pm::display::ActiveDisplay(), "wheel.kvs",
                                             "wheel 58 150 -1\n", nullptr, &error),
              nullptr)
        << error;
    QMSG m{};
    // Dispatches until WinGetMsg returns FALSE, that is, until WM_QUIT.
    while (WinGetMsg(hab, &m, 0, 0, 0))
        WinDispatchMsg(hab, &m);
    kova::pm::script::DetachScript();
    EXPECT_EQ(
        TakeCommands(),
        (Commands{{SB_LINEDOWN, 50}, {SB_LINEDOWN, 50}, {SB_LINEDOWN, 50}, {SB_ENDSCROLL, 50}}));
}

} // namespace

// The entry field: its messages, editing by keyboard and mouse, the clipboard, the text limit,
// the keys it passes on to its owner, and its look.

#include "entry_fixture.h"

#include "platform/display/backend.h"

#include <string>
#include <vector>

namespace {

// Field makes an entry field under the owner with ES_MARGIN by default and fails the test if
// creation returns 0. Focused also gives that field the focus and pumps, so injected keys reach
// it.
class EntryTest : public EditorTest {
protected:
    HWND Field(const char* text = "", ULONG style = ES_MARGIN) {
        HWND h = MakeEditor(WC_ENTRYFIELD, style, text);
        EXPECT_NE(h, 0u);
        return h;
    }
    HWND Focused(const char* text = "", ULONG style = ES_MARGIN) {
        HWND h = Field(text, style);
        WinSetFocus(HWND_DESKTOP, h);
        Pump();
        return h;
    }
    // EM_QUERYSEL answers the selection packed as MP2(start, end), with start the lower of anchor
    // and cursor. EM_SETSEL takes MP2(anchor, cursor) in either order.
    static ULONG Sel(HWND h) { return static_cast<ULONG>(WinSendMsg(h, EM_QUERYSEL, 0, 0)); }
    static void SetSel(HWND h, ULONG a, ULONG c) { WinSendMsg(h, EM_SETSEL, MP2(a, c), 0); }
    // Keeps only those logged messages of kind msg that were addressed to the owner.
    std::vector<Logged> OwnerMessages(ULONG msg) {
        std::vector<Logged> out;
        for (const Logged& l : Take(msg))
            if (l.hwnd == owner)
                out.push_back(l);
        return out;
    }
};

TEST_F(EntryTest, SelectionIsPackedLowStartHighEndAndClamped) {
    HWND h = Field("abcdefgh");
    const struct {
        ULONG anchor, cursor, expected;
    } cases[] = {
        {2, 5, MP2(2, 5)},      // characters 2, 3, 4
        {5, 2, MP2(2, 5)},      // anchor after cursor: the same span
        {3, 3, MP2(3, 3)},      // nothing selected: the cursor twice
        {0xFFFF, 0, MP2(0, 8)}, // (-1, 0) from a fresh selection model: clamped to the length
        {100, 200, MP2(8, 8)},  // beyond the end
    };
    for (const auto& c : cases) {
        SetSel(h, c.anchor, c.cursor);
        EXPECT_EQ(Sel(h), c.expected) << c.anchor << "," << c.cursor;
    }
    EXPECT_EQ(WinSendMsg(h, EM_SETSEL, MP2(1, 2), 0), MRESULT(TRUE));
}

TEST_F(EntryTest, TypingInsertsAtTheCursorAndReplacesTheSelection) {
    HWND h = Focused();
    Type("hello world");
    EXPECT_EQ(Text(h), "hello world");
    // Typing leaves the cursor after the last character, 11 for "hello world", with nothing
    // selected.
    EXPECT_EQ(Sel(h), MP2(11, 11));
    SetSel(h, 0, 5);
    Type("J");
    EXPECT_EQ(Text(h), "J world");
    // The selection 0..5 covers "hello", so J replaces it and the cursor lands right after J.
    EXPECT_EQ(Sel(h), MP2(1, 1));
    EXPECT_TRUE(OwnerMessages(WM_CONTROL).empty()) << "entry fields send no notification";
}

TEST_F(EntryTest, EditingKeys) {
    struct Press {
        ULONG vk;
        const char* text;
        ULONG mods;
    };
    // Each case starts from a text, an anchor and a cursor, presses its keys in order, and expects
    // a text and a packed selection. A key with vk 0 and a text types that character alone. For
    // example, Ctrl+Right from 0 in "one two  three" stops at 4, the start of "two", and again at
    // 9 after both spaces.
    const struct {
        const char* name;
        const char* start;
        ULONG anchor, cursor;
        std::vector<Press> keys;
        const char* text;
        ULONG sel;
    } cases[] = {
        {"backspace", "abc", 3, 3, {{VK_BACKSPACE, nullptr, 0}}, "ab", MP2(2, 2)},
        {"backspace at start", "abc", 0, 0, {{VK_BACKSPACE, nullptr, 0}}, "abc", MP2(0, 0)},
        {"delete", "abc", 0, 0, {{VK_DELETE, nullptr, 0}}, "bc", MP2(0, 0)},
        {"delete selection", "abcdef", 1, 4, {{VK_DELETE, nullptr, 0}}, "aef", MP2(1, 1)},
        {"backspace selection", "abcdef", 4, 1, {{VK_BACKSPACE, nullptr, 0}}, "aef", MP2(1, 1)},
        {"home", "abc", 2, 2, {{VK_HOME, nullptr, 0}}, "abc", MP2(0, 0)},
        {"end", "abc", 1, 1, {{VK_END, nullptr, 0}}, "abc", MP2(3, 3)},
        {"left right",
         "abc",
         1,
         1,
         {{VK_RIGHT, nullptr, 0},
          {VK_RIGHT, nullptr, 0},
          {VK_RIGHT, nullptr, 0},
          {VK_LEFT, nullptr, 0}},
         "abc",
         MP2(2, 2)},
        {"shift+home", "abcdef", 4, 4, {{VK_HOME, nullptr, PLX_SHIFT}}, "abcdef", MP2(0, 4)},
        {"shift+end", "abcdef", 2, 2, {{VK_END, nullptr, PLX_SHIFT}}, "abcdef", MP2(2, 6)},
        {"shift+left twice",
         "abcdef",
         4,
         4,
         {{VK_LEFT, nullptr, PLX_SHIFT}, {VK_LEFT, nullptr, PLX_SHIFT}},
         "abcdef",
         MP2(2, 4)},
        {"left collapses", "abcdef", 1, 4, {{VK_LEFT, nullptr, 0}}, "abcdef", MP2(1, 1)},
        {"right collapses", "abcdef", 4, 1, {{VK_RIGHT, nullptr, 0}}, "abcdef", MP2(4, 4)},
        {"ctrl+right",
         "one two  three",
         0,
         0,
         {{VK_RIGHT, nullptr, PLX_CTRL}},
         "one two  three",
         MP2(4, 4)},
        {"ctrl+right twice",
         "one two  three",
         0,
         0,
         {{VK_RIGHT, nullptr, PLX_CTRL}, {VK_RIGHT, nullptr, PLX_CTRL}},
         "one two  three",
         MP2(9, 9)},
        {"ctrl+left",
         "one two  three",
         14,
         14,
         {{VK_LEFT, nullptr, PLX_CTRL}},
         "one two  three",
         MP2(9, 9)},
        {"ctrl+shift+left",
         "one two",
         7,
         7,
         {{VK_LEFT, nullptr, PLX_CTRL | PLX_SHIFT}},
         "one two",
         MP2(4, 7)},
        {"ctrl+backspace", "one two", 7, 7, {{VK_BACKSPACE, nullptr, PLX_CTRL}}, "one ", MP2(4, 4)},
        {"overwrite",
         "abcd",
         1,
         1,
         {{VK_INSERT, nullptr, 0}, {0, "X", 0}, {0, "Y", 0}},
         "aXYd",
         MP2(3, 3)},
        {"overwrite at end appends",
         "ab",
         2,
         2,
         {{VK_INSERT, nullptr, 0}, {0, "X", 0}},
         "abX",
         MP2(3, 3)},
        {"space", "ab", 1, 1, {{VK_SPACE, " ", 0}}, "a b", MP2(2, 2)},
        {"ctrl+a selects all", "abc", 1, 1, {{0, "a", PLX_CTRL}}, "abc", MP2(0, 3)},
        {"ctrl+z undoes",
         "abc",
         3,
         3,
         {{VK_BACKSPACE, nullptr, 0}, {0, "z", PLX_CTRL}},
         "abc",
         MP2(3, 3)},
    };
    // Each case gets a new focused field and destroys it afterwards, so no text, selection or
    // overwrite mode carries into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Focused(c.start);
        SetSel(h, c.anchor, c.cursor);
        // In "overwrite", Insert switches modes, so X and Y replace b and c of "abcd". At the end
        // of the text the same mode appends. Ctrl+Backspace at 7 in "one two" removes "two" and
        // leaves the cursor at 4.
        for (const Press& p : c.keys)
            Key(p.vk, p.text, p.mods);
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ(Sel(h), c.sel);
        WinDestroyWindow(h);
    }
}

TEST_F(EntryTest, TextLimitCutsAndRefusesWithABeep) {
    HWND h = Focused();
    Type("0123456789012345678901234567890123456789"); // 40 characters
    // Of 40 typed characters only the first 32 are kept, and at least one beep marks those
    // refused.
    EXPECT_EQ(Text(h), "01234567890123456789012345678901") << "default limit 32";
    const LONG beeps = PlxBeepCount();
    EXPECT_GT(beeps, 0);
    Type("x");
    // A single refused character at the limit beeps exactly once.
    EXPECT_EQ(PlxBeepCount(), beeps + 1);

    EXPECT_EQ(WinSendMsg(h, EM_SETTEXTLIMIT, MP2(5, 0), 0), MRESULT(TRUE));
    EXPECT_EQ(Text(h), "01234") << "a longer text is cut";
    WinSetWindowText(h, "abcdefgh");
    EXPECT_EQ(Text(h), "abcde");
    EXPECT_EQ(Sel(h), MP2(5, 5)) << "a new text puts the cursor at the end";
    SetSel(h, 1, 3);
    Type("Z");
    // The selected "bc" is removed before the limit is checked, so with 3 characters left Z fits
    // and "abcde" becomes "aZde".
    EXPECT_EQ(Text(h), "aZde") << "replacing a selection makes room";

    EXPECT_EQ(WinSendMsg(h, EM_SETTEXTLIMIT, MP2(100, 0), 0), MRESULT(TRUE));
    WinSetWindowText(h, std::string(80, 'q').c_str());
    EXPECT_EQ(WinQueryWindowTextLength(h), 80);
    // A limit of 0 is answered with FALSE, unlike the nonzero limits above.
    EXPECT_EQ(WinSendMsg(h, EM_SETTEXTLIMIT, 0, 0), MRESULT(FALSE));

    HWND longer = MakeEditor(WC_ENTRYFIELD, 0, std::string(50, 'w').c_str(), 10, 50);
    // No limit message was sent to this field, so the default 32 applies to its 50-character text.
    EXPECT_EQ(WinQueryWindowTextLength(longer), 32) << "the creation text obeys the limit";
}

TEST_F(EntryTest, ClipboardKeysAndMessages) {
    // The display backend in use. Its clipboard text is read and set directly to check the keys
    // and messages.
    auto* display = kova::pm::display::ActiveDisplay();
    ASSERT_NE(display, nullptr);
    HWND h = Focused("alpha beta");
    SetSel(h, 0, 5);
    // Ctrl+C copies the selection 0..5, "alpha"; after End, Ctrl+V appends it.
    Key(0, "c", PLX_CTRL);
    EXPECT_EQ(display->ClipboardText(), "alpha");
    Key(VK_END);
    Key(0, "v", PLX_CTRL);
    EXPECT_EQ(Text(h), "alpha betaalpha");

    SetSel(h, 5, 10);
    Key(VK_DELETE, nullptr, PLX_SHIFT); // cut
    EXPECT_EQ(display->ClipboardText(), " beta");
    EXPECT_EQ(Text(h), "alphaalpha");
    Key(VK_HOME);
    Key(VK_INSERT, nullptr, PLX_SHIFT); // paste
    // Home moved the cursor to 0, so the pasted " beta" goes in front.
    EXPECT_EQ(Text(h), " betaalphaalpha");
    SetSel(h, 0, 2);
    Key(VK_INSERT, nullptr, PLX_CTRL); // copy
    EXPECT_EQ(display->ClipboardText(), " b");
    SetSel(h, 0, 5);
    Key(0, "x", PLX_CTRL);
    // Ctrl+X cuts the selection 0..5, " beta", putting it on the clipboard again.
    EXPECT_EQ(Text(h), "alphaalpha");
    EXPECT_EQ(display->ClipboardText(), " beta");

    // A copied text of several lines pastes its first line only.
    display->SetClipboardText("first\r\nsecond");
    WinSetWindowText(h, "");
    // EM_PASTE, EM_COPY, EM_CUT and EM_CLEAR act like their keys on the current selection.
    WinSendMsg(h, EM_PASTE, 0, 0);
    EXPECT_EQ(Text(h), "first");
    SetSel(h, 0, 2);
    WinSendMsg(h, EM_COPY, 0, 0);
    EXPECT_EQ(display->ClipboardText(), "fi");
    WinSendMsg(h, EM_CUT, 0, 0);
    EXPECT_EQ(Text(h), "rst");
    SetSel(h, 0, 1);
    WinSendMsg(h, EM_CLEAR, 0, 0);
    EXPECT_EQ(Text(h), "st");
    EXPECT_EQ(display->ClipboardText(), "fi") << "clearing leaves the clipboard";

    // A paste that does not fit is cut to the limit.
    WinSendMsg(h, EM_SETTEXTLIMIT, MP2(6, 0), 0);
    display->SetClipboardText("123456789");
    Key(VK_END);
    const LONG beeps = PlxBeepCount();
    Key(0, "v", PLX_CTRL);
    // With limit 6 and "st" already in the field, only "1234" of the pasted text fits, and the cut
    // paste beeps once.
    EXPECT_EQ(Text(h), "st1234");
    EXPECT_EQ(PlxBeepCount(), beeps + 1);
}

TEST_F(EntryTest, UnreadableFieldShowsAsterisksAndNeverCopies) {
    auto* display = kova::pm::display::ActiveDisplay();
    display->SetClipboardText("before");
    HWND h = Focused("secret", ES_MARGIN | ES_UNREADABLE);
    SetSel(h, 0, 6);
    Key(0, "c", PLX_CTRL);
    Key(0, "x", PLX_CTRL);
    // Copy and cut were both refused: the clipboard keeps its earlier text, and the cut left the
    // selected text in place.
    EXPECT_EQ(display->ClipboardText(), "before");
    EXPECT_EQ(Text(h), "secret");
    MatchPicture(h, "entry_unreadable");
}

TEST_F(EntryTest, ReadOnlyFieldRefusesEditsButMovesAndCopies) {
    auto* display = kova::pm::display::ActiveDisplay();
    // Read-only is set once by style and once by EM_SETREADONLY, and both routes must behave
    // alike.
    for (bool byMessage : {false, true}) {
        SCOPED_TRACE(byMessage ? "EM_SETREADONLY" : "ES_READONLY");
        HWND h = Focused("fixed", byMessage ? ES_MARGIN : ES_MARGIN | ES_READONLY);
        if (byMessage) {
            EXPECT_EQ(WinSendMsg(h, EM_SETREADONLY, TRUE, 0), MRESULT(FALSE));
        }
        const LONG beeps = PlxBeepCount();
        Type("abc");
        Key(VK_BACKSPACE);
        Key(VK_HOME);
        Key(VK_DELETE);
        Key(0, "v", PLX_CTRL);
        EXPECT_EQ(Text(h), "fixed");
        // Typing, Backspace, Delete after Home, and Ctrl+V are all refused, with beeps.
        EXPECT_GT(PlxBeepCount(), beeps);
        // Home left the cursor at 0, so Shift+End selects the whole text for the copy.
        Key(VK_END, nullptr, PLX_SHIFT);
        Key(0, "c", PLX_CTRL);
        EXPECT_EQ(display->ClipboardText(), "fixed");
        WinSetWindowText(h, "program");
        EXPECT_EQ(Text(h), "program") << "the program may still set the text";
        WinDestroyWindow(h);
    }
}

TEST_F(EntryTest, KeysItDoesNotUseGoToTheOwnerUnchanged) {
    HWND h = Focused("abc");
    // Keys marked passed must reach the owner as a press and a release. Editing and movement keys
    // and a plain letter are used by the field and must not reach it. Ctrl+Q, unlike the Ctrl
    // letters the field uses, is passed on.
    const struct {
        ULONG vk;
        const char* text;
        ULONG mods;
        bool passed;
    } cases[] = {
        {VK_TAB, nullptr, 0, true},        {VK_TAB, nullptr, PLX_SHIFT, true},
        {VK_UP, nullptr, 0, true},         {VK_DOWN, nullptr, 0, true},
        {VK_PAGEUP, nullptr, 0, true},     {VK_PAGEDOWN, nullptr, 0, true},
        {VK_NEWLINE, nullptr, 0, true},    {VK_ESC, nullptr, 0, true},
        {VK_F1, nullptr, 0, true},         {0, "x", PLX_ALT, true},
        {0, "q", PLX_CTRL, true},          {0, "k", 0, false},
        {VK_LEFT, nullptr, 0, false},      {VK_HOME, nullptr, PLX_SHIFT, false},
        {VK_BACKSPACE, nullptr, 0, false}, {VK_INSERT, nullptr, 0, false},
    };
    for (const auto& c : cases) {
        Take();
        // Unlike Key, this injects the release with the same modifiers as the press.
        PlxInjectKey(c.vk, c.text, c.mods, TRUE);
        PlxInjectKey(c.vk, c.text, c.mods, FALSE);
        Pump();
        std::vector<Logged> atControl, atOwner;
        // The control's own messages are not logged; compare what reached the owner with what
        // the queue delivered (pressed and released).
        for (const Logged& l : Take(WM_CHAR))
            if (l.hwnd == owner)
                atOwner.push_back(l);
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " text " << (c.text ? c.text : ""));
        if (c.passed) {
            ASSERT_EQ(atOwner.size(), 2u) << "press and release are passed on";
            // KC_KEYUP in the low half of mp1 tells the two apart: it is clear on the press and
            // set on the release.
            EXPECT_EQ(MPLO(atOwner[0].mp1) & KC_KEYUP, 0);
            EXPECT_NE(MPLO(atOwner[1].mp1) & KC_KEYUP, 0);
        } else {
            EXPECT_TRUE(atOwner.empty());
        }
    }
    // Passing Tab and the other keys on leaves the focus in the field.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h);
}

TEST_F(EntryTest, PassedKeysCarryTheQueuedParameters) {
    HWND h = Focused("abc");
    std::vector<QMSG> queued;
    // Only a press is injected, so exactly one WM_CHAR is queued, addressed to the field.
    PlxInjectKey(VK_TAB, nullptr, PLX_SHIFT, TRUE);
    QMSG m;
    // This loop removes and dispatches every queued message itself, recording each WM_CHAR before
    // the field handles it.
    while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
        if (m.msg == WM_CHAR) {
            EXPECT_EQ(m.hwnd, h);
            queued.push_back(m);
        }
        WinDispatchMsg(hab, &m);
    }
    ASSERT_EQ(queued.size(), 1u);
    auto log = Take(WM_CHAR);
    ASSERT_EQ(log.size(), 1u);
    // The owner's logged copy must carry the queued mp1 and mp2 unchanged.
    EXPECT_EQ(log[0].mp1, queued[0].mp1);
    EXPECT_EQ(log[0].mp2, queued[0].mp2);
}

TEST_F(EntryTest, MouseSetsTheCursorDragsASelectionAndDoubleClickTakesAWord) {
    HWND h = Field("one two three");
    // A second field holds the focus first, so the click has to move the focus away from it.
    HWND other = MakeEditor(WC_ENTRYFIELD, ES_MARGIN, "", 10, 60);
    WinSetFocus(HWND_DESKTOP, other);
    Pump();
    // Far right of the text: the end; the press takes the focus.
    POINTL p = At(h, 190, 12);
    PlxInjectClick(p.x, p.y, 1);
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h);
    EXPECT_EQ(Sel(h), MP2(13, 13));
    // A single click leaves no window holding the pointer capture.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // Press at the left edge, drag to the far right: everything.
    POINTL a = At(h, 3, 12), b = At(h, 195, 12);
    PlxInjectPointerMove(a.x, a.y);
    PlxInjectButton(1, TRUE);
    Pump();
    // While the button is down the field holds the capture; after the release no window holds it.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), h);
    PlxInjectPointerMove(b.x, b.y);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(Sel(h), MP2(0, 13));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // Shift+click extends from the anchor.
    Key(VK_HOME);
    // Shift is held through the click and let go only afterwards. The cursor was at 0 after Home,
    // and that is the anchor the click extends from.
    PlxInjectKey(VK_SHIFT, nullptr, PLX_SHIFT, TRUE);
    PlxInjectClick(b.x, b.y, 1);
    PlxInjectKey(VK_SHIFT, nullptr, 0, FALSE);
    Pump();
    EXPECT_EQ(Sel(h), MP2(0, 13));

    // A double click on "two" selects the word.
    WinSetWindowText(h, "one two three");
    Pump();
    // Advancing the clock puts time between the earlier clicks and the pair below.
    PlxAdvanceClock(1000);
    const LONG x = 5 + 33; // inside "two" at the system font's size
    POINTL w = At(h, x, 12);
    PlxInjectClick(w.x, w.y, 1);
    PlxInjectClick(w.x, w.y, 1);
    Pump();
    // The double click selects "two", characters 4 up to 7.
    EXPECT_EQ(Sel(h), MP2(4, 7));
    // Mouse selection sends the owner no WM_CONTROL either.
    EXPECT_TRUE(OwnerMessages(WM_CONTROL).empty());
}

TEST_F(EntryTest, QueryChangedReportsEditsOnce) {
    HWND h = Focused("abc");
    EXPECT_EQ(WinSendMsg(h, EM_QUERYCHANGED, 0, 0), MRESULT(FALSE)) << "creation is no change";
    Type("d");
    EXPECT_EQ(WinSendMsg(h, EM_QUERYCHANGED, 0, 0), MRESULT(TRUE));
    // A query reports the change and resets it, so an immediate second query answers FALSE.
    EXPECT_EQ(WinSendMsg(h, EM_QUERYCHANGED, 0, 0), MRESULT(FALSE));
    Key(VK_LEFT);
    EXPECT_EQ(WinSendMsg(h, EM_QUERYCHANGED, 0, 0), MRESULT(FALSE)) << "moving is no change";
    WinSetWindowText(h, "x");
    // Setting the text from the program also counts as a change.
    EXPECT_EQ(WinSendMsg(h, EM_QUERYCHANGED, 0, 0), MRESULT(TRUE));
}

TEST_F(EntryTest, DisabledFieldTakesNoInput) {
    HWND h = Focused("abc");
    // The field is disabled after it was focused; typing and a click below must leave its text
    // alone.
    WinEnableWindow(h, FALSE);
    Type("xyz");
    EXPECT_EQ(Text(h), "abc");
    POINTL p = At(h, 5, 12);
    PlxInjectClick(p.x, p.y, 1);
    Pump();
    EXPECT_EQ(Text(h), "abc");
}

TEST_F(EntryTest, CaretBlinksForAWhileThenStaysOn) {
    HWND h = Focused("abc");
    kova::pm::display::Picture on, off, later;
    // Captured right after focusing. The later equal picture, which ends with the caret shown,
    // proves the caret is visible here.
    ASSERT_TRUE(PlxCaptureWindow(h, &on));
    PlxAdvanceClock(500);
    Pump();
    ASSERT_TRUE(PlxCaptureWindow(h, &off));
    EXPECT_NE(kova::pm::display::ComparePictures(on, off), 0) << "the caret blinks";
    // Forty more half-second steps, 20 seconds in all, outlast the blinking.
    for (int i = 0; i < 40; ++i) {
        PlxAdvanceClock(500);
        Pump();
    }
    ASSERT_TRUE(PlxCaptureWindow(h, &later));
    EXPECT_EQ(kova::pm::display::ComparePictures(on, later), 0) << "and ends shown";
    // Nothing left to wait for: the caret's timer has stopped.
    QMSG m;
    PlxAdvanceClock(5000);
    EXPECT_FALSE(WinPeekMsg(hab, &m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // Input wakes it again.
    Key(VK_LEFT);
    PlxAdvanceClock(500);
    // Half a second after the key, a WM_TIMER for the field is pending again.
    EXPECT_TRUE(WinPeekMsg(hab, &m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(EntryTest, Pictures) {
    // Each case names its reference picture. entry_scrolled puts the cursor at 51, the end of its
    // 51-character text, which is far wider than the 160-pixel field.
    const struct {
        const char* name;
        ULONG style;
        const char* text;
        bool focus;
        ULONG anchor, cursor;
        bool disabled;
    } cases[] = {
        {"entry_default", ES_MARGIN, "Plain text", false, 0, 0, false},
        {"entry_focused_selection", ES_MARGIN, "Selected words", true, 0, 8, false},
        {"entry_focused_caret", ES_MARGIN, "Caret", true, 3, 3, false},
        {"entry_disabled", ES_MARGIN, "Disabled", false, 0, 0, true},
        {"entry_center", ES_MARGIN | ES_CENTER, "Centred", false, 0, 0, false},
        {"entry_right", ES_MARGIN | ES_RIGHT, "Right", false, 0, 0, false},
        {"entry_nomargin", 0, "No margin", false, 0, 0, false},
        {"entry_scrolled", ES_MARGIN, "A long text that does not fit into the field at all", true,
         51, 51, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = MakeEditor(WC_ENTRYFIELD, c.style, "", 10, 10, 160, 24);
        // The limit is raised before the text is set, because setting the text obeys the limit and
        // the 51-character text would otherwise be cut to the default 32.
        WinSendMsg(h, EM_SETTEXTLIMIT, MP2(200, 0), 0);
        WinSetWindowText(h, c.text);
        if (c.focus)
            WinSetFocus(HWND_DESKTOP, h);
        WinSendMsg(h, EM_SETSEL, MP2(c.anchor, c.cursor), 0);
        if (c.disabled)
            WinEnableWindow(h, FALSE);
        Pump();
        MatchPicture(h, c.name);
        // Each field is destroyed and the queue pumped before the next one is made at the same
        // place.
        WinDestroyWindow(h);
        Pump();
    }
}

} // namespace

// The multi-line editor: its messages, line ends, editing and moving by keyboard and mouse, word
// wrapping, scrolling with its own scroll bars, the limit, the keys it passes on, and its look.

#include "entry_fixture.h"

#include "platform/display/backend.h"
#include "platform/fonts/ps_fonts.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Word wrapping, a border and both scroll bars together. The scroll test and most picture cases
// build their editor with this style.
constexpr ULONG kLibraryStyle = MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL;

// Fixture over EditorTest. Its helpers create MLE windows, set and read selections through
// MLM_SETSEL and MLM_QUERYSEL, and count what reaches the owner.
class MleTest : public EditorTest {
protected:
    // A fixed-pitch font makes columns predictable.
    HWND Editor(const char* text = "", ULONG style = MLS_BORDER, LONG cx = 200, LONG cy = 100,
                bool fixed = true) {
        // Every editor made here sits at (10, 10). EXPECT rather than ASSERT is used because the
        // helper returns a value, so a failed creation still goes on to the font and Pump calls
        // with a zero handle.
        HWND h = MakeEditor(WC_MLE, style, text, 10, 10, cx, cy);
        EXPECT_NE(h, 0u);
        if (fixed) {
            const char* font = "10.Courier";
            // The size passed counts the terminating NUL, hence strlen + 1. The font is applied
            // after creation and before the Pump below.
            WinSetPresParam(h, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1), font);
        }
        // Queued work runs before the handle is returned, so a test starts from an editor that
        // already has its size and font.
        Pump();
        return h;
    }
    // Like Editor, but it also gives the editor keyboard focus so injected keys reach it. It
    // always takes the fixed-pitch font.
    HWND Focused(const char* text = "", ULONG style = MLS_BORDER, LONG cx = 200, LONG cy = 100) {
        HWND h = Editor(text, style, cx, cy);
        WinSetFocus(HWND_DESKTOP, h);
        Pump();
        return h;
    }
    // The single modes answer one offset. The min/max mode packs two values, so those checks cast
    // the raw result and compare it with MP2 instead.
    static LONG Query(HWND h, ULONG mode) {
        return LONGFROMMP(WinSendMsg(h, MLM_QUERYSEL, MPFROMLONG(static_cast<LONG>(mode)), 0));
    }
    static void SetSel(HWND h, LONG anchor, LONG cursor) {
        WinSendMsg(h, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor));
    }
    // The cursor is the moving end of the selection; the anchor is the fixed end.
    static LONG Cursor(HWND h) { return Query(h, MLFQS_CURSORSEL); }
    // Counts logged messages of kind msg whose target was the owner, that is, input the editor
    // passed on rather than used.
    size_t OwnerCount(ULONG msg) {
        size_t n = 0;
        for (const Logged& l : Take(msg))
            n += l.hwnd == owner;
        return n;
    }
};

// Offsets count characters of the text, with each line end counted as one LF.
TEST_F(MleTest, SelectionMessagesAndQueryModes) {
    HWND h = Editor("first line\nsecond");
    SetSel(h, 8, 3);
    // SetSel(8, 3) leaves the anchor at 8 and the cursor at 3. MINMAXSEL orders them, with the
    // minimum in the low half and the maximum in the high half, giving MP2(3, 8).
    EXPECT_EQ(static_cast<ULONG>(WinSendMsg(h, MLM_QUERYSEL, MLFQS_MINMAXSEL, 0)), MP2(3, 8));
    EXPECT_EQ(Query(h, MLFQS_MINSEL), 3);
    EXPECT_EQ(Query(h, MLFQS_MAXSEL), 8);
    EXPECT_EQ(Query(h, MLFQS_ANCHORSEL), 8);
    EXPECT_EQ(Query(h, MLFQS_CURSORSEL), 3);
    SetSel(h, -1, 0); // a fresh selection model: nothing selected at the start
    EXPECT_EQ(static_cast<ULONG>(WinSendMsg(h, MLM_QUERYSEL, MLFQS_MINMAXSEL, 0)), MP2(0, 0));
    // A cursor past the end is clamped to the text length. "first line\nsecond" is 10 + 1 + 6 = 17
    // characters, so 1000 becomes 17.
    SetSel(h, 5, 1000);
    EXPECT_EQ(static_cast<ULONG>(WinSendMsg(h, MLM_QUERYSEL, MLFQS_MINMAXSEL, 0)), MP2(5, 17));
}

// CR LF, a lone CR and a lone LF all become one LF, both in creation text and in WinSetWindowText.
TEST_F(MleTest, TextUsesLineFeedsAndCreationTextIsKept) {
    HWND h = Editor("one\r\ntwo\rthree\nfour");
    EXPECT_EQ(Text(h), "one\ntwo\nthree\nfour");
    WinSetWindowText(h, "a\r\n\r\nb");
    EXPECT_EQ(Text(h), "a\n\nb");
    // "a\n\nb" is four characters because each line end counts once.
    EXPECT_EQ(WinQueryWindowTextLength(h), 4);
    EXPECT_EQ(Cursor(h), 0) << "a new text starts at the top";
}

// Enter inserts an LF and Tab inserts a tab character; neither key reaches the owner.
TEST_F(MleTest, TypingEnterAndTab) {
    HWND h = Focused();
    Type("ab");
    Key(VK_NEWLINE);
    Type("cd");
    Key(VK_TAB);
    Type("e");
    EXPECT_EQ(Text(h), "ab\ncd\te");
    EXPECT_EQ(OwnerCount(WM_CHAR), 0u) << "Enter and Tab stay in the editor";
    EXPECT_EQ(OwnerCount(WM_CONTROL), 0u);

    // A second editor takes the focus while the first one stays in the window.
    HWND ignoring = Focused("", MLS_BORDER | MLS_IGNORETAB);
    Key(VK_TAB);
    EXPECT_EQ(Text(ignoring), "");
    // Two messages arrive because the Tab press and its release are both forwarded.
    EXPECT_EQ(OwnerCount(WM_CHAR), 2u) << "with MLS_IGNORETAB, Tab goes to the owner";
}

// Keys the editor has no use for reach the owner as WM_CHAR, press and release alike. Movement
// keys, plain letters and Enter are kept.
TEST_F(MleTest, KeysItDoesNotUseGoToTheOwner) {
    Focused("text");
    const struct {
        ULONG vk;
        const char* text;
        ULONG mods;
        size_t passed; // messages the owner gets (press and release)
    } cases[] = {
        {VK_TAB, nullptr, PLX_SHIFT, 2},
        {VK_ESC, nullptr, 0, 2},
        {VK_F3, nullptr, 0, 2},
        {0, "f", PLX_ALT, 2},
        {VK_UP, nullptr, 0, 0},
        {VK_PAGEDOWN, nullptr, 0, 0},
        {0, "w", 0, 0},
        {VK_NEWLINE, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        // The log is taken and dropped first, so each case counts only its own messages.
        Take();
        PlxInjectKey(c.vk, c.text, c.mods, TRUE);
        PlxInjectKey(c.vk, c.text, c.mods, FALSE);
        Pump();
        EXPECT_EQ(OwnerCount(WM_CHAR), c.passed) << "vk " << c.vk;
    }
}

// Vertical moves remember the column they started from. From 3 on "abcd", Down lands at 7, the end
// of the shorter "ef". A second Down returns to column 3 of "ghijkl", 8 + 3 = 11. Up and Down at
// the first and last line go to the text's start and end.
TEST_F(MleTest, MovingByKeyboard) {
    // Lines: "abcd" 0..4, "ef" 5..7, "ghijkl" 8..14, "" 15, "mn" 16..18.
    const char* text = "abcd\nef\nghijkl\n\nmn";
    // One key with its modifiers; these presses send no character text.
    struct Press {
        ULONG vk;
        ULONG mods;
    };
    // Each case starts from a collapsed selection at start. With Shift the anchor stays put, so 1
    // becomes 1 to 6, column 1 of "ef". Ctrl+Right from 0 stops at 4, the end of "abcd", and only
    // the next press crosses the LF to 5.
    const struct {
        const char* name;
        LONG start;
        std::vector<Press> keys;
        LONG anchor, cursor;
    } cases[] = {
        {"down keeps the column", 3, {{VK_DOWN, 0}}, 7, 7},
        {"down twice returns to the column", 3, {{VK_DOWN, 0}, {VK_DOWN, 0}}, 11, 11},
        {"down through an empty line", 9, {{VK_DOWN, 0}, {VK_DOWN, 0}}, 17, 17},
        {"up", 11, {{VK_UP, 0}, {VK_UP, 0}}, 3, 3},
        {"up on the first line goes to the start", 2, {{VK_UP, 0}}, 0, 0},
        {"down on the last line goes to the end", 16, {{VK_DOWN, 0}}, 18, 18},
        {"home and end of a line", 10, {{VK_END, 0}}, 14, 14},
        {"home", 10, {{VK_HOME, 0}}, 8, 8},
        {"ctrl+home", 10, {{VK_HOME, PLX_CTRL}}, 0, 0},
        {"ctrl+end", 1, {{VK_END, PLX_CTRL}}, 18, 18},
        {"shift+down selects", 1, {{VK_DOWN, PLX_SHIFT}}, 1, 6},
        {"right crosses a line end", 4, {{VK_RIGHT, 0}}, 5, 5},
        {"left crosses a line end", 5, {{VK_LEFT, 0}}, 4, 4},
        {"ctrl+right stops at a line end", 0, {{VK_RIGHT, PLX_CTRL}}, 4, 4},
        {"ctrl+right passes it next", 0, {{VK_RIGHT, PLX_CTRL}, {VK_RIGHT, PLX_CTRL}}, 5, 5},
    };
    // A fresh editor per case keeps no selection or column from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Focused(text);
        SetSel(h, c.start, c.start);
        for (const Press& p : c.keys)
            Key(p.vk, nullptr, p.mods);
        EXPECT_EQ(Query(h, MLFQS_ANCHORSEL), c.anchor);
        EXPECT_EQ(Query(h, MLFQS_CURSORSEL), c.cursor);
        WinDestroyWindow(h);
    }
}

// Backspace at 3, the start of "cd", removes the LF at 2, and Delete at 2 removes the same LF. The
// selection 1..7 of "ab\ncd\nef" covers "b\ncd\ne", so typing X leaves "aXf".
TEST_F(MleTest, EditingKeys) {
    const struct {
        const char* name;
        const char* start;
        LONG anchor, cursor;
        ULONG vk;
        const char* typed;
        ULONG mods;
        const char* text;
    } cases[] = {
        {"backspace joins lines", "ab\ncd", 3, 3, VK_BACKSPACE, nullptr, 0, "abcd"},
        {"delete joins lines", "ab\ncd", 2, 2, VK_DELETE, nullptr, 0, "abcd"},
        {"enter splits", "abcd", 2, 2, VK_NEWLINE, nullptr, 0, "ab\ncd"},
        {"enter replaces a selection", "abcd", 1, 3, VK_NEWLINE, nullptr, 0, "a\nd"},
        {"typing over lines", "ab\ncd\nef", 1, 7, 0, "X", 0, "aXf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Focused(c.start);
        SetSel(h, c.anchor, c.cursor);
        Key(c.vk, c.typed, c.mods);
        EXPECT_EQ(Text(h), c.text);
        WinDestroyWindow(h);
    }
    // Overwrite never eats a line end.
    HWND h = Focused("ab\ncd");
    SetSel(h, 1, 1);
    // Insert switches to overwrite. X then replaces "b", but Y and Z are inserted before the LF
    // instead of replacing it.
    Key(VK_INSERT);
    Type("XYZ");
    EXPECT_EQ(Text(h), "aXYZ\ncd");
}

TEST_F(MleTest, EditsDrawLikeTheSameTextLaidOutWhole) {
    // An edit lays out only the paragraphs it touched and patches the window text in place;
    // what the editor then shows must equal a fresh editor given the final text, wrapped and
    // not, for edits that move wrap points, split, join and replace paragraphs, and undo.
    const char* start = "alpha beta gamma delta epsilon\nsecond line here\n\nfourth zeta eta theta";
    // The display holds the clipboard that the paste case reads.
    auto* display = kova::pm::display::ActiveDisplay();
    // The first paragraph is 30 characters with its LF at 30, so 31 starts "second line here", 47
    // is that line's LF, and the text ends at 70. The 5..52 case runs from after "alpha" to after
    // "fou" of "fourth", which begins at 49.
    const struct {
        const char* name;
        LONG anchor, cursor;
        ULONG vk;
        const char* typed;
        ULONG mods;
        const char* text;
    } cases[] = {
        {"typing moves wrap points", 3, 3, 0, "XXXXXXXXX", 0,
         "alpXXXXXXXXXha beta gamma delta epsilon\nsecond line here\n\nfourth zeta eta theta"},
        {"enter splits", 11, 11, VK_NEWLINE, nullptr, 0,
         "alpha beta \ngamma delta epsilon\nsecond line here\n\nfourth zeta eta theta"},
        {"backspace joins", 31, 31, VK_BACKSPACE, nullptr, 0,
         "alpha beta gamma delta epsilonsecond line here\n\nfourth zeta eta theta"},
        {"delete at the end joins the empty line", 47, 47, VK_DELETE, nullptr, 0,
         "alpha beta gamma delta epsilon\nsecond line here\nfourth zeta eta theta"},
        {"typing over paragraphs", 5, 52, 0, "Z", 0, "alphaZrth zeta eta theta"},
        {"pasting lines", 17, 17, 0, "v", PLX_CTRL,
         "alpha beta gamma one\ntwo words\nthree delta epsilon\nsecond line here\n\nfourth "
         "zeta eta theta"},
        {"typing at the very end", 70, 70, 0, " iota kappa lambda", 0,
         "alpha beta gamma delta epsilon\nsecond line here\n\nfourth zeta eta theta iota kappa "
         "lambda"},
    };
    // The scroll bars show the line count and the widest line.
    const ULONG style = MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL;
    // Every case runs wrapped and unwrapped, and each of those once as edited and once undone.
    for (ULONG wrap : {ULONG(MLS_WORDWRAP), ULONG(0)}) {
        for (const auto& c : cases) {
            for (bool undo : {false, true}) {
                // Only plain text goes through Type. The Ctrl+V case carries text as well, but its
                // modifier sends it through Key.
                const bool typing = c.typed != nullptr && c.vk == 0 && c.mods == 0;
                // One level of undo takes back one keystroke: only single edits are undone here.
                if (undo && typing && std::strlen(c.typed) > 1)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (wrap ? ", wrapped" : "") +
                             (undo ? ", undone" : ""));
                // Reset on every pass so the paste case always inserts the same three lines.
                display->SetClipboardText("one\ntwo words\nthree ");
                HWND h = Focused(start, style | wrap, 130, 180);
                SetSel(h, c.anchor, c.cursor);
                if (typing)
                    Type(c.typed);
                else
                    Key(c.vk, c.typed, c.mods);
                if (undo)
                    Key(0, "z", PLX_CTRL);
                // After an undo the text must equal the starting text, so the fresh editor is
                // built from start.
                const std::string expected = undo ? start : c.text;
                EXPECT_EQ(Text(h), expected);
                // Both scrolled home, as a fresh editor is.
                Key(VK_HOME, nullptr, PLX_CTRL);
                // The edited editor gives up the focus so that, like the fresh one, it is drawn
                // unfocused.
                WinSetFocus(HWND_DESKTOP, owner);
                Pump();
                // Placed at x 150, beside the edited editor (10 to 140), with the same size, style
                // and font.
                HWND whole = MakeEditor(WC_MLE, style | wrap, expected.c_str(), 150, 10, 130, 180);
                const char* font = "10.Courier";
                WinSetPresParam(whole, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1),
                                font);
                Pump();
                kova::pm::display::Picture edited, fresh;
                ASSERT_TRUE(PlxCaptureWindow(h, &edited));
                ASSERT_TRUE(PlxCaptureWindow(whole, &fresh));
                // The captured pixel buffers must be identical, not merely close.
                EXPECT_TRUE(edited.pixels == fresh.pixels);
                WinDestroyWindow(h);
                WinDestroyWindow(whole);
                Pump();
            }
        }
    }
}

TEST_F(MleTest, TextQueriesFollowEditsOnBothSidesOfTheLastOne) {
    // The editor keeps its text with room where it was last edited and answers the window-text
    // calls from there: whole, cut short at any length, and when a window is looked up by text.
    std::string paste;
    // 300 lines make the paste long, so later edits happen far from it.
    for (int i = 0; i < 300; ++i)
        paste += "pasted line " + std::to_string(i) + "\n";
    auto* display = kova::pm::display::ActiveDisplay();
    struct Step {
        LONG anchor, cursor; // -1: the selection stays
        ULONG vk;
        const char* typed;
        ULONG mods;
    };
    // Ctrl+Z, leaving the selection where the previous step put it.
    const Step undo{-1, -1, 0, "z", PLX_CTRL};
    // First case: X at 5 gives "abc\ndXef\nghi", Y at 7 goes between 'e' and 'f', and Z at 2 is
    // typed and then taken back by Backspace. In "undo twice", the second Ctrl+Z undoes the first,
    // so the deletion at 1 stands.
    const struct {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        std::string text;
    } cases[] = {
        {"typing after the last edit and before it",
         "abc\ndef\nghi",
         {{5, 5, 0, "X", 0},
          {7, 7, 0, "Y", 0},
          {2, 2, 0, "Z", 0},
          {-1, -1, VK_BACKSPACE, nullptr, 0}},
         "abc\ndXeYf\nghi"},
        {"at the start and at the end",
         "one\ntwo",
         {{0, 0, 0, "<", 0},
          {8, 8, 0, ">", 0},
          {0, 0, VK_DELETE, nullptr, 0},
          {0, 0, VK_NEWLINE, nullptr, 0}},
         "\none\ntwo>"},
        {"a selection across the last edit replaced, then undone",
         "0123456789",
         {{5, 5, 0, "x", 0}, {2, 9, 0, "W", 0}, undo},
         "01234x56789"},
        {"undo twice puts the edit back",
         "0123456789",
         {{5, 5, 0, "x", 0}, {1, 1, VK_DELETE, nullptr, 0}, undo, undo},
         "0234x56789"},
        {"a long paste, then typing and undo far from it",
         "head\ntail",
         {{5, 5, 0, "v", PLX_CTRL}, {0, 0, 0, "!", 0}, undo},
         "head\n" + paste + "tail"},
        {"everything selected and erased",
         "some\nlines\nhere",
         {{3, 3, 0, "q", 0}, {0, 16, VK_BACKSPACE, nullptr, 0}, {-1, -1, 0, "n", 0}},
         "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display->SetClipboardText(paste);
        HWND h = Focused(c.start, MLS_BORDER | MLS_VSCROLL);
        for (const Step& s : c.steps) {
            if (s.anchor >= 0)
                SetSel(h, s.anchor, s.cursor);
            // A step with neither key nor modifier is typed text; anything else is one key press.
            if (s.vk == 0 && s.mods == 0)
                Type(s.typed);
            else
                Key(s.vk, s.typed, s.mods);
        }
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ(WinQueryWindowTextLength(h), static_cast<LONG>(c.text.size()));
        // Buffer sizes from 1 to two past the text length cover every cut-off point plus a buffer
        // with room to spare.
        for (size_t cch = 1; cch <= c.text.size() + 2; ++cch) {
            // One byte longer than cch and filled with '#', so a write beyond cch characters would
            // show.
            std::string got(cch + 1, '#');
            const LONG n = WinQueryWindowText(h, static_cast<LONG>(cch), got.data());
            // One place is kept for the NUL, so cch characters of room hold cch - 1 of text. For
            // cch 1 the result is an empty string and a count of 0.
            const std::string expected = c.text.substr(0, cch - 1);
            ASSERT_EQ(n, static_cast<LONG>(expected.size())) << "cch " << cch;
            // The text must be followed by exactly one NUL and then an untouched '#'.
            ASSERT_EQ(got.substr(0, expected.size() + 2), expected + '\0' + '#') << "cch " << cch;
        }
        // Looking a window up by its whole text must find the editor as well.
        EXPECT_EQ(PlxFindWindow(owner, c.text.c_str(), WC_MLE), h);
        WinDestroyWindow(h);
        Pump();
    }
}

TEST_F(MleTest, TopLevelEditorKeepsItsTextAsTheWindowText) {
    // A top-level editor's text is also its title: typing keeps both.
    HWND h = WinCreateWindow(HWND_DESKTOP, WC_MLE, "ab\ncd", WS_VISIBLE | MLS_BORDER, 300, 300, 150,
                             80, 0, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    WinSetFocus(HWND_DESKTOP, h);
    Pump();
    // Offset 3 is the start of "cd". The x goes there, the first Backspace removes it, and the
    // second removes the LF.
    SetSel(h, 3, 3);
    Type("x");
    Key(VK_BACKSPACE);
    Key(VK_BACKSPACE);
    EXPECT_EQ(Text(h), "abcd");
    // Ctrl+Z returns to "ab\ncd", and the window text length follows at 5.
    Key(0, "z", PLX_CTRL);
    EXPECT_EQ(Text(h), "ab\ncd");
    EXPECT_EQ(WinQueryWindowTextLength(h), 5);
    WinDestroyWindow(h);
}

TEST_F(MleTest, WordWrapBreaksAtBlanksAndMovesByDisplayLines) {
    // About 12 columns of Courier fit in 100 pixels.
    HWND h = Focused("alpha beta gamma delta", MLS_BORDER | MLS_WORDWRAP, 100, 100);
    // Ctrl+Home puts the cursor at 0 before each move.
    Key(VK_HOME, nullptr, PLX_CTRL);
    Key(VK_DOWN);
    const LONG second = Cursor(h);
    // 6 is just after "alpha " and 11 just after "alpha beta ", the blanks where the first display
    // line can end.
    EXPECT_GE(second, 6) << "the second display line starts after a blank";
    EXPECT_LE(second, 11);
    Key(VK_HOME, nullptr, PLX_CTRL);
    Key(VK_END);
    const LONG end = Cursor(h);
    // 22 is the whole length, so an End short of it shows the first display line ended early.
    EXPECT_LT(end, 22) << "End stops at the end of the display line";
    EXPECT_EQ(Text(h), "alpha beta gamma delta") << "wrapping changes no text";

    // Same text and size without MLS_WORDWRAP.
    HWND plain = Focused("alpha beta gamma delta", MLS_BORDER, 100, 100);
    Key(VK_HOME, nullptr, PLX_CTRL);
    Key(VK_END);
    EXPECT_EQ(Cursor(plain), 22) << "without wrapping it is one line";
}

// A limit below the current length keeps the text but refuses growth, so "g" at the end is dropped
// with a beep. After three Backspaces, "abc" has room for one more character, so only the "x" of
// "xyz" goes in. A limit of 0 lifts it again.
TEST_F(MleTest, TextLimit) {
    HWND h = Focused("abcdef");
    EXPECT_EQ(WinSendMsg(h, MLM_QUERYTEXTLIMIT, 0, 0), MRESULT(0)) << "no limit by default";
    EXPECT_EQ(WinSendMsg(h, MLM_SETTEXTLIMIT, MPFROMLONG(4), 0), MRESULT(TRUE));
    EXPECT_EQ(WinSendMsg(h, MLM_QUERYTEXTLIMIT, 0, 0), MRESULT(4));
    EXPECT_EQ(Text(h), "abcdef") << "a longer text is kept";
    const LONG beeps = PlxBeepCount();
    Key(VK_END, nullptr, PLX_CTRL);
    Type("g");
    EXPECT_EQ(Text(h), "abcdef");
    EXPECT_GT(PlxBeepCount(), beeps);
    Key(VK_BACKSPACE);
    Key(VK_BACKSPACE);
    Key(VK_BACKSPACE);
    Type("xyz");
    EXPECT_EQ(Text(h), "abcx");
    WinSendMsg(h, MLM_SETTEXTLIMIT, MPFROMLONG(0), 0);
    Type("yz");
    EXPECT_EQ(Text(h), "abcxyz");
}

TEST_F(MleTest, ClipboardKeepsLines) {
    auto* display = kova::pm::display::ActiveDisplay();
    HWND h = Focused("one\ntwo\nthree");
    // Offsets 2..6 of "one\ntwo\nthree" are "e", LF, "t" and "w".
    SetSel(h, 2, 6);
    Key(0, "c", PLX_CTRL);
    EXPECT_EQ(display->ClipboardText(), "e\ntw");
    // The pasted CR LF is stored as one LF, as creation text is.
    display->SetClipboardText("A\r\nB");
    Key(VK_END, nullptr, PLX_CTRL);
    Key(0, "v", PLX_CTRL);
    EXPECT_EQ(Text(h), "one\ntwo\nthreeA\nB");
    SetSel(h, 0, 4);
    // Shift+Delete cuts: "one\n" leaves the text and goes to the clipboard, and Ctrl+Z brings it
    // back.
    Key(VK_DELETE, nullptr, PLX_SHIFT);
    EXPECT_EQ(Text(h), "two\nthreeA\nB");
    EXPECT_EQ(display->ClipboardText(), "one\n");
    Key(0, "z", PLX_CTRL);
    EXPECT_EQ(Text(h), "one\ntwo\nthreeA\nB");
}

TEST_F(MleTest, ReadOnlyRefusesEdits) {
    HWND h = Focused("keep", MLS_BORDER | MLS_READONLY);
    Type("x");
    Key(VK_NEWLINE);
    Key(VK_BACKSPACE);
    Key(0, "v", PLX_CTRL);
    EXPECT_EQ(Text(h), "keep");
    Key(VK_END, nullptr, PLX_CTRL | PLX_SHIFT);
    // Ctrl+Shift+End selects from 0 to the end at 4, even though the text can't change.
    EXPECT_EQ(Query(h, MLFQS_MAXSEL), 4) << "moving and selecting still work";
}

TEST_F(MleTest, MouseSelectsAcrossLinesAndTakesWords) {
    HWND h = Editor("first line\nsecond line\nthird");
    // Columns and line height of the editor's font (line height: ascender + descender + 2).
    HPS hps = WinGetPS(h);
    ASSERT_TRUE(kova::pm::SelectPresParamFont(hps, "10.Courier"));
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps, 1, "m", TXTBOX_COUNT, box));
    WinReleasePS(hps);
    // The column width is the advance of one "m", read from the concatenation point of its text
    // box.
    const LONG column = box[TXTBOX_CONCAT].x, lineHeight = fm.lMaxAscender + fm.lMaxDescender + 2;
    // Border 1 and margin 2 before the text.
    auto point = [&](LONG col, LONG line) {
        // x lands a quarter of the way into the character cell and y halfway down the line. The
        // editor is 100 high and y grows upward, so lines are counted down from the top.
        return At(h, 3 + col * column + column / 4, 100 - 3 - line * lineHeight - lineHeight / 2);
    };
    POINTL a = point(0, 0), b = point(3, 1);
    PlxInjectPointerMove(a.x, a.y);
    PlxInjectButton(1, TRUE);
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), h);
    PlxInjectPointerMove(b.x, b.y);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(Query(h, MLFQS_MINSEL), 0);
    // "first line\n" is 11 characters, so column 3 of the second line is 14.
    EXPECT_EQ(Query(h, MLFQS_MAXSEL), 14) << "to column 3 of the second line";
    // No window holds the mouse capture once the button is up.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    // The clock moves on so the two clicks that follow are timed apart from the drag's press.
    PlxAdvanceClock(1000);
    POINTL w = point(8, 1);
    PlxInjectClick(w.x, w.y, 1);
    PlxInjectClick(w.x, w.y, 1);
    Pump();
    // Column 8 of "second line" falls in "line", which runs from 11 + 7 = 18 to 22. Two quick
    // clicks there select that word.
    EXPECT_EQ(Query(h, MLFQS_MINSEL), 18);
    EXPECT_EQ(Query(h, MLFQS_MAXSEL), 22);
}

TEST_F(MleTest, ScrollsToTheCursorAndByItsScrollBar) {
    std::string text;
    // 40 short lines, more than the 100-pixel-high editor shows at once.
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    HWND h = Focused(text.c_str(), kLibraryStyle, 200, 100);
    kova::pm::display::Picture top, after;
    ASSERT_TRUE(PlxCaptureWindow(h, &top));
    Key(VK_PAGEDOWN);
    // The cursor starts at 0, so a value above 20 shows it moved several lines down.
    EXPECT_GT(Cursor(h), 20) << "a page down moves the cursor by a page";
    ASSERT_TRUE(PlxCaptureWindow(h, &after));
    EXPECT_NE(kova::pm::display::ComparePictures(top, after), 0) << "and scrolls";
    Key(VK_HOME, nullptr, PLX_CTRL);
    PlxAdvanceClock(20000); // blinking over: pictures are stable
    Pump();
    // This picture of the top is the baseline the bar clicks are compared with.
    ASSERT_TRUE(PlxCaptureWindow(h, &top));

    // Three clicks on the lower arrow of the vertical bar scroll, the cursor stays.
    POINTL arrow = At(h, 200 - 1 - 8, 1 + 16 + 8);
    for (int i = 0; i < 3; ++i) {
        PlxInjectClick(arrow.x, arrow.y, 1);
        Pump();
        PlxAdvanceClock(600);
    }
    // Scrolling by the bar leaves the cursor at 0.
    EXPECT_EQ(Cursor(h), 0);
    ASSERT_TRUE(PlxCaptureWindow(h, &after));
    EXPECT_NE(kova::pm::display::ComparePictures(top, after), 0);
    MatchPicture(h, "mle_scrolled_by_bar");

    // Dragging the thumb to the bottom shows the last lines.
    POINTL thumb = At(h, 200 - 1 - 8, 100 - 1 - 16 - 4);
    POINTL bottom = At(h, 200 - 1 - 8, 0);
    PlxInjectPointerMove(thumb.x, thumb.y);
    PlxInjectButton(1, TRUE);
    Pump();
    PlxInjectPointerMove(bottom.x, bottom.y);
    PlxInjectButton(1, FALSE);
    Pump();
    MatchPicture(h, "mle_thumb_at_bottom");
}

// Four clicks on the right arrow of the horizontal bar shift the view while the cursor stays at 0.
TEST_F(MleTest, HorizontalBarScrollsLongLinesWithoutMovingTheCursor) {
    HWND h = Focused("a line much longer than the editor is wide, and then some more",
                     MLS_BORDER | MLS_HSCROLL, 200, 100);
    PlxAdvanceClock(20000);
    Pump();
    kova::pm::display::Picture before, after;
    ASSERT_TRUE(PlxCaptureWindow(h, &before));
    POINTL right = At(h, 200 - 1 - 8, 1 + 8);
    for (int i = 0; i < 4; ++i) {
        PlxInjectClick(right.x, right.y, 1);
        Pump();
        PlxAdvanceClock(600);
    }
    EXPECT_EQ(Cursor(h), 0);
    ASSERT_TRUE(PlxCaptureWindow(h, &after));
    EXPECT_NE(kova::pm::display::ComparePictures(before, after), 0);
    // Wrapping leaves nothing to scroll sideways: the same clicks change nothing.
    HWND wrapped = Focused("a line much longer than the editor is wide, and then some more",
                           MLS_BORDER | MLS_HSCROLL | MLS_WORDWRAP, 200, 100);
    PlxAdvanceClock(20000);
    Pump();
    ASSERT_TRUE(PlxCaptureWindow(wrapped, &before));
    // right was worked out for h, and wrapped has the same position and size, so the click lands
    // on the same spot of it.
    PlxInjectClick(right.x, right.y, 1);
    Pump();
    ASSERT_TRUE(PlxCaptureWindow(wrapped, &after));
    EXPECT_EQ(kova::pm::display::ComparePictures(before, after), 0);
}

// Each case is built at 180 by 90 with its own style, focus, selection and enabled state, then
// matched with the reference picture of its name. No font is set, so the editor's default font is
// drawn.
TEST_F(MleTest, Pictures) {
    const struct {
        const char* name;
        ULONG style;
        const char* text;
        bool focus;
        LONG anchor, cursor;
        bool disabled;
    } cases[] = {
        {"mle_default", kLibraryStyle, "A multi-line editor\nwith a second line\n\nand a fourth",
         false, 0, 0, false},
        {"mle_focused_selection", kLibraryStyle,
         "Selected across\nthe end of a line\nand into the third", true, 9, 25, false},
        {"mle_disabled", kLibraryStyle, "Disabled\neditor", false, 0, 0, true},
        {"mle_wrapped", kLibraryStyle,
         "A long paragraph that wraps at the blanks between its words to fit the width.", true, 0,
         0, false},
        {"mle_hscroll", MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL,
         "A line far too long for the editor's width\nshort\n\tindented", true, 0, 0, false},
        {"mle_tabs_noborder", 0, "col\tcol\tcol\nx\ty\tz", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = MakeEditor(WC_MLE, c.style, c.text, 10, 10, 180, 90);
        if (c.focus)
            WinSetFocus(HWND_DESKTOP, h);
        SetSel(h, c.anchor, c.cursor);
        if (c.disabled)
            WinEnableWindow(h, FALSE);
        Pump();
        MatchPicture(h, c.name);
        // Destroyed before the next case so the editors never overlap.
        WinDestroyWindow(h);
        Pump();
    }
}

} // namespace

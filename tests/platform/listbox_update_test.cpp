// A painted list box changed by one message shows exactly what a list box filled at once with
// the resulting items shows: the list box invalidates what it has not already invalidated since
// its last paint, and a changed count repaints the vertical bar alone.

#include "listbox_fixture.h"

#include <string>
#include <vector>

namespace {

// Returns "Row 0" to "Row n-1".
std::vector<std::string> Rows(int n) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back("Row " + std::to_string(i));
    return rows;
}

} // namespace

TEST_F(ListBoxTest, OneChangeAfterAPaintLooksLikeTheListFilledAtOnce) {
    const char* wide = "Row 7, now a text much wider than the box";
    struct Case {
        const char* name;
        // change alters the list and mirrors the same change in rows, from which the fresh list is
        // filled.
        void (*change)(HWND lb, std::vector<std::string>& rows);
    };
    const Case cases[] = {
        {"append below the shown rows",
         [](HWND lb, std::vector<std::string>& rows) {
             WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP("Appended"));
             rows.push_back("Appended");
         }},
        {"insert at the top",
         [](HWND lb, std::vector<std::string>& rows) {
             WinSendMsg(lb, LM_INSERTITEM, 0, MPFROMP("First"));
             rows.insert(rows.begin(), "First");
         }},
        {"delete the last",
         [](HWND lb, std::vector<std::string>& rows) {
             WinSendMsg(lb, LM_DELETEITEM, MPFROMLONG(static_cast<LONG>(rows.size()) - 1), 0);
             rows.pop_back();
         }},
        {"delete a shown row",
         [](HWND lb, std::vector<std::string>& rows) {
             WinSendMsg(lb, LM_DELETEITEM, 2, 0);
             rows.erase(rows.begin() + 2);
         }},
        {"a shown row gets a wider text",
         [](HWND lb, std::vector<std::string>& rows) {
             const char* text = "Row 3, now a text much wider than the box";
             WinSendMsg(lb, LM_SETITEMTEXT, 3, MPFROMP(text));
             rows[3] = text;
         }},
        {"a row below gets the longest text",
         [](HWND lb, std::vector<std::string>& rows) {
             const char* text = "Row 25, the longest text of all the rows in the list";
             WinSendMsg(lb, LM_SETITEMTEXT, 25, MPFROMP(text));
             rows[25] = text;
         }},
        {"a long text appended",
         [](HWND lb, std::vector<std::string>& rows) {
             const char* text = "Appended, the longest text of all the rows in the list";
             WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(text));
             rows.push_back(text);
         }},
    };
    // Each change also runs with multiple selection and a horizontal bar, where wider or longer
    // texts change the bar.
    const ULONG styles[] = {0, LS_MULTIPLESEL | LS_HORZSCROLL};
    for (ULONG style : styles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style ? ", horizontal bar" : ""));
            std::vector<std::string> rows = Rows(30);
            // Row 7 is wider than the 160-pixel box from the start.
            rows[7] = wide;
            const HWND changed = MakeList(style, 10, 10, 160, 120, 50);
            for (const std::string& r : rows)
                WinSendMsg(changed, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.c_str()));
            // This pump paints the list, so the change below lands on a painted list and only its
            // own invalidation can make the two pictures agree.
            Pump();
            c.change(changed, rows);
            Pump();
            // The fresh list sits beside the changed one, at x 200 with id 51, holding the
            // resulting rows.
            const HWND fresh = MakeList(style, 200, 10, 160, 120, 51);
            for (const std::string& r : rows)
                WinSendMsg(fresh, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.c_str()));
            Pump();
            ExpectSamePicture(changed, fresh);
            WinDestroyWindow(changed);
            WinDestroyWindow(fresh);
            Pump();
        }
    }
}

// Many texts in one message leave the list box as that many single inserts would: items, the
// cursor and anchor moved behind them (seen in a range selection and in the focused picture),
// the selection and the picture after the paint.
TEST_F(ListBoxTest, ManyTextsInOneMessageLikeOneByOne) {
    const std::vector<std::string> many = {"New A", "New B, the longest text of all the rows here",
                                           "New C"};
    struct Case {
        const char* name;
        LONG index;
    };
    // 99 is past the 12 rows, like LIT_END.
    const Case cases[] = {
        {"at the end", LIT_END}, {"at the front", 0}, {"before row 5", 5}, {"past the end", 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ULONG style = LS_MULTIPLESEL | LS_EXTENDEDSEL | LS_HORZSCROLL;
        const HWND bulk = MakeList(style, 10, 10, 160, 120, 60);
        const HWND single = MakeList(style, 200, 10, 160, 120, 61);
        for (HWND lb : {bulk, single}) {
            for (const std::string& r : Rows(12))
                WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.c_str()));
            // Row 7 is selected in both lists, so inserts at or before it move the selection.
            WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(7), MPFROMLONG(TRUE));
        }
        Pump();
        std::vector<const char*> texts;
        for (const std::string& t : many)
            texts.push_back(t.c_str());
        // Index and count. The two remaining fields are 0.
        const LBOXINFO info{c.index, static_cast<ULONG>(texts.size()), 0, 0};
        EXPECT_EQ(
            LONGFROMMP(WinSendMsg(bulk, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts.data()))),
            3);
        // Each one-by-one insert goes right after the previous answer, so the three keep their
        // order. For LIT_END and 99, the first answer is 12 and the next go to 13 and 14.
        LONG at = c.index;
        for (const std::string& t : many) {
            const LONG got =
                LONGFROMMP(WinSendMsg(single, LM_INSERTITEM, MPFROMLONG(at), MPFROMP(t.c_str())));
            at = got + 1;
        }
        EXPECT_EQ(ReadItemTexts(bulk), ReadItemTexts(single));
        EXPECT_EQ(ReadSelection(bulk), ReadSelection(single));
        // Each focused in turn: a shift+down extends the range from the anchor to the row
        // after the cursor, and the picture shows the cursor.
        kova::pm::display::Picture a, b;
        for (HWND lb : {bulk, single}) {
            WinSetFocus(HWND_DESKTOP, lb);
            // A Shift+Down press and release.
            PlxInjectKey(VK_DOWN, nullptr, PLX_SHIFT, TRUE);
            PlxInjectKey(VK_DOWN, nullptr, PLX_SHIFT, FALSE);
            Pump();
            ASSERT_TRUE(PlxCaptureWindow(lb, lb == bulk ? &a : &b));
        }
        EXPECT_EQ(ReadSelection(bulk), ReadSelection(single));
        // The pictures are compared field by field: size and pixels.
        EXPECT_TRUE(a.width == b.width && a.height == b.height && a.pixels == b.pixels);
        WinDestroyWindow(bulk);
        WinDestroyWindow(single);
        Pump();
    }
}

TEST_F(ListBoxTest, ManyTextsRefusedWholeWhenAnyIsMissing) {
    const HWND lb = MakeList(0, 10, 10, 160, 120, 62);
    WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP("Kept"));
    const char* withHole[] = {"One", nullptr, "Three"};
    const char* fine[] = {"One"};
    const LBOXINFO three{LIT_END, 3, 0, 0}, sorted{LIT_SORTASCENDING, 1, 0, 0},
        none{LIT_END, 0, 0, 0};
    // Trace: a null info, a null text array, a null entry and a sorted index are each refused. A
    // count of 0 inserts nothing and answers 0.
    EXPECT_EQ(LONGFROMMP(WinSendMsg(lb, LM_INSERTMULTITEMS, 0, MPFROMP(fine))), LIT_ERROR);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(lb, LM_INSERTMULTITEMS, MPFROMP(&three), 0)), LIT_ERROR);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(lb, LM_INSERTMULTITEMS, MPFROMP(&three), MPFROMP(withHole))),
              LIT_ERROR);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(lb, LM_INSERTMULTITEMS, MPFROMP(&sorted), MPFROMP(fine))),
              LIT_ERROR);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(lb, LM_INSERTMULTITEMS, MPFROMP(&none), 0)), 0);
    // No refused call added any item.
    EXPECT_EQ(ReadItemTexts(lb), std::vector<std::string>{"Kept"});
    WinDestroyWindow(lb);
}

// A bulk insert longer than the stretch the list box reads ahead, into the middle of a list,
// with empty texts, texts kept in the item itself and texts too long for that: every item reads
// back as one-by-one inserts leave it, with its own length.
TEST_F(ListBoxTest, ManyTextsOfEveryLengthInOneMessageLikeOneByOne) {
    // Every fifth text is empty, and the others are i * 3 copies of one letter, from "aaa" at i =
    // 1 to 117 letters at i = 39.
    std::vector<std::string> many;
    for (int i = 0; i < 40; i++)
        many.push_back(
            i % 5 == 0 ? std::string()
                       : std::string(static_cast<size_t>(i * 3), static_cast<char>('a' + i % 26)));
    std::vector<const char*> texts;
    for (const std::string& t : many)
        texts.push_back(t.c_str());
    const HWND bulk = MakeList(LS_HORZSCROLL, 10, 10, 160, 120, 63);
    const HWND single = MakeList(LS_HORZSCROLL, 200, 10, 160, 120, 64);
    for (HWND lb : {bulk, single})
        for (const char* r : {"First", "Second", "Third"})
            WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r));
    // Index 2 puts the 40 texts between "Second" and "Third", giving 43 items.
    const LBOXINFO info{2, static_cast<ULONG>(texts.size()), 0, 0};
    EXPECT_EQ(
        LONGFROMMP(WinSendMsg(bulk, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts.data()))),
        40);
    for (size_t k = 0; k < texts.size(); k++)
        WinSendMsg(single, LM_INSERTITEM, MPFROMLONG(2 + static_cast<LONG>(k)), MPFROMP(texts[k]));
    EXPECT_EQ(ReadItemTexts(bulk), ReadItemTexts(single));
    ASSERT_EQ(LONGFROMMP(WinSendMsg(bulk, LM_QUERYITEMCOUNT, 0, 0)), 43);
    // Each item's length must agree, not only its text.
    for (LONG i = 0; i < 43; i++)
        EXPECT_EQ(LONGFROMMP(WinSendMsg(bulk, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(i), 0)),
                  LONGFROMMP(WinSendMsg(single, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(i), 0)))
            << "item " << i;
    Pump();
    ExpectSamePicture(bulk, single);
    WinDestroyWindow(bulk);
    WinDestroyWindow(single);
    Pump();
}

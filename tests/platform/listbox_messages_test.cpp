// List box messages from the program: items, selection, top index; none of them notifies.

#include "listbox_fixture.h"

#include <vector>

namespace {

using Items = std::vector<std::string>;

// Reads the count, then each text into a zeroed 64-byte buffer with MP2(index, buffer size). That
// is enough for the short texts these tests insert.
Items AllItems(HWND lb) {
    Items out;
    const LONG n = LONGFROMMP(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; ++i) {
        char buf[64] = {};
        WinSendMsg(lb, LM_QUERYITEMTEXT, MP2(static_cast<ULONG>(i), sizeof buf), MPFROMP(buf));
        out.emplace_back(buf);
    }
    return out;
}

// Trace: "b" and "d" go to the end at 0 and 1. "a" at 0 gives a b d, and "c" at 2 gives a b c d.
// 99 is past the end, so "e" is appended at 4. Sorted "ca" follows "c" at 3, and -5 is refused.
TEST_F(ListBoxTest, InsertPlacesItemsAndAnswersTheirIndex) {
    struct Case {
        LONG where;
        const char* text;
        LONG answer;
    };
    // Applied in order to one list.
    const Case cases[] = {
        {LIT_END, "b", 0},    {LIT_END, "d", 1}, {0, "a", 0},
        {2, "c", 2},          {99, "e", 4},      {LIT_SORTASCENDING, "ca", 3},
        {-5, "x", LIT_ERROR},
    };
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    for (const Case& c : cases)
        EXPECT_EQ(Send(lb, LM_INSERTITEM, MPFROMLONG(c.where), MPFROMP(c.text)), c.answer)
            << c.text;
    EXPECT_EQ(AllItems(lb), (Items{"a", "b", "c", "ca", "d", "e"}));
    // A null text pointer is refused.
    EXPECT_EQ(Send(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), 0), LIT_ERROR);

    // Descending order ignores case: Z, m, B, a.
    const HWND desc = MakeList(0, 10, 10, 200, 150, 11);
    for (const char* t : {"m", "Z", "a", "B"})
        Send(desc, LM_INSERTITEM, MPFROMLONG(LIT_SORTDESCENDING), MPFROMP(t));
    EXPECT_EQ(AllItems(desc), (Items{"Z", "m", "B", "a"}));
    Pump();
    // Inserting from the program sends no notification.
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ListBoxTest, TextQueriesAndReplacement) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    Fill(lb, 3);
    EXPECT_EQ(Send(lb, LM_QUERYITEMCOUNT), 3);
    // Fill's texts are "Item N", so "Item 1" is 6 characters long. Index 3 is past the 3 items.
    EXPECT_EQ(Send(lb, LM_QUERYITEMTEXTLENGTH, 1), 6);
    EXPECT_EQ(Send(lb, LM_QUERYITEMTEXTLENGTH, 3), LIT_ERROR);
    char small[4] = {'x', 'x', 'x', 'x'};
    // A 4-byte buffer takes three characters and the terminator, and the answer counts the three
    // copied.
    EXPECT_EQ(Send(lb, LM_QUERYITEMTEXT, MP2(2, sizeof small), MPFROMP(small)), 3);
    EXPECT_STREQ(small, "Ite");
    // For an index past the end nothing is copied and the answer is 0.
    EXPECT_EQ(Send(lb, LM_QUERYITEMTEXT, MP2(7, sizeof small), MPFROMP(small)), 0);
    EXPECT_TRUE(Send(lb, LM_SETITEMTEXT, 1, MPFROMP("Changed")));
    EXPECT_FALSE(Send(lb, LM_SETITEMTEXT, 5, MPFROMP("No")));
    EXPECT_EQ(AllItems(lb), (Items{"Item 0", "Changed", "Item 2"}));
}

// Without flags the whole text must match, ignoring case. The search starts after the start item
// and wraps. From 0, "APPLE" as a substring skips "apricot" and "Banana" and finds "pineapple"
// (3). From 1, prefix "ap" passes 2 and 3 and finds 4.
TEST_F(ListBoxTest, SearchStringFindsWholePrefixAndSubstringMatches) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    for (const char* t : {"Apple", "apricot", "Banana", "pineapple", "apple"})
        Send(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(t));
    struct Case {
        USHORT flags;
        LONG start;
        const char* text;
        LONG found;
    };
    const Case cases[] = {
        {0, LIT_FIRST, "apple", 0},
        {LSS_CASESENSITIVE, LIT_FIRST, "apple", 4},
        {0, 0, "apple", 4}, // starts after the given item
        {0, 4, "apple", 0}, // and wraps around
        {LSS_PREFIX, LIT_FIRST, "AP", 0},
        {LSS_PREFIX, 1, "ap", 4},
        {LSS_SUBSTRING, 0, "APPLE", 3},
        {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "nan", 2},
        {0, LIT_FIRST, "ap", LIT_NONE},
        {LSS_SUBSTRING, LIT_FIRST, "cherry", LIT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Send(lb, LM_SEARCHSTRING, MP2(c.flags, static_cast<ULONG>(c.start)), MPFROMP(c.text)),
            c.found)
            << c.flags << " " << c.start << " " << c.text;
    // A null search text answers LIT_ERROR.
    EXPECT_EQ(Send(lb, LM_SEARCHSTRING, MP2(0, 0), 0), LIT_ERROR);
}

// Selecting 3 drops 1. Index 5 of 5 items and -2 fail and keep 3. LIT_NONE with TRUE clears the
// selection, and FALSE deselects 2.
TEST_F(ListBoxTest, SingleSelectionKeepsOneItem) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    Fill(lb, 5);
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{});
    EXPECT_TRUE(Send(lb, LM_SELECTITEM, 1, TRUE));
    EXPECT_TRUE(Send(lb, LM_SELECTITEM, 3, TRUE));
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{3});
    EXPECT_EQ(Send(lb, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST)), 3);
    EXPECT_FALSE(Send(lb, LM_SELECTITEM, 5, TRUE));
    EXPECT_FALSE(Send(lb, LM_SELECTITEM, MPFROMLONG(-2), TRUE));
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{3});
    EXPECT_TRUE(Send(lb, LM_SELECTITEM, MPFROMLONG(LIT_NONE), TRUE));
    EXPECT_EQ(Send(lb, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST)), LIT_NONE);
    EXPECT_TRUE(Send(lb, LM_SELECTITEM, 2, TRUE));
    EXPECT_TRUE(Send(lb, LM_SELECTITEM, 2, FALSE));
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{});
    Pump();
    EXPECT_TRUE(TakeCodes().empty()) << "program changes never notify";
}

TEST_F(ListBoxTest, MultipleSelectionIteratesAndFollowsInsertionsAndDeletions) {
    const HWND lb = MakeList(LS_MULTIPLESEL | LS_EXTENDEDSEL, 10, 10, 200, 150);
    Fill(lb, 6);
    for (LONG i : {0, 2, 3, 5})
        Send(lb, LM_SELECTITEM, i, TRUE);
    Send(lb, LM_SELECTITEM, 3, FALSE);
    EXPECT_EQ(ReadSelection(lb), (std::vector<LONG>{0, 2, 5}));
    // Items at and after an insertion move down with their selection; the new one is not
    // selected.
    Send(lb, LM_INSERTITEM, 1, MPFROMP("new"));
    EXPECT_EQ(ReadSelection(lb), (std::vector<LONG>{0, 3, 6}));
    // The deleted item's selection goes with it.
    EXPECT_EQ(Send(lb, LM_DELETEITEM, 3), 6);
    EXPECT_EQ(ReadSelection(lb), (std::vector<LONG>{0, 5}));
    // With 6 items left, index 6 is past the end.
    EXPECT_EQ(Send(lb, LM_DELETEITEM, 6), LIT_ERROR);
    EXPECT_TRUE(Send(lb, LM_DELETEALL));
    EXPECT_EQ(Send(lb, LM_QUERYITEMCOUNT), 0);
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{});
    // An empty list has no top index and answers LIT_NONE.
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), LIT_NONE);
    Pump();
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ListBoxTest, TopIndexIsSetClampedAndKeptOverChanges) {
    const HWND lb = MakeList(0, 10, 10, 200, 100);
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), LIT_NONE);
    Fill(lb, 50);
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 0);
    EXPECT_TRUE(Send(lb, LM_SETTOPINDEX, 20));
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 20);
    // The top index stays 20 after an insert at 0, so the shown rows shift by one.
    Send(lb, LM_INSERTITEM, 0, MPFROMP("first"));
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 20);
    Send(lb, LM_SETTOPINDEX, 500);
    // 51 items: the top may be the last item, 50, but goes no further.
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 50);
    Send(lb, LM_SETTOPINDEX, MPFROMLONG(-3));
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 0);
    // Selecting does not scroll.
    Send(lb, LM_SELECTITEM, 40, TRUE);
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 0);
    // With the top at 49 of 51, ten deletions leave 41 items, so the top drops to the last index,
    // 40.
    Send(lb, LM_SETTOPINDEX, 49);
    for (int i = 0; i < 10; ++i)
        Send(lb, LM_DELETEITEM, 0);
    EXPECT_EQ(Send(lb, LM_QUERYTOPINDEX), 40) << "the top index never passes the last item";
}

// 100000 items: End selects 99999 and scrolls near it. Items 65535 and 99999 read back with their
// own numbers through both ItemText and ListBoxItemText.
TEST_F(ListBoxTest, LargeListKeepsItsSelectionAndScrollsToTheEnd) {
    const HWND lb = MakeList(0, 10, 10, 200, 150);
    Fill(lb, 100000);
    Pump();
    EXPECT_EQ(Send(lb, LM_QUERYITEMCOUNT), 100000);
    WinSetFocus(HWND_DESKTOP, lb);
    Key(VK_END);
    EXPECT_EQ(ReadSelection(lb), std::vector<LONG>{99999});
    EXPECT_GT(Send(lb, LM_QUERYTOPINDEX), 99980);
    EXPECT_EQ(ItemText(lb, 65535), "Item 65535");
    std::string last;
    EXPECT_TRUE(kova::pm::controls::ListBoxItemText(lb, 99999, last));
    EXPECT_EQ(last, "Item 99999");
    // End caused one change, so one LN_SELECT.
    EXPECT_EQ(TakeCodes(), std::vector<USHORT>{LN_SELECT});
}

} // namespace

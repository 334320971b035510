// A painted list box changed by one message shows exactly what a list box filled at once with
// the resulting items shows: the list box invalidates what it has not already invalidated since
// its last paint, and a changed count repaints the vertical bar alone.

#include "listbox_fixture.h"

#include <string>
#include <vector>

namespace {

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
    const ULONG styles[] = {0, LS_MULTIPLESEL | LS_HORZSCROLL};
    for (ULONG style : styles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (style ? ", horizontal bar" : ""));
            std::vector<std::string> rows = Rows(30);
            rows[7] = wide;
            const HWND changed = MakeList(style, 10, 10, 160, 120, 50);
            for (const std::string& r : rows)
                WinSendMsg(changed, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.c_str()));
            Pump();
            c.change(changed, rows);
            Pump();
            const HWND fresh = MakeList(style, 200, 10, 160, 120, 51);
            for (const std::string& r : rows)
                WinSendMsg(fresh, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.c_str()));
            Pump();
            kova::pm::display::Picture a, b;
            ASSERT_TRUE(PlxCaptureWindow(changed, &a));
            ASSERT_TRUE(PlxCaptureWindow(fresh, &b));
            EXPECT_TRUE(a.width == b.width && a.height == b.height && a.pixels == b.pixels);
            WinDestroyWindow(changed);
            WinDestroyWindow(fresh);
            Pump();
        }
    }
}

// Reviewed pictures of list boxes and scroll bars: default, focused with a selection, disabled,
// multiple selection with a horizontal bar.

#include "listbox_fixture.h"
#include "platform/display/reference.h"

#include <string>

namespace {

// Captures the window and matches it against KOVA_REFERENCE_DIR/name.png, passing
// KOVA_PICTURE_OUT_DIR to the matcher. The matcher's message is shown when it fails.
void ExpectPicture(HWND hwnd, const char* name) {
    kova::pm::display::Picture picture;
    ASSERT_TRUE(PlxCaptureWindow(hwnd, &picture));
    std::string message;
    EXPECT_TRUE(kova::pm::display::MatchReferencePicture(
        picture, std::string(KOVA_REFERENCE_DIR) + "/" + name + ".png", KOVA_PICTURE_OUT_DIR,
        &message))
        << message;
}

// Each case builds a fresh list with its own id from 30 and ten fruit. It applies selection, focus
// and disabling in that order, paints it, compares it and destroys it.
TEST_F(ListBoxTest, Pictures) {
    const char* fruit[] = {"Apple", "Banana", "Cherry",   "Date", "Elderberry",
                           "Fig",   "Grape",  "Honeydew", "Kiwi", "Lemon"};
    struct Case {
        const char* name;
        ULONG style;
        bool focus;
        bool disabled;
        std::vector<LONG> select;
    };
    const Case cases[] = {
        {"listbox_default", 0, false, false, {}},
        {"listbox_focused_selected", 0, true, false, {2}},
        {"listbox_disabled", 0, false, true, {1}},
        {"listbox_multiple_horz",
         LS_MULTIPLESEL | LS_EXTENDEDSEL | LS_HORZSCROLL,
         true,
         false,
         {0, 2, 3}},
    };
    ULONG id = 30;
    for (const Case& c : cases) {
        const HWND lb = MakeList(c.style, 10, 10, 160, 120, id++);
        for (const char* f : fruit)
            Send(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(f));
        // One text wider than the 160-pixel box gives the horizontal bar a range to show.
        if (c.style & LS_HORZSCROLL)
            Send(lb, LM_SETITEMTEXT, 4, MPFROMP("Elderberry, a much longer line than the box"));
        for (LONG i : c.select)
            Send(lb, LM_SELECTITEM, i, TRUE);
        if (c.focus)
            WinSetFocus(HWND_DESKTOP, lb);
        if (c.disabled)
            WinEnableWindow(lb, FALSE);
        Pump();
        ExpectPicture(lb, c.name);
        WinDestroyWindow(lb);
        // The pump after destroying lets the old list's area repaint before the next case.
        Pump();
    }
}

TEST_F(ListBoxTest, ScrollBarPictures) {
    struct Case {
        const char* name;
        ULONG style;
        LONG cx, cy;
        bool focus;
        bool disabled;
    };
    const Case cases[] = {
        {"scrollbar_vert", SBS_VERT, 18, 120, false, false},
        {"scrollbar_horz_focused", SBS_HORZ, 160, 18, true, false},
        {"scrollbar_vert_disabled", SBS_VERT, 18, 120, false, true},
    };
    ULONG id = 40;
    for (const Case& c : cases) {
        // The scroll bars are made directly under the owner, with ids from 40.
        const HWND sb = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | c.style, 20, 20, c.cx,
                                        c.cy, owner, HWND_TOP, id++, nullptr, nullptr);
        // Position 30 in a range of 0 to 100.
        WinSendMsg(sb, SBM_SETSCROLLBAR, MP2(30, 0), MP2(0, 100));
        // 20 visible of 120 in all sets the thumb's length.
        WinSendMsg(sb, SBM_SETTHUMBSIZE, MP2(20, 120), 0);
        if (c.focus)
            WinSetFocus(HWND_DESKTOP, sb);
        if (c.disabled)
            WinEnableWindow(sb, FALSE);
        Pump();
        ExpectPicture(sb, c.name);
        WinDestroyWindow(sb);
        Pump();
    }
}

} // namespace

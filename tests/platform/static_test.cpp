// Statics: text placement by the DT_* flags, word breaking, mnemonics, transparent group boxes
// and frames, repainting on a new text, and pictures.

#include "button_fixture.h"

#include <algorithm>

namespace {

using kova::pm::display::Picture;

struct Box {
    LONG left = 1 << 30, bottom = 1 << 30, right = -1, top = -1; // inclusive, window coordinates
    bool Empty() const { return right < 0; }
};

// The bounding box of the pixels that are not `background`.
Box InkBox(const Picture& pic, uint32_t background = 0xFFFFFF) {
    Box b;
    for (LONG y = 0; y < pic.height; ++y)
        for (LONG x = 0; x < pic.width; ++x)
            if (pic.At(x, y) != background) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.bottom = std::min(b.bottom, y);
                b.top = std::max(b.top, y);
            }
    return b;
}

class StaticTest : public ControlTest {
protected:
    HWND Label(const char* text, ULONG style, LONG cx = 160, LONG cy = 80, LONG x = 20, LONG y = 20,
               ULONG id = 1) {
        return Control(WC_STATIC, text, WS_VISIBLE | style, x, y, cx, cy, id);
    }
    Picture Capture(HWND hwnd) {
        Pump();
        Picture pic;
        EXPECT_TRUE(PlxCaptureWindow(hwnd, &pic));
        return pic;
    }
};

TEST_F(StaticTest, TextIsPlacedByItsAlignmentFlags) {
    struct Case {
        ULONG flags;
        int h; // -1 left, 0 centre, 1 right
        int v; // 1 top, 0 middle, -1 bottom
    };
    const Case cases[] = {
        {DT_LEFT | DT_TOP, -1, 1},        {DT_CENTER | DT_TOP, 0, 1},
        {DT_RIGHT | DT_TOP, 1, 1},        {DT_LEFT | DT_VCENTER, -1, 0},
        {DT_CENTER | DT_VCENTER, 0, 0},   {DT_RIGHT | DT_BOTTOM, 1, -1},
        {DT_CENTER | DT_WORDBREAK, 0, 1}, // the library's label style
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const HWND s = Label("Hello", SS_TEXT | c.flags);
        const Box b = InkBox(Capture(s));
        ASSERT_FALSE(b.Empty());
        const LONG leftGap = b.left, rightGap = 159 - b.right;
        const LONG bottomGap = b.bottom, topGap = 79 - b.top;
        if (c.h < 0)
            EXPECT_LE(leftGap, 2);
        else if (c.h > 0)
            EXPECT_LE(rightGap, 2);
        else
            EXPECT_LE(std::abs(leftGap - rightGap), 2);
        if (c.v > 0)
            EXPECT_LE(topGap, 4);
        else if (c.v < 0)
            EXPECT_LE(bottomGap, 4);
        else
            EXPECT_LE(std::abs(topGap - bottomGap), 4);
        WinDestroyWindow(s);
    }
}

TEST_F(StaticTest, WordBreakWrapsAtSpacesAndCutsLongWords) {
    const char* text = "one two three four five six seven";
    const HWND wrapped = Label(text, SS_TEXT | DT_WORDBREAK, 70, 120);
    const HWND single = Label(text, SS_TEXT, 70, 120, 200, 20, 2);
    const Box w = InkBox(Capture(wrapped));
    const Box s = InkBox(Capture(single));
    // One line of the system font is under 20 pixels high.
    EXPECT_LT(s.top - s.bottom, 20);
    EXPECT_GT(w.top - w.bottom, 45); // four lines or more
    // A word wider than the label is cut at the width instead of sticking out.
    const HWND cut = Label("Supercalifragilistic", SS_TEXT | DT_WORDBREAK, 50, 120, 300, 20, 3);
    const Box c = InkBox(Capture(cut));
    EXPECT_GT(c.top - c.bottom, 20);
    EXPECT_LE(c.right, 49);
}

TEST_F(StaticTest, TildeIsShownUnlessMnemonicsAreAsked) {
    const HWND plain = Label("~File", SS_TEXT);
    const HWND mnemonic = Label("~File", SS_TEXT | DT_MNEMONIC, 160, 80, 200, 20, 2);
    const Box p = InkBox(Capture(plain));
    const Box m = InkBox(Capture(mnemonic));
    // The tilde takes room of its own; the mnemonic form underlines instead, below the baseline.
    EXPECT_GT(p.right - p.left, m.right - m.left + 3);
    EXPECT_LT(m.bottom, p.bottom);
}

TEST_F(StaticTest, NewTextRepaintsWithoutTrace) {
    const HWND s = Label("A rather long text", SS_TEXT);
    const Box before = InkBox(Capture(s));
    WinSetWindowText(s, "Hi");
    const Box after = InkBox(Capture(s));
    EXPECT_LT(after.right - after.left, (before.right - before.left) / 2);
    // A group box is transparent: its old text must go back to showing what lies beneath.
    const HWND g =
        Control(WC_STATIC, "A long group title", WS_VISIBLE | SS_GROUPBOX, 200, 20, 180, 100, 2);
    Pump();
    WinSetWindowText(g, "G");
    const Picture pic = Capture(owner);
    // Along the text's former place only the frame line and the new short text remain.
    LONG ink = 0;
    for (LONG x = 240; x < 370; ++x)
        for (LONG y = 104; y < 120; ++y)
            if (pic.At(x, y) != 0xFFFFFF && pic.At(x, y) != 0x808080)
                ++ink;
    EXPECT_EQ(ink, 0);
}

TEST_F(StaticTest, GroupBoxShowsTheWindowsBeneathIt) {
    const HWND g =
        Control(WC_STATIC, "Options", WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 20, 20, 200, 120, 1);
    const HWND b = Control(WC_BUTTON, "Inside", WS_VISIBLE | BS_PUSHBUTTON, 40, 40, 100, 30, 2);
    const HWND f = Control(WC_STATIC, "", WS_VISIBLE | SS_FGNDFRAME, 250, 20, 60, 40, 3);
    ASSERT_TRUE(g && b && f);
    const Picture pic = Capture(owner);
    // The button below the group box in z-order is seen through its interior.
    EXPECT_EQ(pic.At(45, 55), 0xC0C0C0u);
    // The frame: grey on the left edge, the owner's white inside.
    EXPECT_EQ(pic.At(20, 60), 0x808080u);
    EXPECT_EQ(pic.At(180, 100), 0xFFFFFFu);
    // The foreground frame: black outermost pixels, nothing inside.
    EXPECT_EQ(pic.At(250, 30), 0x000000u);
    EXPECT_EQ(pic.At(309, 59), 0x000000u);
    EXPECT_EQ(pic.At(280, 40), 0xFFFFFFu);
    // And clicks go through statics to what lies beneath.
    ClickOn(b);
    EXPECT_EQ(Take(WM_COMMAND).size(), 1u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
}

TEST_F(StaticTest, Pictures) {
    Label("Left aligned text", SS_TEXT | DT_LEFT, 180, 20, 10, 270, 1);
    Label("Centred and wrapped over several lines of text", SS_TEXT | DT_CENTER | DT_WORDBREAK, 180,
          60, 10, 200, 2);
    Label("Right, bottom", SS_TEXT | DT_RIGHT | DT_BOTTOM, 180, 40, 10, 150, 3);
    Label("~Mnemonic", SS_TEXT | DT_MNEMONIC | DT_VCENTER, 180, 30, 210, 270, 4);
    Label("Disabled", WS_DISABLED | SS_TEXT | DT_CENTER | DT_VCENTER, 180, 30, 210, 230, 5);
    Control(WC_STATIC, "Group", WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 210, 100, 180, 110, 6);
    Control(WC_BUTTON, "Check", WS_VISIBLE | BS_AUTOCHECKBOX, 220, 150, 100, 22, 7);
    Control(WC_STATIC, "", WS_VISIBLE | SS_FGNDFRAME, 10, 10, 380, 80, 8);
    Pump();
    EXPECT_TRUE(MatchesReference(owner, "static_kinds"));
}

} // namespace

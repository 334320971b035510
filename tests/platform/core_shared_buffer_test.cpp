// One pixel buffer per top-level window: children draw straight into it, clipped to what of them
// can be seen, and what loses its pixels is painted again through WM_PAINT.

#include "core_fixture.h"

#include <map>

namespace {

using kova::pm::display::Picture;

// Windows of this class fill their update area with their colour (CLR_* by handle).
std::map<HWND, LONG>& Colors() {
    static std::map<HWND, LONG> colors;
    return colors;
}

std::vector<std::pair<HWND, RECTL>>& Paints() {
    static std::vector<std::pair<HWND, RECTL>> paints;
    return paints;
}

MRESULT PainterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        Paints().emplace_back(hwnd, r);
        WinFillRect(hps, &r, Colors()[hwnd]);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

class SharedBufferTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Colors().clear();
        Paints().clear();
        ASSERT_TRUE(WinRegisterClass(hab, "Painter", PainterProc, 0, 0));
    }
    HWND Painter(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG color,
                 HWND behind = HWND_BOTTOM) {
        HWND h = WinCreateWindow(parent, "Painter", "", WS_VISIBLE, x, y, cx, cy, 0, behind, 0,
                                 nullptr, nullptr);
        Colors()[h] = color;
        return h;
    }
    Picture Capture(HWND hwnd) {
        Pump();
        Picture pic;
        EXPECT_TRUE(PlxCaptureWindow(hwnd, &pic));
        return pic;
    }
    bool PaintedInside(HWND hwnd, const RECTL& r) {
        for (auto& [h, p] : Paints())
            if (h == hwnd && p.xLeft <= r.xLeft && p.yBottom <= r.yBottom && p.xRight >= r.xRight &&
                p.yTop >= r.yTop)
                return true;
        return false;
    }
};

// Drawing outside WM_PAINT is clipped to what can be seen: children and siblings above keep
// their pixels, whoever draws.
TEST_F(SharedBufferTest, DrawingNeverLandsOnWindowsAboveIt) {
    HWND top = Painter(HWND_DESKTOP, 0, 0, 100, 80, CLR_WHITE);
    HWND lower = Painter(top, 10, 10, 40, 30, CLR_WHITE);
    HWND upper = Painter(top, 30, 20, 40, 30, CLR_WHITE, HWND_TOP);
    HWND inner = Painter(lower, 5, 5, 10, 10, CLR_WHITE);
    Pump();
    for (auto [h, color] : {std::pair{top, CLR_RED}, {lower, CLR_BLUE}}) {
        HPS hps = WinGetPS(h);
        RECTL all{-50, -50, 200, 200};
        WinFillRect(hps, &all, color);
        WinReleasePS(hps);
    }
    Picture pic = Capture(top);
    struct Case {
        LONG x, y;
        uint32_t color;
    } cases[] = {
        {5, 5, kRed},     // the top-level itself
        {12, 12, kBlue},  // lower, seen
        {17, 17, kWhite}, // lower's child
        {45, 35, kWhite}, // upper, over lower
        {65, 45, kWhite}, // upper, over the top-level
        {90, 70, kRed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pic.At(c.x, c.y), c.color) << c.x << "," << c.y;
    (void)upper;
    (void)inner;
}

// What a child leaves when it moves, is hidden or destroyed is painted again by the windows
// beneath; the child itself paints at its new place.
TEST_F(SharedBufferTest, UncoveredPixelsArePaintedThroughWmPaint) {
    struct Step {
        const char* name;
        void (*apply)(HWND child);
        bool childShows;
    } steps[] = {
        {"move", [](HWND c) { WinSetWindowPos(c, 0, 50, 40, 0, 0, SWP_MOVE); }, true},
        {"hide", [](HWND c) { WinShowWindow(c, FALSE); }, false},
        {"destroy", [](HWND c) { WinDestroyWindow(c); }, false},
        {"shrink", [](HWND c) { WinSetWindowPos(c, 0, 0, 0, 5, 5, SWP_SIZE); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        HWND top = Painter(HWND_DESKTOP, 0, 0, 100, 80, CLR_RED);
        HWND mid = Painter(top, 0, 0, 100, 80, CLR_GREEN);
        HWND child = Painter(mid, 10, 10, 30, 20, CLR_BLUE);
        Pump();
        ASSERT_EQ(Capture(top).At(20, 15), kBlue);
        Paints().clear();
        s.apply(child);
        Picture pic = Capture(top);
        EXPECT_EQ(pic.At(35, 25), kGreen);
        EXPECT_TRUE(PaintedInside(mid, RECTL{15, 15, 40, 30}));
        EXPECT_FALSE(PaintedInside(top, RECTL{0, 0, 1, 1})) << "covered windows stay as they are";
        if (std::string(s.name) == "move") {
            EXPECT_EQ(pic.At(55, 45), kBlue);
            EXPECT_EQ(pic.At(15, 15), kGreen);
        }
        if (s.childShows) {
            EXPECT_EQ(pic.At(12, 12), std::string(s.name) == "move" ? kGreen : kBlue);
        }
        WinDestroyWindow(top);
        Pump();
    }
}

// A group box draws only its lines: a parent that paints there again paints under it, and the
// box paints over that again, so the picture does not change.
TEST_F(SharedBufferTest, TransparentChildrenPaintAgainOverTheirParent) {
    HWND top = Painter(HWND_DESKTOP, 0, 0, 200, 120, CLR_GREEN);
    HWND box = WinCreateWindow(top, WC_STATIC, "Group", WS_VISIBLE | SS_GROUPBOX, 10, 10, 150, 90,
                               top, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(box, 0u);
    const Picture before = Capture(top);
    EXPECT_EQ(before.At(80, 50), kGreen) << "the parent shows through";
    RECTL area{0, 0, 200, 120};
    WinInvalidateRect(top, &area, FALSE);
    EXPECT_EQ(Capture(top).pixels, before.pixels);
    // A new text: the parent paints under the old one, the box the new one.
    WinSetWindowText(box, "G");
    Picture after = Capture(top);
    WinSetWindowText(box, "Group");
    EXPECT_NE(after.pixels, before.pixels);
    EXPECT_EQ(Capture(top).pixels, before.pixels);
}

// Scrolling moves the pixels that can be seen at both ends; the rest of the destination is
// painted again.
TEST_F(SharedBufferTest, ScrollingOutOfACoveredAreaPaintsAgain) {
    HWND top = Painter(HWND_DESKTOP, 0, 0, 100, 100, CLR_WHITE);
    HWND list = Painter(top, 0, 0, 100, 100, CLR_BLUE);
    HWND cover = Painter(top, 0, 60, 100, 20, CLR_RED, HWND_TOP); // over list rows 60..79
    Pump();
    HPS hps = WinGetPS(list);
    RECTL band{0, 0, 100, 10};
    WinFillRect(hps, &band, CLR_GREEN);
    WinReleasePS(hps);
    Paints().clear();
    RECTL update{};
    // Up by 30: rows 80..99 come from 50..69, partly under the cover.
    WinScrollWindow(list, 0, 30, nullptr, nullptr, 0, &update, 0);
    EXPECT_EQ(update.yTop, 30); // the uncovered rows, as before
    Picture pic = Capture(top);
    EXPECT_EQ(pic.At(50, 35), kGreen) << "moved from row 5";
    EXPECT_TRUE(PaintedInside(list, RECTL{0, 90, 100, 100})) << "its source was under the cover";
    EXPECT_EQ(pic.At(50, 95), kBlue);
    EXPECT_EQ(pic.At(50, 70), kRed);
    (void)cover;
}

} // namespace

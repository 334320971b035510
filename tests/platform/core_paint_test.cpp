// Update regions, WM_PAINT delivery, paint spaces, WinFillRect/WinInvertRect/WinScrollWindow and
// the composition of window buffers into pictures.

#include "core_fixture.h"
#include "platform/display/backend.h"

namespace {

using CorePaintTest = CoreTest;
using kova::pm::display::Picture;

std::vector<RECTL> paintRects;
MRESULT PaintProbe(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        MessageLog().push_back(Logged{hwnd, msg, mp1, mp2});
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        paintRects.push_back(r);
        RECTL again{};
        EXPECT_FALSE(WinQueryUpdateRect(hwnd, &again)); // emptied by WinBeginPaint
        WinEndPaint(hps);
        return 0;
    }
    return RecorderProc(hwnd, msg, mp1, mp2);
}

TEST_F(CorePaintTest, InvalidAreasArePaintedThroughTheQueue) {
    ASSERT_TRUE(WinRegisterClass(hab, "Probe", PaintProbe, 0, 0));
    HWND w =
        WinCreateWindow(HWND_DESKTOP, "Probe", "", WS_VISIBLE, 0, 0, 100, 80, 0, HWND_TOP, 0, 0, 0);
    Pump();
    ASSERT_EQ(paintRects.size(), 1u);
    EXPECT_EQ(paintRects[0].xRight, 100); // created visible: wholly invalid
    EXPECT_EQ(paintRects[0].yTop, 80);
    paintRects.clear();
    RECTL a{10, 10, 20, 20}, b{30, 5, 40, 15};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    RECTL u{};
    EXPECT_TRUE(WinQueryUpdateRect(w, &u));
    EXPECT_EQ(u.xLeft, 10);
    EXPECT_EQ(u.yBottom, 5);
    EXPECT_EQ(u.xRight, 40);
    EXPECT_EQ(u.yTop, 20);
    Pump();
    ASSERT_EQ(paintRects.size(), 1u); // one WM_PAINT for both areas
    EXPECT_EQ(paintRects[0].xLeft, 10);
    // Hidden windows collect nothing; outside WM_PAINT the paint space has an empty region.
    WinShowWindow(w, FALSE);
    WinInvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(w, &u));
    RECTL r{1, 1, 1, 1};
    HPS hps = WinBeginPaint(w, 0, &r);
    ASSERT_NE(hps, 0u);
    EXPECT_EQ(r.xRight - r.xLeft, 0);
    EXPECT_TRUE(WinEndPaint(hps));
    EXPECT_FALSE(WinEndPaint(hps));
}

// Drawing reaches the screen once nothing waits in the queue any more, all of it in one go.
TEST_F(CorePaintTest, TheScreenCatchesUpWhenTheQueueHasNothingLeftToHandOut) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 100, 80);
    HWND child = Make(top, 10, 10, 30, 20);
    Pump();
    auto screenAt = [](LONG x, LONG y) {
        Picture p;
        EXPECT_TRUE(kova::pm::display::ActiveDisplay()->CaptureScreen(p));
        return p.At(x, y);
    };
    ASSERT_EQ(screenAt(15, 15), 0xFFFFFFu);
    for (HWND h : {top, child}) {
        HPS hps = WinGetPS(h);
        RECTL r{0, 0, 5, 5};
        WinFillRect(hps, &r, CLR_RED);
        WinReleasePS(hps);
    }
    WinPostMsg(top, WM_USER, 0, 0);
    QMSG m{};
    ASSERT_TRUE(WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, static_cast<ULONG>(WM_USER));
    EXPECT_EQ(screenAt(1, 1), 0xFFFFFFu);
    EXPECT_EQ(screenAt(11, 11), 0xFFFFFFu);
    EXPECT_FALSE(WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(screenAt(1, 1), 0xFF0000u);
    EXPECT_EQ(screenAt(11, 11), 0xFF0000u);
    EXPECT_EQ(screenAt(16, 16), 0xFFFFFFu);
}

TEST_F(CorePaintTest, PeekedPaintIsNotHandedOutAgainByPeek) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 10, 10);
    (void)w;
    // The drain of a busy loop: remove without dispatching while something is removed.
    QMSG m{};
    int removed = 0;
    while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE) && removed < 100)
        ++removed;
    EXPECT_LT(removed, 100);
    EXPECT_GE(removed, 1);
    // WinGetMsg ignores the mark while the region is not empty.
    EXPECT_TRUE(WinGetMsg(hab, &m, 0, 0, 0));
    EXPECT_EQ(m.msg, WM_PAINT);
}

TEST_F(CorePaintTest, SyncPaintClassesArePaintedBeforeInvalidationReturns) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100, WS_VISIBLE, 0, "SyncRecorder");
    HWND child = Make(top, 10, 10, 20, 20, WS_VISIBLE, 0, "SyncRecorder");
    HWND lazy = Make(top, 50, 50, 20, 20, WS_VISIBLE, 0, "Recorder");
    Pump();
    LogAll() = true;
    Take();
    ASSERT_TRUE(WinInvalidateRect(top, nullptr, TRUE));
    auto log = Take(WM_PAINT);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, top); // parents first
    EXPECT_EQ(log[1].hwnd, child);
    // The plain class waits for the queue, or for WinUpdateWindow.
    RECTL u{};
    EXPECT_TRUE(WinQueryUpdateRect(lazy, &u));
    ASSERT_TRUE(WinUpdateWindow(top));
    log = Take(WM_PAINT);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, lazy);
    EXPECT_FALSE(WinQueryUpdateRect(lazy, &u));
    LogAll() = false;
}

TEST_F(CorePaintTest, FillAndInvertAreHalfOpenAndChildrenComposeOverParents) {
    HWND top = Make(HWND_DESKTOP, 50, 40, 40, 30);
    HWND child = Make(top, 10, 5, 10, 10);
    Pump();
    HPS ps = WinGetPS(child);
    ASSERT_NE(ps, 0u);
    ASSERT_TRUE(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr));
    RECTL r{2, 3, 5, 7};
    ASSERT_TRUE(WinFillRect(ps, &r, 0x112233));
    RECTL inv{0, 0, 3, 4};
    ASSERT_TRUE(WinInvertRect(ps, &inv));
    Picture pic;
    ASSERT_TRUE(PlxCaptureWindow(top, &pic));
    ASSERT_EQ(pic.width, 40);
    // Filled: columns 2..4, rows 3..6 of the child, i.e. 12..14, 8..11 of the top window.
    EXPECT_EQ(pic.At(13, 8), 0x112233u);
    EXPECT_EQ(pic.At(14, 11), 0x112233u);
    EXPECT_EQ(pic.At(15, 11), 0xFFFFFFu);
    EXPECT_EQ(pic.At(14, 12), 0xFFFFFFu);
    // Inverted: columns 0..2, rows 0..3; the fill's corner (2, 3) inverted twice over.
    EXPECT_EQ(pic.At(10, 5), 0x000000u);
    EXPECT_EQ(pic.At(12, 8), 0xEEDDCCu);
    EXPECT_EQ(pic.At(13, 5), 0xFFFFFFu);
    EXPECT_EQ(pic.At(10, 9), 0xFFFFFFu);
    // The desktop picture shows the window at its place.
    Picture desk;
    ASSERT_TRUE(PlxCaptureDesktop(&desk));
    EXPECT_EQ(desk.At(50 + 12, 40 + 9), 0x112233u);
    // A hidden child does not show and keeps no pixels: shown again, it is painted afresh.
    WinShowWindow(child, FALSE);
    ASSERT_TRUE(PlxCaptureWindow(top, &pic));
    EXPECT_EQ(pic.At(12, 8), 0xFFFFFFu);
    WinShowWindow(child, TRUE);
    RECTL again{};
    ASSERT_TRUE(WinQueryUpdateRect(child, &again));
    EXPECT_EQ(again.xRight, 10);
    EXPECT_EQ(again.yTop, 10);
    ASSERT_TRUE(WinInvertRect(ps, &inv));
    ASSERT_TRUE(PlxCaptureWindow(top, &pic));
    EXPECT_EQ(pic.At(10, 5), 0x000000u);
    // A space outlives its window and then draws nothing.
    WinDestroyWindow(child);
    EXPECT_TRUE(WinReleasePS(ps));
    EXPECT_FALSE(WinReleasePS(ps));
}

TEST_F(CorePaintTest, TransparentStaticsShowWhatLiesBeneath) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 40, 40);
    HPS ps = WinGetPS(top);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, 40, 40};
    WinFillRect(ps, &all, 0x00FF00);
    WinReleasePS(ps);
    HWND frame = WinCreateWindow(top, WC_STATIC, "", WS_VISIBLE | SS_FGNDFRAME, 5, 5, 20, 20, top,
                                 HWND_TOP, 0, 0, 0);
    HWND text = WinCreateWindow(top, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 30, 30, 5, 5, top,
                                HWND_TOP, 0, 0, 0);
    ASSERT_TRUE(frame && text);
    HPS fs = WinGetPS(frame);
    GpiCreateLogColorTable(fs, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL edge{0, 0, 20, 1};
    WinFillRect(fs, &edge, 0x000000);
    WinReleasePS(fs);
    Picture pic;
    ASSERT_TRUE(PlxCaptureWindow(top, &pic));
    EXPECT_EQ(pic.At(10, 5), 0x000000u);        // drawn by the frame
    EXPECT_EQ(pic.At(10, 10), 0x00FF00u);       // beneath its undrawn interior
    EXPECT_EQ(pic.At(31, 31), 0xFFFFFFu);       // a text static is opaque
    EXPECT_EQ(PlxWindowFromPoint(10, 10), top); // and every static is hit-transparent
}

TEST_F(CorePaintTest, ScrollMovesPixelsAndInvalidatesTheUncoveredArea) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 20, 20);
    Pump();
    HPS ps = WinGetPS(w);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL dot{2, 2, 3, 3};
    WinFillRect(ps, &dot, 0xFF0000);
    RECTL update{};
    EXPECT_EQ(WinScrollWindow(w, 5, -1, nullptr, nullptr, 0, &update, SW_INVALIDATERGN),
              RGN_COMPLEX);
    Picture pic;
    ASSERT_TRUE(PlxCaptureWindow(w, &pic));
    EXPECT_EQ(pic.At(7, 1), 0xFF0000u);
    EXPECT_EQ(update.xLeft, 0);
    EXPECT_EQ(update.xRight, 20);
    EXPECT_EQ(update.yTop, 20);
    RECTL u{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &u));
    EXPECT_EQ(u.xRight, 20);
    // Only inside the scroll rectangle, and only a strip uncovered.
    WinValidateRect(w, nullptr, FALSE);
    RECTL part{0, 0, 10, 20};
    EXPECT_EQ(WinScrollWindow(w, 0, 2, &part, nullptr, 0, &update, 0), RGN_RECT);
    EXPECT_EQ(update.yBottom, 0);
    EXPECT_EQ(update.yTop, 2);
    EXPECT_EQ(update.xRight, 10);
    EXPECT_FALSE(WinQueryUpdateRect(w, &u));
    ASSERT_TRUE(PlxCaptureWindow(w, &pic));
    EXPECT_EQ(pic.At(7, 3), 0xFF0000u);
    WinReleasePS(ps);
}

} // namespace

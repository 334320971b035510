#ifndef KOVA_TESTS_UI_SURFACE_FIXTURE_H
#define KOVA_TESTS_UI_SURFACE_FIXTURE_H

// A headless session with one plain 100x100 window and a drawing surface on its presentation
// space (RGB mode, a black solid pen and a solid grey brush), plus helpers that read pixels in
// the library's top-left coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/color.h"
#include "ui/surface.h"

namespace kova_test {

inline MRESULT SurfaceTestProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ERASEBACKGROUND)
        return 0;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A surface on a given presentation space with a fixed drawing area.
class SpaceSurface : public UI_DrawingSurface {
public:
    SpaceSurface(HPS ps, long width, long height) : w(width), h(height) {
        presentationSpace = ps;
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        pen = new UI_Pen(this, 1, UI_Color(UI_Black), UI_LineSolid);
        brush = new UI_Brush(this, UI_Color(UI_Grey), UI_PatternSolid);
    }
    ~SpaceSurface() override {
        delete pen;
        delete brush;
    }
    double HorizontalDensity() const override { return 0; }
    double VerticalDensity() const override { return 0; }
    UI_Rectangle DrawingArea() const override { return UI_Rectangle(0, 0, w, h); }

private:
    long w, h;
};

class SurfaceTest : public ::testing::Test {
protected:
    static constexpr long kSize = 100;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kBlack = 0x000000;
    static constexpr uint32_t kGrey = 0x7F7F7F;

    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "SurfaceTest", SurfaceTestProc, 0, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "SurfaceTest", "", WS_VISIBLE, 20, 30, kSize, kSize, 0,
                               HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwnd, 0u);
        PlxPumpUntilIdle(1000, nullptr);
        hps = WinGetPS(hwnd);
        ASSERT_NE(hps, 0u);
        surface = new SpaceSurface(hps, kSize, kSize);
        Clear();
    }
    void TearDown() override {
        delete surface;
        if (hps)
            WinReleasePS(hps);
        if (hwnd)
            WinDestroyWindow(hwnd);
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
    }

    void Clear() {
        GpiSavePS(hps);
        GpiSetColor(hps, kWhite);
        GpiSetMix(hps, FM_OVERPAINT);
        POINTL a{0, 0}, b{kSize - 1, kSize - 1};
        GpiMove(hps, &a);
        GpiBox(hps, DRO_FILL, &b, 0, 0);
        GpiRestorePS(hps, -1);
    }
    // The pixel at library (x, y).
    uint32_t At(long x, long y) const {
        POINTL p{static_cast<LONG>(x), static_cast<LONG>(kSize - 1 - y)};
        return static_cast<uint32_t>(GpiQueryPel(hps, &p)) & 0xFFFFFFu;
    }
    // Library rows y0 .. y1-1 over columns x0 .. x1-1: '#' for ink, '+' for any other colour
    // that is not white, '.' for white.
    std::vector<std::string> Picture(long x0, long y0, long x1, long y1, uint32_t ink) const {
        std::vector<std::string> rows;
        for (long y = y0; y < y1; ++y) {
            std::string row;
            for (long x = x0; x < x1; ++x) {
                uint32_t v = At(x, y);
                row += v == ink ? '#' : (v == kWhite ? '.' : '+');
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The bounding box (x, y, w, h) of the pixels that are not white, as text.
    std::string InkBox() const {
        long x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
        for (long y = 0; y < kSize; ++y)
            for (long x = 0; x < kSize; ++x)
                if (At(x, y) != kWhite) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0)
            return "none";
        return "(" + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
               std::to_string(x1 - x0 + 1) + ", " + std::to_string(y1 - y0 + 1) + ")";
    }
    long Count(uint32_t value) const {
        long n = 0;
        for (long y = 0; y < kSize; ++y)
            for (long x = 0; x < kSize; ++x)
                n += At(x, y) == value;
        return n;
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwnd = 0;
    HPS hps = 0;
    SpaceSurface* surface = nullptr;
};

} // namespace kova_test

#endif

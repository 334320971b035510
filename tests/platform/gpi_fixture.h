#ifndef KOVA_TESTS_PLATFORM_GPI_FIXTURE_H
#define KOVA_TESTS_PLATFORM_GPI_FIXTURE_H

// A headless session with one plain 100x100 top-level window and a space on it, and helpers that
// read the window's own pixels.

#include "platform/core/surface.h"
#include "tests/platform/window_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GpiTest : public PlainWindowTest {
protected:
    static constexpr LONG kSize = 100;

    GpiTest() : PlainWindowTest(20, 30, kSize, kSize) {}

    void SetUp() override {
        PlainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Clear(0xFFFFFF);
        WinGetLastError(hab);
    }

    // Fills the whole window, leaving the space's attributes as they were.
    void Clear(uint32_t rgb) {
        kova::pm::WindowSurface s;
        ASSERT_TRUE(kova::pm::QueryWindowSurface(hwnd, s));
        for (LONG y = 0; y < s.height; ++y)
            for (LONG x = 0; x < s.width; ++x)
                s.pixels[y * s.stride + x] = rgb;
    }
    uint32_t At(LONG x, LONG y) const {
        kova::pm::WindowSurface s;
        if (!kova::pm::QueryWindowSurface(hwnd, s) || x < 0 || y < 0 || x >= s.width ||
            y >= s.height)
            return 0xDEADBEEF;
        return s.pixels[(s.height - 1 - y) * s.stride + x] & 0xFFFFFFu;
    }
    // Pixels equal to `value` inside the half-open rectangle.
    long Count(uint32_t value, RECTL r = RECTL{0, 0, kSize, kSize}) const {
        long n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                n += At(x, y) == value;
        return n;
    }
    // Rows from top to bottom of the rectangle, '#' where the pixel equals `ink`.
    std::vector<std::string> Picture(RECTL r, uint32_t ink) const {
        std::vector<std::string> rows;
        for (LONG y = r.yTop - 1; y >= r.yBottom; --y) {
            std::string row;
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                row += At(x, y) == ink ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    // FNV-1a over the window's pixels.
    uint64_t Checksum() const {
        uint64_t h = 1469598103934665603ull;
        for (LONG y = 0; y < kSize; ++y)
            for (LONG x = 0; x < kSize; ++x) {
                uint32_t v = At(x, y);
                for (int i = 0; i < 3; ++i) {
                    h ^= (v >> (8 * i)) & 0xFF;
                    h *= 1099511628211ull;
                }
            }
        return h;
    }
    void Rgb() { ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr)); }
    void MoveTo(LONG x, LONG y) {
        POINTL p{x, y};
        ASSERT_TRUE(GpiMove(hps, &p));
    }
    void LineTo(LONG x, LONG y) {
        POINTL p{x, y};
        ASSERT_EQ(GpiLine(hps, &p), GPI_OK);
    }
    ULONG LastError() { return WinGetLastError(hab) & 0xFFFFu; }
};

#endif

/*
 * Test fixture that gives font and text tests a 200 by 80 plain window whose presentation space is
 * switched to RGB colours and cleared to white. Helpers fill the window, read back a pixel, build
 * code-page-850 font attributes, and query the current font's metrics and a string's width. SetUp
 * runs the window fixture first and returns if that failed, so derived tests can rely on hps being
 * ready.
 */
#ifndef KOVA_TESTS_PLATFORM_FONT_FIXTURE_H
#define KOVA_TESTS_PLATFORM_FONT_FIXTURE_H

// A headless session with one plain top-level window and a space on it, for font and text tests.

#include "tests/platform/window_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

class FontSpaceTest : public PlainWindowTest {
protected:
    static constexpr LONG kWidth = 200;
    static constexpr LONG kHeight = 80;

    FontSpaceTest() : PlainWindowTest(10, 10, kWidth, kHeight) {}

    void SetUp() override {
        PlainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr));
        Clear(0xFFFFFF);
        WinGetLastError(hab);
    }

    void Clear(LONG rgb) {
        RECTL all{0, 0, kWidth, kHeight};
        WinFillRect(hps, &all, rgb);
    }
    LONG Pel(LONG x, LONG y) {
        POINTL p{x, y};
        return GpiQueryPel(hps, &p);
    }
    static FATTRS Attrs(const char* face, USHORT selection = 0) {
        FATTRS attrs{};
        attrs.usRecordLength = sizeof(FATTRS);
        attrs.fsSelection = selection;
        attrs.usCodePage = 850;
        // The attributes are zero-initialised and strncpy never writes the last byte, so the face
        // name stays terminated even when it is truncated.
        std::strncpy(attrs.szFacename, face, sizeof attrs.szFacename - 1);
        return attrs;
    }
    FONTMETRICS Metrics() {
        FONTMETRICS m{};
        EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof m, &m));
        return m;
    }
    LONG Width(const char* text) {
        POINTL box[TXTBOX_COUNT];
        EXPECT_TRUE(GpiQueryTextBox(hps, LONG(std::strlen(text)), text, TXTBOX_COUNT, box));
        return box[TXTBOX_CONCAT].x;
    }
};

#endif

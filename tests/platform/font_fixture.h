#ifndef KOVA_TESTS_PLATFORM_FONT_FIXTURE_H
#define KOVA_TESTS_PLATFORM_FONT_FIXTURE_H

// A headless session with one plain top-level window and a space on it, for font and text tests.

#include "platform/pm.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstring>

inline MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ERASEBACKGROUND)
        return 0;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FontSpaceTest : public ::testing::Test {
protected:
    static constexpr LONG kWidth = 200;
    static constexpr LONG kHeight = 80;

    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "FontPlain", PlainProc, 0, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "FontPlain", "", WS_VISIBLE, 10, 10, kWidth, kHeight,
                               0, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwnd, 0u);
        PlxPumpUntilIdle(1000, nullptr);
        hps = WinGetPS(hwnd);
        ASSERT_NE(hps, 0u);
        ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr));
        Clear(0xFFFFFF);
        WinGetLastError(hab);
    }
    void TearDown() override {
        if (hps)
            WinReleasePS(hps);
        if (hwnd)
            WinDestroyWindow(hwnd);
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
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

    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwnd = 0;
    HPS hps = 0;
};

#endif

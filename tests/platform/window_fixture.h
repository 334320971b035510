#ifndef KOVA_TESTS_PLATFORM_WINDOW_FIXTURE_H
#define KOVA_TESTS_PLATFORM_WINDOW_FIXTURE_H

// A headless session with one plain visible top-level window of class "TestPlain" (which never
// erases its background) and a presentation space on it; the drawing and text tests build on it.

#include "platform/pm.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

inline MRESULT TestPlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ERASEBACKGROUND)
        return 0;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PlainWindowTest : public ::testing::Test {
protected:
    PlainWindowTest(LONG x, LONG y, LONG cx, LONG cy)
        : placeX(x), placeY(y), placeCx(cx), placeCy(cy) {}

    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "TestPlain", TestPlainProc, 0, 0));
        hwnd = WinCreateWindow(HWND_DESKTOP, "TestPlain", "", WS_VISIBLE, placeX, placeY, placeCx,
                               placeCy, 0, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwnd, 0u);
        PlxPumpUntilIdle(1000, nullptr);
        hps = WinGetPS(hwnd);
        ASSERT_NE(hps, 0u);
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

    const LONG placeX, placeY, placeCx, placeCy;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwnd = 0;
    HPS hps = 0;
};

#endif

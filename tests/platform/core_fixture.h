/*
 * Each test gets a fresh headless session, an anchor block with one message queue, and two
 * registered classes that share RecorderProc: Recorder, and SyncRecorder, which adds sync paint
 * and size redraw. RecorderProc appends what it receives to a log shared by the whole process,
 * then paints and passes the rest to the default procedure. Tests create windows with Make and run
 * the loop with Pump. They then read and empty the log with Take, comparing entries as Logged
 * values.
 */
#ifndef KOVA_TESTS_PLATFORM_CORE_FIXTURE_H
#define KOVA_TESTS_PLATFORM_CORE_FIXTURE_H

// A headless session per test (640x480, virtual clock) and a window class that records every
// message it receives.

#include "platform/pm.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Logged {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    // All four fields are compared, so a test can check a whole entry with one EXPECT_EQ.
    bool operator==(const Logged& o) const {
        return hwnd == o.hwnd && msg == o.msg && mp1 == o.mp1 && mp2 == o.mp2;
    }
};

inline std::vector<Logged>& MessageLog() {
    // A function-local static, so every window and test in the process writes to the same vector;
    // SetUp and TearDown both clear it.
    static std::vector<Logged> log;
    return log;
}

// Messages of interest to sequence tests (pointer moves and paints are left out unless asked).
inline bool& LogAll() {
    static bool all = false;
    return all;
}

inline MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (LogAll() || (msg != WM_PAINT && msg != WM_MOUSEMOVE && msg != WM_ERASEBACKGROUND))
        MessageLog().push_back(Logged{hwnd, msg, mp1, mp2});
    if (msg == WM_PAINT) {
        RECTL r;
        // The begin/end pair empties the update region; without it the queue would keep handing
        // out the same WM_PAINT.
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinEndPaint(hps);
        return 0;
    }
    if (msg == WM_ERASEBACKGROUND)
        return 1;
    if (msg == WM_CLOSE)
        return 0; // as the library does: no WM_QUIT
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT stops SetUp early; TearDown then releases only the handles already set, since
        // hab and hmq start at 0.
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
        ASSERT_TRUE(WinRegisterClass(hab, "Recorder", RecorderProc, CS_MOVENOTIFY, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "SyncRecorder", RecorderProc,
                                     CS_MOVENOTIFY | CS_SYNCPAINT | CS_SIZEREDRAW, 0));
        MessageLog().clear();
        // Reset here because a test that fails an assertion while LogAll is true never reaches its
        // own reset.
        LogAll() = false;
        // Called only to take any error left by the setup calls, so a test's own WinGetLastError
        // check sees only its own error.
        WinGetLastError(hab);
    }
    void TearDown() override {
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
        MessageLog().clear();
    }

    HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE, ULONG id = 0,
              const char* cls = "Recorder") {
        // Top-level windows get owner 0 and children are owned by their parent. Each new window
        // goes in at HWND_BOTTOM, behind its siblings.
        return WinCreateWindow(parent, cls, "", style, x, y, cx, cy,
                               parent == HWND_DESKTOP ? 0 : parent, HWND_BOTTOM, id, nullptr,
                               nullptr);
    }

    LONG Pump() { return PlxPumpUntilIdle(10000, nullptr); }

    // With only at 0 every entry is returned. In either case the whole log is cleared, so entries
    // filtered out are lost too.
    std::vector<Logged> Take(ULONG only = 0) {
        std::vector<Logged> out;
        for (const Logged& l : MessageLog())
            if (!only || l.msg == only)
                out.push_back(l);
        MessageLog().clear();
        return out;
    }

    HAB hab = 0;
    HMQ hmq = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Logged& l) {
    // Lets gtest print Logged values in failure output; fields are shown in hex and the stream is
    // put back to decimal.
    return os << "{hwnd " << std::hex << l.hwnd << " msg " << l.msg << " mp1 " << l.mp1 << " mp2 "
              << l.mp2 << std::dec << "}";
}

#endif

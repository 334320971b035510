#ifndef KOVA_TESTS_X11_X11_SESSION_FIXTURE_H
#define KOVA_TESTS_X11_X11_SESSION_FIXTURE_H

// A window-system session in this process on a private Xvfb: one frame holding an entry field
// and a multi-line editor, so that tests can type into real controls through the X server and
// read the controls' code page 850 text back. Include after <gtest/gtest.h>.

#include "platform/display/backend.h"
#include "platform/display/x11/x11_backend.h"
#include "platform/pm.h"
#include "platform/testing.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kova::x11test {

class SessionOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(dpy, nullptr);
        pm::display::DisplayOptions o;
        o.kind = "x11";
        o.virtualClock = false;
        ASSERT_NE(pm::display::OpenDisplayWith(o, &error), nullptr) << error;
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "SessionClient", WinDefWindowProc, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND client = 0;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "SessionClient", "KOVA session", 0, 0,
                                   1, &client);
        ASSERT_NE(frame, 0u);
        entry = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 200, 300, 24,
                                client, HWND_TOP, 1, nullptr, nullptr);
        mle = WinCreateWindow(client, WC_MLE, "", WS_VISIBLE | MLS_BORDER, 10, 10, 300, 150, client,
                              HWND_TOP, 2, nullptr, nullptr);
        WinSetWindowPos(frame, HWND_TOP, 100, 200, 400, 300,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        // Keys go to the window with the X focus; the pointer rests on the frame as well.
        ASSERT_TRUE(Xdotool({"mousemove", "300", "400"}));
        ASSERT_TRUE(PumpUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy, &focus, &revert);
            return focus > PointerRoot; // a window, not None or PointerRoot
        })) << "the frame never got the keyboard";
    }

    void TearDown() override {
        if (frame)
            WinDestroyWindow(frame);
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
        pm::display::CloseDisplay();
        if (dpy)
            XCloseDisplay(dpy);
        server.Stop();
    }

    pm::display::X11Backend& Backend() {
        return *static_cast<pm::display::X11Backend*>(pm::display::ActiveDisplay());
    }

    // Dispatches messages (as the program's loop would) until `done` or the time runs out.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            PlxPumpUntilIdle(10000, nullptr);
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static std::string Text(HWND hwnd) {
        std::string text(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
        text.resize(static_cast<size_t>(
            WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data())));
        return text;
    }

    // Gives `control` the focus with `text` in it and the cursor at its end.
    void Prepare(HWND control, const std::string& text) {
        WinSetWindowText(control, text.c_str());
        WinSetFocus(HWND_DESKTOP, control);
        const auto end = static_cast<USHORT>(text.size());
        if (control == mle)
            WinSendMsg(control, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
        else
            WinSendMsg(control, EM_SETSEL, MP2(end, end), 0);
        PlxPumpUntilIdle(10000, nullptr);
    }

    Xvfb server;
    Display* dpy = nullptr;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, entry = 0, mle = 0;
};

} // namespace kova::x11test

#endif

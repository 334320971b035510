#ifndef KOVA_TESTS_UI_UI_FIXTURE_H
#define KOVA_TESTS_UI_UI_FIXTURE_H

// A headless display (virtual clock) and a fresh UI_Application with its controller per test.
// Warnings and fatal reports are collected instead of shown (a fatal report is declined, so the
// test goes on). Helpers pump input through the controller's own loop step, so the after-message
// step and the library's event queue run as in a program.

#include "base/memory.h"
#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/application.h"
#include "ui/controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct UiReports {
    std::vector<std::string> warnings;
    std::vector<std::string> fatals;

    static UiReports& Get() {
        static UiReports reports;
        return reports;
    }
    static bool Warning(const char* m) {
        Get().warnings.push_back(m != nullptr ? m : "");
        return true;
    }
    // Declined: the program carries on.
    static bool Fatal(const char* m) {
        Get().fatals.push_back(m != nullptr ? m : "");
        return false;
    }
    void Clear() {
        warnings.clear();
        fatals.clear();
    }
};

class UiTest : public ::testing::Test {
protected:
    static constexpr LONG ScreenWidth = 800;
    static constexpr LONG ScreenHeight = 600;

    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(ScreenWidth, ScreenHeight));
        UiReports::Get().Clear();
        app = new UI_Application;
        // The application installs message boxes as reporters; tests collect instead.
        SetWarningHook(UiReports::Warning);
        SetFatalHook(UiReports::Fatal);
        static char name[] = "kova_ui_tests";
        static char* argv[] = {name, nullptr};
        app->Init(1, argv);
        ASSERT_NE(app->Controller(), nullptr);
        ASSERT_NE(app->Controller()->AnchorBlock(), 0u);
        ASSERT_NE(app->Controller()->MessageQueue(), 0u);
    }

    void TearDown() override {
        PlxSetIdleHook({});
        delete app;
        app = nullptr;
        SetWarningHook(CL_DefaultReportHook);
        SetFatalHook(CL_DefaultReportHook);
    }

    // The texts of a list box's items, in order.
    static std::vector<std::string> ListBoxItems(HWND list) {
        std::vector<std::string> out;
        const LONG n = LONGFROMMP(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (LONG i = 0; i < n; i++) {
            char buffer[256] = {};
            WinSendMsg(list, LM_QUERYITEMTEXT, MP2(static_cast<uint32_t>(i), sizeof buffer),
                       MPFROMP(buffer));
            out.push_back(buffer);
        }
        return out;
    }

    UI_Controller& Controller() { return *app->Controller(); }
    std::vector<std::string>& Warnings() { return UiReports::Get().warnings; }
    std::vector<std::string>& Fatals() { return UiReports::Get().fatals; }

    // Flushes the library's queue and dispatches every waiting message with the after-message
    // step, as the program's loop would, until nothing is left.
    void Pump() {
        UI_Controller& c = Controller();
        c.FlushEvents();
        QMSG m;
        for (int n = 0; n < 10000 && WinPeekMsg(c.AnchorBlock(), &m, 0, 0, 0, PM_REMOVE); n++) {
            if (m.msg == WM_QUIT)
                break;
            WinDispatchMsg(c.AnchorBlock(), &m);
            if (!c.AfterMessage(m))
                break;
        }
    }

    // The desktop point of the pixel at column x, row y (counted from the top) of window h.
    static POINTL DesktopPoint(HWND h, LONG x, LONG y) {
        RECTL r{0, 0, 0, 0};
        WinQueryWindowRect(h, &r);
        POINTL p{x, r.yTop - 1 - y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return p;
    }

    // Input at a pixel of window h (row counted from the top), then pumped.
    void MoveTo(HWND h, LONG x, LONG y) {
        const POINTL p = DesktopPoint(h, x, y);
        PlxInjectPointerMove(p.x, p.y);
        Pump();
    }
    void Click(HWND h, LONG x, LONG y, LONG button = 1) {
        const POINTL p = DesktopPoint(h, x, y);
        PlxInjectClick(p.x, p.y, button);
        Pump();
    }
    void Type(const char* text) {
        PlxInjectText(text);
        Pump();
    }
    // One key pressed and released (text: what it types, if anything), then pumped.
    void Key(ULONG vk, const char* text = nullptr, ULONG modifiers = 0) {
        PlxInjectKey(vk, text, modifiers, TRUE);
        PlxInjectKey(vk, text, modifiers, FALSE);
        Pump();
    }
    static std::string WindowText(HWND h) {
        std::string text(static_cast<size_t>(WinQueryWindowTextLength(h)) + 1, '\0');
        const LONG got = WinQueryWindowText(h, static_cast<LONG>(text.size()), text.data());
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return text;
    }

    UI_Application* app = nullptr;
};

#endif

#ifndef KOVA_TESTS_PLATFORM_BUTTON_FIXTURE_H
#define KOVA_TESTS_PLATFORM_BUTTON_FIXTURE_H

// Controls on a recording top-level window (their owner), with helpers for clicks and keys and
// for comparing a window's picture with a reviewed reference picture.

#include "core_fixture.h"
#include "platform/display/reference.h"

#include <string>

class ControlTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        owner = Make(HWND_DESKTOP, 0, 0, 400, 300, WS_VISIBLE, 77);
        ASSERT_NE(owner, 0u);
        Pump();
        Take();
    }

    HWND Control(CLASS cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                 ULONG id, HWND parent = 0) {
        const HWND p = parent ? parent : owner;
        return WinCreateWindow(p, cls, text, style, x, y, cx, cy, p, HWND_BOTTOM, id, nullptr,
                               nullptr);
    }

    // A click in the middle of a window, spaced out from the previous one so that two clicks
    // never make a double click.
    void ClickOn(HWND hwnd, LONG button = 1) {
        PlxAdvanceClock(1000);
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
        PlxInjectClick((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, button);
        Pump();
    }

    void Key(ULONG vk, const char* text, ULONG modifiers = 0) {
        PlxInjectKey(vk, text, modifiers, TRUE);
        PlxInjectKey(vk, text, modifiers, FALSE);
        Pump();
    }

    ::testing::AssertionResult MatchesReference(HWND hwnd, const std::string& name) {
        kova::pm::display::Picture pic;
        if (!PlxCaptureWindow(hwnd, &pic))
            return ::testing::AssertionFailure() << "cannot capture the window";
        std::string message;
        if (!kova::pm::display::MatchReferencePicture(
                pic, std::string(KOVA_REFERENCE_DIR) + "/" + name + ".png", KOVA_PICTURE_OUT_DIR,
                &message))
            return ::testing::AssertionFailure() << message;
        return ::testing::AssertionSuccess();
    }

    HWND owner = 0;
};

#endif

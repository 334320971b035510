#ifndef KOVA_TESTS_PLATFORM_ENTRY_FIXTURE_H
#define KOVA_TESTS_PLATFORM_ENTRY_FIXTURE_H

// A recording owner window at (100, 100) with editors as its children, keys and clicks sent the
// way a user makes them, and the owner's log of what the editors passed on or notified.

#include "core_fixture.h"
#include "platform/display/reference.h"

#include <string>

class EditorTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        owner = WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE, kOwnerX, kOwnerY, 300,
                                200, 0, HWND_TOP, 7, nullptr, nullptr);
        ASSERT_NE(owner, 0u);
        Pump();
    }

    HWND MakeEditor(CLASS cls, ULONG style, const char* text = "", LONG x = 10, LONG y = 10,
                    LONG cx = 200, LONG cy = 24, ULONG id = 42) {
        HWND h = WinCreateWindow(owner, cls, text, WS_VISIBLE | style, x, y, cx, cy, owner,
                                 HWND_TOP, id, nullptr, nullptr);
        Pump();
        return h;
    }

    std::string Text(HWND h) {
        std::string s(static_cast<size_t>(WinQueryWindowTextLength(h)), '\0');
        WinQueryWindowText(h, static_cast<LONG>(s.size() + 1), s.data());
        return s;
    }

    // A key pressed and released; text is what it types (NULL for none). The modifiers are let
    // go with the key, so the next key is typed without them.
    void Key(ULONG vk, const char* text = nullptr, ULONG mods = 0) {
        PlxInjectKey(vk, text, mods, TRUE);
        PlxInjectKey(vk, text, 0, FALSE);
        Pump();
    }
    void Type(const char* text) {
        PlxInjectText(text);
        Pump();
    }

    // Desktop point of a window point of the editor.
    POINTL At(HWND h, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return p;
    }

    bool MatchPicture(HWND h, const std::string& name) {
        kova::pm::display::Picture pic;
        if (!PlxCaptureWindow(h, &pic))
            return false;
        std::string message;
        const bool ok = kova::pm::display::MatchReferencePicture(
            pic, std::string(KOVA_REFERENCE_DIR) + "/" + name + ".png", KOVA_PICTURE_OUT_DIR,
            &message);
        if (!ok)
            ADD_FAILURE() << message;
        return ok;
    }

    static constexpr LONG kOwnerX = 100, kOwnerY = 100;
    HWND owner = 0;
};

#endif

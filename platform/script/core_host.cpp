// The script host over the window calls: finds windows by their text in the live window tree.

#include "platform/pm_win.h"
#include "platform/script/script.h"

#include <vector>

namespace kova::pm::script {

namespace {

class CoreHost final : public ScriptHost {
public:
    bool FindWindowByText(const std::string& text, RECTL& screenRect) override {
        const HWND desktop = WinQueryDesktopWindow(0, 0);
        return Search(desktop ? desktop : HWND_DESKTOP, text, screenRect, 0);
    }

    bool QueryFocusText(std::string& text) override {
        const HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (!focus)
            return false;
        text = WindowText(focus);
        return true;
    }

    bool CloseWindowByText(const std::string& text) override {
        const HWND desktop = WinQueryDesktopWindow(0, 0);
        for (HWND w = WinQueryWindow(desktop ? desktop : HWND_DESKTOP, QW_TOP); w;
             w = WinQueryWindow(w, QW_NEXT)) {
            if (!WinIsWindowVisible(w) || WindowText(w) != text)
                continue;
            // Queued, so the close is handled by the program's loop like any user action.
            return WinPostMsg(w, WM_SYSCOMMAND, MP2(SC_CLOSE, 0), MP2(CMDSRC_OTHER, FALSE)) != 0;
        }
        return false;
    }

private:
    // Children from the top of the z-order down, each one's descendants before its siblings
    // below, so the window a person sees on top is found first.
    bool Search(HWND parent, const std::string& text, RECTL& screenRect, int depth) {
        if (depth > 64)
            return false;
        for (HWND w = WinQueryWindow(parent, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
            if (!WinIsWindowVisible(w))
                continue;
            if (Search(w, text, screenRect, depth + 1))
                return true;
            if (WinQueryWindowTextLength(w) != static_cast<LONG>(text.size()) ||
                WindowText(w) != text)
                continue;
            RECTL r{};
            if (!WinQueryWindowRect(w, &r))
                continue;
            WinMapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
            screenRect = r;
            return true;
        }
        return false;
    }
};

} // namespace

std::unique_ptr<ScriptHost> MakeCoreHost() {
    return std::make_unique<CoreHost>();
}

} // namespace kova::pm::script

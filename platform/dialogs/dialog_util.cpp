/*
 * Shared helpers for the modal dialogs: deciding whether one can show, placing its frame, spacing
 * a button row and running a nested message loop. A dialog computes its position with
 * CenterDialog, opens a ModalScope for its frame and owner, then calls RunModalLoop with a flag
 * that its window procedure sets. Leaving the scope's block undoes the modal state.
 */
#include "platform/dialogs/dialog_util.h"

#include "platform/core/classes.h"
#include "platform/display/backend.h"

#include <algorithm>
#include <cstring>

namespace kova::pm::dialogs {

bool CanShowDialog() {
    display::Backend* backend = display::ActiveDisplay();
    if (!backend)
        return false;
    return std::strcmp(backend->Name(), "headless") != 0 || backend->HasIdleHook();
}

POINTL CenterDialog(HWND owner, LONG cx, LONG cy) {
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    RECTL around = desk;
    // The owner counts only when it is a live, visible window other than the desktop.
    if (owner && owner != HWND_DESKTOP && owner != WinQueryDesktopWindow(0, 0) &&
        WinIsWindow(0, owner) && WinIsWindowVisible(owner)) {
        RECTL r{};
        WinQueryWindowRect(owner, &r);
        // The RECTL is mapped as its two corner points, so both rectangles end up in desktop
        // coordinates.
        WinMapWindowPoints(owner, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
        if (r.xRight > r.xLeft && r.yTop > r.yBottom)
            around = r;
    }
    POINTL at{(around.xLeft + around.xRight - cx) / 2, (around.yBottom + around.yTop - cy) / 2};
    // Example: with a desktop spanning 0..1024, a centre x of 850 and a cx of 300, the result is
    // min(850, 724) = 724. A dialog wider than the desktop is pinned to its left edge by the max.
    at.x = std::max(desk.xLeft, std::min(at.x, desk.xRight - cx));
    at.y = std::max(desk.yBottom, std::min(at.y, desk.yTop - cy));
    return at;
}

std::vector<LONG> CenteredButtonRow(LONG width, int count, LONG buttonWidth, LONG gap) {
    std::vector<LONG> xs;
    if (count <= 0)
        return xs;
    // Example: a width of 440 with two 90-wide buttons and a gap of 10 gives a total of 190, so
    // the edges are 125 and 225. A total wider than the width gives a negative first edge.
    const LONG total = count * buttonWidth + (count - 1) * gap;
    LONG x = (width - total) / 2;
    for (int i = 0; i < count; ++i, x += buttonWidth + gap)
        xs.push_back(x);
    return xs;
}

namespace {

HWND TopLevel(HWND hwnd) {
    const HWND desktop = WinQueryDesktopWindow(0, 0);
    HWND h = hwnd;
    while (h) {
        const HWND parent = WinQueryWindow(h, QW_PARENT);
        if (!parent || parent == desktop)
            return h;
        h = parent;
    }
    return 0;
}

} // namespace

ModalScope::ModalScope(HWND dialog, HWND owner) {
    // Saving the outer state before changing anything lets nested scopes restore it in reverse
    // order.
    previousModal_ = QueryModalWindow();
    previousFocus_ = WinQueryFocus(HWND_DESKTOP);
    previousActive_ = WinQueryActiveWindow(HWND_DESKTOP);
    if (owner && owner != HWND_DESKTOP && WinIsWindow(0, owner)) {
        const HWND top = TopLevel(owner);
        // Only an enabled window is disabled and remembered, so a window that was disabled
        // beforehand stays disabled.
        if (top && top != dialog && WinIsWindowEnabled(top)) {
            WinEnableWindow(top, FALSE);
            disabledOwner_ = top;
        }
    }
    SetModalWindow(dialog);
}

ModalScope::~ModalScope() {
    // Each saved handle is checked again because its window may have been destroyed while the
    // dialog ran.
    SetModalWindow(WinIsWindow(0, previousModal_) ? previousModal_ : 0);
    if (disabledOwner_ && WinIsWindow(0, disabledOwner_))
        WinEnableWindow(disabledOwner_, TRUE);
    if (previousFocus_ && WinIsWindow(0, previousFocus_))
        WinSetFocus(HWND_DESKTOP, previousFocus_);
    else if (previousActive_ && WinIsWindow(0, previousActive_))
        WinSetWindowPos(previousActive_, 0, 0, 0, 0, 0, SWP_ACTIVATE);
}

ModalEnd RunModalLoop(const bool& done) {
    QMSG m{};
    while (!done) {
        if (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) {
            if (m.msg == WM_QUIT) {
                // Posting it again lets the program's own loop still see WM_QUIT after this loop
                // returns.
                WinPostMsg(0, WM_QUIT, m.mp1, m.mp2);
                return ModalEnd::Quit;
            }
            WinDispatchMsg(0, &m);
            continue;
        }
        // Nothing queued: wait. A FALSE answer here is the display saying that nothing can
        // ever arrive (a posted WM_QUIT would have been seen by the peek above).
        if (!WinGetMsg(0, &m, 0, 0, 0))
            return ModalEnd::Idle;
        WinDispatchMsg(0, &m);
    }
    return ModalEnd::Done;
}

} // namespace kova::pm::dialogs

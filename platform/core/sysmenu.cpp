// The frame's system menu: a small popup of the layer's own below the system-menu button with
// Restore, Move, Size, Minimize, Maximize and Close, enabled by the frame's state. It is internal
// to the frame: the program sees only the WM_SYSCOMMAND it sends to the frame, never a menu
// notification. It holds the mouse capture and the keyboard grab while open and never takes the
// focus.

#include "platform/core/classes.h"
#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"

#include <algorithm>

namespace kova::pm::core {
namespace {

// Each row is 20 pixels; with kPad above and below, the six items make a popup 6*20+4 = 124 pixels
// tall.
constexpr LONG kItemHeight = 20;
constexpr LONG kMenuWidth = 120;
constexpr LONG kPad = 2;
// In milliseconds, measured from opening: a second button-1 press on the system-menu button within
// this time closes the frame.
constexpr uint64_t kDoubleClickMs = 500;

// One row: its label, the SC_ command it sends, and whether it can be chosen or stepped to.
struct Item {
    const char* text;
    ULONG command;
    bool enabled;
};

// popup is 0 while no menu is open, and hilite is -1 while no row is highlighted.
struct SystemMenu {
    HWND popup = 0;
    HWND frame = 0;
    int hilite = -1;
    std::vector<Item> items;
    uint64_t openedAt = 0;
    RECTL button{}; // the system-menu button, desktop coordinates
};

// Only one system menu exists at a time; opening another first closes this one.
SystemMenu menu;

// Maps popup coordinates (y upwards) to a row counted from the top, below the top pad. With cy
// 124: y=121 gives fromTop 0, row 0; y=2 gives fromTop 119, row 5; y=1 gives 120, row 6, so -1;
// y=122 gives fromTop -1, so -1.
int ItemAt(Window* w, LONG x, LONG y) {
    if (x < 0 || x >= w->cx)
        return -1;
    const LONG fromTop = w->cy - kPad - 1 - y;
    if (fromTop < 0)
        return -1;
    const LONG i = fromTop / kItemHeight;
    return i < static_cast<LONG>(menu.items.size()) ? static_cast<int>(i) : -1;
}

// menu.popup is zeroed before the window is destroyed, so SystemMenuProc passes any message the
// dying window gets to default handling, and a nested Close finds no window to destroy. Capture
// and keyboard grab are released only while this popup still holds them.
void Close() {
    const HWND popup = menu.popup;
    menu.popup = 0;
    if (QueryKeyboardGrab() == popup)
        SetKeyboardGrab(0);
    if (S().capture == popup)
        WinSetCapture(HWND_DESKTOP, 0);
    if (popup)
        WinDestroyWindow(popup);
}

// Out-of-range or disabled rows do nothing. The menu closes before WM_SYSCOMMAND is sent, so the
// frame handles the command with capture and grab already released. mp2 carries CMDSRC_MENU and 1
// when the pointer made the choice; a frame that has gone meanwhile gets nothing.
void Choose(int i, bool pointer) {
    if (i < 0 || i >= static_cast<int>(menu.items.size()) || !menu.items[i].enabled)
        return;
    const ULONG command = menu.items[i].command;
    const HWND frame = menu.frame;
    Close();
    Trace("input", "system menu of %08x: command %lx", frame, (unsigned long)command);
    if (Find(frame))
        WinSendMsg(frame, WM_SYSCOMMAND, MP2(command, 0), MP2(CMDSRC_MENU, pointer ? 1 : 0));
}

// Repaints only when the highlight changes, invalidating the whole popup.
void Hilite(int i) {
    if (i == menu.hilite)
        return;
    menu.hilite = i;
    if (Window* w = Find(menu.popup))
        InvalidateWindow(w, nullptr, false);
}

// Moves to the next enabled row, wrapping. With no highlight, down starts at row 0 and up at the
// last row: with n=6, down goes from i=-1 to (−1+1+6)%6 = 0, and up goes from i=6 to (6−1+6)%6 =
// 5. After n tries with no enabled row the highlight stays as it was.
void Step(int direction) {
    const int n = static_cast<int>(menu.items.size());
    int i = menu.hilite >= 0 ? menu.hilite : direction > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        i = (i + direction + n) % n;
        if (menu.items[i].enabled) {
            Hilite(i);
            return;
        }
    }
}

// Fills a grey face with light top and left edges and dark bottom and right edges; the RGB colour
// table lets the colours be given directly. The font metrics fall back to 3 and 11 when the query
// fails. Text is centred in its row: with ascent 11 and descent 3 the baseline is yBottom +
// (20−14)/2 + 3 = yBottom + 6.
void Paint(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return;
    RECTL unused{};
    // The update rectangle goes unused: the whole popup is repainted each time.
    HPS hps = WinBeginPaint(hwnd, 0, &unused);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, w->cx, w->cy};
    WinFillRect(hps, &all, 0xC0C0C0);
    const RECTL edges[] = {{0, w->cy - 1, w->cx, w->cy},
                           {0, 0, 1, w->cy},
                           {0, 0, w->cx, 1},
                           {w->cx - 1, 0, w->cx, w->cy}};
    WinFillRect(hps, &edges[0], 0xFFFFFF);
    WinFillRect(hps, &edges[1], 0xFFFFFF);
    WinFillRect(hps, &edges[2], 0x404040);
    WinFillRect(hps, &edges[3], 0x404040);
    FONTMETRICS fm{};
    LONG descent = 3, ascent = 11;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        descent = fm.lMaxDescender;
        ascent = fm.lMaxAscender;
    }
    GpiSetBackMix(hps, BM_LEAVEALONE);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const LONG top = w->cy - kPad - static_cast<LONG>(i) * kItemHeight;
        RECTL row{kPad, top - kItemHeight, w->cx - kPad, top};
        const bool hi = static_cast<int>(i) == menu.hilite;
        if (hi)
            WinFillRect(hps, &row, 0x000080);
        GpiSetColor(hps, !menu.items[i].enabled ? 0x808080 : hi ? 0xFFFFFF : 0x000000);
        const char* text = menu.items[i].text;
        POINTL at{row.xLeft + 14, row.yBottom + (kItemHeight - ascent - descent) / 2 + descent};
        GpiCharStringAt(hps, &at, static_cast<LONG>(std::char_traits<char>::length(text)), text);
    }
    WinEndPaint(hps);
}

// Messages for any window other than the open popup, including a popup already closed, get default
// handling.
MRESULT SystemMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w || hwnd != menu.popup)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_MOUSEMOVE: {
        const int i = ItemAt(w, MPSLO(mp1), MPSHI(mp1));
        if (i >= 0)
            Hilite(i);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    // Presses inside the popup are ignored; a choice happens on release.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK: {
        const LONG x = MPSLO(mp1), y = MPSHI(mp1);
        if (RectContains(RECTL{0, 0, w->cx, w->cy}, x, y))
            return 0;
        // A press outside closes the menu; a quick second press on the button closes the frame.
        const POINTL o = DesktopOrigin(w);
        const bool onButton = RectContains(menu.button, x + o.x, y + o.y);
        const bool quick = Now() - menu.openedAt <= kDoubleClickMs;
        const HWND frame = menu.frame;
        Close();
        // Only a button-1 press closes the frame; other buttons just close the menu.
        if (onButton && quick && (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK))
            FrameClose(frame);
        return 0;
    }
    // A release inside the popup and over a row chooses that row, even if that row is not
    // highlighted.
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: {
        const int i = ItemAt(w, MPSLO(mp1), MPSHI(mp1));
        if (i >= 0 && RectContains(RECTL{0, 0, w->cx, w->cy}, MPSLO(mp1), MPSHI(mp1)))
            Choose(i, true);
        return 0;
    }
    // Key releases are ignored, and every key is reported as handled, so none passes on while the
    // grab holds.
    case WM_CHAR: {
        const USHORT flags = MPLO(mp1);
        if (flags & KC_KEYUP)
            return TRUE;
        switch (MPHI(mp2)) {
        case VK_UP:
            Step(-1);
            break;
        case VK_DOWN:
            Step(1);
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            Choose(menu.hilite, false);
            break;
        case VK_ESC:
            Close();
            break;
        default:
            break;
        }
        return TRUE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// The predefined class number of the popup; NeverActivates answers true for windows of this class
// and of WC_MENU.
constexpr ULONG kSystemMenuClass = 0x7F01;

bool NeverActivates(const Window* w) {
    return w && (w->cls.predefined == PredefinedClassNumber(WC_MENU) ||
                 w->cls.predefined == kSystemMenuClass);
}

// Only windows with frame state get a menu, and an open one closes first; the class is registered
// on first use. Restore needs a minimized or maximized frame, and Move and Size need a normal one,
// Size also needing FCF_SIZEBORDER. Minimize and Maximize need the matching button and that state
// not already set; Close is always enabled. The popup's top-left sits at the button's bottom-left,
// clamped onto the desktop: with an 800-wide desktop, a button at x 750 gives x 680. Returns 0
// when creation fails.
HWND OpenSystemMenu(HWND frame, const RECTL& buttonInDesktop) {
    Window* f = Find(frame);
    if (!f || !f->frame)
        return 0;
    if (menu.popup)
        Close();
    static bool registered = false;
    if (!registered) {
        PredefinedClass cls;
        cls.proc = SystemMenuProc;
        cls.classStyle = CS_SYNCPAINT;
        RegisterPredefinedClass(kSystemMenuClass, cls);
        registered = true;
    }
    const FrameState& st = *f->frame;
    const bool normal = !st.minimized && !st.maximized;
    // Starts from fresh state, so no highlight carries over from an earlier menu.
    menu = SystemMenu{};
    menu.frame = frame;
    menu.button = buttonInDesktop;
    menu.openedAt = Now();
    menu.items = {
        {"Restore", SC_RESTORE, !normal},
        {"Move", SC_MOVE, !st.maximized && !st.minimized},
        {"Size", SC_SIZE, normal && (st.fcf & FCF_SIZEBORDER) != 0},
        {"Minimize", SC_MINIMIZE, !st.minimized && (st.fcf & FCF_MINBUTTON) != 0},
        {"Maximize", SC_MAXIMIZE, !st.maximized && (st.fcf & FCF_MAXBUTTON) != 0},
        {"Close", SC_CLOSE, true},
    };
    const LONG cy = static_cast<LONG>(menu.items.size()) * kItemHeight + 2 * kPad;
    LONG x = buttonInDesktop.xLeft, y = buttonInDesktop.yBottom - cy;
    if (Window* d = Find(S().desktop)) {
        x = std::clamp<LONG>(x, 0, std::max<LONG>(0, d->cx - kMenuWidth));
        y = std::clamp<LONG>(y, 0, std::max<LONG>(0, d->cy - cy));
    }
    HWND popup = WinCreateWindow(HWND_DESKTOP, KOVA_PM_CLASS(kSystemMenuClass), "", 0, x, y,
                                 kMenuWidth, cy, frame, HWND_TOP, 0, nullptr, nullptr);
    menu.popup = popup;
    if (!popup)
        return 0;
    WinShowWindow(popup, TRUE);
    WinSetCapture(HWND_DESKTOP, popup);
    SetKeyboardGrab(popup);
    return popup;
}

// 0 once the popup window no longer exists.
HWND SystemMenuWindow() {
    return Find(menu.popup) ? menu.popup : 0;
}

// WinDestroyWindow calls this for each frame it destroys, so the menu never outlives its frame.
void CloseSystemMenuOf(HWND frame) {
    if (menu.popup && menu.frame == frame)
        Close();
}

} // namespace kova::pm::core

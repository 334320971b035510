// WC_SCROLLBAR: a horizontal or vertical bar with arrows, page areas and a thumb. It reports
// the user's actions to its owner (WM_VSCROLL / WM_HSCROLL, posted) and moves its thumb only
// while it is dragged; the owner sets the position.

#include "platform/controls/controls.h"
#include "platform/controls/scrollbar_parts.h"
#include "platform/core/classes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace kova::pm::controls {
namespace {

// Timer id used only for auto-repeat of arrows and page areas; ScrollBarProc ignores WM_TIMER with
// any other id.
constexpr ULONG kRepeatTimer = 1;
// The first repeat comes 400 ms after the press, and each tick re-arms with kRepeatMs, so later
// repeats come every 50 ms.
constexpr ULONG kFirstRepeatMs = 400;
constexpr ULONG kRepeatMs = 50;

// Per-window state: first..last is the range, kept ordered by SBM_SETSCROLLBAR. pos changes only
// through owner messages, and trackPos stands in for it in drawing while dragging is true.
struct ScrollBar {
    LONG first = 0;
    LONG last = 0;
    LONG pos = 0;
    LONG visible = 0;
    ScrollPart pressed = ScrollPart::None;
    bool dragging = false;
    LONG trackPos = 0;
    // Distance along the shaft from the thumb offset to the grab point. For example, a click 30
    // pixels into the shaft on a thumb at offset 20 gives grab 10, so the thumb does not jump
    // under the pointer.
    LONG grab = 0;
    // Last pointer position from a press or move; Timer hit-tests it so repeats pause once the
    // pointer leaves the pressed part.
    POINTL pointer{};
    bool focused = false;
    USHORT keyHeld = 0; // the key whose release ends its scrolling
};

// Entries are made lazily by State and erased by DestroyState, which RegisterScrollBarClass
// installs as the class's destroyState hook.
std::unordered_map<HWND, std::unique_ptr<ScrollBar>>& States() {
    static std::unordered_map<HWND, std::unique_ptr<ScrollBar>> states;
    return states;
}

// operator[] inserts an empty slot for an unknown handle, so every message finds a default state.
ScrollBar& State(HWND hwnd) {
    auto& slot = States()[hwnd];
    if (!slot)
        slot = std::make_unique<ScrollBar>();
    return *slot;
}

void DestroyState(HWND hwnd) {
    States().erase(hwnd);
}

bool Vertical(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT) != 0;
}

ScrollGeometry Geometry(HWND hwnd, const ScrollBar& sb) {
    ScrollGeometry g;
    WinQueryWindowRect(hwnd, &g.bar);
    g.vertical = Vertical(hwnd);
    g.first = sb.first;
    g.last = sb.last;
    // While dragging, hit-testing and painting use trackPos, so the thumb follows the pointer
    // before the owner moves pos.
    g.pos = sb.dragging ? sb.trackPos : sb.pos;
    g.visible = sb.visible;
    return g;
}

void Redraw(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The one way the bar reports to its owner.
void Report(HWND hwnd, USHORT command, LONG position) {
    // Reports are posted, so the owner handles them after this handler returns; a bar with no
    // owner reports nothing.
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner)
        return;
    WinPostMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MP2(WinQueryWindowUShort(hwnd, QWS_ID), 0),
               MP2(static_cast<ULONG>(position), command));
}

USHORT CommandOf(ScrollPart part) {
    switch (part) {
    case ScrollPart::LineBack:
        return SB_LINEUP;
    case ScrollPart::LineForward:
        return SB_LINEDOWN;
    case ScrollPart::PageBack:
        return SB_PAGEUP;
    case ScrollPart::PageForward:
        return SB_PAGEDOWN;
    default:
        return 0;
    }
}

// std::max keeps the upper bound from falling below first; with first 0 and last 100, 150 becomes
// 100 and -5 becomes 0.
LONG Clamp(const ScrollBar& sb, LONG v) {
    return std::clamp(v, sb.first, std::max(sb.first, sb.last));
}

LONG Along(const ScrollGeometry& g, LONG x, LONG y) {
    const RECTL s = g.Shaft();
    // Vertical bars measure down from the shaft top, since y grows upward; horizontal bars measure
    // right from the shaft's left edge.
    return g.vertical ? s.yTop - y : x - s.xLeft;
}

void Paint(HWND hwnd, const ScrollBar& sb) {
    RECTL upd{};
    HPS hps = WinBeginPaint(hwnd, 0, &upd);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    PaintScrollBar(hps, Geometry(hwnd, sb), sb.pressed, WinIsWindowEnabled(hwnd) != 0, sb.focused);
    WinEndPaint(hps);
}

MRESULT ButtonDown(HWND hwnd, ScrollBar& sb, MPARAM mp1) {
    // Focus is taken even when the click hits no part, so the arrow keys in Char reach this bar.
    WinSetFocus(HWND_DESKTOP, hwnd);
    const LONG x = MPSLO(mp1), y = MPSHI(mp1);
    sb.pointer = POINTL{x, y};
    const ScrollGeometry g = Geometry(hwnd, sb);
    const ScrollPart part = g.HitTest(x, y);
    if (part == ScrollPart::None)
        return TRUE;
    sb.pressed = part;
    // Capture keeps WM_MOUSEMOVE and WM_BUTTON1UP coming here after the pointer leaves the bar.
    WinSetCapture(HWND_DESKTOP, hwnd);
    if (part == ScrollPart::Thumb) {
        sb.dragging = true;
        sb.trackPos = sb.pos;
        sb.grab = Along(g, x, y) - g.ThumbOffset();
    } else {
        // An arrow or page area reports one step at once; the timer repeats it.
        Report(hwnd, CommandOf(part), sb.pos);
        WinStartTimer(0, hwnd, kRepeatTimer, kFirstRepeatMs);
    }
    Redraw(hwnd);
    return TRUE;
}

MRESULT MouseMove(HWND hwnd, ScrollBar& sb, MPARAM mp1, MPARAM mp2) {
    sb.pointer = POINTL{MPSLO(mp1), MPSHI(mp1)};
    if (sb.dragging && WinQueryCapture(HWND_DESKTOP) == hwnd) {
        const ScrollGeometry g = Geometry(hwnd, sb);
        // With grab 10 and the pointer at 50, PositionAt gets 40; SB_SLIDERTRACK is posted only
        // when that position changes.
        const LONG tracked = g.PositionAt(Along(g, sb.pointer.x, sb.pointer.y) - sb.grab);
        if (tracked != sb.trackPos) {
            sb.trackPos = tracked;
            Redraw(hwnd);
            Report(hwnd, SB_SLIDERTRACK, tracked);
        }
    }
    return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT ButtonUp(HWND hwnd, ScrollBar& sb) {
    // A button-up with no pressed part, such as after a click that hit nothing, sends no reports.
    if (sb.pressed == ScrollPart::None)
        return TRUE;
    WinStopTimer(0, hwnd, kRepeatTimer);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd)
        WinSetCapture(HWND_DESKTOP, 0);
    if (sb.dragging) {
        sb.dragging = false;
        // The owner moves the thumb there (SBM_SETPOS) when it takes the position.
        Report(hwnd, SB_SLIDERPOSITION, sb.trackPos);
    }
    sb.pressed = ScrollPart::None;
    Redraw(hwnd);
    // Every press ends with SB_ENDSCROLL carrying pos; after a drag it follows SB_SLIDERPOSITION.
    Report(hwnd, SB_ENDSCROLL, sb.pos);
    return TRUE;
}

void Timer(HWND hwnd, ScrollBar& sb) {
    // A thumb press never starts the timer, but a stray tick still stops it.
    if (sb.pressed == ScrollPart::None || sb.pressed == ScrollPart::Thumb) {
        WinStopTimer(0, hwnd, kRepeatTimer);
        return;
    }
    // Repeats only while the pointer stays on the pressed part (a page area ends at the thumb).
    if (Geometry(hwnd, sb).HitTest(sb.pointer.x, sb.pointer.y) == sb.pressed)
        Report(hwnd, CommandOf(sb.pressed), sb.pos);
    WinStartTimer(0, hwnd, kRepeatTimer, kRepeatMs);
}

MRESULT Char(HWND hwnd, ScrollBar& sb, MPARAM mp1, MPARAM mp2) {
    const USHORT kc = MPLO(mp1);
    // Only virtual keys can scroll; character keys leave vk at 0 and go to the owner.
    const USHORT vk = (kc & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
    USHORT command = 0;
    // Alt and Ctrl combinations never scroll.
    if (!(kc & (KC_ALT | KC_CTRL))) {
        switch (vk) {
        case VK_UP:
        case VK_LEFT:
            command = SB_LINEUP;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            command = SB_LINEDOWN;
            break;
        case VK_PAGEUP:
            command = SB_PAGEUP;
            break;
        case VK_PAGEDOWN:
            command = SB_PAGEDOWN;
            break;
        default:
            break;
        }
    }
    if (!command) {
        const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        // Keys the bar does not use are sent to the owner, and its result is returned.
        return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : FALSE;
    }
    // A key-up of the held key ends scrolling with SB_ENDSCROLL; key-ups of other scroll keys are
    // swallowed.
    if (kc & KC_KEYUP) {
        if (sb.keyHeld == vk) {
            sb.keyHeld = 0;
            Report(hwnd, SB_ENDSCROLL, sb.pos);
        }
        return TRUE;
    }
    // Each key-down, including auto-repeats, reports another step.
    sb.keyHeld = vk;
    Report(hwnd, command, sb.pos);
    return TRUE;
}

// A wheel notch is three line steps, reported as if the arrows were pressed.
void Wheel(HWND hwnd, LONG notches) {
    if (!WinIsWindowEnabled(hwnd) || notches == 0)
        return;
    const ScrollBar& sb = State(hwnd);
    // Positive notches scroll back: two notches post six SB_LINEUP reports and then one
    // SB_ENDSCROLL.
    const USHORT command = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (LONG i = 0; i < 3 * std::abs(notches); ++i)
        Report(hwnd, command, sb.pos);
    Report(hwnd, SB_ENDSCROLL, sb.pos);
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ScrollBar& sb = State(hwnd);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, sb);
        return 0;
    case WM_ERASEBACKGROUND:
        return 0;
    case WM_SIZE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        // A nonzero low word of mp2 means the bar is gaining focus.
        sb.focused = MPLO(mp2) != 0;
        Redraw(hwnd);
        return 0;
    case WM_BUTTON1DOWN:
    // A double click counts as another press, so fast clicking keeps stepping.
    case WM_BUTTON1DBLCLK:
        return ButtonDown(hwnd, sb, mp1);
    case WM_MOUSEMOVE:
        return MouseMove(hwnd, sb, mp1, mp2);
    case WM_BUTTON1UP:
        return ButtonUp(hwnd, sb);
    case WM_TIMER:
        if (MPLO(mp1) == kRepeatTimer)
            Timer(hwnd, sb);
        return 0;
    case WM_CHAR:
        return Char(hwnd, sb, mp1, mp2);
    case SBM_SETSCROLLBAR: {
        // The range may arrive in either order; for example, mp2 of (100, 0) gives first 0 and
        // last 100, and a requested position of 120 is clamped to 100.
        LONG a = MPSLO(mp2), b = MPSHI(mp2);
        sb.first = std::min(a, b);
        sb.last = std::max(a, b);
        sb.pos = Clamp(sb, MPSLO(mp1));
        Redraw(hwnd);
        return TRUE;
    }
    case SBM_SETPOS:
        // During a drag this changes pos, but the drawn thumb keeps following trackPos until the
        // button is released.
        sb.pos = Clamp(sb, MPSLO(mp1));
        Redraw(hwnd);
        return TRUE;
    case SBM_QUERYPOS:
        return MPFROMLONG(sb.pos);
    case SBM_QUERYRANGE:
        // Returns first in the low word and last in the high word, the same packing
        // SBM_SETSCROLLBAR reads from mp2.
        return MP2(static_cast<ULONG>(sb.first), static_cast<ULONG>(sb.last));
    case SBM_SETTHUMBSIZE:
        // mp1: MP2(positions shown by one page, total positions); the total is implied by the
        // range and only kept for callers that pass it.
        sb.visible = std::max<LONG>(0, MPSLO(mp1));
        Redraw(hwnd);
        return TRUE;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void RegisterScrollBarClass() {
    PredefinedClass cls;
    cls.proc = ScrollBarProc;
    // DestroyState drops this window's map entry, and wheel routes notches to Wheel.
    cls.destroyState = DestroyState;
    cls.wheel = Wheel;
    RegisterPredefinedClass(PredefinedClassNumber(WC_SCROLLBAR), cls);
}

} // namespace kova::pm::controls

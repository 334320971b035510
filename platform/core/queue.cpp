// Messages and the loop: sending, posting, the queue, timers, input routing from backend events,
// double clicks, focus and activation, capture, key state and the pointer.

#include "platform/core/classes.h"
#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kova::pm::core {
namespace {

// Double-click limits. A second press counts as a double click only if it uses the same button on
// the same window, comes within 500 ms of the last press, and lies within 4 pixels of it on each
// axis.
constexpr uint64_t kDoubleClickMs = 500;
constexpr LONG kDoubleClickDistance = 4;

// Each modifier bit maps to its KC flag on its own. For example, shift plus ctrl gives
// KC_SHIFT|KC_CTRL, and no modifiers gives 0.
USHORT KcFromModifiers(ULONG mods) {
    USHORT kc = 0;
    if (mods & display::kModShift)
        kc |= KC_SHIFT;
    if (mods & display::kModCtrl)
        kc |= KC_CTRL;
    if (mods & display::kModAlt)
        kc |= KC_ALT;
    return kc;
}

// Runs when a queued message is removed, or directly when RouteKey consumes or loses a key. The
// three modifier entries are rewritten from modsAfter every time, even for mouse messages. A vk of
// 0 or 256 and above updates only the modifiers.
void ApplyKeyState(const InputMsg& in) {
    Session& s = S();
    s.keyDown[VK_SHIFT] = (in.modsAfter & display::kModShift) ? 1 : 0;
    s.keyDown[VK_CTRL] = (in.modsAfter & display::kModCtrl) ? 1 : 0;
    s.keyDown[VK_ALT] = (in.modsAfter & display::kModAlt) ? 1 : 0;
    if (in.vk && in.vk < 256) {
        // The toggle flips only on an up-to-down transition, so an autorepeated press does not
        // flip it again. This test must read keyDown before the next line overwrites it.
        if (in.down && !s.keyDown[in.vk] &&
            (in.vk == VK_CAPSLOCK || in.vk == VK_NUMLOCK || in.vk == VK_SCRLLOCK))
            s.keyToggled[in.vk] ^= 1;
        s.keyDown[in.vk] = in.down ? 1 : 0;
    }
}

// A mouse move replaces a move already at the tail only when both target the same window. A move
// to another window, or one that follows any other input, is kept as its own entry. Replacing
// copies the whole entry, so modsAfter and the time come from the newer move.
void QueueInput(const InputMsg& in) {
    Session& s = S();
    if (in.msg.msg == WM_MOUSEMOVE && !s.input.empty() && s.input.back().msg.msg == WM_MOUSEMOVE &&
        s.input.back().msg.hwnd == in.msg.hwnd) {
        s.input.back() = in; // coalesce pointer motion
        return;
    }
    s.input.push_back(in);
    Trace("input", "queue %04lx to %08x mp1 %08lx mp2 %08lx", (unsigned long)in.msg.msg,
          in.msg.hwnd, (unsigned long)in.msg.mp1, (unsigned long)in.msg.mp2);
}

// The key's own modifier bit is set on press and cleared on release. For example, kModShift with
// VK_CTRL down gives shift|ctrl, and VK_ALTGRAF counts as alt. Any other key returns the mask
// unchanged, cut to 8 bits.
uint8_t ModsAfterKey(ULONG modsBefore, ULONG vk, bool down) {
    ULONG m = modsBefore;
    ULONG bit = vk == VK_SHIFT                       ? display::kModShift
                : vk == VK_CTRL                      ? display::kModCtrl
                : (vk == VK_ALT || vk == VK_ALTGRAF) ? display::kModAlt
                                                     : 0;
    if (bit)
        m = down ? (m | bit) : (m & ~bit);
    return static_cast<uint8_t>(m);
}

// Chooses the target: the capture window if there is one, otherwise the window under the pointer
// on the desktop. It then filters by modal window and enabled state, handles activation and double
// clicks for presses, and queues one message with window-relative coordinates.
void RouteMouse(ULONG msg, const display::Event& e, USHORT vk, bool down) {
    Session& s = S();
    HWND target = s.capture ? s.capture : HitTestDesktop(e.pos.x, e.pos.y);
    Window* t = Find(target);
    if (!t)
        return;
    // The modal handle is checked with Find, so a modal window that no longer exists does not
    // block input.
    if (s.modal && Find(s.modal) && !IsDescendant(t, s.modal)) {
        Trace("input", "discard %04lx outside the modal window", (unsigned long)msg);
        return;
    }
    if (!IsEnabledChain(t)) {
        Trace("input", "discard %04lx for disabled %08x", (unsigned long)msg, target);
        return;
    }
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN) {
        // A press activates an inactive top-level window first; the press is still delivered.
        Window* top = TopLevelOf(t);
        if (top && s.active != top->hwnd && !NeverActivates(top)) {
            Activate(top->hwnd, true);
            // Activation can run window procedures, so the target is looked up again before it is
            // used.
            if (!(t = Find(target)))
                return;
        }
        const LONG button = e.button;
        const bool near = std::labs(e.pos.x - s.lastPressPos.x) <= kDoubleClickDistance &&
                          std::labs(e.pos.y - s.lastPressPos.y) <= kDoubleClickDistance;
        // lastPressWasDouble stops a third quick press from also becoming a double click. Press
        // one is a down, press two a double click, and press three a down again.
        if (!s.lastPressWasDouble && s.lastPressButton == button && s.lastPressTarget == target &&
            e.time - s.lastPressTime <= kDoubleClickMs && near) {
            // Each button's messages are laid out as DOWN, UP, DBLCLK in a row, the same stride of
            // three that ProcessBackendEvent uses.
            msg += 2; // WM_BUTTONnDOWN -> WM_BUTTONnDBLCLK
            s.lastPressWasDouble = true;
        } else {
            s.lastPressWasDouble = false;
        }
        // Recorded for every press, double or not, so the next press is compared against this one.
        s.lastPressButton = button;
        s.lastPressTarget = target;
        s.lastPressTime = e.time;
        s.lastPressPos = e.pos;
    }
    // mp1 holds the position relative to the target's desktop origin, while ptl keeps desktop
    // coordinates. For example, pointer (120,80) over a window at (100,50) gives (20,30).
    const POINTL o = DesktopOrigin(t);
    InputMsg in;
    in.msg.hwnd = target;
    in.msg.msg = msg;
    in.msg.mp1 = MP2(static_cast<uint32_t>(e.pos.x - o.x), static_cast<uint32_t>(e.pos.y - o.y));
    in.msg.mp2 = MP2(HT_NORMAL, KcFromModifiers(e.modifiers));
    in.msg.time = static_cast<ULONG>(e.time);
    in.msg.ptl = e.pos;
    // A mouse event does not change the modifiers, so the state after it is the event's own mask.
    in.modsAfter = static_cast<uint8_t>(e.modifiers);
    in.vk = vk;
    in.down = down;
    QueueInput(in);
}

// Turns one backend key event into a single WM_CHAR. It fills in KC flags, a character and a
// virtual key, lets the frame key hook take it first, then queues it for the keyboard grab or
// focus window.
void RouteKey(const display::Event& e) {
    Session& s = S();
    const bool up = e.type == display::EventType::KeyReleased;
    USHORT flags = KcFromModifiers(e.modifiers);
    USHORT vk = static_cast<USHORT>(e.key);
    USHORT ch = 0;
    if (up)
        flags |= KC_KEYUP;
    if (e.repeat)
        flags |= KC_PREVDOWN;
    if (e.scan)
        flags |= KC_SCANCODE;
    const unsigned char c0 = static_cast<unsigned char>(e.text[0]);
    // Control bytes are only reinterpreted when the backend gave no key code. In the default case,
    // byte 1 becomes 'a' (0x61) and byte 26 becomes 'z', both with KC_CTRL.
    if (!vk && c0 >= 1 && c0 < 0x20) {
        // Control characters from the keyboard become their keys, or Ctrl+letter.
        switch (c0) {
        case 8:
            vk = VK_BACKSPACE;
            break;
        case 9:
            vk = VK_TAB;
            break;
        case 10:
        case 13:
            vk = VK_NEWLINE;
            break;
        case 27:
            vk = VK_ESC;
            break;
        default:
            ch = static_cast<USHORT>(c0 + 0x60);
            flags |= KC_CTRL | KC_CHAR;
            break;
        }
    }
    switch (vk) {
    case 0:
        break;
    case VK_BACKSPACE:
        ch = 8;
        flags |= KC_CHAR;
        break;
    case VK_TAB:
    case VK_BACKTAB:
        ch = 9;
        flags |= KC_CHAR;
        // Shift+Tab is reported as VK_BACKTAB, and VK_BACKTAB always carries KC_SHIFT, so both
        // spellings look the same to windows.
        if (vk == VK_BACKTAB || (flags & KC_SHIFT)) {
            vk = VK_BACKTAB;
            flags |= KC_SHIFT;
        }
        break;
    case VK_NEWLINE:
    case VK_ENTER:
        ch = 13;
        flags |= KC_CHAR;
        break;
    case VK_ESC:
        ch = 27;
        flags |= KC_CHAR;
        break;
    case VK_SPACE:
        ch = 32;
        flags |= KC_CHAR;
        break;
    default:
        if (vk >= VK_HOME && vk <= VK_DELETE)
            ch = vk; // navigation keys carry their code in the character field
        break;
    }
    if (vk)
        flags |= KC_VIRTUALKEY;
    // A modifier released with no other key pressed since it went down is a lone key (Alt
    // alone enters the menu bar's keyboard mode).
    static USHORT lastPressed = 0;
    // lastPressed is shared across calls. Only non-repeat key presses set it, and 0xFFFF marks a
    // press without a key code. Alt down then Alt up gives KC_LONEKEY; Alt, F, Alt up does not.
    // Mouse clicks in between do not reset it.
    if (!up) {
        if (!e.repeat)
            lastPressed = vk ? vk : 0xFFFF;
    } else if ((vk == VK_ALT || vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALTGRAF) &&
               lastPressed == vk) {
        flags |= KC_LONEKEY;
    }
    // Printable text becomes the character only when no character was set yet, and only if there
    // is no key code or the key is space. Only the first byte of the text is used.
    if (!ch && c0 >= 0x20 && c0 != 0x7F && (!vk || vk == VK_SPACE)) {
        ch = c0;
        flags |= KC_CHAR;
    }
    InputMsg in;
    in.msg.msg = WM_CHAR;
    // mp1 packs the flags in bits 0-15, a repeat count of 1 in bits 16-23 and the scan code's low
    // byte in bits 24-31.
    in.msg.mp1 = static_cast<MPARAM>(flags) | (static_cast<MPARAM>(1) << 16) |
                 (static_cast<MPARAM>(e.scan & 0xFF) << 24);
    in.msg.mp2 = MP2(ch, vk);
    in.msg.time = static_cast<ULONG>(e.time);
    in.msg.ptl = s.pointer;
    // modsAfter reflects this key's own effect, so ApplyKeyState records the state after the key
    // once the message is taken.
    in.modsAfter = ModsAfterKey(e.modifiers, vk, !up);
    in.vk = vk;
    in.down = !up;
    // The hook sees keys only for an active frame window that lies inside the modal window, if one
    // is set. A key it consumes is never queued, so the key state is applied right away.
    if (s.frameKeyHook) {
        if (Window* active = Find(s.active);
            active && active->frame && (!s.modal || IsDescendant(active, s.modal))) {
            if (s.frameKeyHook(active->hwnd, flags, ch, vk)) {
                ApplyKeyState(in);
                return;
            }
        }
    }
    // A keyboard grab window, while it exists, receives keys instead of the focus window.
    HWND target = Find(s.keyboardGrab) ? s.keyboardGrab : s.focus;
    Window* t = Find(target);
    if (t && s.modal && Find(s.modal) && !IsDescendant(t, s.modal))
        t = nullptr;
    if (!t) {
        // Without a focus window the key is lost, but the key state still follows it.
        ApplyKeyState(in);
        return;
    }
    // A key for a window whose enabled chain fails is dropped here without being queued.
    if (!IsEnabledChain(t))
        return;
    in.msg.hwnd = target;
    QueueInput(in);
}

// Declared ahead because it is defined in a later unnamed-namespace block, after the public
// functions that call it.
bool TakeMessage(QMSG& m, bool remove, bool forPeek);

} // namespace

// Returns the backend clock, in the same unit that timer intervals and kDoubleClickMs are added
// in, or 0 without a backend.
uint64_t Now() {
    Session& s = S();
    return s.backend ? s.backend->Now() : 0;
}

// Calls the window procedure directly and returns its result, or 0 when the window or procedure is
// missing. For WM_MOUSEMOVE it pushes the current setPointerCount, so WinDefWindowProc can tell
// whether the pointer was set during this move. Nested sends each push their own mark.
MRESULT Send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session& s = S();
    Window* w = Find(hwnd);
    if (!w || !w->proc)
        return 0;
    // The procedure and handle are read from w before the call; w is not used afterward.
    PFNWP proc = w->proc;
    const HWND h = w->hwnd;
    const bool mouseMove = msg == WM_MOUSEMOVE;
    if (mouseMove)
        s.mouseMoveMarks.push_back(s.setPointerCount);
    if (msg != WM_MOUSEMOVE)
        Trace("queue", "send %04lx to %08x mp1 %08lx mp2 %08lx", (unsigned long)msg, h,
              (unsigned long)mp1, (unsigned long)mp2);
    MRESULT r = proc(h, msg, mp1, mp2);
    if (mouseMove && !s.mouseMoveMarks.empty())
        s.mouseMoveMarks.pop_back();
    return r;
}

// Appends to the posted queue, stamped with the current time and pointer position. hwnd may be 0,
// as for the WM_QUIT that WinDefWindowProc posts.
bool Post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Session& s = S();
    if (!HasQueue())
        return false;
    QMSG q{};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = mp1;
    q.mp2 = mp2;
    q.time = static_cast<ULONG>(Now());
    q.ptl = s.pointer;
    s.posted.push_back(q);
    Trace("queue", "post %04lx to %08x mp1 %08lx mp2 %08lx", (unsigned long)msg, hwnd,
          (unsigned long)mp1, (unsigned long)mp2);
    return true;
}

// Removes both posted and queued input messages for hwnd, keeping the order of the rest. Timers
// are dropped separately by DropTimersFor.
void DropMessagesFor(HWND hwnd) {
    Session& s = S();
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [hwnd](const QMSG& q) { return q.hwnd == hwnd; }),
                   s.posted.end());
    s.input.erase(std::remove_if(s.input.begin(), s.input.end(),
                                 [hwnd](const InputMsg& q) { return q.msg.hwnd == hwnd; }),
                  s.input.end());
}

void DropTimersFor(HWND hwnd) {
    Session& s = S();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
}

// Handles one backend event. Pointer and button events update the pointer and modifiers, then
// queue input through RouteMouse. Wheel, close, move, resize, expose and focus events act at once
// instead of queuing.
void ProcessBackendEvent(const display::Event& e) {
    Session& s = S();
    using display::EventType;
    switch (e.type) {
    case EventType::PointerMoved:
        s.pointer = e.pos;
        s.modifiers = static_cast<uint8_t>(e.modifiers);
        RouteMouse(WM_MOUSEMOVE, e, 0, false);
        break;
    case EventType::ButtonPressed:
    case EventType::ButtonReleased: {
        s.pointer = e.pos;
        s.modifiers = static_cast<uint8_t>(e.modifiers);
        if (e.button < 1 || e.button > 3)
            break;
        const bool down = e.type == EventType::ButtonPressed;
        // Button n's messages start at WM_BUTTON1DOWN + 3*(n-1). For example, button 2 press is
        // WM_BUTTON1DOWN+3 and its release is +4. Buttons outside 1-3 only update the pointer.
        const ULONG base = WM_BUTTON1DOWN + 3 * static_cast<ULONG>(e.button - 1);
        RouteMouse(down ? base : base + 1, e, static_cast<USHORT>(VK_BUTTON1 + e.button - 1), down);
        break;
    }
    case EventType::Wheel: {
        s.pointer = e.pos;
        // The wheel is not queued. It goes straight to the first window, from the hit window up to
        // just below the desktop, whose predefined class has a wheel handler. The search stops
        // there even if that window is disabled, in which case nothing happens.
        Window* w = Find(s.capture ? s.capture : HitTestDesktop(e.pos.x, e.pos.y));
        if (w && s.modal && Find(s.modal) && !IsDescendant(w, s.modal))
            break;
        for (; w && !w->isDesktop; w = Find(w->parent)) {
            if (auto wheel = PredefinedWheel(w->cls.predefined)) {
                if (IsEnabledChain(w))
                    wheel(w->hwnd, e.wheel);
                break;
            }
        }
        break;
    }
    case EventType::KeyPressed:
    case EventType::KeyReleased:
        // Keys taken by frame tracking or by frame system-key handling never reach RouteKey, and
        // s.modifiers is left as it was for them.
        if (FrameTrackKey(e))
            break;
        if (e.type == EventType::KeyPressed && FrameSystemKey(e))
            break;
        RouteKey(e);
        s.modifiers = ModsAfterKey(e.modifiers, e.key, e.type == EventType::KeyPressed);
        break;
    case EventType::CloseRequested:
        // Only the first top-level window owning the surface is handled. Frames close through
        // FrameClose, other windows get a posted WM_CLOSE.
        if (Window* d = Find(s.desktop))
            for (HWND c : d->children)
                if (Window* cw = Find(c); cw && cw->surface == e.surface) {
                    if (cw->frame)
                        FrameClose(c);
                    else
                        Post(c, WM_CLOSE, 0, 0);
                    break;
                }
        break;
    case EventType::SurfaceMoved:
    case EventType::SurfaceResized:
        if (Window* d = Find(s.desktop))
            for (HWND c : d->children)
                if (Window* cw = Find(c); cw && cw->surface == e.surface) {
                    // The backend moved or resized the surface itself, so only the matching
                    // component of the window's position is updated.
                    if (e.type == EventType::SurfaceMoved)
                        WinSetWindowPos(c, 0, e.pos.x, e.pos.y, 0, 0, SWP_MOVE);
                    else
                        WinSetWindowPos(c, 0, 0, 0, e.size.cx, e.size.cy, SWP_SIZE);
                    break;
                }
        break;
    case EventType::Exposed:
        if (Window* d = Find(s.desktop)) {
            if (d->surface == e.surface) {
                DamageWindow(d, e.area);
            } else {
                // Unlike close and move, there is no break here, so every top-level window on the
                // exposed surface is damaged.
                for (HWND c : d->children)
                    if (Window* cw = Find(c); cw && cw->surface == e.surface)
                        DamageWindow(cw, e.area);
            }
        }
        break;
    // Activates each frame window on the surface that gained focus. FocusOut does nothing.
    case EventType::FocusIn:
        if (Window* d = Find(s.desktop))
            for (HWND c : d->children)
                if (Window* cw = Find(c); cw && cw->surface == e.surface && cw->frame)
                    Activate(c, true);
        break;
    case EventType::FocusOut:
        break;
    }
}

// Sets the new focus first and records it in its frame's focusMemory. The old window then gets
// WM_SETFOCUS FALSE and the new one TRUE.
void SetFocusInternal(HWND target) {
    Session& s = S();
    const HWND old = s.focus;
    if (old == target)
        return;
    s.focus = target;
    if (Window* t = Find(target))
        if (Window* top = TopLevelOf(t); top && top->frame)
            top->frame->focusMemory = target;
    Trace("queue", "focus %08x -> %08x", old, target);
    if (Find(old))
        Send(old, WM_SETFOCUS, static_cast<MPARAM>(target), MP2(FALSE, 0));
    // The old window's handler may have moved the focus. In that case the new window gets no gain
    // message, because it no longer holds the focus.
    if (target && s.focus == target && Find(target))
        Send(target, WM_SETFOCUS, static_cast<MPARAM>(old), MP2(TRUE, 0));
}

// Moves the window to the front of the desktop's child list, syncs surface stacking and tells both
// frames. With giveFocus it then focuses, in order of preference, the frame's remembered window,
// its client, or the window itself, unless the focus is already inside it.
void Activate(HWND topHwnd, bool giveFocus) {
    Session& s = S();
    Window* top = Find(topHwnd);
    if (!top || top->isDesktop)
        return;
    const HWND old = s.active;
    if (old != topHwnd) {
        s.active = topHwnd;
        if (Window* d = Find(s.desktop)) {
            auto& c = d->children;
            c.erase(std::remove(c.begin(), c.end(), topHwnd), c.end());
            c.insert(c.begin(), topHwnd);
            SyncSurfaceOrder();
        }
        if (Find(old))
            FrameActivationChanged(old);
        FrameActivationChanged(topHwnd);
        Trace("queue", "activate %08x (was %08x)", topHwnd, old);
    }
    // Frame notifications can run window code, so the window is looked up again.
    if (!giveFocus || !(top = Find(topHwnd)))
        return;
    if (s.focus && IsDescendant(Find(s.focus), topHwnd))
        return;
    HWND target = topHwnd;
    if (top->frame) {
        Window* remembered = Find(top->frame->focusMemory);
        if (remembered && !remembered->destroying && IsShowing(remembered) &&
            IsDescendant(remembered, topHwnd))
            target = remembered->hwnd;
        else if (HWND client = WinWindowFromID(topHwnd, FID_CLIENT))
            target = client;
    }
    SetFocusInternal(target);
}

// Picks the next focus: the parent if it is usable and showing, otherwise the frame's client,
// otherwise the top-level window, otherwise none. usable rules out windows inside w and any window
// under another top-level.
void FocusLeaving(Window* w) {
    // The focus is inside w, which is being hidden or destroyed.
    Session& s = S();
    Window* top = TopLevelOf(w);
    auto usable = [&](Window* c) {
        return c && !c->destroying && !IsDescendant(c, w->hwnd) && !c->isDesktop &&
               TopLevelOf(c) == top;
    };
    HWND next = 0;
    Window* p = Find(w->parent);
    if (usable(p) && IsShowing(p)) {
        next = p->hwnd;
    } else if (top && top->frame) {
        Window* client = Find(WinWindowFromID(top->hwnd, FID_CLIENT));
        if (usable(client))
            next = client->hwnd;
        else if (usable(top))
            next = top->hwnd;
    }
    (void)s;
    SetFocusInternal(next);
}

namespace {

// Returns one message in priority order: posted, then input, then paint, then the earliest due
// timer. It returns false when none is ready. With remove false, the message is only looked at and
// stays pending.
bool TakeMessage(QMSG& m, bool remove, bool forPeek) {
    Session& s = S();
    if (s.backend) {
        // Events are routed when they are about to be taken, not all at once, so that a press
        // dispatched earlier (which may capture the mouse or move the focus) decides where the
        // following input goes. Pointer motion is read ahead so it can coalesce.
        display::Event e;
        // Reading stops once a non-move input is queued. For example, after a press is queued,
        // later events stay in the backend until the press is taken.
        while ((s.input.empty() || s.input.back().msg.msg == WM_MOUSEMOVE) &&
               s.backend->PollEvent(e))
            ProcessBackendEvent(e);
    }
    if (!s.posted.empty()) {
        m = s.posted.front();
        if (remove)
            s.posted.pop_front();
        return true;
    }
    if (!s.input.empty()) {
        InputMsg in = s.input.front();
        m = in.msg;
        if (remove) {
            s.input.pop_front();
            // Key state changes when the message is removed, so WinGetKeyState during dispatch
            // includes the message being handled.
            ApplyKeyState(in);
        }
        return true;
    }
    if (HWND pw = NextPaintWindow(forPeek)) {
        m = QMSG{};
        m.hwnd = pw;
        m.msg = WM_PAINT;
        m.time = static_cast<ULONG>(Now());
        m.ptl = s.pointer;
        if (remove && forPeek)
            Find(pw)->paintPeeked = true;
        return true;
    }
    // Everything that was waiting is painted: the screen catches up in one present per
    // top-level window, not one per painted window.
    FlushDisplay();
    const uint64_t now = Now();
    Timer* due = nullptr;
    // Picks the earliest due timer; among equal times the first in the list wins.
    for (Timer& t : s.timers)
        if (t.due <= now && (!due || t.due < due->due))
            due = &t;
    if (due) {
        m = QMSG{};
        m.hwnd = due->hwnd;
        m.msg = WM_TIMER;
        m.mp1 = MP2(due->id, 0);
        m.time = static_cast<ULONG>(now);
        m.ptl = s.pointer;
        if (remove) {
            // Missed periods are skipped and produce only one WM_TIMER. For example, due 1000,
            // interval 100 and now 1350 give missed 3 and a next due of 1400.
            const uint64_t missed = (now - due->due) / due->interval;
            due->due += (missed + 1) * due->interval;
        }
        return true;
    }
    return false;
}

// Gives the earliest timer deadline, or kNoDeadline with no timers, as the wait limit for
// WinGetMsg.
uint64_t NextTimerDue() {
    uint64_t next = display::kNoDeadline;
    for (const Timer& t : S().timers)
        next = std::min(next, t.due);
    return next;
}

} // namespace

} // namespace kova::pm::core

using namespace kova::pm;
using namespace kova::pm::core;

// The handle is checked and passed through Resolve before the synchronous send.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!FindOrFail(hwnd, "WinSendMsg"))
        return 0;
    return Send(Resolve(hwnd), msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!HasQueue())
        return Fail(FALSE, PMERR_NO_MSG_QUEUE, "WinPostMsg: no message queue");
    if (hwnd != 0 && !FindOrFail(hwnd, "WinPostMsg"))
        return FALSE;
    return Post(hwnd ? Resolve(hwnd) : 0, msg, mp1, mp2) ? TRUE : FALSE;
}

// The filter arguments are ignored. When nothing is ready it blocks in the backend until an event
// arrives or the next timer is due, then tries again. An Idle result makes up a WM_QUIT, so the
// loop returns FALSE.
BOOL WinGetMsg(HAB, QMSG* out, HWND, ULONG, ULONG) {
    Session& s = S();
    QMSG m{};
    if (!HasQueue()) {
        if (out)
            *out = QMSG{0, WM_QUIT, 0, 0, 0, {0, 0}, 0};
        return Fail(FALSE, PMERR_NO_MSG_QUEUE, "WinGetMsg: no message queue");
    }
    while (true) {
        if (TakeMessage(m, true, false))
            break;
        display::Event e;
        const auto r = s.backend->WaitEvent(e, NextTimerDue());
        if (r == display::WaitResult::Event) {
            ProcessBackendEvent(e);
        } else if (r == display::WaitResult::Idle) {
            std::fprintf(stderr, "kova: the program waits for input that can never arrive; "
                                 "ending its message loop\n");
            m = QMSG{};
            m.msg = WM_QUIT;
            break;
        }
    }
    // msgPos holds the pointer position of the message just retrieved.
    s.msgPos = m.ptl;
    if (out)
        *out = m;
    return m.msg == WM_QUIT ? FALSE : TRUE;
}

// Never blocks. Only PM_REMOVE takes the message off its queue and updates msgPos.
BOOL WinPeekMsg(HAB, QMSG* out, HWND, ULONG, ULONG, ULONG how) {
    Session& s = S();
    if (!HasQueue())
        return Fail(FALSE, PMERR_NO_MSG_QUEUE, "WinPeekMsg: no message queue");
    QMSG m{};
    if (!TakeMessage(m, how == PM_REMOVE, true))
        return FALSE;
    if (how == PM_REMOVE)
        s.msgPos = m.ptl;
    if (out)
        *out = m;
    return TRUE;
}

MRESULT WinDispatchMsg(HAB, const QMSG* m) {
    // Messages posted to handle 0, such as WM_QUIT, are not dispatched.
    if (!m || m->hwnd == 0)
        return 0;
    Window* w = Find(m->hwnd);
    if (!w)
        return 0;
    S().msgPos = m->ptl;
    if (m->msg == WM_PAINT) {
        return DeliverPaint(m->hwnd);
    }
    return Send(m->hwnd, m->msg, m->mp1, m->mp2);
}

// Intervals under 10 ms are raised to 10. A window-less timer ignores id and gets the smallest
// free id from 1 to 0x7FFF. A window timer replaces any timer with the same window and id. The
// first tick is due one interval from now.
ULONG WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG ms) {
    Session& s = S();
    if (!HasQueue())
        return Fail<ULONG>(0, PMERR_NO_MSG_QUEUE, "WinStartTimer: no message queue");
    if (hwnd) {
        Window* w = FindOrFail(hwnd, "WinStartTimer");
        if (!w)
            return 0;
        hwnd = w->hwnd;
    }
    ms = std::max<ULONG>(ms, 10);
    if (!hwnd) {
        ULONG fresh = 0;
        for (ULONG candidate = 1; candidate <= 0x7FFF && !fresh; ++candidate) {
            bool used = false;
            for (const Timer& t : s.timers)
                if (t.hwnd == 0 && t.id == candidate)
                    used = true;
            if (!used)
                fresh = candidate;
        }
        if (!fresh)
            return Fail<ULONG>(0, PMERR_INVALID_PARAMETER, "WinStartTimer: no timer id left");
        id = fresh;
    } else {
        s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                      [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                       s.timers.end());
    }
    s.timers.push_back(Timer{hwnd, id, ms, Now() + ms});
    Trace("queue", "timer %08x/%lu every %lu ms", hwnd, (unsigned long)id, (unsigned long)ms);
    return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG id) {
    Session& s = S();
    hwnd = hwnd ? Resolve(hwnd) : 0;
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end())
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinStopTimer: no such timer");
    s.timers.erase(it);
    return TRUE;
}

// Handle 0, HWND_DESKTOP and the desktop handle all mean no focus. A top-level window that may
// activate is activated without focus, because the focus is set explicitly afterward.
BOOL WinSetFocus(HWND, HWND hwnd) {
    Session& s = S();
    if (!s.initialized)
        return Fail(FALSE, PMERR_NOT_INITIALIZED, "WinSetFocus: no session");
    HWND target = 0;
    if (hwnd != 0 && hwnd != HWND_DESKTOP && hwnd != s.desktop) {
        Window* w = FindOrFail(hwnd, "WinSetFocus");
        if (!w || w->destroying)
            return FALSE;
        target = w->hwnd;
    }
    // Focusing the window that already has focus succeeds without any messages.
    if (target == s.focus)
        return TRUE;
    if (target) {
        Window* top = TopLevelOf(Find(target));
        if (top && s.active != top->hwnd && !NeverActivates(top))
            Activate(top->hwnd, false);
    }
    SetFocusInternal(target);
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    return Find(S().focus) ? S().focus : 0;
}

HWND WinQueryActiveWindow(HWND) {
    return Find(S().active) ? S().active : 0;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    Session& s = S();
    if (!s.initialized)
        return Fail(FALSE, PMERR_NOT_INITIALIZED, "WinSetCapture: no session");
    if (hwnd == 0) {
        s.capture = 0;
        return TRUE;
    }
    Window* w = FindOrFail(hwnd, "WinSetCapture");
    if (!w || w->destroying)
        return FALSE;
    s.capture = w->hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) {
    return Find(S().capture) ? S().capture : 0;
}

LONG WinGetKeyState(HWND, LONG vk) {
    Session& s = S();
    if (vk < 0 || vk > 255)
        return Fail(0, PMERR_INVALID_PARAMETER, "WinGetKeyState: unknown key");
    // Bit 0 reports the toggle. A held key also sets 0xFFFF8000, so the result is negative. For
    // example, Caps Lock on and held gives 0xFFFF8001.
    LONG r = s.keyToggled[vk] ? 1 : 0;
    if (s.keyDown[vk])
        r |= static_cast<LONG>(0xFFFF8000u);
    return r;
}

BOOL WinQueryPointerPos(HWND, POINTL* point) {
    if (!point)
        return FALSE;
    *point = S().pointer;
    return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL) {
    if (id < SPTR_ARROW || id > SPTR_SIZENS)
        return Fail<HPOINTER>(0, PMERR_INVALID_PARAMETER, "WinQuerySysPointer: unknown pointer");
    // System pointer handles are the id offset by SPTR_HANDLE_BASE, and WinSetPointer subtracts it
    // again.
    return SPTR_HANDLE_BASE + static_cast<HPOINTER>(id);
}

BOOL WinSetPointer(HWND, HPOINTER pointer) {
    Session& s = S();
    if (pointer != 0 && (pointer <= SPTR_HANDLE_BASE || pointer > SPTR_HANDLE_BASE + SPTR_SIZENS))
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinSetPointer: invalid pointer handle");
    s.pointerShape = pointer;
    // The counter lets WinDefWindowProc see that the program set a pointer during the current
    // mouse move.
    ++s.setPointerCount;
    if (s.backend)
        s.backend->SetPointerShape(pointer ? pointer - SPTR_HANDLE_BASE : 0);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    return S().pointerShape;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    Session& s = S();
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_PAINT:
        ValidateAll(w);
        return 0;
    case WM_CLOSE:
        Post(0, WM_QUIT, 0, 0);
        return 0;
    case WM_MOUSEMOVE:
        // Sets the arrow only if no pointer was set since this move's Send began, or when no Send
        // is in progress. For example, a procedure that sets a sizing pointer and then calls this
        // keeps its pointer.
        if (s.mouseMoveMarks.empty() || s.mouseMoveMarks.back() == s.setPointerCount) {
            const HPOINTER arrow = SPTR_HANDLE_BASE + SPTR_ARROW;
            const uint64_t keep = s.setPointerCount;
            WinSetPointer(HWND_DESKTOP, arrow);
            s.setPointerCount = keep; // the default shape does not count as the program's
        }
        return TRUE;
    case WM_MENUSELECT:
        return TRUE;
    default:
        return 0;
    }
}

namespace kova::pm {

// RouteKey offers keys to this hook before queuing them.
void SetFrameKeyHook(FrameKeyHook hook) {
    core::S().frameKeyHook = hook;
}

// While the grab window exists, RouteKey sends keys to it instead of the focus window.
void SetKeyboardGrab(HWND hwnd) {
    core::S().keyboardGrab = core::Resolve(hwnd);
}

HWND QueryKeyboardGrab() {
    core::Session& s = core::S();
    return core::Find(s.keyboardGrab) ? s.keyboardGrab : 0;
}

// While the modal window exists, mouse, wheel and key input aimed outside its subtree is dropped.
void SetModalWindow(HWND hwnd) {
    core::S().modal = core::Resolve(hwnd);
}

HWND QueryModalWindow() {
    core::Session& s = core::S();
    return core::Find(s.modal) ? s.modal : 0;
}

} // namespace kova::pm

// The in-process test hooks.

#include "platform/testing.h"

#include "platform/core/wm.h"

#include <cstring>

using namespace kova::pm;
using namespace kova::pm::core;

namespace {

// Set by every PlxInjectKey, including releases, so a release with 0 clears it. Each pointer and
// button event copies it, and PlxInjectText types with it. PlxOpenHeadless resets it to 0.
ULONG heldModifiers = 0;
// One bit per pressed button at 1u << button, so only bits 1 to 3 are used. A press sets the bit
// and a release clears it.
ULONG heldButtons = 0;
// ButtonPressed and ButtonReleased events take their position from here, so a button injected
// before any move lands at 0,0.
POINTL injectedPointer{0, 0}; // where the injected events leave the pointer

// Prefers the session's backend and otherwise falls back to ActiveDisplay. Answers null when
// neither exists, and every hook that calls it then answers FALSE or 0.
display::Backend* Backend() {
    if (S().backend)
        return S().backend;
    return display::ActiveDisplay();
}

// Fails only when no backend is found. Otherwise the event goes to that backend's Inject.
bool Inject(display::Event e) {
    display::Backend* b = Backend();
    if (!b)
        return false;
    b->Inject(e);
    return true;
}

} // namespace

// Refused once a session is initialized. The injected modifiers, buttons and pointer are reset
// before opening, so state left from an earlier display does not leak into events sent to the new
// one. virtualClock must be true for PlxAdvanceClock to work.
BOOL PlxOpenHeadless(LONG width, LONG height) {
    if (S().initialized)
        return FALSE;
    display::DisplayOptions options;
    options.kind = "headless";
    options.screen = SIZEL{width, height};
    options.virtualClock = true;
    heldModifiers = 0;
    heldButtons = 0;
    injectedPointer = POINTL{0, 0};
    return display::OpenDisplayWith(options) ? TRUE : FALSE;
}

BOOL PlxInjectPointerMove(LONG x, LONG y) {
    display::Event e;
    e.type = display::EventType::PointerMoved;
    e.pos = POINTL{x, y};
    e.modifiers = heldModifiers;
    // The pointer is recorded before injecting, so it moves even when no backend exists and the
    // call answers FALSE.
    injectedPointer = e.pos;
    return Inject(e) ? TRUE : FALSE;
}

BOOL PlxInjectButton(LONG button, BOOL down) {
    // Only buttons 1 to 3 are accepted, and nothing is recorded for any other value.
    if (button < 1 || button > 3)
        return FALSE;
    display::Event e;
    e.type = down ? display::EventType::ButtonPressed : display::EventType::ButtonReleased;
    e.pos = injectedPointer;
    e.button = button;
    e.modifiers = heldModifiers;
    if (down)
        heldButtons |= 1u << button;
    else
        heldButtons &= ~(1u << button);
    return Inject(e) ? TRUE : FALSE;
}

BOOL PlxInjectClick(LONG x, LONG y, LONG button) {
    // The && chain stops at the first failure. A failed move sends no press, and a failed press
    // sends no release.
    return PlxInjectPointerMove(x, y) && PlxInjectButton(button, TRUE) &&
                   PlxInjectButton(button, FALSE)
               ? TRUE
               : FALSE;
}

BOOL PlxInjectKey(ULONG vk, const char* text, ULONG modifiers, BOOL down) {
    display::Event e;
    e.type = down ? display::EventType::KeyPressed : display::EventType::KeyReleased;
    e.key = vk;
    // Text longer than e.text minus one byte is cut short.
    if (text)
        std::strncpy(e.text, text, sizeof e.text - 1);
    e.modifiers = modifiers;
    heldModifiers = modifiers;
    return Inject(e) ? TRUE : FALSE;
}

BOOL PlxInjectText(const char* text) {
    if (!text)
        return FALSE;
    for (const char* p = text; *p; ++p) {
        char one[2] = {*p, 0};
        ULONG vk = 0;
        if (*p == '\n')
            vk = VK_NEWLINE;
        else if (*p == '\t')
            vk = VK_TAB;
        else if (*p == ' ')
            vk = VK_SPACE;
        // Enter and Tab carry only their virtual key and no text. A space carries VK_SPACE and "
        // ", and any other character carries vk 0 and itself. For example, "a\n" sends key(0,"a")
        // down and up, then key(VK_NEWLINE,NULL) down and up. Failure stops at the current
        // character, and earlier keys stay injected.
        if (!PlxInjectKey(vk, vk && vk != VK_SPACE ? nullptr : one, heldModifiers, TRUE) ||
            !PlxInjectKey(vk, vk && vk != VK_SPACE ? nullptr : one, heldModifiers, FALSE))
            return FALSE;
    }
    return TRUE;
}

LONG PlxPumpUntilIdle(LONG maxMessages, BOOL* quit) {
    if (quit)
        *quit = FALSE;
    Session& s = S();
    LONG n = 0;
    QMSG m{};
    // Peeking without removing lets a WM_QUIT be seen and taken out without being dispatched. With
    // maxMessages at 0 or below, nothing is dispatched, but the display is still flushed.
    while (n < maxMessages && WinPeekMsg(s.hab, &m, 0, 0, 0, PM_NOREMOVE)) {
        if (m.msg == WM_QUIT) {
            WinPeekMsg(s.hab, &m, 0, 0, 0, PM_REMOVE);
            if (quit)
                *quit = TRUE;
            break;
        }
        // WinGetMsg semantics for the removal, so a window that does not validate is still
        // painted again rather than skipped by the peek rule.
        WinGetMsg(s.hab, &m, 0, 0, 0);
        WinDispatchMsg(s.hab, &m);
        ++n;
    }
    // Runs after every pump, including one that dispatched nothing.
    FlushDisplay();
    return n;
}

BOOL PlxAdvanceClock(ULONG ms) {
    display::Backend* b = Backend();
    // FALSE when there is no backend or when the backend's AdvanceClock refuses.
    return b && b->AdvanceClock(ms) ? TRUE : FALSE;
}

ULONG PlxClock() {
    display::Backend* b = Backend();
    // The backend's Now is narrowed to ULONG. The result is 0 without a backend.
    return b ? static_cast<ULONG>(b->Now()) : 0;
}

BOOL PlxSetIdleHook(std::function<bool()> hook) {
    display::Backend* b = Backend();
    if (!b)
        return FALSE;
    if (!hook) {
        b->SetIdleHook(nullptr);
        return TRUE;
    }
    // Adapts the bool hook to the backend's idle callback and ignores its uint64_t argument. true
    // maps to Acted and false to Nothing.
    b->SetIdleHook([hook = std::move(hook)](uint64_t) {
        return hook() ? display::IdleAnswer::Acted : display::IdleAnswer::Nothing;
    });
    return TRUE;
}

namespace {

// Asked through the window calls: a class may keep the text itself.
bool HasText(HWND hwnd, const char* text) {
    // Different lengths are rejected before any text is read. The text comes from
    // WinQueryWindowText, so a class that keeps its own text is asked for it.
    const size_t n = std::strlen(text);
    if (WinQueryWindowTextLength(hwnd) != static_cast<LONG>(n))
        return false;
    std::string s(n, '\0');
    WinQueryWindowText(hwnd, static_cast<LONG>(n + 1), s.data());
    return s == text;
}

HWND FindBelow(Window* w, const char* text, CLASS cls) {
    // Each child is tested before its own children are searched, which gives the depth-first order
    // of the header. The parent itself is never a match.
    for (HWND c : w->children) {
        Window* cw = Find(c);
        // Handles in the child list that no longer resolve are skipped.
        if (!cw)
            continue;
        bool classOk = true;
        if (cls) {
            // A predefined class is matched by its number. Any other class name matches only a
            // window that is not predefined and has that exact name.
            if (ULONG n = PredefinedClassNumber(cls))
                classOk = cw->cls.predefined == n;
            else
                classOk = cw->cls.predefined == 0 && cw->cls.name == cls;
        }
        if (classOk && (!text || HasText(c, text)))
            return c;
        if (HWND h = FindBelow(cw, text, cls))
            return h;
    }
    return 0;
}

} // namespace

HWND PlxFindWindow(HWND parent, const char* text, CLASS cls) {
    Window* p = Find(parent);
    return p ? FindBelow(p, text, cls) : 0;
}

HWND PlxWindowFromPoint(LONG x, LONG y) {
    // The result is whatever HitTestDesktop answers for the desktop point.
    return HitTestDesktop(x, y);
}

ULONG PlxPointerShape() {
    display::Backend* b = Backend();
    return b ? b->PointerShape() : 0;
}

BOOL PlxCaptureDesktop(display::Picture* picture) {
    display::Backend* b = Backend();
    if (!b || !picture)
        return FALSE;
    // Flushes the display the same way the pump does before asking the backend for the screen.
    FlushDisplay();
    return b->CaptureScreen(*picture) ? TRUE : FALSE;
}

BOOL PlxCaptureWindow(HWND hwnd, display::Picture* picture) {
    Window* w = Find(hwnd);
    if (!w || !picture)
        return FALSE;
    std::vector<uint32_t> pixels;
    // Built from the window tree by ComposeWindow, not from the backend, so no backend is needed.
    // The picture takes the window's cx and cy as its size.
    ComposeWindow(w, pixels);
    picture->width = w->cx;
    picture->height = w->cy;
    picture->pixels = std::move(pixels);
    return TRUE;
}

LONG PlxBeepCount() {
    display::Backend* b = Backend();
    return b ? static_cast<LONG>(b->BeepLog().size()) : 0;
}

BOOL PlxQueryBeep(LONG index, ULONG* frequency, ULONG* duration) {
    display::Backend* b = Backend();
    // Indexes outside the log are refused. Output pointers given as null are skipped.
    if (!b || index < 0 || static_cast<size_t>(index) >= b->BeepLog().size())
        return FALSE;
    if (frequency)
        *frequency = b->BeepLog()[index].frequency;
    if (duration)
        *duration = b->BeepLog()[index].duration;
    return TRUE;
}

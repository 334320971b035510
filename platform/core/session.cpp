// Session, message queue, classes, error records and process calls.

#include "platform/controls/controls.h"
#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace kova::pm::core {

// Every call returns the same object, created on the first call and never deleted.
Session& S() {
    static Session* session = new Session; // outlives static destructors of programs and tests
    return *session;
}

// HWND_DESKTOP stands for the desktop, and 0 or an unknown handle gives null. A two-entry cache of
// recent lookups sits in front of the map: a hit on the second slot swaps it to the front, and a
// map hit pushes the old front to the second slot. Removing a window calls ForgetRecent
// (WinDestroyWindow and ResetSession both do), so the cache never returns a pointer to a freed
// window.
Window* Find(HWND hwnd) {
    Session& s = S();
    if (hwnd == HWND_DESKTOP)
        hwnd = s.desktop;
    if (hwnd == 0)
        return nullptr;
    if (hwnd == s.recent[0].hwnd)
        return s.recent[0].window;
    if (hwnd == s.recent[1].hwnd) {
        std::swap(s.recent[0], s.recent[1]);
        return s.recent[0].window;
    }
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end())
        return nullptr;
    s.recent[1] = s.recent[0];
    s.recent[0] = Session::Recent{hwnd, it->second.get()};
    return s.recent[0].window;
}

// Same as Find, but a handle that does not resolve also records PMERR_INVALID_HWND with the
// caller's name in the message; the caller still tests the result.
Window* FindOrFail(HWND hwnd, const char* call) {
    Window* w = Find(hwnd);
    if (!w) {
        std::string m = std::string(call) + ": invalid window handle";
        SetError(SEVERITY_ERROR, PMERR_INVALID_HWND, m.c_str());
    }
    return w;
}

// Maps HWND_DESKTOP to the desktop handle without checking that any handle exists.
HWND Resolve(HWND hwnd) {
    return hwnd == HWND_DESKTOP ? S().desktop : hwnd;
}

// True only after WinInitialize and WinCreateMsgQueue have both succeeded; WinCreateWindow
// requires it.
bool HasQueue() {
    return S().initialized && S().hmq != 0;
}

namespace {

// The desktop handles every message the default way.
MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns every session field to its empty state. The recent cache is forgotten right after the
// window map is cleared because it holds raw pointers into it.
void ResetSession() {
    Session& s = S();
    s.windows.clear();
    s.ForgetRecent();
    s.desktop = 0;
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.timers.clear();
    s.focus = s.capture = s.active = 0;
    s.keyboardGrab = s.modal = 0;
    std::memset(s.keyDown, 0, sizeof s.keyDown);
    std::memset(s.keyToggled, 0, sizeof s.keyToggled);
    s.modifiers = 0;
    s.mouseMoveMarks.clear();
    s.lastPressButton = 0;
    s.lastPressTarget = 0;
    s.paintSpaces.clear();
    s.getSpaces.clear();
    s.hmq = 0;
    s.hab = 0;
    s.backend = nullptr;
    s.initialized = false;
}

} // namespace

} // namespace kova::pm::core

using namespace kova::pm;
using namespace kova::pm::core;

// Opens the session once; a later call returns the same anchor. It reuses an active display or
// opens one, and fails with PMERR_DISPLAY_UNAVAILABLE and 0 when neither works. It then issues the
// anchor, builds a desktop window of screen size with a surface shown at once and fully damaged so
// it is presented, and registers the standard controls.
HAB WinInitialize(ULONG) {
    Session& s = S();
    if (s.initialized)
        return s.hab;
    std::string error;
    display::Backend* backend = display::ActiveDisplay();
    if (!backend)
        backend = display::OpenDisplay(&error);
    if (!backend) {
        // Uses the reason given by OpenDisplay when there is one, else "no display".
        std::string m = "WinInitialize: " + (error.empty() ? "no display" : error);
        SetError(SEVERITY_ERROR, PMERR_DISPLAY_UNAVAILABLE, m.c_str());
        return 0;
    }
    s.backend = backend;
    s.initialized = true;
    s.hab = IssueHandle();
    auto desk = std::make_unique<Window>();
    desk->hwnd = IssueHandle();
    desk->isDesktop = true;
    desk->cls.name = "#desktop";
    desk->proc = DesktopProc;
    desk->cls.proc = DesktopProc;
    desk->style = WS_VISIBLE;
    SIZEL screen = backend->ScreenSize();
    desk->cx = screen.cx;
    desk->cy = screen.cy;
    // Filled once with its colour; a backend that never shows the desktop gets no picture of it.
    if (backend->ShowsDesktop())
        desk->pixels.assign(static_cast<size_t>(screen.cx) * static_cast<size_t>(screen.cy),
                            kDesktopColor);
    desk->surface =
        backend->CreateSurface(display::SurfaceKind::Desktop, RECTL{0, 0, screen.cx, screen.cy});
    backend->ShowSurface(desk->surface);
    desk->surfaceShown = true;
    s.desktop = desk->hwnd;
    Window* d = desk.get();
    // The map takes ownership of the desktop; d stays valid because the map keeps the object
    // alive.
    s.windows.emplace(d->hwnd, std::move(desk));
    DamageWhole(d);
    s.pointerShape = SPTR_HANDLE_BASE + SPTR_ARROW;
    controls::RegisterStandardControls();
    Trace("queue", "session opened on %s display %ldx%ld", backend->Name(), (long)screen.cx,
          (long)screen.cy);
    return s.hab;
}

// Only the session's own anchor is accepted. inTerminate stays set while all windows are
// destroyed. The desktop surface is destroyed before ResetSession, because ResetSession clears the
// backend pointer; the display is closed last.
BOOL WinTerminate(HAB hab) {
    Session& s = S();
    if (!s.initialized || hab != s.hab)
        return Fail(FALSE, PMERR_NOT_INITIALIZED, "WinTerminate: no such session");
    s.inTerminate = true;
    DestroyAllWindows();
    if (Window* d = Find(s.desktop)) {
        if (d->surface && s.backend)
            s.backend->DestroySurface(d->surface);
    }
    s.inTerminate = false;
    ResetSession();
    display::CloseDisplay();
    return TRUE;
}

// One queue per session: a second call fails with PMERR_QUEUE_EXISTS.
HMQ WinCreateMsgQueue(HAB hab, LONG) {
    Session& s = S();
    if (!s.initialized || hab != s.hab)
        return Fail<HMQ>(0, PMERR_NOT_INITIALIZED, "WinCreateMsgQueue: invalid anchor block");
    if (s.hmq)
        return Fail<HMQ>(0, PMERR_QUEUE_EXISTS, "WinCreateMsgQueue: the queue already exists");
    s.hmq = IssueHandle();
    return s.hmq;
}

// The windows go first, and timers and both message lists are cleared after, so anything posted
// while the windows were being destroyed is discarded as well.
BOOL WinDestroyMsgQueue(HMQ hmq) {
    Session& s = S();
    if (!s.initialized || hmq == 0 || hmq != s.hmq)
        return Fail(FALSE, PMERR_NO_MSG_QUEUE, "WinDestroyMsgQueue: invalid queue");
    DestroyAllWindows();
    s.timers.clear();
    s.posted.clear();
    s.input.clear();
    s.hmq = 0;
    return TRUE;
}

// A second registration under the same name replaces the first. Predefined class names and empty
// names are refused.
BOOL WinRegisterClass(HAB hab, const char* name, PFNWP proc, ULONG classStyle, ULONG) {
    Session& s = S();
    if (!s.initialized || hab != s.hab)
        return Fail(FALSE, PMERR_NOT_INITIALIZED, "WinRegisterClass: invalid anchor block");
    if (!name || !proc || PredefinedClassNumber(name) != 0 || !*name)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinRegisterClass: no class name or procedure");
    ClassInfo info;
    info.name = name;
    info.proc = proc;
    info.style = classStyle;
    s.classes[info.name] = info;
    return TRUE;
}

// Builds one calloc block: the ERRINFO, then a one-entry ULONG offset array at offaoffszMsg, then
// the NUL-terminated message, whose offset that entry holds. For example, with a 24-byte ERRINFO
// the array sits at 24 and the text at 28. Returns null when no error is recorded or the
// allocation fails; WinFreeErrorInfo releases the block with std::free.
ERRINFO* WinGetErrorInfo(HAB) {
    ULONG id = 0;
    const char* message = nullptr;
    if (!TakeLastError(id, message))
        return nullptr;
    const size_t textLen = std::strlen(message) + 1;
    const size_t offOffsets = sizeof(ERRINFO);
    const size_t offText = offOffsets + sizeof(ULONG);
    auto* info = static_cast<ERRINFO*>(std::calloc(1, offText + textLen));
    if (!info)
        return nullptr;
    info->cbFixedErrInfo = sizeof(ERRINFO);
    info->idError = id;
    info->cDetailLevel = 1;
    info->offaoffszMsg = static_cast<ULONG>(offOffsets);
    info->offBinaryData = 0;
    const ULONG textOffset = static_cast<ULONG>(offText);
    std::memcpy(reinterpret_cast<char*>(info) + offOffsets, &textOffset, sizeof textOffset);
    std::memcpy(reinterpret_cast<char*>(info) + offText, message, textLen);
    return info;
}

// Pairs with the calloc in WinGetErrorInfo; a null pointer answers FALSE.
BOOL WinFreeErrorInfo(ERRINFO* info) {
    if (!info)
        return FALSE;
    std::free(info);
    return TRUE;
}

// The recorded error's id, or 0 when none is recorded; the message is fetched and ignored.
ULONG WinGetLastError(HAB) {
    ULONG id = 0;
    const char* message = nullptr;
    return TakeLastError(id, message) ? id : 0;
}

// Both out-pointers receive static blocks that live for the whole program, so callers must not
// free them; the process ids are read again on each call. Either pointer may be null.
ULONG DosGetInfoBlocks(TIB** tib, PIB** pib) {
    static TIB threadInfo{1, 0};
    static PIB processInfo{};
    processInfo.pib_ulpid = static_cast<ULONG>(getpid());
    processInfo.pib_ulppid = static_cast<ULONG>(getppid());
    if (tib)
        *tib = &threadInfo;
    if (pib)
        *pib = &processInfo;
    return NO_ERROR;
}

// Frequencies outside 37..32767 Hz are refused before any display is asked. Without an active
// display the call does nothing and still returns NO_ERROR.
ULONG DosBeep(ULONG frequencyHz, ULONG durationMs) {
    if (frequencyHz < 37 || frequencyHz > 32767)
        return ERROR_INVALID_FREQUENCY;
    if (display::Backend* b = display::ActiveDisplay())
        b->Beep(frequencyHz, durationMs);
    return NO_ERROR;
}

namespace kova::pm {

// The out vector is cleared first, so a failed call never leaves old rectangles in it. A window
// being destroyed, or one that WindowView cannot place, gets an empty surface; the result still
// tells a live handle (true) from an unknown one (false).
bool QueryWindowSurface(HWND hwnd, WindowSurface& surface, std::vector<RECTL>* visible) {
    if (visible)
        visible->clear();
    Window* w = Find(hwnd);
    if (!w || w->destroying || !WindowView(w, surface)) {
        surface = WindowSurface{};
        return w != nullptr;
    }
    if (visible)
        VisibleRegion(w, true, *visible);
    return true;
}

// For a transparent window, ink grows to the bounding box of everything drawn so far; the area is
// then damaged for recomposition. Unknown handles are ignored.
void NoteSurfaceDrawn(HWND hwnd, const RECTL& area) {
    if (Window* w = Find(hwnd)) {
        if (w->transparent)
            w->ink = RectUnion(w->ink, area);
        DamageWindow(w, area);
    }
}

} // namespace kova::pm

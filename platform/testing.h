#ifndef KOVA_PLATFORM_TESTING_H
#define KOVA_PLATFORM_TESTING_H

// In-process test hooks of the window system: open a headless display, inject input, pump the
// queue until idle, find windows, read state and take pictures of the desktop or of one window.
// Every hook works on whichever backend is open; injected events go through the same path as
// real ones.

#include "platform/display/picture.h"
#include "platform/pm.h"

#include <functional>

// Modifier bits for injected keys (the keys held down).
constexpr ULONG PLX_SHIFT = 0x1;
constexpr ULONG PLX_CTRL = 0x2;
constexpr ULONG PLX_ALT = 0x4;

// Opens a headless display with a virtual clock for the session that WinInitialize opens next
// (replacing any open display). FALSE when a session is already open.
BOOL PlxOpenHeadless(LONG width, LONG height);

// Pointer motion and buttons in desktop coordinates (1 left, 2 right, 3 middle).
BOOL PlxInjectPointerMove(LONG x, LONG y);
BOOL PlxInjectButton(LONG button, BOOL down);
// Move, press and release.
BOOL PlxInjectClick(LONG x, LONG y, LONG button);
// A key press or release: virtual key (VK_*, 0 for a plain character), the code page 850
// character(s) it types (may be NULL) and the modifiers held (PLX_*).
BOOL PlxInjectKey(ULONG vk, const char* text, ULONG modifiers, BOOL down);
// Presses and releases a key for each character of text ('\n' is Enter, '\t' Tab).
BOOL PlxInjectText(const char* text);

// Takes and dispatches messages (WinPeekMsg with PM_REMOVE, then WinDispatchMsg) until none is
// left or `maxMessages` were dispatched; answers the number dispatched. A WM_QUIT is not
// dispatched: it ends the pump and sets *quit (when given).
LONG PlxPumpUntilIdle(LONG maxMessages, BOOL* quit);

// Moves the virtual clock forward (timers become due); FALSE on a real clock.
BOOL PlxAdvanceClock(ULONG ms);
// Milliseconds of the display's clock.
ULONG PlxClock();

// Called each time the program waits for input with nothing queued; answers whether it did
// something. An empty function removes the hook.
BOOL PlxSetIdleHook(std::function<bool()> hook);

// The first window below parent (depth first, z-order from the top) whose text equals `text`
// (NULL: any) and whose class is `cls` (NULL: any); 0 if none.
HWND PlxFindWindow(HWND parent, const char* text, CLASS cls);
// The window under a desktop point, as the mouse input would hit it.
HWND PlxWindowFromPoint(LONG x, LONG y);

// The pointer shape shown (SPTR_* id, 0 hidden), as the backend has it.
ULONG PlxPointerShape();

// Pictures: the whole screen as shown, or one window with its descendants (window size).
BOOL PlxCaptureDesktop(kova::pm::display::Picture* picture);
BOOL PlxCaptureWindow(HWND hwnd, kova::pm::display::Picture* picture);

// The beeps heard so far: count, and one of them.
LONG PlxBeepCount();
BOOL PlxQueryBeep(LONG index, ULONG* frequency, ULONG* duration);

#endif

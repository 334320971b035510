#ifndef KOVA_PLATFORM_GPI_PS_CREATE_H
#define KOVA_PLATFORM_GPI_PS_CREATE_H

// How the window manager makes and ends presentation spaces (WinGetPS, WinBeginPaint,
// WinEndPaint, WinReleasePS are the public faces of these).

#include "platform/pm_base.h"

#include <cstddef>

namespace kova::pm {

// A new space with default attributes drawing into hwnd's surface (HWND_DESKTOP accepted).
// With `paintClip`, drawing is also clipped to the union of those rectangles (window coordinates,
// half-open), as for a space handed out by WinBeginPaint. 0 when hwnd is not a live window.
HPS CreateWindowPS(HWND hwnd, const RECTL* paintClip, size_t clipCount);

// Frees the space with its logical fonts and regions; works after its window was destroyed.
BOOL DestroyWindowPS(HPS hps);

// The window a live space draws into, or 0.
HWND WindowOfPS(HPS hps);

} // namespace kova::pm

#endif

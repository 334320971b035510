#ifndef KOVA_PLATFORM_CORE_SURFACE_H
#define KOVA_PLATFORM_CORE_SURFACE_H

// What the window manager offers the rasterizer: every window (the desktop included) keeps a
// retained pixel buffer of its own size; drawing through a presentation space changes only that
// buffer, and the window manager composes the buffers onto the screen (children over parents,
// siblings in z-order). A presentation space holds a window handle, never a buffer pointer, and
// asks for the buffer at every drawing call, because windows are resized and destroyed.

#include "platform/pm_base.h"

#include <cstdint>

namespace kova::pm {

// Pixels are 0x00RRGGBB. Row 0 is the window's TOP row, so window coordinate (x, y) (origin at
// the bottom-left pixel, y upwards) lives at pixels[(height - 1 - y) * stride + x].
struct WindowSurface {
    uint32_t* pixels = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0; // in pixels
};

// The buffer of a live window (HWND_DESKTOP accepted); false for a stale or forged handle.
bool QueryWindowSurface(HWND hwnd, WindowSurface& surface);

// Tells the window manager that the half-open rectangle `area` (window coordinates) of hwnd's
// buffer changed, so the screen is recomposed and presented there.
void NoteSurfaceDrawn(HWND hwnd, const RECTL& area);

} // namespace kova::pm

#endif

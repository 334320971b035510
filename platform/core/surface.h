#ifndef KOVA_PLATFORM_CORE_SURFACE_H
#define KOVA_PLATFORM_CORE_SURFACE_H

// What the window manager offers the rasterizer: each top-level window (and the desktop) has one
// pixel buffer, and every window of its tree draws straight into it, clipped to the part of the
// window that can be seen (children cover their parents, siblings cover in z-order). A
// presentation space holds a window handle, never a buffer pointer, and asks for the buffer and
// the visible region at every drawing call, because windows move, are resized and destroyed.

#include "platform/pm_base.h"

#include <cstdint>
#include <vector>

namespace kova::pm {

// Pixels are 0x00RRGGBB. Row 0 is the window's TOP row, so window coordinate (x, y) (origin at
// the bottom-left pixel, y upwards) lives at pixels[(height - 1 - y) * stride + x].
struct WindowSurface {
    uint32_t* pixels = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0; // in pixels
};

// The row length, in pixels, of a drawing buffer `width` pixels wide. Rows a multiple of 512
// bytes apart start in a few sets of the processor's caches only, so the rows of a box evict each
// other as it is filled (a 1024-pixel window fills 64x64 five times slower); such a buffer gets one
// cache line more per row, and its rows then start in every set in turn.
constexpr LONG BufferStride(LONG width) {
    return width >= 128 && width % 128 == 0 ? width + 16 : width;
}

// The part of the buffer a live window draws into (HWND_DESKTOP accepted): the window's size,
// its origin at the window's place in the buffer, rows `stride` pixels apart. When `visible` is
// given it receives the window's visible region (disjoint half-open rectangles, window
// coordinates); only those pixels may be read or written. False for a stale or forged handle.
bool QueryWindowSurface(HWND hwnd, WindowSurface& surface, std::vector<RECTL>* visible = nullptr);

// Tells the window manager that the half-open rectangle `area` (window coordinates) of hwnd's
// buffer changed, so the screen is recomposed and presented there.
void NoteSurfaceDrawn(HWND hwnd, const RECTL& area);

} // namespace kova::pm

#endif

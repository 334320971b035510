// The display device and its capabilities.

#include "platform/core/handles.h"
#include "platform/core/surface.h"
#include "platform/display/backend.h"
#include "platform/gpi/gpi_internal.h"

#include <cmath>

using namespace kova::pm;

namespace {

// One display device per run, issued on first use.
HDC DisplayDevice() {
    // Issued on the first call; every later call returns the same handle.
    static HDC device = IssueHandle();
    return device;
}

LONG Capability(LONG index) {
    switch (index) {
    case CAPS_WIDTH:
    case CAPS_HEIGHT: {
        SIZEL size{0, 0};
        // The size comes from the active display backend when there is one, otherwise from the
        // desktop window surface. It is 0 x 0 when neither is available.
        if (display::Backend* b = display::ActiveDisplay()) {
            size = b->ScreenSize();
        } else {
            WindowSurface desktop;
            if (QueryWindowSurface(HWND_DESKTOP, desktop))
                size = SIZEL{desktop.width, desktop.height};
        }
        return index == CAPS_WIDTH ? size.cx : size.cy;
    }
    case CAPS_HORIZONTAL_RESOLUTION:
    case CAPS_VERTICAL_RESOLUTION:
        // Pixels per metre are dpi * 10000 / 254. For example, 96 dpi gives 3780.
        return static_cast<LONG>(std::lround(DeviceDpi() * 10000.0 / 254.0));
    case CAPS_COLORS:
        return 16777216;
    case CAPS_COLOR_BITCOUNT:
        return 24;
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES:
        // Font resolution is given directly in dots per inch.
        return DeviceDpi();
    // Every other index answers 0, so a query over any range still succeeds.
    default:
        return 0;
    }
}

} // namespace

HDC GpiQueryDevice(HPS hps) {
    if (!gpi::RequirePS(hps, "GpiQueryDevice"))
        return 0;
    return DisplayDevice();
}

BOOL DevQueryCaps(HDC hdc, LONG first, LONG count, LONG* values) {
    if (hdc == 0 || hdc != DisplayDevice())
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "DevQueryCaps: invalid device");
    if (count < 0 || first < 0 || (count > 0 && !values))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "DevQueryCaps: invalid range");
    // Each index from first to first + count - 1 is answered independently.
    for (LONG i = 0; i < count; ++i)
        values[i] = Capability(first + i);
    return TRUE;
}

#ifndef KOVA_DISPLAY_PICTURE_H
#define KOVA_DISPLAY_PICTURE_H

// A picture of the screen or of a window, as tests and scripts read it back.

#include "platform/pm_base.h"

#include <cstdint>
#include <vector>

namespace kova::pm::display {

// Pixels are 0x00RRGGBB, row 0 is the TOP row (the order of image files), no padding:
// pixel (x, row) is pixels[row * width + x]. Window coordinate (x, y) is row height - 1 - y.
struct Picture {
    LONG width = 0;
    LONG height = 0;
    std::vector<uint32_t> pixels;

    void Reset(LONG w, LONG h, uint32_t fill = 0) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    }
    // Window coordinates (bottom-left origin); 0 outside the picture.
    uint32_t At(LONG x, LONG y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

} // namespace kova::pm::display

#endif

#ifndef KOVA_PLATFORM_FONTS_TEXT_MASK_H
#define KOVA_PLATFORM_FONTS_TEXT_MASK_H

// A line of text turned into one coverage mask, so that overlapping glyphs combine with the
// destination once, whatever the mix.

#include "platform/fonts/glyphs.h"
#include "platform/pm_base.h"

#include <cstdint>
#include <vector>

namespace kova::pm::fonts {

struct TextMask {
    // Window pixel of the mask's top-left corner; rows go down.
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    std::vector<uint8_t> coverage; // width * height, top row first
};

// Renders count bytes starting with the pen at `start` (the first row above the baseline).
// Only the part inside `bounds` (half-open window rectangle) is kept, so huge texts cost only
// what is visible. Underscore and strike-out lines run over the whole advance.
TextMask RenderTextMask(RealisedFont& font, POINTL start, const char* text, size_t count,
                        bool underscore, bool strikeout, const RECTL& bounds);

} // namespace kova::pm::fonts

#endif

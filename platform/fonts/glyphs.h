#ifndef KOVA_PLATFORM_FONTS_GLYPHS_H
#define KOVA_PLATFORM_FONTS_GLYPHS_H

// Faces realised at a size through FreeType: hinted glyphs with whole-pixel advances, cached
// per code page 850 byte, and the metrics reported for them. Measuring and drawing use the same
// cached advances, so a text box always matches what is drawn.

#include "platform/fonts/catalogue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kova::pm::fonts {

// A rendered glyph: 8-bit coverage rows, top row first. The bitmap's top-left pixel lies `left`
// columns right of the pen position and its top row `top - 1` rows above the baseline row
// (the baseline row is the first row above the baseline, where the pen position sits).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// Pixel metrics of a realised font.
struct FontSizeMetrics {
    int emWidth = 0;
    int emHeight = 0;
    int ascender = 0;  // ceil of the scaled design ascender
    int descender = 0; // positive
    int lineGap = 0;
    int xHeight = 0;
    int averageWidth = 0;
    int maxAdvance = 0;
    int underscoreSize = 1;
    int underscorePosition = 1; // rows below the baseline
    int strikeoutSize = 1;
    int strikeoutPosition = 1; // rows above the baseline
    bool fixedPitch = false;
};

class RealisedFont {
public:
    RealisedFont(const ResolvedFace& face, int emWidth, int emHeight);
    ~RealisedFont();
    RealisedFont(const RealisedFont&) = delete;
    RealisedFont& operator=(const RealisedFont&) = delete;

    bool Valid() const { return size_ != nullptr; }
    const FontSizeMetrics& Metrics() const { return metrics_; }
    const Glyph& GlyphOf(unsigned char byte);
    // Sum of the advances of the bytes.
    long Advance(const char* text, size_t count);

private:
    // Loads (hinted, synthesised) the glyph of a byte into the face's slot; its advance or -1.
    int LoadGlyph(unsigned char byte);
    void RenderGlyph(unsigned char byte, Glyph& glyph);

    ResolvedFace face_;
    void* ftFace_ = nullptr; // FT_Face, shared with other sizes of the same file
    void* size_ = nullptr;   // FT_Size of this realisation
    FontSizeMetrics metrics_;
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

// A realisation from a small process-wide cache. The pointer stays valid until the next call.
RealisedFont* Realise(const ResolvedFace& face, int emWidth, int emHeight);

} // namespace kova::pm::fonts

#endif

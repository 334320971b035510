/*
 * Turns a run of single-byte text, plus optional underscore and strike-out lines, into one
 * coverage mask clipped to a window rectangle. ForEachGlyph walks the glyphs twice with the pen.
 * The first pass unites the clipped ink boxes of glyphs and lines to size the mask. The second
 * pass merges each glyph's coverage into that mask. The decoration lines are then painted at full
 * coverage. Coordinates are window pixels with y growing upwards, while the mask stores its rows
 * top first.
 */
#include "platform/fonts/text_mask.h"

#include <algorithm>

namespace kova::pm::fonts {

namespace {

// Half-open on both axes. It uses long long so pen positions plus glyph offsets cannot overflow.
struct Box {
    long long x0, y0, x1, y1; // half-open
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The result may be inverted when a and b do not overlap; callers test it with Empty.
Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Empty boxes are ignored, so the initial {0,0,0,0} ink never stretches the union toward the
// window origin.
void Unite(Box& into, const Box& b) {
    if (b.Empty())
        return;
    if (into.Empty()) {
        into = b;
        return;
    }
    into = {std::min(into.x0, b.x0), std::min(into.y0, b.y0), std::max(into.x1, b.x1),
            std::max(into.y1, b.y1)};
}

// Calls f(glyph, box) for each glyph with ink that may touch `clip`, and answers the advance.
template <class F>
long long ForEachGlyph(RealisedFont& font, POINTL start, const char* text, size_t count,
                       const Box& clip, F&& f) {
    long long pen = start.x;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& glyph = font.GlyphOf(static_cast<unsigned char>(text[i]));
        // Glyphs of zero width, and glyphs starting right of the clip, are skipped. The pen still
        // moves past them, so the advance covers all count bytes.
        if (glyph.width > 0 && pen + glyph.left < clip.x1) {
            // The glyph's top is measured in rows above the baseline. At baseline 100, top 10 and
            // height 12 give rows 98..109.
            Box box{pen + glyph.left, static_cast<long long>(start.y) + glyph.top - glyph.height,
                    pen + glyph.left + glyph.width, static_cast<long long>(start.y) + glyph.top};
            if (!Intersect(box, clip).Empty())
                f(glyph, box);
        }
        pen += glyph.advance;
    }
    return pen - start.x;
}

} // namespace

TextMask RenderTextMask(RealisedFont& font, POINTL start, const char* text, size_t count,
                        bool underscore, bool strikeout, const RECTL& bounds) {
    TextMask mask;
    Box clip{bounds.xLeft, bounds.yBottom, bounds.xRight, bounds.yTop};
    if (clip.Empty() || count == 0)
        return mask;

    // Starts empty; the empty case in Unite takes the first visible box as the whole union.
    Box ink{0, 0, 0, 0};
    long long advance =
        ForEachGlyph(font, start, text, count, clip,
                     [&](const Glyph&, const Box& box) { Unite(ink, Intersect(box, clip)); });
    const FontSizeMetrics& m = font.Metrics();
    std::vector<Box> lines;
    if (underscore)
        lines.push_back(
            {start.x, static_cast<long long>(start.y) - m.underscorePosition - m.underscoreSize + 1,
             start.x + advance, static_cast<long long>(start.y) - m.underscorePosition + 1});
    if (strikeout)
        lines.push_back({start.x,
                         static_cast<long long>(start.y) + m.strikeoutPosition - m.strikeoutSize,
                         start.x + advance, static_cast<long long>(start.y) + m.strikeoutPosition});
    for (Box& line : lines) {
        // Lines are clipped in place, so the painting loop at the end stays inside the mask.
        line = Intersect(line, clip);
        Unite(ink, line);
    }
    // Nothing visible yields a mask of width 0, which callers skip.
    if (ink.Empty())
        return mask;

    mask.left = static_cast<LONG>(ink.x0);
    // The top is the highest row inside the half-open ink box.
    mask.top = static_cast<LONG>(ink.y1 - 1);
    mask.width = static_cast<LONG>(ink.x1 - ink.x0);
    mask.height = static_cast<LONG>(ink.y1 - ink.y0);
    mask.coverage.assign(size_t(mask.width) * size_t(mask.height), 0);
    auto at = [&](long long x, long long y) -> uint8_t& {
        // Maps window (x, y) to the mask, flipping rows: y = ink.y1 - 1 is row 0.
        return mask.coverage[size_t(ink.y1 - 1 - y) * size_t(mask.width) + size_t(x - ink.x0)];
    };
    // The second pass sees the same glyphs as the first. Because ink lies within the clip, each
    // glyph's visible part fits in the mask.
    ForEachGlyph(font, start, text, count, clip, [&](const Glyph& glyph, const Box& box) {
        Box visible = Intersect(box, ink);
        for (long long y = visible.y0; y < visible.y1; ++y) {
            // Glyph coverage is also stored top row first, hence the flip from box.y1 - 1.
            const uint8_t* row = &glyph.coverage[size_t(box.y1 - 1 - y) * size_t(glyph.width)];
            for (long long x = visible.x0; x < visible.x1; ++x) {
                uint8_t value = row[x - box.x0];
                uint8_t& cell = at(x, y);
                // Taking the maximum rather than a sum keeps pixels where glyphs overlap at the
                // stronger coverage, so they are mixed with the destination once.
                cell = std::max(cell, value);
            }
        }
    });
    // Decoration lines overwrite glyph coverage with full coverage.
    for (const Box& line : lines)
        for (long long y = line.y0; y < line.y1; ++y)
            for (long long x = line.x0; x < line.x1; ++x)
                at(x, y) = 255;
    return mask;
}

} // namespace kova::pm::fonts

#ifndef KOVA_PLATFORM_GPI_RASTER_H
#define KOVA_PLATFORM_GPI_RASTER_H

// The rasterizer: pure pixel work on a window buffer with a clip list, and the helpers other
// parts of the layer use to draw on behalf of a presentation space (text glyphs, WinFillRect,
// WinInvertRect). Nothing here is anti-aliased except glyph coverage under overpaint.

#include "platform/core/surface.h"
#include "platform/pm_base.h"

#include <cstdint>
#include <vector>

namespace kova::pm {

// ---- Pure rasterizer ------------------------------------------------------------------------

// The pixels one drawing call may change: a window buffer and disjoint half-open clip
// rectangles (window coordinates, inside the buffer). `changed` grows to cover every pixel
// written, so the caller can report it to the window manager.
struct RasterTarget {
    WindowSurface surface;
    std::vector<RECTL> clip;
    RECTL changed{0, 0, 0, 0};
};

// A target covering the whole buffer.
RasterTarget WholeSurfaceTarget(const WindowSurface& surface);

// Result of a foreground mix (FM_*, FM_DEFAULT = overpaint) on 24-bit colours.
uint32_t ApplyMix(LONG mix, uint32_t src, uint32_t dst);

// Result of a ternary raster operation (pattern 0xF0, source 0xCC, destination 0xAA).
uint32_t ApplyRop(uint32_t rop, uint32_t pattern, uint32_t src, uint32_t dst);

// One horizontal run of pixels, x0..x1 inclusive.
struct Span {
    LONG y;
    LONG x0;
    LONG x1;
};

// The coverage of a primitive before it is combined with the target: normalised so that every
// pixel is combined exactly once whatever the mix.
class SpanSet {
public:
    // Pixels next to the last run join it, so a traced path makes few runs.
    void AddPixel(LONG x, LONG y) {
        if (!spans_.empty()) {
            Span& last = spans_.back();
            if (last.y == y && x >= last.x0 - 1 && x <= last.x1 + 1) {
                last.x0 = x < last.x0 ? x : last.x0;
                last.x1 = x > last.x1 ? x : last.x1;
                return;
            }
        }
        spans_.push_back({y, x, x});
    }
    void AddSpan(LONG y, LONG x0, LONG x1) {
        if (x0 <= x1)
            spans_.push_back({y, x0, x1});
    }
    // Sorts by row and column and merges overlapping or touching runs.
    void Normalize();
    bool Empty() const { return spans_.empty(); }
    const std::vector<Span>& Spans() const { return spans_; }
    void Clear() { spans_.clear(); }

private:
    std::vector<Span> spans_;
};

// Combines rgb with every pixel of the (normalised) spans inside the clip.
void DrawSpans(RasterTarget& target, const SpanSet& spans, uint32_t rgb, LONG mix);
// Half-open rectangle.
void FillRect(RasterTarget& target, const RECTL& rect, uint32_t rgb, LONG mix);
void InvertRect(RasterTarget& target, const RECTL& rect);
// An 8-bit coverage mask whose top-left pixel lands on window pixel (left, top), rows going
// down. Overpaint blends by coverage; every other mix draws the pixels with coverage >= 128.
void DrawCoverage(RasterTarget& target, LONG left, LONG top, LONG width, LONG height,
                  const uint8_t* coverage, LONG pitch, uint32_t rgb, LONG mix);

// ---- Geometry --------------------------------------------------------------------------------

// Every generator takes an optional area of interest: pixels far outside it may be left out, so
// absurd coordinates cost no more than the area itself.

// The pixels of a straight line, both ends included (Bresenham), in drawing order.
void TraceLine(POINTL from, POINTL to, std::vector<POINTL>& out, const RECTL* bounds = nullptr);

// Pixel points of an arc: centre + multiplier * map(angle) for angles from start over sweep
// (degrees), rounded to the nearest pixel, connected, without consecutive repeats. The first
// point is the start point, the last the end point.
void TraceArc(POINTL centre, double p, double q, double r, double s, double multiplier,
              double startDegrees, double sweepDegrees, std::vector<POINTL>& out,
              const RECTL* bounds = nullptr);

// Adds the pixels of a pixel path under a line type (LINETYPE_*; the pattern position runs on
// in *dashPosition) and a square pen `width` pixels wide.
void StrokePath(const std::vector<POINTL>& path, LONG lineType, uint32_t* dashPosition, LONG width,
                SpanSet& out, const RECTL* bounds = nullptr);

// A box with corners (x0, y0) and (x1, y1) included and corner ellipses hRound x vRound (full
// width and height). Fill adds the interior and boundary; OutlinePath gives the boundary
// pixels in order round the box.
void BoxFill(POINTL a, POINTL b, LONG hRound, LONG vRound, SpanSet& out,
             const RECTL* bounds = nullptr);
void BoxOutlinePath(POINTL a, POINTL b, LONG hRound, LONG vRound, std::vector<POINTL>& out,
                    const RECTL* bounds = nullptr);

// Fills closed polygons (each figure closed back to its first point), boundary pixels
// included; `winding` selects the non-zero rule instead of alternate.
void FillFigures(const std::vector<std::vector<POINTL>>& figures, bool winding, SpanSet& out,
                 const RECTL* bounds = nullptr);

// ---- Drawing for a presentation space ----------------------------------------------------------

// Helpers for text and the window manager's rectangle calls, clipped like any drawing of the
// space (window, paint clip, clip region). False for a bad space; true without drawing when the
// space's window is gone. The window manager is told what changed.
bool PSFillRect(HPS hps, const RECTL& rect, uint32_t rgb, LONG mix);
bool PSInvertRect(HPS hps, const RECTL& rect);
bool PSDrawCoverage(HPS hps, LONG left, LONG top, LONG width, LONG height, const uint8_t* coverage,
                    LONG pitch, uint32_t rgb, LONG mix);

} // namespace kova::pm

#endif

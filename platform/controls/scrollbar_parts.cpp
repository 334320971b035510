/*
 * Lays out a scroll bar inside `bar` and draws it. Arrows sit at both ends, the shaft lies between
 * them, and the thumb's length is proportional to the visible page. `ThumbOffset` and `PositionAt`
 * convert between a position and the thumb's pixel offset, both rounding to nearest. `ThumbRect`,
 * `HitTest` and `PaintScrollBar` are all derived on each call from the `ScrollGeometry` fields, so
 * no other state is kept.
 */
#include "platform/controls/scrollbar_parts.h"

#include <algorithm>

namespace kova::pm::controls {
namespace {

constexpr LONG kFace = 0xC0C0C0;
constexpr LONG kLight = 0xFFFFFF;
constexpr LONG kShadow = 0x808080;
constexpr LONG kDark = 0x404040;
constexpr LONG kShaftColour = 0xE0E0E0;

LONG ArrowLength(const ScrollGeometry& g) {
    const LONG along = g.vertical ? g.bar.yTop - g.bar.yBottom : g.bar.xRight - g.bar.xLeft;
    // Each arrow is kScrollArrow long unless the bar is shorter than two arrows, when each gets
    // half; a bar 20 long gives arrows of 10 and an empty shaft.
    return std::max<LONG>(0, std::min(kScrollArrow, along / 2));
}

LONG ShaftLength(const ScrollGeometry& g) {
    const RECTL s = g.Shaft();
    return std::max<LONG>(0, g.vertical ? s.yTop - s.yBottom : s.xRight - s.xLeft);
}

LONG ThumbLength(const ScrollGeometry& g) {
    const LONG shaft = ShaftLength(g);
    // Zero means no thumb, and `ThumbRect` then returns an empty rectangle; it also guarantees
    // shaft >= kMinThumb, so the clamp below has a valid range.
    if (shaft < kMinThumb || !g.Active())
        return 0;
    // With `visible` 0 the default thumb is 32 pixels long, still clamped to the shaft.
    LONG len = 2 * kScrollArrow;
    if (g.visible > 0) {
        // The page is the range plus one page of positions: shaft 100, first 0, last 90, visible
        // 10 gives total 100 and a thumb of 10. The wide type keeps shaft * visible from
        // overflowing.
        const long long total = static_cast<long long>(g.last - g.first) + g.visible;
        len = static_cast<LONG>(static_cast<long long>(shaft) * g.visible / total);
    }
    return std::clamp<LONG>(len, kMinThumb, shaft);
}

// A raised (or pressed: sunken) edge like the frame's buttons.
void Raised(HPS hps, const RECTL& r, bool pressed) {
    if (pressed) {
        Bevel(hps, r, kShadow, kShadow);
        return;
    }
    Bevel(hps, r, kLight, kDark);
    // The inner bevel needs more than 4 pixels each way so its inset rectangle is not empty.
    if (r.xRight - r.xLeft > 4 && r.yTop - r.yBottom > 4)
        Bevel(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, kFace, kShadow);
}

// A filled triangle pointing up, down, left or right, centred in r.
void Arrow(HPS hps, const RECTL& r, bool vertical, bool back, LONG rgb, LONG shift) {
    // A pressed arrow passes shift 1, moving the glyph one pixel right and down.
    const LONG cx = (r.xLeft + r.xRight) / 2 + shift, cy = (r.yBottom + r.yTop) / 2 - shift;
    constexpr LONG kRows = 4;
    for (LONG i = 0; i < kRows; ++i) {
        // Row i has 2i+1 pixels; row 0 is the tip.
        const LONG tipOffset = kRows / 2 - i;
        if (vertical) {
            // The up arrow's rows run from cy+2 (tip) down to cy-1; the down arrow's run from cy-3
            // (tip) up to cy.
            const LONG y = back ? cy + tipOffset : cy - tipOffset - 1;
            FillRGB(hps, RECTL{cx - i - 1, y, cx + i, y + 1}, rgb);
        } else {
            const LONG x = back ? cx - tipOffset - 1 : cx + tipOffset;
            FillRGB(hps, RECTL{x, cy - i, x + 1, cy + i + 1}, rgb);
        }
    }
}

} // namespace

RECTL ScrollGeometry::BackArrow() const {
    const LONG a = ArrowLength(*this);
    return vertical ? RECTL{bar.xLeft, bar.yTop - a, bar.xRight, bar.yTop}
                    : RECTL{bar.xLeft, bar.yBottom, bar.xLeft + a, bar.yTop};
}

RECTL ScrollGeometry::ForwardArrow() const {
    const LONG a = ArrowLength(*this);
    return vertical ? RECTL{bar.xLeft, bar.yBottom, bar.xRight, bar.yBottom + a}
                    : RECTL{bar.xRight - a, bar.yBottom, bar.xRight, bar.yTop};
}

RECTL ScrollGeometry::Shaft() const {
    const LONG a = ArrowLength(*this);
    return vertical ? RECTL{bar.xLeft, bar.yBottom + a, bar.xRight, bar.yTop - a}
                    : RECTL{bar.xLeft + a, bar.yBottom, bar.xRight - a, bar.yTop};
}

LONG ScrollGeometry::Travel() const {
    return std::max<LONG>(0, ShaftLength(*this) - ThumbLength(*this));
}

// An inactive bar returns 0, which also keeps the divisor below (twice the range) nonzero.
LONG ScrollGeometry::ThumbOffset() const {
    if (!Active())
        return 0;
    const LONG p = std::clamp(pos, first, last);
    // This computes travel * (p - first) / range rounded to nearest. For example, travel 50, range
    // 90, p 1 gives (100 + 90) / 180 = 1.
    return static_cast<LONG>((static_cast<long long>(Travel()) * (p - first) * 2 + (last - first)) /
                             (2LL * (last - first)));
}

LONG ScrollGeometry::PositionAt(LONG offset) const {
    const LONG travel = Travel();
    if (!Active() || travel <= 0)
        return first;
    // Clamping keeps the result within first..last. A thumb that fills the shaft (travel 0) maps
    // every offset to `first`.
    offset = std::clamp<LONG>(offset, 0, travel);
    return first +
           static_cast<LONG>((static_cast<long long>(offset) * (last - first) * 2 + travel) /
                             (2LL * travel));
}

RECTL ScrollGeometry::ThumbRect() const {
    const LONG len = ThumbLength(*this);
    if (len <= 0)
        return RECTL{0, 0, 0, 0};
    const RECTL s = Shaft();
    const LONG off = ThumbOffset();
    // Vertical offsets count down from the shaft's top, because `first` is at the top and y grows
    // upward.
    return vertical ? RECTL{s.xLeft, s.yTop - off - len, s.xRight, s.yTop - off}
                    : RECTL{s.xLeft + off, s.yBottom, s.xLeft + off + len, s.yTop};
}

namespace {
bool Inside(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}
} // namespace

ScrollPart ScrollGeometry::HitTest(LONG x, LONG y) const {
    if (!Inside(bar, x, y))
        return ScrollPart::None;
    if (Inside(BackArrow(), x, y))
        return ScrollPart::LineBack;
    if (Inside(ForwardArrow(), x, y))
        return ScrollPart::LineForward;
    const RECTL t = ThumbRect();
    // `ThumbRect` returns an all-zero rectangle when there is no thumb, so a zero width means
    // none.
    if (t.xRight > t.xLeft) {
        if (Inside(t, x, y))
            return ScrollPart::Thumb;
        // The back side is above the thumb on a vertical bar and left of it on a horizontal one.
        const bool before = vertical ? y >= t.yTop : x < t.xLeft;
        return before ? ScrollPart::PageBack : ScrollPart::PageForward;
    }
    // Points in the shaft of a bar with no thumb hit nothing.
    return ScrollPart::None;
}

// Empty or inverted rectangles are skipped, so callers may pass the degenerate parts of a small
// bar.
void FillRGB(HPS hps, const RECTL& r, LONG rgb) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom)
        WinFillRect(hps, &r, rgb);
}

void Bevel(HPS hps, const RECTL& r, LONG light, LONG dark) {
    FillRGB(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, light);
    FillRGB(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, light);
    // The dark edges are drawn after the light ones, so the bottom-left and top-right corner
    // pixels end up dark.
    FillRGB(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
    FillRGB(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

void FocusRect(HPS hps, const RECTL& r, LONG rgb) {
    // Every other pixel, so the mark reads as dotted on any background.
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        FillRGB(hps, RECTL{x, r.yTop - 1, x + 1, r.yTop}, rgb);
        FillRGB(hps, RECTL{x, r.yBottom, x + 1, r.yBottom + 1}, rgb);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        FillRGB(hps, RECTL{r.xLeft, y, r.xLeft + 1, y + 1}, rgb);
        FillRGB(hps, RECTL{r.xRight - 1, y, r.xRight, y + 1}, rgb);
    }
}

void PaintScrollBar(HPS hps, const ScrollGeometry& g, ScrollPart pressed, bool enabled,
                    bool focused) {
    // The glyphs are grey when the bar is disabled or has no range, and the thumb is drawn only
    // when both are false.
    const bool active = enabled && g.Active();
    const LONG glyph = active ? 0x000000 : kShadow;
    const RECTL shaft = g.Shaft();
    FillRGB(hps, shaft, kShaftColour);
    if (pressed == ScrollPart::PageBack || pressed == ScrollPart::PageForward) {
        // The pressed page area darkens up to the thumb.
        const RECTL t = g.ThumbRect();
        RECTL area = shaft;
        if (g.vertical) {
            if (pressed == ScrollPart::PageBack)
                area.yBottom = t.yTop;
            else
                area.yTop = t.yBottom;
        } else {
            if (pressed == ScrollPart::PageBack)
                area.xRight = t.xLeft;
            else
                area.xLeft = t.xRight;
        }
        FillRGB(hps, area, kShadow);
    }
    const RECTL back = g.BackArrow(), forward = g.ForwardArrow();
    for (int i = 0; i < 2; ++i) {
        const RECTL& r = i == 0 ? back : forward;
        // An arrow of zero length (an empty bar) is not drawn.
        if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
            continue;
        const bool down = pressed == (i == 0 ? ScrollPart::LineBack : ScrollPart::LineForward);
        FillRGB(hps, r, kFace);
        Raised(hps, r, down);
        Arrow(hps, r, g.vertical, i == 0, glyph, down ? 1 : 0);
    }
    if (active) {
        const RECTL t = g.ThumbRect();
        if (t.xRight > t.xLeft && t.yTop > t.yBottom) {
            FillRGB(hps, t, kFace);
            Raised(hps, t, false);
            // The dotted mark is inset 3 pixels, so it needs a thumb more than 6 pixels each way.
            if (focused && t.xRight - t.xLeft > 6 && t.yTop - t.yBottom > 6)
                FocusRect(hps, RECTL{t.xLeft + 3, t.yBottom + 3, t.xRight - 3, t.yTop - 3},
                          0x000000);
        }
    }
}

} // namespace kova::pm::controls

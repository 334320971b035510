#ifndef KOVA_CONTROLS_SCROLLBAR_PARTS_H
#define KOVA_CONTROLS_SCROLLBAR_PARTS_H

// Geometry, hit testing and drawing of a scroll bar inside a rectangle: shared by the scroll bar
// control and by the bars that list boxes draw and handle themselves (no child windows).

#include "platform/pm.h"

namespace kova::pm::controls {

constexpr LONG kScrollArrow = 16; // arrow buttons at both ends
constexpr LONG kMinThumb = 8;

enum class ScrollPart : uint8_t { None, LineBack, LineForward, PageBack, PageForward, Thumb };

struct ScrollGeometry {
    RECTL bar{}; // the whole bar, window coordinates, half-open
    bool vertical = true;
    LONG first = 0;   // smallest position (top or left)
    LONG last = 0;    // largest position
    LONG pos = 0;     // shown position (the tracked one while dragging)
    LONG visible = 0; // positions one page shows; 0: a thumb of default length

    bool Active() const { return last > first; }
    RECTL BackArrow() const;
    RECTL ForwardArrow() const;
    // The shaft between the arrows, and the thumb in it (empty when inactive or too small).
    RECTL Shaft() const;
    RECTL ThumbRect() const;
    ScrollPart HitTest(LONG x, LONG y) const;
    // Pixels along the shaft that the thumb can travel.
    LONG Travel() const;
    // The position whose thumb starts `offset` pixels from the shaft's start.
    LONG PositionAt(LONG offset) const;
    // The thumb's start, in pixels from the shaft's start (top or left).
    LONG ThumbOffset() const;
};

// Draws the bar into a presentation space (colours in RGB mode). `pressed` sinks that part;
// `focused` marks the thumb with a dotted rectangle.
void PaintScrollBar(HPS hps, const ScrollGeometry& g, ScrollPart pressed, bool enabled,
                    bool focused);

// Small drawing helpers shared by the list and scroll bar controls.
void FillRGB(HPS hps, const RECTL& r, LONG rgb);
// A 3-D bevel on the edge of r: `light` on the top and left, `dark` on the bottom and right.
void Bevel(HPS hps, const RECTL& r, LONG light, LONG dark);
// A dotted rectangle just inside r.
void FocusRect(HPS hps, const RECTL& r, LONG rgb);

} // namespace kova::pm::controls

#endif

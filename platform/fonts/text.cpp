// Drawing and measuring text in a presentation space's current font.

#include "platform/core/handles.h"
#include "platform/core/surface.h"
#include "platform/fonts/logical.h"
#include "platform/fonts/text_mask.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/raster.h"
#include "platform/pm_font.h"
#include "platform/pm_gpi.h"

#include <algorithm>
#include <limits>

using namespace kova::pm;
using namespace kova::pm::fonts;

namespace {

// Saturates a 64-bit sum into LONG range instead of wrapping. For example, an origin x of
// 2,147,483,000 plus an advance of 1,000 yields LONG's maximum, not a negative position.
LONG ClampToLong(long long value) {
    return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

} // namespace

// Draws with the pen at *start in the space's current font, then sets the current position to
// start plus the text's advance. The position moves even when no window surface exists. It stays
// at start when no realised font exists, because the advance is then 0.
LONG GpiCharStringAt(HPS hps, const POINTL* start, LONG count, const char* text) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(GPI_ERROR, PMERR_INVALID_HPS, "GpiCharStringAt: invalid presentation space");
    // A count of zero with a null text is accepted and draws nothing.
    if (!start || count < 0 || (count > 0 && !text))
        return Fail(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiCharStringAt: bad start or text");
    POINTL origin = *start;
    CurrentFont font = CurrentFontOf(*ps);
    long long advance = 0;
    if (font.realised && count > 0) {
        RealisedFont& realised = *font.realised;
        // Measured before the surface query so that the current position still advances when there
        // is nothing to draw on.
        advance = realised.Advance(text, size_t(count));
        WindowSurface surface;
        if (QueryWindowSurface(ps->hwnd, surface)) {
            // Everything is measured and rendered before the first call out of this module, so
            // nothing below depends on font caches surviving it.
            const FontSizeMetrics& m = realised.Metrics();
            // The character cell runs from the descender below the baseline to the ascender above
            // it, across the whole advance. It is used only for the background overpaint.
            RECTL cell{origin.x, origin.y - m.descender, ClampToLong(origin.x + advance),
                       origin.y + m.ascender};
            RECTL bounds{0, 0, surface.width, surface.height};
            TextMask mask = RenderTextMask(realised, origin, text, size_t(count),
                                           (font.requested & FATTR_SEL_UNDERSCORE) != 0,
                                           (font.requested & FATTR_SEL_STRIKEOUT) != 0, bounds);
            uint32_t foreground = ForegroundRGB(*ps);
            LONG mix = EffectiveMix(*ps);
            // The background is painted before the coverage so the glyphs mix on top of it. It is
            // skipped when the text has no advance.
            if (BackMixOverpaints(*ps) && advance > 0)
                PSFillRect(hps, cell, BackgroundRGB(*ps), FM_OVERPAINT);
            if (mask.width > 0 && mask.height > 0)
                PSDrawCoverage(hps, mask.left, mask.top, mask.width, mask.height,
                               mask.coverage.data(), mask.width, foreground, mix);
        }
    }
    // The space may have gone while drawing told the window manager; look it up again.
    if (PresentationSpace* again = LookupPS(hps)) {
        // origin is a local copy, so *start is not read again after drawing. Clearing joinPending
        // makes a following line keep its first pixel.
        again->attrs.currentPosition = POINTL{ClampToLong(origin.x + advance), origin.y};
        again->joinPending = false;
    }
    return GPI_OK;
}

// Copies the current position before delegating, because GpiCharStringAt overwrites it.
LONG GpiCharString(HPS hps, LONG count, const char* text) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(GPI_ERROR, PMERR_INVALID_HPS, "GpiCharString: invalid presentation space");
    POINTL start = ps->attrs.currentPosition;
    return GpiCharStringAt(hps, &start, count, text);
}

// Fills up to TXTBOX_COUNT points in the order of the box below, relative to a pen at (0,0). For
// example, ascender 12, descender 3 and advance 40 give (0,12), (0,-3), (40,12), (40,-3), (40,0).
// With no realised font every point is (0,0). A points value larger than the box writes only the
// box's entries.
BOOL GpiQueryTextBox(HPS hps, LONG count, const char* text, LONG points, POINTL* out) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiQueryTextBox: invalid presentation space");
    if (count < 0 || (count > 0 && !text) || points < 1 || !out)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryTextBox: bad text or output");
    CurrentFont font = CurrentFontOf(*ps);
    LONG ascender = 0, descender = 0, advance = 0;
    if (font.realised) {
        ascender = font.realised->Metrics().ascender;
        descender = font.realised->Metrics().descender;
        advance = ClampToLong(count > 0 ? font.realised->Advance(text, size_t(count)) : 0);
    }
    const POINTL box[TXTBOX_COUNT] = {
        {0, ascender}, {0, -descender}, {advance, ascender}, {advance, -descender}, {advance, 0}};
    for (LONG i = 0; i < points && i < TXTBOX_COUNT; ++i)
        out[i] = box[i];
    return TRUE;
}

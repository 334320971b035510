// Lines, boxes, pels, arcs and areas through a presentation space.

#include "platform/gpi/gpi_internal.h"

#include "platform/core/handles.h"
#include "platform/gpi/region.h"

#include <algorithm>

using namespace kova::pm;
using kova::pm::gpi::RequirePS;

namespace {

// lineWidth is 16.16 fixed point, rounded to the nearest pixel. For example, 0x18000 (1.5) gives
// 2. Anything under 0.5 gives the minimum of 1.
LONG PenWidth(const PresentationSpace& ps) {
    LONG w = (ps.attrs.lineWidth + 0x8000) >> 16;
    return std::max<LONG>(1, w);
}

bool SamePoint(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}

// The area paths are generated for: the window and a margin, so wide pens and clipped curves
// near the edges come out as they would on a larger window.
RECTL InterestOf(const WindowSurface& s) {
    // Uses a 300-pixel margin on every side of the window.
    return RECTL{-300, -300, s.width + 300, s.height + 300};
}

// Draws a connected pixel path that starts at the current position with the line attributes.
// Joints are drawn once: a path starting on the pixel the previous visible line or arc ended
// on skips it.
void StrokeFromCurrent(PresentationSpace& ps, std::vector<POINTL>& path) {
    // joinPending means the last visible stroke ended on the current position. Dropping that pixel
    // keeps mixes such as XOR from applying twice at the joint.
    if (ps.joinPending && !path.empty() && SamePoint(path.front(), ps.attrs.currentPosition))
        path.erase(path.begin());
    bool visible = ps.attrs.lineType != LINETYPE_INVISIBLE;
    if (visible && !path.empty()) {
        // Scratch kept between calls: drawing never calls back into window procedures.
        static RasterTarget target;
        static SpanSet spans;
        spans.Clear();
        if (gpi::BeginDraw(ps, target)) {
            const RECTL sight = InterestOf(target.surface);
            // dashPosition is passed by pointer, so the dash pattern continues across consecutive
            // strokes until MoveTo resets it.
            StrokePath(path, ps.attrs.lineType, &ps.dashPosition, PenWidth(ps), spans, &sight);
            spans.Normalize();
            DrawSpans(target, spans, ForegroundRGB(ps), EffectiveMix(ps));
            gpi::EndDraw(ps, target);
        }
    }
    // An invisible line clears joinPending, so the next visible stroke keeps its first pixel. It
    // is set even when the path was empty.
    ps.joinPending = visible;
}

// The area of interest for path generation, or none when the window is gone.
bool InterestFor(PresentationSpace& ps, RECTL& bounds) {
    WindowSurface s;
    if (!QueryWindowSurface(ps.hwnd, s))
        return false;
    bounds = InterestOf(s);
    return true;
}

// With no figure yet, one is started at the current position. Consecutive duplicate points are
// dropped.
void AddAreaPoints(PresentationSpace& ps, const std::vector<POINTL>& points) {
    if (ps.area.empty())
        ps.area.push_back(AreaFigure{{ps.attrs.currentPosition}});
    auto& fig = ps.area.back().points;
    for (const POINTL& p : points)
        if (fig.empty() || !SamePoint(fig.back(), p))
            fig.push_back(p);
}

// Moving breaks any joint and restarts the dash pattern. Inside an open area, it also starts a new
// figure at p.
void MoveTo(PresentationSpace& ps, const POINTL& p) {
    ps.attrs.currentPosition = p;
    ps.joinPending = false;
    ps.dashPosition = 0;
    if (ps.areaOpen)
        ps.area.push_back(AreaFigure{{p}});
}

// Does nothing, not even normalising, when no drawing target is available.
void FillSpans(PresentationSpace& ps, SpanSet& spans) {
    RasterTarget target;
    if (!gpi::BeginDraw(ps, target))
        return;
    spans.Normalize();
    DrawSpans(target, spans, ForegroundRGB(ps), EffectiveMix(ps));
    gpi::EndDraw(ps, target);
}

} // namespace

BOOL GpiMove(HPS hps, const POINTL* point) {
    PresentationSpace* ps = RequirePS(hps, "GpiMove");
    if (!ps)
        return FALSE;
    if (!point)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiMove: no point");
    MoveTo(*ps, *point);
    return TRUE;
}

// Behaves exactly like GpiMove.
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* point) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetCurrentPosition");
    if (!ps)
        return FALSE;
    if (!point)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetCurrentPosition: no point");
    MoveTo(*ps, *point);
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryCurrentPosition");
    if (!ps)
        return FALSE;
    if (!point)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryCurrentPosition: no point");
    *point = ps->attrs.currentPosition;
    return TRUE;
}

LONG GpiPolyLine(HPS hps, LONG count, const POINTL* points) {
    PresentationSpace* ps = RequirePS(hps, "GpiPolyLine");
    if (!ps)
        return GPI_ERROR;
    if (count < 0 || (count > 0 && !points))
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiPolyLine: invalid points");
    if (count == 0)
        return GPI_OK;
    // Inside an open area, points are only recorded; nothing is drawn until GpiEndArea.
    if (ps->areaOpen) {
        AddAreaPoints(*ps, std::vector<POINTL>(points, points + count));
        ps->attrs.currentPosition = points[count - 1];
        return GPI_OK;
    }
    RECTL bounds;
    // When the window is gone, the path stays empty. StrokeFromCurrent still runs so that
    // joinPending and the position are updated.
    bool live = InterestFor(*ps, bounds);
    // Static storage reuses its allocation between calls.
    static std::vector<POINTL> path;
    path.clear();
    if (live && ps->attrs.lineType != LINETYPE_INVISIBLE) {
        POINTL from = ps->attrs.currentPosition;
        for (LONG i = 0; i < count; ++i) {
            size_t before = path.size();
            TraceLine(from, points[i], path, &bounds);
            // The joint between two segments belongs to the first.
            if (i > 0 && before > 0 && path.size() > before && SamePoint(path[before], from))
                path.erase(path.begin() + static_cast<ptrdiff_t>(before));
            from = points[i];
        }
    }
    StrokeFromCurrent(*ps, path);
    // The current position moves to the last point even when nothing was drawn.
    ps->attrs.currentPosition = points[count - 1];
    return GPI_OK;
}

LONG GpiLine(HPS hps, const POINTL* point) {
    // The space is checked first, so an invalid space reports its own error before the missing
    // point does.
    if (!point) {
        if (!RequirePS(hps, "GpiLine"))
            return GPI_ERROR;
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiLine: no point");
    }
    return GpiPolyLine(hps, 1, point);
}

LONG GpiSetPel(HPS hps, const POINTL* point) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetPel");
    if (!ps)
        return GPI_ERROR;
    if (!point)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiSetPel: no point");
    SpanSet spans;
    // A single pixel, drawn with the foreground colour and mix. The current position does not
    // move.
    spans.AddPixel(point->x, point->y);
    FillSpans(*ps, spans);
    ps->joinPending = false;
    return GPI_OK;
}

LONG GpiQueryPel(HPS hps, const POINTL* point) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryPel");
    if (!ps)
        return GPI_ALTERROR;
    RasterTarget target;
    // A pixel is readable only when it lies inside one of the clip rectangles of the drawing
    // target.
    if (!point || !gpi::BeginDraw(*ps, target))
        return Fail<LONG>(GPI_ALTERROR, PMERR_INVALID_PARAMETER, "GpiQueryPel: no such pixel");
    for (const RECTL& c : target.clip) {
        if (point->x >= c.xLeft && point->x < c.xRight && point->y >= c.yBottom &&
            point->y < c.yTop) {
            const WindowSurface& s = target.surface;
            uint32_t v =
                s.pixels[static_cast<ptrdiff_t>(s.height - 1 - point->y) * s.stride + point->x];
            // The top byte is masked off, leaving 0x00RRGGBB.
            return static_cast<LONG>(v & 0xFFFFFFu);
        }
    }
    return Fail<LONG>(GPI_ALTERROR, PMERR_INVALID_PARAMETER, "GpiQueryPel: outside the clip");
}

LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG hRound, LONG vRound) {
    PresentationSpace* ps = RequirePS(hps, "GpiBox");
    if (!ps)
        return GPI_ERROR;
    if (!corner || control < DRO_FILL || control > DRO_OUTLINEFILL)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiBox: invalid box");
    const POINTL a = ps->attrs.currentPosition;
    // Rounding below 3 on either axis counts as square corners. For example, hRound 10 with vRound
    // 2 gives a plain box.
    const bool square = std::min(std::abs(hRound), std::abs(vRound)) < 3;
    if (control == DRO_FILL && square) {
        // The common plain fill: one rectangle, no span list. Scratch kept between calls as the
        // clip list's room (drawing never calls back into window procedures).
        static RasterTarget target;
        if (gpi::BeginDraw(*ps, target)) {
            const RECTL bounds = InterestOf(target.surface);
            // Corners included; clamped first so the exclusive edge cannot overflow.
            auto clampTo = [](LONG v, LONG lo, LONG hi) { return std::clamp(v, lo, hi); };
            // Both corners are inclusive. For example, a = (10,10) and corner = (3,20) give
            // RECTL{3,10,11,21}. Each coordinate is clamped to the window plus its margin before
            // adding 1.
            RECTL r{clampTo(std::min(a.x, corner->x), bounds.xLeft, bounds.xRight),
                    clampTo(std::min(a.y, corner->y), bounds.yBottom, bounds.yTop),
                    clampTo(std::max(a.x, corner->x), bounds.xLeft, bounds.xRight) + 1,
                    clampTo(std::max(a.y, corner->y), bounds.yBottom, bounds.yTop) + 1};
            FillRect(target, r, ForegroundRGB(*ps), EffectiveMix(*ps));
            gpi::EndDraw(*ps, target);
        }
        ps->joinPending = false;
        return GPI_OK;
    }
    RECTL bounds;
    if (InterestFor(*ps, bounds)) {
        SpanSet spans;
        // Fill and outline go into one span set, so pixels where they overlap are mixed once.
        if (control & DRO_FILL)
            BoxFill(a, *corner, hRound, vRound, spans, &bounds);
        if ((control & DRO_OUTLINE) && ps->attrs.lineType != LINETYPE_INVISIBLE) {
            std::vector<POINTL> path;
            BoxOutlinePath(a, *corner, hRound, vRound, path, &bounds);
            // Each box outline starts its own dash pattern rather than continuing the space's.
            uint32_t dash = 0;
            StrokePath(path, ps->attrs.lineType, &dash, PenWidth(*ps), spans, &bounds);
        }
        FillSpans(*ps, spans);
    }
    // A box leaves the current position where it was.
    ps->joinPending = false;
    return GPI_OK;
}

namespace {

void ArcPoints(const PresentationSpace& ps, POINTL centre, FIXED multiplier, double start,
               double sweep, std::vector<POINTL>& out, const RECTL* bounds) {
    const ARCPARAMS& a = ps.attrs.arcParams;
    // The multiplier is 16.16 fixed point, and the arc's shape comes from the space's arc
    // parameters P, Q, R and S.
    TraceArc(centre, a.lP, a.lQ, a.lR, a.lS, multiplier / 65536.0, start, sweep, out, bounds);
}

} // namespace

LONG GpiPartialArc(HPS hps, const POINTL* centre, FIXED multiplier, FIXED startAngle,
                   FIXED sweepAngle) {
    PresentationSpace* ps = RequirePS(hps, "GpiPartialArc");
    if (!ps)
        return GPI_ERROR;
    // A negative multiplier is rejected; zero is allowed.
    if (!centre || multiplier < 0)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiPartialArc: invalid arc");
    RECTL bounds;
    bool live = InterestFor(*ps, bounds);
    std::vector<POINTL> arc;
    ArcPoints(*ps, *centre, multiplier, startAngle / 65536.0, sweepAngle / 65536.0, arc,
              live ? &bounds : nullptr);
    // The arc's last point becomes the new current position.
    POINTL end = arc.back();
    if (ps->areaOpen) {
        AddAreaPoints(*ps, arc);
        ps->attrs.currentPosition = end;
        return GPI_OK;
    }
    std::vector<POINTL> path;
    if (live && ps->attrs.lineType != LINETYPE_INVISIBLE) {
        // The path is a line from the current position to the arc's start, followed by the arc.
        // The arc's first point is skipped when the line already ended on it.
        TraceLine(ps->attrs.currentPosition, arc.front(), path, &bounds);
        if (!path.empty() && SamePoint(path.back(), arc.front()))
            path.insert(path.end(), arc.begin() + 1, arc.end());
        else
            path.insert(path.end(), arc.begin(), arc.end());
    }
    StrokeFromCurrent(*ps, path);
    ps->attrs.currentPosition = end;
    return GPI_OK;
}

LONG GpiFullArc(HPS hps, LONG control, FIXED multiplier) {
    PresentationSpace* ps = RequirePS(hps, "GpiFullArc");
    if (!ps)
        return GPI_ERROR;
    if (control < DRO_FILL || control > DRO_OUTLINEFILL || multiplier < 0)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiFullArc: invalid arc");
    RECTL bounds;
    if (InterestFor(*ps, bounds)) {
        std::vector<POINTL> ring;
        // A full arc centred on the current position, swept from 0 to 360. The current position
        // does not move.
        ArcPoints(*ps, ps->attrs.currentPosition, multiplier, 0.0, 360.0, ring, &bounds);
        SpanSet spans;
        if (control & DRO_FILL)
            FillFigures({ring}, false, spans, &bounds);
        if ((control & DRO_OUTLINE) && ps->attrs.lineType != LINETYPE_INVISIBLE) {
            uint32_t dash = 0;
            StrokePath(ring, ps->attrs.lineType, &dash, PenWidth(*ps), spans, &bounds);
        }
        FillSpans(*ps, spans);
    }
    ps->joinPending = false;
    return GPI_OK;
}

BOOL GpiBeginArea(HPS hps, ULONG flags) {
    PresentationSpace* ps = RequirePS(hps, "GpiBeginArea");
    if (!ps)
        return FALSE;
    // Areas cannot be nested.
    if (ps->areaOpen)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiBeginArea: an area is open");
    // Only BA_BOUNDARY and BA_WINDING are accepted.
    if (flags & ~(BA_BOUNDARY | BA_WINDING))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiBeginArea: invalid flags");
    ps->areaOpen = true;
    ps->areaFlags = flags;
    ps->area.clear();
    // The first figure starts at the current position.
    ps->area.push_back(AreaFigure{{ps->attrs.currentPosition}});
    ps->joinPending = false;
    return TRUE;
}

LONG GpiEndArea(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiEndArea");
    if (!ps)
        return GPI_ERROR;
    if (!ps->areaOpen)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiEndArea: no open area");
    ps->areaOpen = false;
    // After the area ends, the current position returns to the first point of the last figure, or
    // stays put when there is none.
    POINTL lastStart = ps->attrs.currentPosition;
    if (!ps->area.empty() && !ps->area.back().points.empty())
        lastStart = ps->area.back().points.front();
    std::vector<std::vector<POINTL>> figures;
    // Figures with a single point, which come only from moves, are dropped.
    for (AreaFigure& f : ps->area)
        if (f.points.size() > 1)
            figures.push_back(std::move(f.points));
    ps->area.clear();
    RECTL bounds;
    if (!figures.empty() && InterestFor(*ps, bounds)) {
        SpanSet spans;
        // The winding rule applies when BA_WINDING is set, and the alternate rule otherwise.
        FillFigures(figures, (ps->areaFlags & BA_WINDING) != 0, spans, &bounds);
        if ((ps->areaFlags & BA_BOUNDARY) && ps->attrs.lineType != LINETYPE_INVISIBLE) {
            for (const auto& fig : figures) {
                std::vector<POINTL> path;
                for (size_t i = 0; i < fig.size(); ++i)
                    TraceLine(fig[i], fig[(i + 1) % fig.size()], path, &bounds);
                uint32_t dash = 0;
                StrokePath(path, ps->attrs.lineType, &dash, PenWidth(*ps), spans, &bounds);
            }
        }
        FillSpans(*ps, spans);
    }
    ps->attrs.currentPosition = lastStart;
    ps->joinPending = false;
    // The dash pattern restarts after the area.
    ps->dashPosition = 0;
    return GPI_OK;
}

namespace kova::pm {

namespace {

// Returns false only for an unknown space, without calling Fail. It still returns true when no
// drawing target is available and nothing is drawn.
template <class F> bool DrawFor(HPS hps, F&& draw) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return false;
    RasterTarget target;
    if (gpi::BeginDraw(*ps, target)) {
        draw(target);
        gpi::EndDraw(*ps, target);
    }
    return true;
}

} // namespace

bool PSFillRect(HPS hps, const RECTL& rect, uint32_t rgb, LONG mix) {
    // GpiCharStringAt uses this for its background overpaint.
    return DrawFor(hps, [&](RasterTarget& t) { FillRect(t, rect, rgb, mix); });
}

bool PSInvertRect(HPS hps, const RECTL& rect) {
    return DrawFor(hps, [&](RasterTarget& t) { InvertRect(t, rect); });
}

bool PSDrawCoverage(HPS hps, LONG left, LONG top, LONG width, LONG height, const uint8_t* coverage,
                    LONG pitch, uint32_t rgb, LONG mix) {
    // The coverage rows are top first, pitch bytes apart, with (left, top) as the top-left window
    // pixel, as in a TextMask.
    return DrawFor(hps, [&](RasterTarget& t) {
        DrawCoverage(t, left, top, width, height, coverage, pitch, rgb, mix);
    });
}

} // namespace kova::pm

/*
 * Rasterises into a window surface of 32-bit pixels whose memory rows run top down, while callers
 * use y increasing upwards. Geometry goes through two stages. First the tracers turn lines, arcs,
 * box outlines and polygon figures into pixel paths or SpanSets, and StrokePath applies the line
 * type and width to a path. Then DrawSpans, FillRect and DrawCoverage write pixels through each
 * clip rectangle of a RasterTarget, combining them by the mix and widening target.changed. The
 * optional bounds rectangle given to the tracers only limits the work to what could be seen;
 * clipping to the target happens when pixels are written.
 */
#include "platform/gpi/raster.h"

#include "platform/gpi/region.h"
#include "platform/gpi/solid_rows.h"
#include "platform/pm_gpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <numbers>
#include <utility>

namespace kova::pm {

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// Window y counts up from the bottom and memory rows count down from the top: in a 100-row
// surface, y 0 is memory row 99 and y 99 is row 0. The caller must keep y within 0 to height - 1.
uint32_t* RowAt(const WindowSurface& s, LONG y) {
    return s.pixels + static_cast<ptrdiff_t>(s.height - 1 - y) * s.stride;
}

// An empty rectangle is replaced rather than merged, so an all-zero starting value does not
// stretch the union to the origin.
void Grow(RECTL& changed, LONG x0, LONG y0, LONG x1, LONG y1) {
    // x1, y1 exclusive
    if (RectEmpty(changed)) {
        changed = RECTL{x0, y0, x1, y1};
        return;
    }
    changed.xLeft = std::min(changed.xLeft, x0);
    changed.yBottom = std::min(changed.yBottom, y0);
    changed.xRight = std::max(changed.xRight, x1);
    changed.yTop = std::max(changed.yTop, y1);
}

// The mix as four all-or-nothing masks, so a run combines without branching per pixel.
struct MixMasks {
    // One mask for each pairing of source and destination bit values.
    uint32_t sd, sNotD, notSD, notSNotD;
};

// The mix's offset from FM_ZERO is a 4-bit truth table. Bit 0 is the result when the source and
// destination bits are both 1, bit 1 when only the source bit is 1, bit 2 when only the
// destination bit is 1, and bit 3 when both are 0. Out-of-range mixes take 3, which yields the
// source unchanged.
MixMasks MasksOf(LONG mix) {
    uint32_t mode = (mix >= FM_ZERO && mix <= FM_ONE) ? static_cast<uint32_t>(mix - FM_ZERO) : 3u;
    return MixMasks{(mode & 1u) ? ~0u : 0u, (mode & 2u) ? ~0u : 0u, (mode & 4u) ? ~0u : 0u,
                    (mode & 8u) ? ~0u : 0u};
}

// Works on all 32 bits at once; the top byte is cleared so the result stays 0x00RRGGBB.
inline uint32_t Combine(const MixMasks& m, uint32_t s, uint32_t d) {
    return ((s & d & m.sd) | (s & ~d & m.sNotD) | (~s & d & m.notSD) | (~s & ~d & m.notSNotD)) &
           kRgbMask;
}

// A run of one colour. The C library's wide-character fill is a tuned 32-bit store loop, where
// a plain loop (or copying a filled row) reads or stores less widely at the usual optimisation.
void FillPixels(uint32_t* p, LONG n, uint32_t rgb) {
    // When wchar_t is not 32 bits wide, the generic fill is used instead.
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t))
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(rgb),
                     static_cast<size_t>(n));
    else
        std::fill_n(p, n, rgb);
}

// Overpaint and leave-alone skip the masks entirely; every other mix reads each destination pixel.
void MixRun(uint32_t* p, LONG n, uint32_t rgb, LONG mix) {
    if (mix == FM_OVERPAINT || mix == FM_DEFAULT) {
        FillPixels(p, n, rgb);
        return;
    }
    if (mix == FM_LEAVEALONE)
        return;
    MixMasks m = MasksOf(mix);
    for (LONG i = 0; i < n; ++i)
        p[i] = Combine(m, rgb, p[i]);
}

} // namespace

// With no pixels or a non-positive size there is no clip rectangle, so anything drawn into the
// target writes nothing.
RasterTarget WholeSurfaceTarget(const WindowSurface& surface) {
    RasterTarget t;
    t.surface = surface;
    if (surface.pixels && surface.width > 0 && surface.height > 0)
        t.clip.push_back(RECTL{0, 0, surface.width, surface.height});
    return t;
}

uint32_t ApplyMix(LONG mix, uint32_t src, uint32_t dst) {
    return Combine(MasksOf(mix), src & kRgbMask, dst & kRgbMask);
}

// Bit i of rop is the result for the pattern, source and destination bits given by bits 2, 1 and 0
// of i, and each set bit ORs in the pixels matching that combination. For example, 0xCC sets bits
// 2, 3, 6 and 7, all of which have i & 2, so the result is the source.
uint32_t ApplyRop(uint32_t rop, uint32_t pattern, uint32_t src, uint32_t dst) {
    uint32_t result = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!(rop & (1u << i)))
            continue;
        uint32_t p = (i & 4u) ? pattern : ~pattern;
        uint32_t s = (i & 2u) ? src : ~src;
        uint32_t d = (i & 1u) ? dst : ~dst;
        result |= p & s & d;
    }
    return result & kRgbMask;
}

// Sorts spans by row and then by start, and merges spans on the same row that overlap or touch:
// [2,5] and [6,9] become [2,9], while [2,5] and [7,9] stay apart. A set already in reverse order
// is reversed in linear time instead of sorted.
void SpanSet::Normalize() {
    if (spans_.size() < 2)
        return;
    auto before = [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; };
    // Traced paths usually come in row order one way or the other.
    if (std::is_sorted(spans_.rbegin(), spans_.rend(), before))
        std::reverse(spans_.begin(), spans_.end());
    else if (!std::is_sorted(spans_.begin(), spans_.end(), before))
        std::sort(spans_.begin(), spans_.end(), before);
    // w indexes the last kept span; each later span either extends it or is copied into the slot
    // just after it.
    size_t w = 0;
    for (size_t i = 1; i < spans_.size(); ++i) {
        Span& last = spans_[w];
        const Span& s = spans_[i];
        if (s.y == last.y && s.x0 <= last.x1 + 1)
            last.x1 = std::max(last.x1, s.x1);
        else
            spans_[++w] = s;
    }
    spans_.resize(w + 1);
}

// Each span is cut by each clip rectangle. Span ends are inclusive while clip right edges are
// exclusive, hence x1 + 1, which is computed in 64 bits so a span ending at the largest LONG does
// not overflow.
void DrawSpans(RasterTarget& target, const SpanSet& spans, uint32_t rgb, LONG mix) {
    rgb &= kRgbMask;
    const bool overpaint = mix == FM_OVERPAINT || mix == FM_DEFAULT;
    // Long runs repeating the run just filled are copied from it, at memcpy speed.
    const uint32_t* lastRun = nullptr;
    LONG lastX = 0, lastN = 0;
    for (const Span& s : spans.Spans()) {
        for (const RECTL& c : target.clip) {
            if (s.y < c.yBottom || s.y >= c.yTop)
                continue;
            LONG x0 = std::max(s.x0, c.xLeft);
            LONG x1 = static_cast<LONG>(std::min<int64_t>(int64_t{s.x1} + 1, c.xRight));
            if (x0 >= x1)
                continue;
            uint32_t* run = RowAt(target.surface, s.y) + x0;
            LONG n = x1 - x0;
            // Only overpaint qualifies, because other mixes depend on the destination. The run
            // must match the last filled run in start and length and lie somewhere else; runs
            // shorter than 16 pixels are filled directly.
            if (overpaint && lastRun && n >= 16 && x0 == lastX && n == lastN && run != lastRun) {
                std::memcpy(run, lastRun, static_cast<size_t>(n) * sizeof(uint32_t));
            } else {
                MixRun(run, n, rgb, mix);
                // Only runs filled directly become the copy source, so every copy repeats pixels
                // written in this colour.
                lastRun = run;
                lastX = x0;
                lastN = n;
            }
            Grow(target.changed, x0, s.y, x1, s.y + 1);
        }
    }
}

// Rectangles are half-open, with right and top exclusive. Overpaint passes the whole clipped
// rectangle to FillSolidRows from its top row, which has the lowest address because rows are
// stored top down. Other mixes go row by row.
void FillRect(RasterTarget& target, const RECTL& rect, uint32_t rgb, LONG mix) {
    rgb &= kRgbMask;
    for (const RECTL& c : target.clip) {
        RECTL r = RectIntersect(rect, c);
        if (RectEmpty(r))
            continue;
        const LONG n = r.xRight - r.xLeft;
        if (mix == FM_OVERPAINT || mix == FM_DEFAULT)
            FillSolidRows(RowAt(target.surface, r.yTop - 1) + r.xLeft, target.surface.stride, n,
                          r.yTop - r.yBottom, rgb);
        else
            for (LONG y = r.yBottom; y < r.yTop; ++y)
                MixRun(RowAt(target.surface, y) + r.xLeft, n, rgb, mix);
        Grow(target.changed, r.xLeft, r.yBottom, r.xRight, r.yTop);
    }
}

void InvertRect(RasterTarget& target, const RECTL& rect) {
    FillRect(target, rect, 0, FM_INVERT);
}

// coverage holds one byte per pixel; row 0 is window row top, column 0 is window column left, and
// rows are pitch bytes apart. Overpaint blends by coverage with rounding: a white source at 128
// over black gives (255*128 + 127) / 255 = 128 in each channel. Other mixes treat coverage of 128
// or more as on and anything below as off.
void DrawCoverage(RasterTarget& target, LONG left, LONG top, LONG width, LONG height,
                  const uint8_t* coverage, LONG pitch, uint32_t rgb, LONG mix) {
    if (!coverage || width <= 0 || height <= 0)
        return;
    rgb &= kRgbMask;
    bool blend = (mix == FM_OVERPAINT || mix == FM_DEFAULT);
    MixMasks m = MasksOf(mix);
    // Window rows: the mask's row 0 is window row `top`, row i is top - i.
    auto clamp = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1));
    };
    RECTL box{clamp(left), clamp(int64_t{top} - height + 1), clamp(int64_t{left} + width),
              clamp(int64_t{top} + 1)};
    for (const RECTL& c : target.clip) {
        RECTL r = RectIntersect(box, c);
        if (RectEmpty(r))
            continue;
        // changed grows only when some pixel in this clip rectangle was written, so a clip
        // rectangle that gets no pixel reports nothing.
        bool any = false;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            // top - y stays within 0 to height - 1 because r lies inside the box.
            const uint8_t* src = coverage + static_cast<ptrdiff_t>(top - y) * pitch;
            uint32_t* row = RowAt(target.surface, y);
            for (LONG x = r.xLeft; x < r.xRight; ++x) {
                uint32_t a = src[x - left];
                if (a == 0)
                    continue;
                uint32_t& d = row[x];
                if (blend) {
                    if (a == 255) {
                        d = rgb;
                    } else {
                        uint32_t out = 0;
                        for (int shift = 0; shift <= 16; shift += 8) {
                            uint32_t sc = (rgb >> shift) & 0xFFu;
                            uint32_t dc = (d >> shift) & 0xFFu;
                            out |= ((sc * a + dc * (255u - a) + 127u) / 255u) << shift;
                        }
                        d = out;
                    }
                } else if (a >= 128) {
                    d = Combine(m, rgb, d);
                } else {
                    continue;
                }
                any = true;
            }
        }
        if (any)
            Grow(target.changed, r.xLeft, r.yBottom, r.xRight, r.yTop);
    }
}

namespace {

// Beyond this length, a line traced with bounds is clipped first, so a huge line does not produce
// one point per unit of its length.
constexpr int64_t kLongLine = 1 << 16;

// An integer line walk in 64 bits that emits every point from start to end inclusive, stepping in
// x, y or both, so consecutive points are 8-neighbours.
void Bresenham(int64_t x, int64_t y, int64_t tx, int64_t ty, std::vector<POINTL>& out) {
    int64_t dx = tx > x ? tx - x : x - tx, dy = -(ty > y ? ty - y : y - ty);
    int64_t sx = x < tx ? 1 : -1, sy = y < ty ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        out.push_back(POINTL{static_cast<LONG>(x), static_cast<LONG>(y)});
        if (x == tx && y == ty)
            break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Clips the segment to the rectangle (inclusive bounds); false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double bottom,
                 double right, double top) {
    // Parametric clipping: t0 and t1 narrow the part of the segment that lies inside each of the
    // four edges, and a segment parallel to an edge is kept only if it lies on the inside of it.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, x0 - left) || !edge(dx, right - x0) || !edge(-dy, y0 - bottom) ||
        !edge(dy, top - y0))
        return false;
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

// centre + offset rounded to the nearest pixel; absurd values are held far off any screen.
LONG ArcCoordinate(LONG centre, double offset) {
    // Huge offsets are held to plus or minus 2^30.
    double v = std::floor(centre + offset + 0.5);
    return static_cast<LONG>(std::clamp(v, -1073741824.0, 1073741824.0));
}

// True only when both ends lie beyond the same side, so the segment cannot cross the rectangle;
// without bounds, nothing counts as outside.
bool Outside(const RECTL* bounds, POINTL a, POINTL b) {
    if (!bounds)
        return false;
    return (a.x < bounds->xLeft && b.x < bounds->xLeft) ||
           (a.x >= bounds->xRight && b.x >= bounds->xRight) ||
           (a.y < bounds->yBottom && b.y < bounds->yBottom) ||
           (a.y >= bounds->yTop && b.y >= bounds->yTop);
}

} // namespace

// Without bounds, or when neither extent exceeds kLongLine, every pixel from end to end is traced.
// A longer line is clipped to the bounds plus a margin, and only that part is traced, so its
// output starts and ends at the clipped points rather than at from and to.
void TraceLine(POINTL from, POINTL to, std::vector<POINTL>& out, const RECTL* bounds) {
    // Traced from the lower end, so a line covers the same pixels whichever way it is drawn.
    if (to.x < from.x || (to.x == from.x && to.y < from.y)) {
        // The recursive call appends points from the lower end; reversing only that tail gives the
        // caller the order from from to to.
        size_t before = out.size();
        TraceLine(to, from, out, bounds);
        std::reverse(out.begin() + static_cast<ptrdiff_t>(before), out.end());
        return;
    }
    int64_t dx = std::abs(int64_t{to.x} - from.x), dy = std::abs(int64_t{to.y} - from.y);
    if (!bounds || std::max(dx, dy) <= kLongLine) {
        Bresenham(from.x, from.y, to.x, to.y, out);
        return;
    }
    if (Outside(bounds, from, to))
        return;
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    // The margin past the bounds lets the rounded ends of the clipped part fall just outside the
    // visible area.
    if (!ClipSegment(x0, y0, x1, y1, bounds->xLeft - 2.0, bounds->yBottom - 2.0,
                     bounds->xRight + 1.0, bounds->yTop + 1.0))
        return;
    Bresenham(std::llround(x0), std::llround(y0), std::llround(x1), std::llround(y1), out);
}

// Points follow centre + multiplier * (p cos t + r sin t, s cos t + q sin t) from startDegrees
// over sweepDegrees, with the sweep capped at one turn either way. The first and last points are
// always the exact ends. Between them, a point that lands on the previous pixel is skipped, and a
// jump of more than one pixel is filled in by TraceLine.
void TraceArc(POINTL centre, double p, double q, double r, double s, double multiplier,
              double startDegrees, double sweepDegrees, std::vector<POINTL>& out,
              const RECTL* bounds) {
    if (sweepDegrees > 360.0)
        sweepDegrees = 360.0;
    else if (sweepDegrees < -360.0)
        sweepDegrees = -360.0;
    auto toPixel = [&](double c, double sn) {
        double x = multiplier * (p * c + r * sn);
        double y = multiplier * (s * c + q * sn);
        return POINTL{ArcCoordinate(centre.x, x), ArcCoordinate(centre.y, y)};
    };
    auto at = [&](double degrees) {
        double t = degrees * std::numbers::pi / 180.0;
        return toPixel(std::cos(t), std::sin(t));
    };
    POINTL first = at(startDegrees);
    out.push_back(first);
    if (sweepDegrees == 0.0)
        return;
    // The curve moves at most `speed` pixels per radian (the largest singular value of the arc
    // parameters' matrix); steps of half a pixel keep consecutive points adjacent (gaps are
    // joined by lines anyway).
    const double sum = p * p + q * q + r * r + s * s, det = p * q - r * s;
    // For example, p = q = 50 and r = s = 0 give sum 5000 and det 2500, so the inner root is 0 and
    // speed is sqrt(2500) = 50 pixels per radian; a full turn then takes ceil(2π · 50 · 2) = 629
    // steps.
    double speed = std::fabs(multiplier) *
                   std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    double sweep = sweepDegrees * std::numbers::pi / 180.0;
    double steps = std::ceil(std::fabs(sweep) * speed * 2.0);
    // Radii beyond any screen get straight chords between the capped steps.
    LONG n = static_cast<LONG>(std::clamp(steps, 4.0, 262144.0));
    // The angle advances by rotation; exact sines and cosines every 256 steps stop any drift.
    const double start = startDegrees * std::numbers::pi / 180.0, step = sweep / n;
    const double cd = std::cos(step), sd = std::sin(step);
    double c = std::cos(start), sn = std::sin(start);
    POINTL last = first;
    for (LONG i = 1; i <= n; ++i) {
        if (i % 256 == 0) {
            c = std::cos(start + step * i);
            sn = std::sin(start + step * i);
        } else {
            double nc = c * cd - sn * sd;
            sn = sn * cd + c * sd;
            c = nc;
        }
        // The last point comes from the exact end angle, not from the rotated estimate.
        POINTL pt = i == n ? at(startDegrees + sweepDegrees) : toPixel(c, sn);
        if (pt.x == last.x && pt.y == last.y)
            continue;
        if (Outside(bounds, last, pt)) {
            // Out of sight: only the end point must be there.
            if (i == n)
                out.push_back(pt);
        } else if (std::abs(pt.x - last.x) > 1 || std::abs(pt.y - last.y) > 1) {
            size_t before = out.size();
            TraceLine(last, pt, out, bounds);
            // out always holds at least the first point, so index 0 is a valid fallback when
            // TraceLine added nothing. When the traced chord starts at last, that repeated point
            // is removed.
            const POINTL& head = out[before < out.size() ? before : 0];
            if (before < out.size() && head.x == last.x && head.y == last.y)
                out.erase(out.begin() + static_cast<ptrdiff_t>(before)); // already there
            // A long chord clipped to the bounds can stop short of pt, so on the last step the end
            // point is appended explicitly.
            if (i == n && (out.back().x != pt.x || out.back().y != pt.y))
                out.push_back(pt);
        } else {
            out.push_back(pt);
        }
        last = pt;
    }
}

namespace {

// On/off runs of the line types, in pixels.
bool DashOn(LONG lineType, uint32_t position) {
    // The patterns repeat every 8, 2, 13 and 12 pixels; solid and any type not listed draw every
    // pixel.
    switch (lineType) {
    case LINETYPE_SHORTDASH:
        return position % 8 < 4;
    case LINETYPE_DOT:
        return position % 2 == 0;
    case LINETYPE_DASHDOT: {
        uint32_t i = position % 13; // 6 on, 3 off, 1 on, 3 off
        return i < 6 || i == 9;
    }
    case LINETYPE_LONGDASH:
        return position % 12 < 8;
    case LINETYPE_INVISIBLE:
        return false;
    default:
        return true;
    }
}

} // namespace

// Each path point advances the dash position once, drawn or not, so the pattern keeps its phase
// through points out of sight, and dashPosition carries it on to the caller's next segment. A
// width above one stamps a w by w square on each point: width 4 gives lo 1 and hi 2, which covers
// x - 1 to x + 2 and y - 1 to y + 2.
void StrokePath(const std::vector<POINTL>& path, LONG lineType, uint32_t* dashPosition, LONG width,
                SpanSet& out, const RECTL* bounds) {
    uint32_t pos = dashPosition ? *dashPosition : 0;
    LONG w = std::max<LONG>(1, width);
    LONG lo = (w - 1) / 2, hi = w / 2;
    for (const POINTL& pt : path) {
        bool inSight = !bounds || (pt.x >= bounds->xLeft && pt.x < bounds->xRight &&
                                   pt.y >= bounds->yBottom && pt.y < bounds->yTop);
        if (inSight && DashOn(lineType, pos)) {
            if (w == 1) {
                out.AddPixel(pt.x, pt.y);
            } else {
                for (LONG y = pt.y - lo; y <= pt.y + hi; ++y)
                    out.AddSpan(y, pt.x - lo, pt.x + hi);
            }
        }
        ++pos;
    }
    if (dashPosition)
        *dashPosition = pos;
}

namespace {

// Each corner is a quarter ellipse around a centre inset from the box edges by the semi-axes; rows
// between the centre rows span the full width.
struct BoxShape {
    LONG x0, y0, x1, y1;
    double a, b;               // semi-axes of the corner ellipses
    double cxL, cxR, cyB, cyT; // centres of the corner ellipses
    bool rounded;
};

// Roundings are taken as absolute values and capped at the box size. A rounding of 10 gives a
// semi-axis of (10 - 1) / 2 = 4, so on a box from x 0 to 20 the corner centres sit at columns 4
// and 16. A rounding of 2 or less in either direction gives a semi-axis of 0 and a square box.
BoxShape ShapeOf(POINTL pa, POINTL pb, LONG hRound, LONG vRound) {
    BoxShape s;
    s.x0 = std::min(pa.x, pb.x);
    s.x1 = std::max(pa.x, pb.x);
    s.y0 = std::min(pa.y, pb.y);
    s.y1 = std::max(pa.y, pb.y);
    int64_t w = int64_t{s.x1} - s.x0 + 1, h = int64_t{s.y1} - s.y0 + 1;
    int64_t hr = std::min<int64_t>(std::abs(int64_t{hRound}), w);
    int64_t vr = std::min<int64_t>(std::abs(int64_t{vRound}), h);
    // Whole-pixel semi-axes and centres: an even size gets two centre columns (rows) instead
    // of a centre between pixels, so the ellipse still reaches every side.
    s.a = static_cast<LONG>(std::max<int64_t>(0, (hr - 1) / 2));
    s.b = static_cast<LONG>(std::max<int64_t>(0, (vr - 1) / 2));
    s.rounded = s.a > 0 && s.b > 0;
    s.cxL = s.x0 + s.a;
    s.cxR = s.x1 - s.a;
    s.cyB = s.y0 + s.b;
    s.cyT = s.y1 - s.b;
    return s;
}

// The inclusive columns of row y of the box (y inside the box).
void RowExtent(const BoxShape& s, LONG y, LONG& left, LONG& right) {
    if (!s.rounded) {
        left = s.x0;
        right = s.x1;
        return;
    }
    double dy = 0;
    if (y < s.cyB)
        dy = s.cyB - y;
    else if (y > s.cyT)
        dy = y - s.cyT;
    // Rows between cyB and cyT have dy 0 and span the full width; beyond them, the ellipse
    // equation gives the horizontal reach dx. The small epsilon keeps pixels lying exactly on the
    // curve from being lost to rounding.
    double t = 1.0 - (dy / s.b) * (dy / s.b);
    double dx = t > 0 ? s.a * std::sqrt(t) : 0.0;
    left = static_cast<LONG>(std::ceil(s.cxL - dx - 1e-9));
    right = static_cast<LONG>(std::floor(s.cxR + dx + 1e-9));
}

} // namespace

// With bounds, rows and columns are limited to one pixel past each side of the bounds, so a huge
// box costs only about its visible part.
void BoxFill(POINTL a, POINTL b, LONG hRound, LONG vRound, SpanSet& out, const RECTL* bounds) {
    BoxShape s = ShapeOf(a, b, hRound, vRound);
    LONG y0 = s.y0, y1 = s.y1;
    if (bounds) {
        y0 = std::max(y0, bounds->yBottom - 1);
        y1 = std::min(y1, bounds->yTop);
    }
    for (int64_t row = y0; row <= y1; ++row) {
        const LONG y = static_cast<LONG>(row);
        LONG l, r;
        RowExtent(s, y, l, r);
        if (bounds) {
            l = std::max(l, bounds->xLeft - 1);
            r = std::min(r, bounds->xRight);
        }
        out.AddSpan(y, l, r);
    }
}

// Collects the pixels of each row that touch the outside, then orders them by angle around the box
// centre so that StrokePath's dash pattern runs along the outline. With bounds, rows and columns
// are limited to 256 pixels past them.
void BoxOutlinePath(POINTL a, POINTL b, LONG hRound, LONG vRound, std::vector<POINTL>& out,
                    const RECTL* bounds) {
    BoxShape s = ShapeOf(a, b, hRound, vRound);
    std::vector<POINTL> pixels;
    LONG rowFrom = s.y0, rowTo = s.y1;
    if (bounds) {
        rowFrom = std::max(rowFrom, bounds->yBottom - 256);
        rowTo = std::min(rowTo, bounds->yTop + 256);
    }
    const LONG lo = bounds ? bounds->xLeft - 256 : INT32_MIN + 2;
    const LONG hi = bounds ? bounds->xRight + 256 : INT32_MAX - 2;
    auto extent = [&](LONG y, LONG& l, LONG& r) {
        RowExtent(s, y, l, r);
        l = std::clamp(l, lo, hi);
        r = std::clamp(r, lo, hi);
    };
    for (int64_t row = rowFrom; row <= rowTo; ++row) {
        const LONG y = static_cast<LONG>(row);
        LONG l, r;
        extent(y, l, r);
        // Boundary: pixels of the row with a 4-neighbour outside the box.
        LONG innerL = l + 1, innerR = r - 1;
        // The top and bottom rows are boundary along their whole length, which an empty inner
        // range gives.
        if (y == s.y0 || y == s.y1) {
            innerL = r + 1;
            innerR = r;
        } else {
            LONG lb, rb, la, ra;
            extent(y - 1, lb, rb);
            extent(y + 1, la, ra);
            // A pixel counts as interior only if the rows above and below also cover it, which
            // keeps the steep parts of rounded corners closed.
            innerL = std::max({innerL, lb, la});
            innerR = std::min({innerR, rb, ra});
        }
        LONG from = l, to = r;
        if (bounds) {
            from = std::max(from, bounds->xLeft - 256);
            to = std::min(to, bounds->xRight + 256);
        }
        for (int64_t x = from; x <= to; ++x)
            if (x < innerL || x > innerR)
                pixels.push_back(POINTL{static_cast<LONG>(x), y});
    }
    // Order round the centre, counter-clockwise from the right, so line types run along it.
    const double x0 = s.x0, x1 = s.x1, y0 = s.y0, y1 = s.y1;
    double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    // Scaling both axes onto a -1 to 1 square spreads the angles of a wide box evenly across its
    // sides; a box one pixel thick on an axis uses a scale of 1 there.
    double sx = x1 > x0 ? 2.0 / (x1 - x0) : 1.0;
    double sy = y1 > y0 ? 2.0 / (y1 - y0) : 1.0;
    auto angle = [&](const POINTL& p) {
        double t = std::atan2((p.y - cy) * sy, (p.x - cx) * sx);
        return t < 0 ? t + 2 * std::numbers::pi : t;
    };
    // Each pixel's angle once, not once per comparison (an arc tangent per comparison was most
    // of the time spent drawing a rounded box).
    std::vector<std::pair<double, POINTL>> keyed;
    keyed.reserve(pixels.size());
    for (const POINTL& p : pixels)
        keyed.emplace_back(angle(p), p);
    // The stable sort keeps row order among pixels with equal angles.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    out.reserve(out.size() + keyed.size());
    for (const auto& k : keyed)
        out.push_back(k.second);
}

// Each figure is closed back to its first point. The traced pixels of every edge are added as the
// outline, and then each row is filled between the edge crossings taken at integer y, by the
// nonzero winding rule when winding is set and by even-odd otherwise. Horizontal edges add only
// outline pixels.
void FillFigures(const std::vector<std::vector<POINTL>>& figures, bool winding, SpanSet& out,
                 const RECTL* bounds) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    // With every figure empty, maxY stays below minY and the row loop does nothing.
    LONG minY = 0, maxY = -1;
    bool first = true;
    std::vector<POINTL> boundary;
    for (const auto& fig : figures) {
        if (fig.empty())
            continue;
        for (size_t i = 0; i < fig.size(); ++i) {
            const POINTL& a = fig[i];
            const POINTL& b = fig[(i + 1) % fig.size()];
            if (first) {
                minY = maxY = a.y;
                first = false;
            }
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, a.y);
            boundary.clear();
            TraceLine(a, b, boundary, bounds);
            for (const POINTL& p : boundary)
                if (!bounds || (p.x >= bounds->xLeft && p.x < bounds->xRight &&
                                p.y >= bounds->yBottom && p.y < bounds->yTop))
                    out.AddPixel(p.x, p.y);
            if (a.y != b.y)
                edges.push_back(
                    Edge{double(a.x), double(a.y), double(b.x), double(b.y), b.y > a.y ? 1 : -1});
        }
    }
    std::vector<std::pair<double, int>> xs;
    if (bounds) {
        // Rows are limited to one past each side of the bounds.
        minY = std::max(minY, bounds->yBottom - 1);
        maxY = std::min(maxY, bounds->yTop);
    }
    for (int64_t row = minY; row <= maxY; ++row) {
        const LONG y = static_cast<LONG>(row);
        xs.clear();
        for (const Edge& e : edges) {
            // Half-open in y, so a vertex shared by two edges is crossed once, and a row through a
            // local peak crosses it either zero or two times.
            double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
            if (y < lo || y >= hi)
                continue;
            double x = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            xs.push_back({x, e.dir});
        }
        std::sort(xs.begin(), xs.end());
        int count = 0;
        // The count after crossing i decides whether the gap up to crossing i + 1 is inside:
        // crossings at 2.5 and 7.5 under even-odd fill columns 3 to 7.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            count += winding ? xs[i].second : 1;
            bool inside = winding ? count != 0 : (count % 2) == 1;
            if (!inside)
                continue;
            double l = std::ceil(xs[i].first - 1e-9);
            double r = std::floor(xs[i + 1].first + 1e-9);
            if (bounds) {
                l = std::max(l, bounds->xLeft - 1.0);
                r = std::min(r, bounds->xRight + 0.0);
            }
            if (l <= r)
                out.AddSpan(y, static_cast<LONG>(l), static_cast<LONG>(r));
        }
    }
}

} // namespace kova::pm

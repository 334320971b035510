/*
 * Implements a straight segment between two points as a graphic object: bounding box, centre,
 * drawing, tests against points, rectangles and other segments, and helpers built on its slope.
 * Assignment, ReshapeTo and MoveTo ask ApproveChange before changing start and end and notify
 * afterwards. The exact tests OnSegment and Ccw multiply in 64 bits; the rectangle test and the
 * slope helpers work in doubles and truncate towards zero.
 */
#include "ui/lineseg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/surface.h"

UI_LineSegment::UI_LineSegment(const UI_Point& s, const UI_Point& e) : start(s), end(e) {}

UI_LineSegment::UI_LineSegment(const UI_Point& s, double m, long length) : start(s) {
    // dx is length over the square root of m squared plus 1, and dy is m times that: m 0.75 with
    // length 10 gives root 1.25 and end start+(8, 6). Slope measures y upwards, so this segment
    // reports -0.75.
    double root = std::sqrt(m * m + 1.0);
    double dx = std::trunc(static_cast<double>(length) / root);
    double dy = std::trunc(m * static_cast<double>(length) / root);
    end = UI_Point(s.XCoord() + static_cast<long>(dx), s.YCoord() + static_cast<long>(dy));
}

// The base starts empty, with no clients, and the points are then copied through the change
// protocol.
UI_LineSegment::UI_LineSegment(const UI_LineSegment& s) : UI_GraphicObject() {
    *this = s;
}

UI_LineSegment::~UI_LineSegment() = default;

const char* UI_LineSegment::ClassName() const {
    return "UI_LineSegment";
}

UI_LineSegment& UI_LineSegment::operator=(const CL_Object& o) {
    // Any object that is not a segment changes nothing.
    if (const auto* s = dynamic_cast<const UI_LineSegment*>(&o))
        *this = *s;
    return *this;
}

UI_LineSegment& UI_LineSegment::operator=(const UI_LineSegment& s) {
    // Self-assignment and a refused change both return with nothing altered.
    if (&s == this || !ApproveChange())
        return *this;
    start = s.start;
    end = s.end;
    NotifyClients();
    return *this;
}

UI_Rectangle UI_LineSegment::BoundingRectangle() const {
    long x = std::min(start.XCoord(), end.XCoord());
    long y = std::min(start.YCoord(), end.YCoord());
    // Both endpoints are included: (2, 5) to (6, 1) gives origin (2, 1), 5 by 5.
    return UI_Rectangle(UI_Point(x, y), std::labs(end.XCoord() - start.XCoord()) + 1,
                        std::labs(end.YCoord() - start.YCoord()) + 1);
}

UI_Point UI_LineSegment::Center() const {
    // Integer division truncates: (1, 1) to (4, 4) gives (2, 2).
    return UI_Point((start.XCoord() + end.XCoord()) / 2, (start.YCoord() + end.YCoord()) / 2);
}

bool UI_LineSegment::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    s.DrawLine(start + UI_Vector(offset), end + UI_Vector(offset));
    return true;
}

bool UI_LineSegment::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    start = p1;
    end = p2;
    NotifyClients();
    return true;
}

UI_PointLocation UI_LineSegment::Locate(const UI_Point& p) const {
    // A segment has no inside, so only UI_OnBoundary or UI_Outside is returned.
    return OnSegment(p) ? UI_OnBoundary : UI_Outside;
}

namespace {

// Whether the segment (a, b) meets the edge on line `fixed` (a row, or a column when swapped)
// over lo .. hi of the other coordinate.
bool MeetsEdge(long ax, long ay, long bx, long by, long fixed, long lo, long hi) {
    // ax, ay: the start in (along-edge, across-edge) order; fixed is the across coordinate.
    if (ay != by) {
        // t is where the edge's line falls along the segment; a (0, 0), b (10, 10) and fixed 4
        // give t 0.4 and along-coordinate 4.
        double t = static_cast<double>(fixed - ay) / static_cast<double>(by - ay);
        if (t < 0.0 || t > 1.0)
            return false;
        long x = static_cast<long>(std::trunc(static_cast<double>(ax) + t * (bx - ax)));
        return std::min(lo, hi) <= x && x <= std::max(lo, hi);
    }
    // Parallel to the edge: only one lying on it with exactly the edge's two ends.
    return ay == fixed && ((ax == lo && bx == hi) || (ax == hi && bx == lo));
}

} // namespace

bool UI_LineSegment::IntersectsBoundary(const UI_Rectangle& r) const {
    long sx = start.XCoord(), sy = start.YCoord(), ex = end.XCoord(), ey = end.YCoord();
    // Right and bottom are the last drawn pixels, not x+width.
    long left = r.Left(), right = r.Left() + r.Width() - 1;
    long top = r.Top(), bottom = r.Top() + r.Height() - 1;
    // The first two calls test rows with x as the along-edge coordinate; the last two swap x and y
    // so the columns become the fixed line.
    return MeetsEdge(sx, sy, ex, ey, bottom, left, right) ||
           MeetsEdge(sx, sy, ex, ey, top, left, right) ||
           MeetsEdge(sy, sx, ey, ex, left, top, bottom) ||
           MeetsEdge(sy, sx, ey, ex, right, top, bottom);
}

bool UI_LineSegment::Encloses(const UI_Rectangle& r) const {
    // True when r holds both endpoints, by the inclusive Includes.
    return r.Includes(start) && r.Includes(end);
}

void UI_LineSegment::MoveBy(const UI_Vector& v) {
    *this = UI_LineSegment(start + v, end + v);
}

bool UI_LineSegment::MoveTo(const UI_Point& p) {
    // The assignment below also asks approval and notifies.
    if (!ApproveChange())
        return false;
    UI_Point c = Center();
    UI_Vector v(p.XCoord() - c.XCoord(), p.YCoord() - c.YCoord());
    *this = UI_LineSegment(start + v, end + v);
    NotifyClients();
    return true;
}

double UI_LineSegment::Slope() const {
    long dx = end.XCoord() - start.XCoord();
    // A vertical segment gets a fixed large value instead of a division by zero.
    if (dx == 0)
        return 4294967295.0;
    // start.y minus end.y measures y upwards: (0, 0) to (4, -2) gives 0.5.
    return static_cast<double>(start.YCoord() - end.YCoord()) / static_cast<double>(dx);
}

bool UI_LineSegment::OnSegment(const UI_Point& p) const {
    // Zero cross product means p is on the segment's line; the lengths compare squared. Start (0,
    // 0), end (4, 2) and p (2, 1): 2*2 equals 4*1 and 20 >= 5, so true.
    long long dx = p.XCoord() - start.XCoord(), dy = p.YCoord() - start.YCoord();
    long long ex = end.XCoord() - start.XCoord(), ey = end.YCoord() - start.YCoord();
    return dx * ey == ex * dy && ex * ex + ey * ey >= dx * dx + dy * dy;
}

namespace {

// Orientation of c from a to b with y downwards. For collinear points: c behind a gives -1, c
// beyond b gives 1, c between gives 0.
int Ccw(const UI_Point& a, const UI_Point& b, const UI_Point& c) {
    long long d1x = b.XCoord() - a.XCoord(), d1y = b.YCoord() - a.YCoord();
    long long d2x = c.XCoord() - a.XCoord(), d2y = c.YCoord() - a.YCoord();
    long long t = d1x * d2y - d1y * d2x;
    if (t < 0)
        return 1;
    if (t > 0)
        return -1;
    if (d1x * d2x < 0 || d1y * d2y < 0)
        return -1;
    if (d1x * d1x + d1y * d1y < d2x * d2x + d2y * d2y)
        return 1;
    return 0;
}

} // namespace

bool UI_LineSegment::Intersects(const UI_LineSegment& o) const {
    // Segments meet when neither has both ends strictly on one side of the other.
    if (Ccw(start, end, o.start) * Ccw(start, end, o.end) > 0)
        return false;
    return Ccw(o.start, o.end, start) * Ccw(o.start, o.end, end) <= 0;
}

UI_PointPair UI_LineSegment::PointsAtDistance(const UI_Point& p, long d) const {
    // Takes the angle of the slope and splits d into h and k; the y term flips sign because Slope
    // counts y upwards. Slope 0 gives the points d to either side of p on its row.
    double theta = std::atan(Slope());
    long h = static_cast<long>(std::trunc(d * std::cos(theta)));
    long k = static_cast<long>(std::trunc(d * std::sin(theta)));
    return UI_PointPair{UI_Point(p.XCoord() - h, p.YCoord() + k),
                        UI_Point(p.XCoord() + h, p.YCoord() - k)};
}

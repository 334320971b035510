/*
 * Implements three figures cut from an ellipse by a start angle and a sweep in 1/64 degree: an arc
 * stored as a bounding rectangle, a chord stored as a centre plus extents, and a pie wedge stored
 * as a rectangle with an inner UI_Arc that each of its mutators keeps in step. Each mutator first
 * asks ApproveChange, and calls NotifyClients only after the fields have changed; a refusal leaves
 * the figure untouched. Chord and wedge take their curved side, end points and part of their
 * boundary tests from UI_Arc, and the three-point constructors of both go through the UI_Arc one.
 */
#include "ui/arc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/surface.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Degrees to radians: the magnitude reduced modulo 360 (fraction kept); a negative angle
// counts back from a full turn, so -90 gives 3 pi / 2 and -360 gives 2 pi.
double DegreesToRadians(double deg) {
    double r = std::fmod(std::fabs(deg), 360.0) * Pi / 180.0;
    return deg < 0 ? 2 * Pi - r : r;
}

// Same reduction as DegreesToRadians in the other direction: -pi/2 gives 270, and a negative
// multiple of 2 pi gives 360 rather than 0.
double RadiansToDegrees(double rad) {
    double d = std::fmod(std::fabs(rad), 2 * Pi) * 180.0 / Pi;
    return rad < 0 ? 360.0 - d : d;
}

// An angle in 1/64 degree as radians, fraction kept.
double AngleRadians(long a) {
    return DegreesToRadians(static_cast<double>(a) / 64.0);
}

// An angle in 1/64 degree, whole degrees only, as radians.
double WholeDegreesRadians(long a) {
    // Integer division by 64 truncates toward zero before the conversion: 100 gives 1 degree, and
    // -100 gives -1 degree, which DegreesToRadians turns into 2 pi minus pi/180.
    return DegreesToRadians(static_cast<double>(a / 64));
}

// Keeps the size and shifts only the origin; the DrawOn methods use it to draw a displaced copy.
UI_Rectangle Moved(const UI_Rectangle& r, const UI_Point& offset) {
    return UI_Rectangle(r.Origin() + UI_Vector(offset), r.Width(), r.Height());
}

bool IsZero(const UI_Point& p) {
    return p.XCoord() == 0 && p.YCoord() == 0;
}

} // namespace

// ---- UI_Arc ----

UI_Arc::UI_Arc(const UI_Rectangle& r, long s, long w)
    : rect(r), start(static_cast<int32_t>(s)), sweep(static_cast<int32_t>(w)) {}

// Both directions are measured with y flipped, so a point straight above c on the screen lies at
// 90 degrees.
UI_Arc::UI_Arc(const UI_Point& p1, const UI_Point& p2, const UI_Point& c) {
    // Single-precision intermediates, as the angles were always computed.
    const float twoPi = static_cast<float>(2 * Pi);
    // A p1 vertically in line with c stops here, leaving the default empty rectangle and both
    // angles 0.
    if (p1.XCoord() == c.XCoord())
        return;
    float a1 = std::atan2(static_cast<float>(c.YCoord() - p1.YCoord()),
                          static_cast<float>(p1.XCoord() - c.XCoord()));
    if (a1 < 0)
        a1 += twoPi;
    // The angle, normalised to [0, 2 pi), becomes whole 1/64 degree units by truncation: 45
    // degrees gives 2880.
    start = static_cast<int32_t>(std::trunc(static_cast<double>(a1) * 180.0 / Pi * 64.0));
    // A p2 vertically in line with c stops with start already set, sweep 0 and the rectangle still
    // empty.
    if (p2.XCoord() == c.XCoord())
        return;
    float a2 = std::atan2(static_cast<float>(c.YCoord() - p2.YCoord()),
                          static_cast<float>(p2.XCoord() - c.XCoord()));
    if (a2 < 0)
        a2 += twoPi;
    // When p2 lies clockwise of p1, a full turn is added so the sweep stays positive: start at 270
    // degrees (17280) and p2 at 90 degrees becomes 450 degrees (28800), a sweep of 11520.
    if (start > static_cast<long>(std::trunc(static_cast<double>(a2) * 180.0 / Pi * 64.0)))
        a2 += twoPi;
    sweep = static_cast<int32_t>(std::trunc(static_cast<double>(a2) * 180.0 / Pi * 64.0)) - start;
    float t = static_cast<float>(WholeDegreesRadians(start));
    float ct = std::cos(t), st = std::sin(t);
    // The extents are p1's offsets from c divided by the cosine and sine of the start angle in
    // whole degrees, and are zero where that factor is zero: c (0,0) and p1 (10,-10) give start 45
    // degrees, w = h = trunc(14.14) = 14, and a 14 by 14 rectangle with origin (-7,-7).
    long w = ct == 0.0f ? 0 : static_cast<long>(std::trunc((p1.XCoord() - c.XCoord()) / ct));
    long h = st == 0.0f ? 0 : static_cast<long>(std::trunc((c.YCoord() - p1.YCoord()) / st));
    rect = UI_Rectangle(UI_Point(c.XCoord() - w / 2, c.YCoord() - h / 2), w, h);
}

UI_Arc::UI_Arc(const UI_Arc& a)
    : UI_GraphicObject(a), rect(a.rect), start(a.start), sweep(a.sweep) {}

UI_Arc::~UI_Arc() = default;

const char* UI_Arc::ClassName() const {
    return "UI_Arc";
}

UI_Arc& UI_Arc::operator=(const UI_Arc& a) {
    // Self-assignment and a refused change both return without touching the fields or notifying.
    if (&a == this || !ApproveChange())
        return *this;
    rect = a.rect;
    start = a.start;
    sweep = a.sweep;
    NotifyClients();
    return *this;
}

UI_Rectangle UI_Arc::BoundingRectangle() const {
    // This is the whole ellipse's box, not the tighter box of the curve alone.
    return Ellipse().BoundingRectangle();
}

bool UI_Arc::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    // A zero offset draws this arc; any other offset draws a temporary arc with a shifted
    // rectangle and leaves this one where it is. Always reports success.
    if (IsZero(offset))
        s.DrawArc(*this);
    else
        s.DrawArc(UI_Arc(Moved(rect, offset), start, sweep));
    return true;
}

bool UI_Arc::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    // Only x is ordered: left is the smaller x and width the distance between them, while top is
    // p1's y and height is p2's y minus p1's y, kept with its sign. The angles are not changed.
    rect = UI_Rectangle(std::min(p1.XCoord(), p2.XCoord()), p1.YCoord(),
                        std::labs(p2.XCoord() - p1.XCoord()), p2.YCoord() - p1.YCoord());
    NotifyClients();
    return true;
}

UI_PointPair UI_Arc::EndPoints() const {
    // Works in whole degrees with integer half extents and a centre narrowed to short; y is cy
    // minus b sin t because screen y grows downward. For rect (0,0,100,50), start 0 and sweep
    // 5760: centre (50,25), a 50, b 25, ends (100,25) and (50,0).
    long w = rect.Width(), h = rect.Height();
    double a = static_cast<double>(w / 2), b = static_cast<double>(h / 2);
    double cx = static_cast<short>(rect.Left() + w / 2);
    double cy = static_cast<short>(rect.Top() + h / 2);
    double t1 = WholeDegreesRadians(start);
    double t2 = WholeDegreesRadians(static_cast<long>(start) + sweep);
    UI_Point first(static_cast<long>(std::trunc(cx + a * std::cos(t1))),
                   std::labs(static_cast<long>(std::trunc(cy - b * std::sin(t1)))));
    UI_Point second(static_cast<long>(std::trunc(cx + a * std::cos(t2))),
                    std::labs(static_cast<long>(std::trunc(cy - b * std::sin(t2)))));
    return UI_PointPair{first, second};
}

UI_PointLocation UI_Arc::Locate(const UI_Point& p) const {
    UI_Point c = Ellipse().Center();
    long dx = p.XCoord() - c.XCoord();
    long dy = c.YCoord() - p.YCoord();
    double phi;
    // On the vertical line through the centre the direction is chosen by hand, and the centre
    // itself gets 3 pi / 2.
    if (dx == 0)
        phi = dy > 0 ? Pi / 2 : 3 * Pi / 2;
    else {
        phi = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        if (phi < 0)
            phi += 2 * Pi;
    }
    // Both ends are reduced modulo a full turn with the fraction kept, and the test is a plain
    // range check from s to e.
    double s = AngleRadians(start);
    double e = AngleRadians(static_cast<long>(start) + sweep);
    if (phi < s || phi > e)
        return UI_Outside;
    // An arc has no interior, so only UI_OnBoundary or UI_Outside is returned.
    return Ellipse().Locate(p) == UI_OnBoundary ? UI_OnBoundary : UI_Outside;
}

bool UI_Arc::IntersectsBoundary(const UI_Rectangle& r) const {
    long long w = rect.Width(), h = rect.Height();
    // A flat arc has no outline to cross.
    if (w == 0 || h == 0)
        return false;
    // Integer test on the offset of the ellipse centre from r's top-left corner: each squared
    // offset is divided by the squared extent and the sum compared with 2; long long keeps the
    // squares in range. For rect (0,0,100,50) and r at (0,0): 2500/10000 + 625/2500 = 0 + 0, so
    // true.
    long long dx = rect.Left() + w / 2 - r.Left();
    long long dy = rect.Top() + h / 2 - r.Top();
    return dx * dx / (w * w) + dy * dy / (h * h) <= 2;
}

void UI_Arc::MoveBy(const UI_Vector& v) {
    // A refusal is silent, since MoveBy returns nothing.
    if (!ApproveChange())
        return;
    rect = UI_Rectangle(rect.Origin() + v, rect.Width(), rect.Height());
    NotifyClients();
}

bool UI_Arc::MoveTo(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    // The ellipse's centre (origin + half the extents) comes to p.
    rect = UI_Rectangle(p - UI_Vector(rect.Width() / 2, rect.Height() / 2), rect.Width(),
                        rect.Height());
    NotifyClients();
    return true;
}

bool UI_Arc::SetStartAngle(long a) {
    if (!ApproveChange())
        return false;
    // Narrowed to 32 bits, with no reduction modulo a full turn.
    start = static_cast<int32_t>(a);
    NotifyClients();
    return true;
}

bool UI_Arc::SetSweepAngle(long a) {
    if (!ApproveChange())
        return false;
    sweep = static_cast<int32_t>(a);
    NotifyClients();
    return true;
}

// ---- UI_Chord ----

UI_Chord::UI_Chord(const UI_Rectangle& r, long s, long w)
    : start(static_cast<int32_t>(s)), sweep(static_cast<int32_t>(w)) {
    // Only the centre and extents are stored; Arc and Ellipse rebuild a rectangle from them on
    // demand.
    UI_Point c = r.Center();
    centerX = static_cast<int32_t>(c.XCoord());
    centerY = static_cast<int32_t>(c.YCoord());
    width = static_cast<int32_t>(r.Width());
    height = static_cast<int32_t>(r.Height());
}

UI_Chord::UI_Chord(const UI_Point& p1, const UI_Point& p2, const UI_Point& c) {
    // The temporary arc supplies the angles and, through its ellipse box, the extents, but the
    // centre is c itself rather than that box's centre; when the arc stops early its angles are 0.
    UI_Arc a(p1, p2, c);
    start = static_cast<int32_t>(a.StartAngle());
    sweep = static_cast<int32_t>(a.SweepAngle());
    centerX = static_cast<int32_t>(c.XCoord());
    centerY = static_cast<int32_t>(c.YCoord());
    UI_Rectangle box = a.Ellipse().BoundingRectangle();
    width = static_cast<int32_t>(box.Width());
    height = static_cast<int32_t>(box.Height());
}

UI_Chord::UI_Chord(const UI_Chord& c)
    : UI_GraphicObject(c), start(c.start), sweep(c.sweep), centerX(c.centerX), centerY(c.centerY),
      width(c.width), height(c.height) {}

UI_Chord::~UI_Chord() = default;

const char* UI_Chord::ClassName() const {
    return "UI_Chord";
}

UI_Chord& UI_Chord::operator=(const UI_Chord& c) {
    if (&c == this || !ApproveChange())
        return *this;
    start = c.start;
    sweep = c.sweep;
    centerX = c.centerX;
    centerY = c.centerY;
    width = c.width;
    height = c.height;
    NotifyClients();
    return *this;
}

UI_Ellipse UI_Chord::Ellipse() const {
    return UI_Ellipse(width, height, UI_Point(centerX, centerY));
}

UI_Arc UI_Chord::Arc() const {
    // Rebuilds the box by halving with integer division: centre (50,25) with extents 100 by 50
    // gives (0,0,100,50).
    return UI_Arc(UI_Rectangle(centerX - width / 2, centerY - height / 2, width, height), start,
                  sweep);
}

UI_LineSegment UI_Chord::ChordLine() const {
    // The ends come from UI_Arc::EndPoints, so they carry its whole-degree truncation.
    UI_PointPair ends = Arc().EndPoints();
    return UI_LineSegment(ends.first, ends.second);
}

UI_Rectangle UI_Chord::BoundingRectangle() const {
    return Ellipse().BoundingRectangle();
}

UI_Point UI_Chord::Center() const {
    return UI_Point(centerX, centerY);
}

bool UI_Chord::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    if (IsZero(offset))
        s.DrawChord(*this, UI_Outline);
    else
        s.DrawChord(UI_Chord(Moved(Ellipse().BoundingRectangle(), offset), start, sweep),
                    UI_Outline);
    return true;
}

bool UI_Chord::Fill(UI_DrawingSurface& s) {
    // Fill ignores any offset and always reports success.
    s.DrawChord(*this, UI_Filled);
    return true;
}

bool UI_Chord::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    // Centre and extents stay; only the angles of p1 and p2 around the centre change, and both
    // become 0 when p1 is vertically in line with the centre.
    UI_Arc a(p1, p2, UI_Point(centerX, centerY));
    start = static_cast<int32_t>(a.StartAngle());
    sweep = static_cast<int32_t>(a.SweepAngle());
    NotifyClients();
    return true;
}

UI_PointLocation UI_Chord::Locate(const UI_Point& p) const {
    long dx = p.XCoord() - centerX;
    long dy = centerY - p.YCoord();
    double phi;
    // Here phi is in degrees, and start and start plus sweep are compared as raw 1/64 degree
    // values divided by 64, without reduction modulo 360.
    if (dx == 0)
        phi = dy > 0 ? 90.0 : 270.0;
    else
        phi = RadiansToDegrees(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    if (start / 64.0 > phi || (static_cast<double>(start) + sweep) / 64.0 < phi)
        return UI_Outside;
    // A point outside or on the ellipse's rim is settled here; only interior points need the chord
    // line.
    UI_PointLocation l = Ellipse().Locate(p);
    if (l != UI_Inside)
        return l;
    UI_LineSegment line = ChordLine();
    if (line.OnSegment(p))
        return UI_OnBoundary;
    UI_Point c(centerX, centerY);
    // A centre lying on the chord line means a half ellipse, and every remaining point within the
    // angles is counted inside.
    if (line.OnSegment(c))
        return UI_Inside;
    // A segment from the centre that crosses the chord line puts p between the line and the arc,
    // which counts as inside only for sweeps up to 180 degrees; no crossing gives outside.
    if (UI_LineSegment(c, p).Intersects(line))
        return sweep / 64.0 > 180.0 ? UI_Outside : UI_Inside;
    return UI_Outside;
}

bool UI_Chord::IntersectsBoundary(const UI_Rectangle& r) const {
    // The outline is the arc plus the chord line, so a crossing of either counts.
    return Arc().IntersectsBoundary(r) || ChordLine().IntersectsBoundary(r);
}

void UI_Chord::MoveBy(const UI_Vector& v) {
    // Shifting a copy and assigning it routes the move through operator=, which applies the change
    // protocol once.
    UI_Chord moved(*this);
    moved.centerX = static_cast<int32_t>(centerX + v.x);
    moved.centerY = static_cast<int32_t>(centerY + v.y);
    *this = moved;
}

bool UI_Chord::MoveTo(const UI_Point& p) {
    // Moves the centre to p, not the corner.
    return SetCenter(p);
}

bool UI_Chord::SetCenter(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    centerX = static_cast<int32_t>(p.XCoord());
    centerY = static_cast<int32_t>(p.YCoord());
    NotifyClients();
    return true;
}

bool UI_Chord::SetStartAngle(long a) {
    if (!ApproveChange())
        return false;
    start = static_cast<int32_t>(a);
    NotifyClients();
    return true;
}

bool UI_Chord::SetSweepAngle(long a) {
    if (!ApproveChange())
        return false;
    sweep = static_cast<int32_t>(a);
    NotifyClients();
    return true;
}

// ---- UI_PieWedge ----

UI_PieWedge::UI_PieWedge(const UI_Rectangle& r, long s, long w)
    : rect(r), start(static_cast<int32_t>(s)), sweep(static_cast<int32_t>(w)), arc(r, s, w) {}

// The arc is built first from the three points, and rectangle and angles are then copied from it
// so the two agree.
UI_PieWedge::UI_PieWedge(const UI_Point& p1, const UI_Point& p2, const UI_Point& c)
    : arc(p1, p2, c) {
    rect = arc.Ellipse().BoundingRectangle();
    start = static_cast<int32_t>(arc.StartAngle());
    sweep = static_cast<int32_t>(arc.SweepAngle());
}

// The base is default-constructed, not copied, and the fields arrive through operator=, which runs
// the change protocol; if that is refused the copy keeps the empty defaults.
UI_PieWedge::UI_PieWedge(const UI_PieWedge& w) : UI_GraphicObject() {
    *this = w;
}

UI_PieWedge::~UI_PieWedge() = default;

const char* UI_PieWedge::ClassName() const {
    return "UI_PieWedge";
}

UI_PieWedge& UI_PieWedge::operator=(const CL_Object& o) {
    // Any object that is not a wedge leaves this one unchanged.
    if (const auto* w = dynamic_cast<const UI_PieWedge*>(&o))
        *this = *w;
    return *this;
}

UI_PieWedge& UI_PieWedge::operator=(const UI_PieWedge& w) {
    if (&w == this || !ApproveChange())
        return *this;
    rect = w.rect;
    start = w.start;
    sweep = w.sweep;
    // The inner arc's fields are set directly through friendship, so only the wedge asks approval
    // and notifies.
    arc.rect = w.arc.rect;
    arc.start = w.arc.start;
    arc.sweep = w.arc.sweep;
    NotifyClients();
    return *this;
}

UI_Rectangle UI_PieWedge::BoundingRectangle() const {
    return Ellipse().BoundingRectangle();
}

bool UI_PieWedge::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    // The shifted copy is built from the moved rectangle, and its inner arc from the same
    // rectangle.
    if (IsZero(offset))
        s.DrawPieWedge(*this, UI_Outline);
    else
        s.DrawPieWedge(UI_PieWedge(Moved(rect, offset), start, sweep), UI_Outline);
    return true;
}

bool UI_PieWedge::Fill(UI_DrawingSurface& s) {
    s.DrawPieWedge(*this, UI_Filled);
    return true;
}

bool UI_PieWedge::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    // UI_Arc::ReshapeTo replaces only the arc's rectangle, so the angles read back are the ones it
    // already had; the wedge's rectangle then follows the arc's ellipse box.
    arc.ReshapeTo(p1, p2);
    start = static_cast<int32_t>(arc.StartAngle());
    sweep = static_cast<int32_t>(arc.SweepAngle());
    rect = arc.Ellipse().BoundingRectangle();
    NotifyClients();
    return true;
}

UI_PointLocation UI_PieWedge::Locate(const UI_Point& p) const {
    UI_Point c = Ellipse().Center();
    long dx = p.XCoord() - c.XCoord();
    // The y offset is taken downward and negated in atan2, so up on the screen is positive; on the
    // vertical line, the centre itself and points above it get pi / 2.
    long dy = p.YCoord() - c.YCoord();
    double phi;
    if (dx == 0)
        phi = dy <= 0 ? Pi / 2 : 3 * Pi / 2;
    else {
        phi = std::atan2(static_cast<double>(-dy), static_cast<double>(dx));
        if (phi < 0)
            phi += 2 * Pi;
    }
    double s = AngleRadians(start);
    double e = AngleRadians(static_cast<long>(start) + sweep);
    if (phi < s || phi > e)
        return UI_Outside;
    UI_PointLocation l = Ellipse().Locate(p);
    if (l != UI_Inside)
        return l;
    // Inside the ellipse and within the angles, only a direction exactly equal to either end angle
    // counts as the boundary.
    return phi == s || phi == e ? UI_OnBoundary : UI_Inside;
}

bool UI_PieWedge::IntersectsBoundary(const UI_Rectangle& r) const {
    if (arc.IntersectsBoundary(r))
        return true;
    // When the arc test fails, each of the two radii from the arc's ends to the centre is tried
    // against the four sides of r.
    long x = r.Left(), y = r.Top(), w = r.Width(), h = r.Height();
    UI_Point tl(x, y), tr(x + w, y), bl(x, y + h), br(x + w, y + h);
    UI_LineSegment sides[4] = {UI_LineSegment(tl, tr), UI_LineSegment(tl, bl),
                               UI_LineSegment(bl, br), UI_LineSegment(tr, br)};
    UI_Point c(rect.Left() + rect.Width() / 2, rect.Top() + rect.Height() / 2);
    UI_PointPair ends = arc.EndPoints();
    UI_LineSegment radii[2] = {UI_LineSegment(ends.first, c), UI_LineSegment(ends.second, c)};
    for (const UI_LineSegment& radius : radii)
        for (const UI_LineSegment& side : sides)
            if (radius.Intersects(side))
                return true;
    return false;
}

void UI_PieWedge::MoveBy(const UI_Vector& v) {
    *this = UI_PieWedge(UI_Rectangle(rect.Origin() + v, rect.Width(), rect.Height()), start, sweep);
}

bool UI_PieWedge::MoveTo(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    // The wedge follows its arc, so both stay centred on p.
    arc.MoveTo(p);
    // The arc's own MoveTo has its own approval step; copying its rectangle afterwards keeps the
    // two equal.
    rect = arc.rect;
    NotifyClients();
    return true;
}

bool UI_PieWedge::SetStartAngle(long a) {
    if (!ApproveChange())
        return false;
    start = static_cast<int32_t>(a);
    // The inner arc is updated as well, so EndPoints and IntersectsBoundary see the new angle.
    arc.SetStartAngle(a);
    NotifyClients();
    return true;
}

bool UI_PieWedge::SetSweepAngle(long a) {
    if (!ApproveChange())
        return false;
    sweep = static_cast<int32_t>(a);
    arc.SetSweepAngle(a);
    NotifyClients();
    return true;
}

bool UI_PieWedge::SetOrigin(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    // Moves both top-left corners to p and keeps the extents.
    rect.Origin(p);
    arc.rect.Origin(p);
    NotifyClients();
    return true;
}

/*
 * Keeps an ellipse as a centre pixel and two integer diameters, and derives from them the bounding
 * rectangle used for drawing, filling and hit tests. Assignment, ReshapeTo and MoveTo first ask
 * ApproveChange, then write the fields and call NotifyClients; a refused change leaves the fields
 * as they were. MoveBy goes through assignment to reach the same path. Locate classifies one point
 * against the outline, and IntersectsBoundary applies it to a rectangle's four corner pixels.
 */
#include "ui/ellipse.h"

#include <cmath>

#include "ui/surface.h"

// The centre is the rectangle's middle by integer division: a rectangle at (10, 20) of 5 by 4
// gives centre (12, 22), and BoundingRectangle gives back (10, 20, 5, 4).
UI_Ellipse::UI_Ellipse(const UI_Rectangle& r)
    : center(r.Left() + r.Width() / 2, r.Top() + r.Height() / 2),
      width(static_cast<int32_t>(r.Width())), height(static_cast<int32_t>(r.Height())) {}

UI_Ellipse::UI_Ellipse(long w, long h, const UI_Point& c)
    : center(c), width(static_cast<int32_t>(w)), height(static_cast<int32_t>(h)) {}

// The fields are filled through operator=, so the copy runs the change protocol on the new object.
UI_Ellipse::UI_Ellipse(const UI_Ellipse& e) : UI_GraphicObject() {
    *this = e;
}

UI_Ellipse::~UI_Ellipse() = default;

const char* UI_Ellipse::ClassName() const {
    return "UI_Ellipse";
}

UI_Ellipse& UI_Ellipse::operator=(const CL_Object& o) {
    if (const auto* e = dynamic_cast<const UI_Ellipse*>(&o))
        *this = *e;
    return *this;
}

UI_Ellipse& UI_Ellipse::operator=(const UI_Ellipse& e) {
    // Self-assignment returns at once without notifying clients.
    if (&e == this || !ApproveChange())
        return *this;
    center = e.center;
    width = e.width;
    height = e.height;
    NotifyClients();
    return *this;
}

UI_Rectangle UI_Ellipse::BoundingRectangle() const {
    // Example: centre (12, 22) with diameters 5 and 4 gives origin (12 - 2, 22 - 2) = (10, 20).
    return UI_Rectangle(center.XCoord() - width / 2, center.YCoord() - height / 2, width, height);
}

UI_Point UI_Ellipse::Center() const {
    return center;
}

bool UI_Ellipse::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    // This is the bounding rectangle shifted by offset; Fill uses it unshifted.
    UI_Point origin = center + UI_Vector(offset) - UI_Vector(width / 2, height / 2);
    s.DrawEllipse(UI_Rectangle(origin, width, height), UI_Outline);
    return true;
}

bool UI_Ellipse::Fill(UI_DrawingSurface& s) {
    s.DrawEllipse(BoundingRectangle(), UI_Filled);
    return true;
}

bool UI_Ellipse::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    // The width and height are the signed differences: p1 (0, 0) and p2 (10, 6) give a 10 by 6
    // ellipse centred at (5, 3).
    UI_Rectangle r(p1, p2.XCoord() - p1.XCoord(), p2.YCoord() - p1.YCoord());
    center = r.Origin() + UI_Vector(r.Width() / 2, r.Height() / 2);
    width = static_cast<int32_t>(r.Width());
    height = static_cast<int32_t>(r.Height());
    NotifyClients();
    return true;
}

UI_PointLocation UI_Ellipse::Locate(const UI_Point& p) const {
    double dx = static_cast<double>(p.XCoord() - center.XCoord());
    double dy = static_cast<double>(p.YCoord() - center.YCoord());
    // On the vertical line through the centre the test is direct, even for a zero width: with
    // height 6, dy of -3 or 3 is on the boundary and dy of -2 is inside.
    if (dx == 0) {
        double hb = height * 0.5;
        if (dy < -hb || dy > hb)
            return UI_Outside;
        if (dy == -hb || dy == hb)
            return UI_OnBoundary;
        return UI_Inside;
    }
    // A flat ellipse has no area off its vertical line: the point is outside.
    if (width == 0 || height == 0)
        return UI_Outside;
    // The point's angle in degrees, with y negated, brought into the range 0 to below 360.
    double theta = std::atan2(-dy, dx) * 180.0 / M_PI;
    if (theta < 0)
        theta += 360.0;
    theta = std::fmod(theta, 360.0);
    double t = theta * M_PI / 180.0;
    double a = width * 0.5, b = height * 0.5;
    double c = std::cos(t), s = std::sin(t);
    // k is the ellipse's radius at angle t, ab / sqrt(b²cos²t + a²sin²t): with a = 5 and b = 3, k
    // is 5 at 0 degrees and 3 at 90 degrees.
    double k = std::sqrt(a * a * b * b / (b * b * c * c + a * a * s * s));
    // The boundary point on the same ray is cut to whole pixels before its squared distance is
    // compared with the point's.
    double qx = std::trunc(k * c);
    double qy = std::trunc(-k * s);
    double r2 = qx * qx + qy * qy;
    double d2 = dx * dx + dy * dy;
    // With width 10 and height 6, the relative point (4, 0) gives d2 16 < r2 25 (inside), (5, 0)
    // is on the boundary, and (6, 0) is outside.
    if (r2 > d2)
        return UI_Inside;
    if (std::trunc(r2) == std::trunc(d2))
        return UI_OnBoundary;
    return UI_Outside;
}

bool UI_Ellipse::IntersectsBoundary(const UI_Rectangle& r) const {
    const UI_Point& o = r.Origin();
    // The far corners sit at width - 1 and height - 1, the last pixel of each row and column.
    UI_Point corners[4] = {o, o + UI_Vector(r.Width() - 1, 0), o + UI_Vector(0, r.Height() - 1),
                           o + UI_Vector(r.Width() - 1, r.Height() - 1)};
    int inside = 0;
    for (const UI_Point& p : corners)
        if (Locate(p) != UI_Outside)
            inside++;
    // Between one and three corners that are not outside mean the rectangle straddles the outline;
    // zero or four give false.
    return inside >= 1 && inside <= 3;
}

// The moved copy is assigned, so the move passes through ApproveChange and NotifyClients; a
// refusal is not reported to the caller.
void UI_Ellipse::MoveBy(const UI_Vector& v) {
    *this = UI_Ellipse(width, height, center + v);
}

// Only the centre changes; the diameters stay.
bool UI_Ellipse::MoveTo(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    center = p;
    NotifyClients();
    return true;
}

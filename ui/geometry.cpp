/*
 * Implements points and rectangles and the default hit-testing of graphic objects, which hands
 * Center, Locate, IntersectsBoundary and Encloses to BoundingRectangle. Changes follow a change
 * protocol: ApproveChange is asked first, and only when it agrees do the fields change and
 * NotifyClients run, so a refusal leaves the object as it was. Rectangle constructors turn
 * negative extents into positive ones with a moved origin, except the one taking a
 * UI_RectangleStruct, which keeps its values as given.
 */
#include "ui/geometry.h"

#include "base/memory.h"
#include "ui/surface.h"

UI_Vector::UI_Vector(const UI_Point& p) : x(p.XCoord()), y(p.YCoord()) {}

// ---- UI_GraphicObject ----

UI_Rectangle UI_GraphicObject::BoundingRectangle() const {
    // A class that does not override this gets an empty rectangle at (0, 0), so its inherited
    // Locate and the other tests answer against that.
    ReportNotImplemented("BoundingRectangle");
    return UI_Rectangle(0, 0, 0, 0);
}

UI_Point UI_GraphicObject::Center() const {
    return BoundingRectangle().Center();
}

bool UI_GraphicObject::ReshapeTo(const UI_Point&, const UI_Point&) {
    return false;
}

bool UI_GraphicObject::Fill(UI_DrawingSurface&) {
    return false;
}

UI_PointLocation UI_GraphicObject::Locate(const UI_Point& p) const {
    return BoundingRectangle().Locate(p);
}

bool UI_GraphicObject::IntersectsBoundary(const UI_Rectangle& r) const {
    return BoundingRectangle().IntersectsBoundary(r);
}

bool UI_GraphicObject::Encloses(const UI_Rectangle& r) const {
    return BoundingRectangle().Encloses(r);
}

// ---- UI_Point ----

UI_Point::~UI_Point() = default;

// The class check comes first, so a rectangle or any other object never equals a point; the cast
// is still guarded.
bool UI_Point::operator==(const CL_Object& o) const {
    if (o.ClassId() != ClassId())
        return false;
    const auto* p = dynamic_cast<const UI_Point*>(&o);
    return p != nullptr && p->px == px && p->py == py;
}

CL_String UI_Point::AsString() const {
    CL_String s;
    // For example "(3, -4)".
    s.AssignWithFormat("(%ld, %ld)", XCoord(), YCoord());
    return s;
}

UI_Rectangle UI_Point::BoundingRectangle() const {
    // A point covers one pixel, so its box is 1 by 1 at its own position.
    return UI_Rectangle(XCoord(), YCoord(), 1, 1);
}

bool UI_Point::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    // The offset is added to a temporary, so drawing never moves the point or notifies its
    // clients.
    s.DrawPoint(*this + UI_Vector(offset));
    return true;
}

// Goes through operator=, so the change protocol applies and a refused change leaves the point
// where it was.
void UI_Point::MoveBy(const UI_Vector& v) {
    *this = *this + v;
}

bool UI_Point::MoveTo(const UI_Point& p) {
    *this = p;
    return true;
}

UI_Point& UI_Point::operator=(const UI_Point& p) {
    // Self-assignment returns before any client is asked, while an equal but distinct point is
    // still approved and notified.
    if (&p == this)
        return *this;
    if (!ApproveChange())
        return *this;
    px = p.px;
    py = p.py;
    NotifyClients();
    return *this;
}

bool UI_Point::AddToX(long d) {
    if (!ApproveChange())
        return false;
    // The sum is formed in long and then cut to 32 bits.
    px = static_cast<int32_t>(px + d);
    NotifyClients();
    return true;
}

bool UI_Point::AddToY(long d) {
    if (!ApproveChange())
        return false;
    py = static_cast<int32_t>(py + d);
    NotifyClients();
    return true;
}

// ---- UI_Rectangle ----

UI_Rectangle::UI_Rectangle(long x, long y, long width, long height)
    : UI_Rectangle(UI_Point(x, y), width, height) {}

// For example x 10 with width -4 gives width 4 and origin 7, covering columns 7 to 10, which ends
// at the given coordinate.
UI_Rectangle::UI_Rectangle(const UI_Point& origin, long width, long height)
    : org(origin), h(static_cast<int32_t>(height)), w(static_cast<int32_t>(width)) {
    // A negative extent covers the same number of pixels, ending at the given coordinate.
    if (w < 0) {
        w = static_cast<int32_t>(-static_cast<long>(w));
        org = org - UI_Vector(static_cast<long>(w) - 1, 0);
    }
    if (h < 0) {
        h = static_cast<int32_t>(-static_cast<long>(h));
        org = org - UI_Vector(0, static_cast<long>(h) - 1);
    }
}

// Negative extents stay negative here.
UI_Rectangle::UI_Rectangle(const UI_RectangleStruct& r) : org(r.x, r.y), h(r.height), w(r.width) {}

UI_Rectangle::UI_Rectangle(const UI_Rectangle& r)
    : UI_GraphicObject(r), org(r.org), h(r.h), w(r.w) {}

UI_Rectangle::~UI_Rectangle() = default;

const char* UI_Rectangle::ClassName() const {
    return "UI_Rectangle";
}

bool UI_Rectangle::operator==(const CL_Object& o) const {
    if (o.ClassId() != ClassId())
        return false;
    const auto* r = dynamic_cast<const UI_Rectangle*>(&o);
    // After the class check this uses the typed comparison of origin and extents.
    return r != nullptr && *this == *r;
}

CL_String UI_Rectangle::AsString() const {
    CL_String s;
    s.AssignWithFormat("(%ld, %ld, %ld, %ld)", Left(), Top(), Width(), Height());
    return s;
}

UI_Rectangle UI_Rectangle::BoundingRectangle() const {
    return *this;
}

UI_Point UI_Rectangle::Center() const {
    // Extents below 1 count as 1; left 0 with width 10 gives column 0 + 5 - 1 = 4.
    long cw = w > 1 ? w : 1;
    long ch = h > 1 ? h : 1;
    return UI_Point(Left() + cw / 2 - 1, Top() + ch / 2 - 1);
}

bool UI_Rectangle::DrawOn(UI_DrawingSurface& s, const UI_Point& offset) {
    // A displaced copy is drawn, so this rectangle keeps its origin and no client hears of it.
    UI_Rectangle moved(org + UI_Vector(offset), w, h);
    s.DrawRectangle(moved, UI_Outline);
    return true;
}

bool UI_Rectangle::ReshapeTo(const UI_Point& p1, const UI_Point& p2) {
    if (!ApproveChange())
        return false;
    // Built through the normalising constructor, so a p2 above or left of p1 still yields
    // non-negative extents.
    UI_Rectangle r(p1, p2.XCoord() - p1.XCoord() + 1, p2.YCoord() - p1.YCoord() + 1);
    org = r.org;
    w = r.w;
    h = r.h;
    NotifyClients();
    return true;
}

bool UI_Rectangle::Fill(UI_DrawingSurface& s) {
    s.DrawRectangle(*this, UI_Filled);
    return true;
}

// Inclusive of x+width: left 0 with width 10 accepts columns 0 to 10, one past the last drawn
// pixel.
bool UI_Rectangle::Includes(const UI_Point& p) const {
    long x = Left(), y = Top();
    return x <= p.XCoord() && p.XCoord() <= x + Width() && y <= p.YCoord() &&
           p.YCoord() <= y + Height();
}

bool UI_Rectangle::OnBoundary(const UI_Point& p) const {
    long x = Left(), y = Top();
    long px = p.XCoord(), py = p.YCoord();
    if ((px == x || px == x + Width()) && y <= py && py <= y + Height())
        return true;
    return (py == y || py == y + Height()) && x <= px && px <= x + Width();
}

UI_PointLocation UI_Rectangle::Locate(const UI_Point& p) const {
    // The boundary test must come first, because Includes also accepts boundary points; in the
    // other order UI_OnBoundary would never be returned.
    if (OnBoundary(p))
        return UI_OnBoundary;
    if (Includes(p))
        return UI_Inside;
    return UI_Outside;
}

namespace {

// A vertical edge at (vx, vy) of length a against a horizontal one at (hx, hy) of length b.
bool EdgesCross(long vx, long vy, long a, long hx, long hy, long b) {
    // The vertical edge spans rows vy to vy+a-1 and the horizontal one columns hx to hx+b-1; they
    // cross when each fixed coordinate falls in the other's span.
    return vy <= hy && hy < vy + a && hx <= vx && vx < hx + b;
}

} // namespace

bool UI_Rectangle::IntersectsBoundary(const UI_Rectangle& r) const {
    long x = Left(), y = Top(), wd = Width(), ht = Height();
    long rx = r.Left(), ry = r.Top(), rw = r.Width(), rh = r.Height();
    // r's left and right columns are tested against this rectangle's top and bottom rows, then
    // this rectangle's columns against r's rows; for (0, 0, 10, 10) and (5, 5, 10, 10), r's column
    // 5 meets row 9 and the answer is true. A rectangle nested wholly inside another, with no
    // edges crossing, gives false.
    long rLeft = rx, rRight = rx + rw - 1, top = y, bottom = y + ht - 1;
    if (EdgesCross(rLeft, ry, rh, x, top, wd) || EdgesCross(rRight, ry, rh, x, top, wd))
        return true;
    if (EdgesCross(rLeft, ry, rh, x, bottom, wd) || EdgesCross(rRight, ry, rh, x, bottom, wd))
        return true;
    long left = x, right = x + wd - 1, rTop = ry, rBottom = ry + rh - 1;
    if (EdgesCross(left, y, ht, rx, rTop, rw) || EdgesCross(right, y, ht, rx, rTop, rw))
        return true;
    return EdgesCross(left, y, ht, rx, rBottom, rw) || EdgesCross(right, y, ht, rx, rBottom, rw);
}

bool UI_Rectangle::Encloses(const UI_Rectangle& r) const {
    // Tests r's four corner pixels with the inclusive Includes, so r may reach one column or row
    // past this rectangle's last drawn pixel and still count as enclosed.
    const UI_Point& o = r.Origin();
    return Includes(o) && Includes(o + UI_Vector(0, r.Height() - 1)) &&
           Includes(o + UI_Vector(r.Width() - 1, 0)) &&
           Includes(o + UI_Vector(r.Width() - 1, r.Height() - 1));
}

void UI_Rectangle::MoveBy(const UI_Vector& v) {
    // The shifted copy is assigned back, so operator= runs the protocol once and a zero
    // displacement does nothing.
    UI_Rectangle moved(*this);
    moved.org = org + v;
    *this = moved;
}

bool UI_Rectangle::MoveTo(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    // The shift is p minus the centre: (0, 0, 10, 10) has centre (4, 4), so MoveTo (10, 10) shifts
    // by (6, 6). Approval is asked here and again inside operator=.
    UI_Point c = Center();
    MoveBy(UI_Vector(p.XCoord() - c.XCoord(), p.YCoord() - c.YCoord()));
    return true;
}

bool UI_Rectangle::Origin(const UI_Point& p) {
    if (!ApproveChange())
        return false;
    org = p;
    NotifyClients();
    return true;
}

bool UI_Rectangle::AddToHeight(long d) {
    // The sign check comes before any client is asked; height 3 with d -4 returns false at once.
    if (static_cast<long>(h) + d < 0)
        return false;
    if (!ApproveChange())
        return false;
    h = static_cast<int32_t>(h + d);
    NotifyClients();
    return true;
}

bool UI_Rectangle::AddToWidth(long d) {
    // Same check for the width, before ApproveChange.
    if (static_cast<long>(w) + d < 0)
        return false;
    if (!ApproveChange())
        return false;
    w = static_cast<int32_t>(w + d);
    NotifyClients();
    return true;
}

UI_Rectangle& UI_Rectangle::operator=(const UI_Rectangle& r) {
    // An equal rectangle returns before approval, so clients are neither asked nor notified,
    // unlike UI_Point's assignment.
    if (&r == this || *this == r)
        return *this;
    if (!ApproveChange())
        return *this;
    org = r.org;
    h = r.h;
    w = r.w;
    NotifyClients();
    return *this;
}

// Clockwise from the top-left, the far corners at width-1 and height-1.
CL_Sequence<UI_Point> UI_Rectangle::Corners() const {
    CL_Sequence<UI_Point> s;
    s.Add(org);
    s.Add(org + UI_Vector(Width() - 1, 0));
    s.Add(org + UI_Vector(Width() - 1, Height() - 1));
    s.Add(org + UI_Vector(0, Height() - 1));
    return s;
}

CL_Sequence<UI_Point> UI_Rectangle::RowMajor(long cellWidth, long cellHeight) const {
    CL_Sequence<UI_Point> s;
    if (cellWidth <= 0 || cellHeight <= 0) {
        // A cell size of zero would divide by zero below, so invalid sizes give a warning and an
        // empty sequence.
        ReportWarning("UI_Rectangle::RowMajor: invalid parameters %ld %ld", cellWidth, cellHeight);
        return s;
    }
    // Only whole cells count: width 25 with cells 10 wide gives 2 columns, at Left and Left+10,
    // and the 5 spare columns are dropped.
    long columns = Width() / cellWidth;
    long rows = Height() / cellHeight;
    if (columns <= 0 || rows <= 0)
        return s;
    for (long r = 0; r < rows; r++)
        for (long c = 0; c < columns; c++)
            s.Add(UI_Point(Left() + c * cellWidth, Top() + r * cellHeight));
    return s;
}

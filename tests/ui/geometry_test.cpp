// Points, rectangles and the graphic-object defaults: both pixel conventions, normalisation, the
// hit tests and the change protocol of every changing operation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/base/watcher.h"
#include "ui/geometry.h"

using kova_test::Reports;
using kova_test::Watcher;

namespace {

// Returns the object's text form as a std::string.
std::string Text(const CL_Object& o) {
    return o.AsString().Text();
}

// Returns the text of each point in order. The const_cast is needed because indexing is done on a
// non-const sequence.
std::vector<std::string> Points(const CL_Sequence<UI_Point>& s) {
    std::vector<std::string> out;
    for (long i = 0; i < s.Length(); i++)
        out.push_back(Text(const_cast<CL_Sequence<UI_Point>&>(s)[i]));
    return out;
}

// A graphic object that supplies only what it must.
class Bare : public UI_GraphicObject {
public:
    bool DrawOn(UI_DrawingSurface&, const UI_Point&) override { return true; }
    void MoveBy(const UI_Vector&) override {}
    bool MoveTo(const UI_Point&) override { return true; }
};

} // namespace

// A point reports the base class name. Adding or subtracting a vector returns a new point and
// leaves p as it was.
TEST(GeometryPoint, ValuesTextAndArithmetic) {
    UI_Point p(3, -7);
    EXPECT_EQ(Text(p), "(3, -7)");
    EXPECT_STREQ(p.ClassName(), "CL_Object");
    UI_Point q = p + UI_Vector(2, 10);
    EXPECT_EQ(Text(q), "(5, 3)");
    EXPECT_EQ(Text(p - UI_Vector(UI_Point(1, 1))), "(2, -8)");
    EXPECT_EQ(Text(p), "(3, -7)");
    EXPECT_TRUE(p == UI_Point(3, -7));
    EXPECT_FALSE(p == UI_Point(3, 7));
    EXPECT_FALSE(static_cast<const CL_Object&>(UI_Point(0, 0)) == UI_Rectangle(0, 0, 0, 0));
}

// A point's bounding rectangle is one pixel wide and high. Its center follows the rectangle rule x
// + w/2 - 1, giving 7 + 0 - 1 = 6 and 9 + 0 - 1 = 8. The point (8, 10) lies on that pixel's far
// edge.
TEST(GeometryPoint, BoundingRectangleAndCenter) {
    UI_Point p(7, 9);
    EXPECT_EQ(Text(p.BoundingRectangle()), "(7, 9, 1, 1)");
    EXPECT_EQ(Text(p.Center()), "(6, 8)");
    EXPECT_EQ(p.Locate(UI_Point(8, 10)), UI_OnBoundary);
}

// Assignment notifies even when the value is equal. MoveBy, MoveTo, AddToX and AddToY each notify
// as well, for five changes in all.
TEST(GeometryPoint, AssignmentAlwaysNotifies) {
    UI_Point p(1, 2);
    Watcher w;
    w.Watch(p);
    p = UI_Point(1, 2);
    EXPECT_EQ(w.changes, 1);
    UI_Point& same = p;
    p = same; // the very object: nothing
    EXPECT_EQ(w.changes, 1);
    p.MoveBy(UI_Vector(1, 1));
    EXPECT_EQ(Text(p), "(2, 3)");
    EXPECT_TRUE(p.MoveTo(UI_Point(9, 9)));
    EXPECT_TRUE(p.AddToX(1));
    EXPECT_TRUE(p.AddToY(-2));
    EXPECT_EQ(Text(p), "(10, 7)");
    EXPECT_EQ(w.changes, 5);
    UI_Point copy(p);
    copy = UI_Point(0, 0);
    EXPECT_EQ(w.changes, 5); // a copy has no clients
}

// Every change goes to the guard first. With refusal, the assignment and both additions are each
// asked, giving three approvals, and none of them is applied or notified.
TEST(GeometryPoint, RefusedChangeKeepsValue) {
    UI_Point p(1, 2);
    Watcher w;
    w.Guard(p, false);
    w.Watch(p);
    p = UI_Point(5, 5);
    EXPECT_FALSE(p.AddToX(3));
    EXPECT_FALSE(p.AddToY(3));
    EXPECT_EQ(Text(p), "(1, 2)");
    EXPECT_EQ(w.approvals, 3);
    EXPECT_EQ(w.changes, 0);
}

// A negative extent flips the rectangle around its starting pixel. Width -5 at x 10 becomes x 10 -
// 5 + 1 = 6 with width 5, and width -1 leaves x at 10 with width 1. The raw-struct constructor
// keeps its values as given.
TEST(GeometryRectangle, ConstructorsNormalise) {
    struct Case {
        long x, y, w, h;
        const char* text;
    } cases[] = {
        {10, 20, -5, 3, "(6, 20, 5, 3)"},   {10, 20, 4, -3, "(10, 18, 4, 3)"},
        {10, 20, -1, -1, "(10, 20, 1, 1)"}, {0, 0, 0, 0, "(0, 0, 0, 0)"},
        {1, 2, 3, 4, "(1, 2, 3, 4)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(UI_Rectangle(c.x, c.y, c.w, c.h)), c.text) << c.text;
        EXPECT_EQ(Text(UI_Rectangle(UI_Point(c.x, c.y), c.w, c.h)), c.text) << c.text;
    }
    UI_RectangleStruct raw{10, 20, -5, 3};
    EXPECT_EQ(Text(UI_Rectangle(raw)), "(10, 20, -5, 3)");
    EXPECT_EQ(Text(UI_Rectangle()), "(0, 0, 0, 0)");
    EXPECT_STREQ(UI_Rectangle().ClassName(), "UI_Rectangle");
    // The class name is UI_Rectangle, but the class id is CL_Object's.
    EXPECT_EQ(UI_Rectangle().ClassId(), CL_Object().ClassId());
}

// The center is (x + w/2 - 1, y + h/2 - 1), so 0 + 5 - 1 = 4 and 0 + 3 - 1 = 2. A 1 by 1 or empty
// rectangle at (5, 5) gives (4, 4).
TEST(GeometryRectangle, CenterRule) {
    EXPECT_EQ(Text(UI_Rectangle(0, 0, 10, 6).Center()), "(4, 2)");
    EXPECT_EQ(Text(UI_Rectangle(5, 5, 1, 1).Center()), "(4, 4)");
    EXPECT_EQ(Text(UI_Rectangle(5, 5, 0, 0).Center()), "(4, 4)");
}

// Locate treats x and x + w as boundary, and likewise y and y + h. On a 10 by 10 rectangle, 10 is
// on the boundary, 1 to 9 are inside and 11 is outside.
TEST(GeometryRectangle, LocateIsInclusiveOfFarEdges) {
    UI_Rectangle r(0, 0, 10, 10);
    struct Case {
        long x, y;
        UI_PointLocation where;
    } cases[] = {
        {0, 0, UI_OnBoundary}, {10, 5, UI_OnBoundary}, {10, 10, UI_OnBoundary},
        {5, 0, UI_OnBoundary}, {5, 5, UI_Inside},      {9, 9, UI_Inside},
        {11, 5, UI_Outside},   {-1, 0, UI_Outside},    {5, 11, UI_Outside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Locate(UI_Point(c.x, c.y)), c.where) << c.x << "," << c.y;
    EXPECT_TRUE(r.Includes(UI_Point(10, 10)));
    EXPECT_FALSE(r.OnBoundary(UI_Point(5, 5)));
}

// Encloses tests the other rectangle's corner pixels, with the far corner at x + w - 1. A
// rectangle 11 wide ends at 10, on r's boundary, so it counts; one 12 wide ends at 11, which is
// outside.
TEST(GeometryRectangle, EnclosesUsesCornerPixels) {
    UI_Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.Encloses(UI_Rectangle(0, 0, 11, 11)));
    EXPECT_FALSE(r.Encloses(UI_Rectangle(0, 0, 12, 12)));
    EXPECT_TRUE(r.Encloses(UI_Rectangle(2, 2, 3, 3)));
    EXPECT_FALSE(r.Encloses(UI_Rectangle(-1, 2, 3, 3)));
}

// Lying wholly inside or wholly around r does not count. Touching at x 10, beyond r's outermost
// pixel at 9, does not count either. Each case is checked in both directions and gives the same
// answer.
TEST(GeometryRectangle, IntersectsBoundaryAtOutermostPixels) {
    UI_Rectangle r(0, 0, 10, 10);
    struct Case {
        UI_Rectangle other;
        bool crosses;
    } cases[] = {
        {UI_Rectangle(2, 2, 3, 3), false},  {UI_Rectangle(5, -5, 2, 20), true},
        {UI_Rectangle(0, 0, 10, 10), true}, {UI_Rectangle(20, 20, 5, 5), false},
        {UI_Rectangle(-5, 5, 20, 2), true}, {UI_Rectangle(9, 9, 5, 5), true},
        {UI_Rectangle(10, 0, 5, 5), false}, {UI_Rectangle(-5, -5, 30, 30), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.IntersectsBoundary(c.other), c.crosses) << Text(c.other);
        EXPECT_EQ(c.other.IntersectsBoundary(r), c.crosses) << Text(c.other);
    }
}

TEST(GeometryRectangle, CornersAndRowMajor) {
    // The corners come in this order, with the far ones at x + w - 1 = 3 and y + h - 1 = 5.
    EXPECT_EQ(Points(UI_Rectangle(1, 2, 3, 4).Corners()),
              (std::vector<std::string>{"(1, 2)", "(3, 2)", "(3, 5)", "(1, 5)"}));
    UI_Rectangle r(0, 0, 100, 50);
    // On a 100 by 50 rectangle with 30 by 20 cells, x takes 0, 30 and 60 (90 + 30 exceeds 100) and
    // y takes 0 and 20 (40 + 20 exceeds 50). Each row is filled before the next.
    EXPECT_EQ(Points(r.RowMajor(30, 20)),
              (std::vector<std::string>{"(0, 0)", "(30, 0)", "(60, 0)", "(0, 20)", "(30, 20)",
                                        "(60, 20)"}));
    // A cell larger than the rectangle quietly yields nothing. A zero or negative cell size is
    // reported with both values and also yields nothing.
    Reports reports;
    EXPECT_EQ(r.RowMajor(40, 60).Length(), 0);
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_EQ(r.RowMajor(0, 20).Length(), 0);
    EXPECT_EQ(r.RowMajor(20, -1).Length(), 0);
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Messages()[0], "UI_Rectangle::RowMajor: invalid parameters 0 20");
    EXPECT_EQ(reports.Messages()[1], "UI_Rectangle::RowMajor: invalid parameters 20 -1");
}

// Rectangle assignment does nothing when the values are equal. Otherwise it assigns the origin as
// well, and the origin notifies its own watchers even when only the width differs.
TEST(GeometryRectangle, AssignmentSkipsEqualValues) {
    UI_Rectangle r(1, 2, 3, 4);
    Watcher rect, origin;
    rect.Watch(r);
    origin.Watch(r.Origin());
    r = UI_Rectangle(1, 2, 3, 4);
    EXPECT_EQ(rect.changes, 0);
    r = UI_Rectangle(5, 2, 3, 4);
    EXPECT_EQ(rect.changes, 1);
    EXPECT_EQ(origin.changes, 1);
    r = UI_Rectangle(5, 2, 7, 4); // the origin is assigned (and notifies) all the same
    EXPECT_EQ(rect.changes, 2);
    EXPECT_EQ(origin.changes, 2);
    EXPECT_EQ(Text(r), "(5, 2, 7, 4)");
}

// Width and height can reach 0 but never go negative. Adding -5 to width 3 is refused without
// notification, while -3 gives 0. Height 3 + 2 gives 5, and then -6 is refused.
TEST(GeometryRectangle, SettersAndRefusals) {
    UI_Rectangle r(0, 0, 3, 3);
    Watcher w;
    w.Watch(r);
    EXPECT_FALSE(r.AddToWidth(-5));
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(w.changes, 0);
    EXPECT_TRUE(r.AddToWidth(-3));
    EXPECT_EQ(r.Width(), 0);
    EXPECT_TRUE(r.AddToHeight(2));
    EXPECT_EQ(r.Height(), 5);
    EXPECT_FALSE(r.AddToHeight(-6));
    EXPECT_TRUE(r.Origin(UI_Point(4, 4)));
    EXPECT_EQ(Text(r), "(4, 4, 0, 5)");
    EXPECT_EQ(w.changes, 3);

    // Once a guard refuses, every changing operation fails, including MoveBy and assignment, which
    // return nothing that could show it. The value and the first watcher's count stay as they
    // were.
    Watcher guard;
    guard.Guard(r, false);
    EXPECT_FALSE(r.Origin(UI_Point(9, 9)));
    EXPECT_FALSE(r.AddToWidth(1));
    EXPECT_FALSE(r.ReshapeTo(UI_Point(0, 0), UI_Point(1, 1)));
    EXPECT_FALSE(r.MoveTo(UI_Point(50, 50)));
    r.MoveBy(UI_Vector(1, 1));
    r = UI_Rectangle(0, 0, 1, 1);
    EXPECT_EQ(Text(r), "(4, 4, 0, 5)");
    EXPECT_EQ(w.changes, 3);
}

// ReshapeTo counts both points as included pixels: 14 - 10 + 1 = 5 and 12 - 10 + 1 = 3. Going
// backwards, 6 - 10 + 1 = -3 is normalised to x 8 with width 3.
TEST(GeometryRectangle, ReshapeMoveAndGeneralAssignment) {
    UI_Rectangle r;
    EXPECT_TRUE(r.ReshapeTo(UI_Point(10, 10), UI_Point(14, 12)));
    EXPECT_EQ(Text(r), "(10, 10, 5, 3)");
    EXPECT_TRUE(r.ReshapeTo(UI_Point(10, 10), UI_Point(6, 10)));
    EXPECT_EQ(Text(r), "(8, 10, 3, 1)");

    UI_Rectangle m(0, 0, 10, 6);
    Watcher w;
    w.Guard(m, true);
    w.Watch(m);
    // MoveTo puts the center on the point: 50 - 10/2 + 1 = 46 and 50 - 6/2 + 1 = 48. It is carried
    // out through an assignment, so both ask for approval and only one change is notified.
    EXPECT_TRUE(m.MoveTo(UI_Point(50, 50)));
    EXPECT_EQ(Text(m), "(46, 48, 10, 6)");
    EXPECT_EQ(w.approvals, 2); // once by MoveTo, once by the assignment
    EXPECT_EQ(w.changes, 1);
    m.MoveBy(UI_Vector(-6, 2));
    EXPECT_EQ(Text(m), "(40, 50, 10, 6)");

    // The rectangle does not handle assignment through the base-class reference. A warning is
    // reported and the value stays.
    Reports reports;
    CL_Object& general = m;
    general = UI_Rectangle(0, 0, 0, 0);
    EXPECT_EQ(Text(m), "(40, 50, 10, 6)");
    EXPECT_EQ(reports.Count(), 1u);
}

// Through the base reference, a rectangle equals only another rectangle with the same values,
// never a point.
TEST(GeometryRectangle, EqualityOnlyWithRectangles) {
    UI_Rectangle r(1, 2, 3, 4);
    EXPECT_TRUE(r == UI_Rectangle(1, 2, 3, 4));
    EXPECT_FALSE(r == UI_Rectangle(1, 2, 3, 5));
    EXPECT_FALSE(static_cast<const CL_Object&>(r) == UI_Point(1, 2));
    EXPECT_TRUE(static_cast<const CL_Object&>(r) == UI_Rectangle(1, 2, 3, 4));
}

// The default BoundingRectangle reports a warning naming itself and returns an empty rectangle.
// Center and Locate build on it, so the center is 0 + 0 - 1 = -1 on both axes and (0, 0) lies on
// the boundary. The default ReshapeTo refuses.
TEST(GeometryGraphicObject, DefaultsGoThroughBoundingRectangle) {
    Reports reports;
    Bare b;
    UI_Rectangle box = b.BoundingRectangle();
    EXPECT_EQ(Text(box), "(0, 0, 0, 0)");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_NE(reports.Last().find("BoundingRectangle"), std::string::npos);
    EXPECT_EQ(Text(b.Center()), "(-1, -1)");
    EXPECT_EQ(b.Locate(UI_Point(0, 0)), UI_OnBoundary);
    EXPECT_FALSE(b.ReshapeTo(UI_Point(0, 0), UI_Point(1, 1)));
}

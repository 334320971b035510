// Ellipses, line segments, arcs, chords and pie wedges: construction, hit tests, the change
// protocol of moving and reshaping, and what they hand to a drawing surface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/base/watcher.h"
#include "ui/arc.h"
#include "ui/ellipse.h"
#include "ui/lineseg.h"
#include "ui/surface.h"

using kova_test::Watcher;

namespace {

// Uses the object's string form: points appear as "(x, y)" and rectangles as "(x, y, width,
// height)".
std::string Text(const CL_Object& o) {
    return o.AsString().Text();
}

// A surface that records what it is asked to draw.
class Recorder : public UI_DrawingSurface {
public:
    std::vector<std::string> calls;

    // Fixed values; the tests compare only the recorded calls.
    double HorizontalDensity() const override { return 0; }
    double VerticalDensity() const override { return 0; }
    UI_Rectangle DrawingArea() const override { return UI_Rectangle(0, 0, 100, 100); }
    bool DrawLine(const UI_Point& a, const UI_Point& b) override {
        calls.push_back("line " + Text(a) + " " + Text(b));
        return true;
    }
    void DrawEllipse(const UI_Rectangle& r, unsigned short o) override {
        calls.push_back("ellipse " + Text(r) + " " + std::to_string(o));
    }
    void DrawArc(const UI_Arc& a) override {
        calls.push_back("arc " + Text(a.Rectangle()) + " " + std::to_string(a.StartAngle()) + " " +
                        std::to_string(a.SweepAngle()));
    }
    void DrawChord(const UI_Chord& c, unsigned short o) override {
        calls.push_back("chord " + Text(c.Center()) + " " + std::to_string(c.Width()) + "x" +
                        std::to_string(c.Height()) + " " + std::to_string(o));
    }
    void DrawPieWedge(const UI_PieWedge& w, unsigned short o) override {
        calls.push_back("wedge " + Text(w.BoundingRectangle()) + " " + std::to_string(o));
    }
    void DrawPoint(const UI_Point& p) override { calls.push_back("point " + Text(p)); }
    void DrawRectangle(const UI_Rectangle& r, unsigned short o) override {
        calls.push_back("rect " + Text(r) + " " + std::to_string(o));
    }
};

} // namespace

TEST(Ellipse, FromRectangleAndBack) {
    // The rectangle gives the centre at half its size from its corner: 10 + 30 / 2 = 25 and 20 +
    // 40 / 2 = 40.
    UI_Ellipse e(UI_Rectangle(10, 20, 30, 40));
    EXPECT_EQ(Text(e.Center()), "(25, 40)");
    EXPECT_EQ(e.Width(), 30);
    EXPECT_EQ(e.Height(), 40);
    EXPECT_EQ(Text(e.BoundingRectangle()), "(10, 20, 30, 40)");
    EXPECT_STREQ(e.ClassName(), "UI_Ellipse");
}

TEST(Ellipse, Locate) {
    // Width 20 and height 10 give half-axes of 10 and 5 around (50, 50). For (55, 52): (5/10)^2 +
    // (2/5)^2 = 0.41, which is below 1, so the point is inside. Points at exactly 1, such as (60,
    // 50), lie on the boundary.
    UI_Ellipse e(20, 10, UI_Point(50, 50));
    struct Case {
        long x, y;
        UI_PointLocation where;
    } cases[] = {
        {50, 50, UI_Inside},     {59, 50, UI_Inside},     {50, 45, UI_OnBoundary},
        {50, 55, UI_OnBoundary}, {60, 50, UI_OnBoundary}, {50, 44, UI_Outside},
        {61, 50, UI_Outside},    {40, 50, UI_OnBoundary}, {55, 52, UI_Inside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.Locate(UI_Point(c.x, c.y)), c.where) << c.x << "," << c.y;
    // With zero width, only points on the centre's vertical line can be inside.
    UI_Ellipse flat(0, 10, UI_Point(0, 0));
    EXPECT_EQ(flat.Locate(UI_Point(3, 1)), UI_Outside);
    EXPECT_EQ(flat.Locate(UI_Point(0, 1)), UI_Inside);
}

TEST(Ellipse, IntersectsBoundaryWhenSomeCornersInside) {
    UI_Ellipse e(20, 10, UI_Point(50, 50));
    // All four corners are inside, so the rectangle does not cross the curve.
    EXPECT_FALSE(e.IntersectsBoundary(UI_Rectangle(45, 48, 3, 3)));
    EXPECT_TRUE(e.IntersectsBoundary(UI_Rectangle(55, 48, 20, 20)));
    // Every corner is outside; (58, 45) gives 0.64 + 1 > 1. The result is false even though the
    // rectangle spans x 58 to 67 at y 50, past the curve at x 60.
    EXPECT_FALSE(e.IntersectsBoundary(UI_Rectangle(58, 45, 10, 10)));
    EXPECT_TRUE(e.Encloses(UI_Rectangle(45, 48, 3, 3)));
}

TEST(Ellipse, ReshapeMoveAndAssign) {
    UI_Ellipse e;
    Watcher w;
    w.Watch(e);
    // The two points are opposite corners: 10 by 20 with centre (15, 20). This reshape and the two
    // moves that follow account for the three changes counted.
    EXPECT_TRUE(e.ReshapeTo(UI_Point(10, 10), UI_Point(20, 30)));
    EXPECT_EQ(Text(e.Center()), "(15, 20)");
    EXPECT_EQ(e.Width(), 10);
    EXPECT_EQ(e.Height(), 20);
    e.MoveBy(UI_Vector(5, -5));
    EXPECT_EQ(Text(e.Center()), "(20, 15)");
    EXPECT_TRUE(e.MoveTo(UI_Point(0, 0)));
    EXPECT_EQ(Text(e.Center()), "(0, 0)");
    EXPECT_EQ(w.changes, 3);
    UI_Ellipse copy(e);
    EXPECT_EQ(copy.Width(), 10);
    CL_Object& general = e;
    // Assignment through the base reference copies only from another ellipse; any other object is
    // ignored.
    general = UI_Rectangle(1, 1, 1, 1); // not an ellipse: nothing
    EXPECT_EQ(e.Width(), 10);
    general = UI_Ellipse(4, 6, UI_Point(1, 1));
    EXPECT_EQ(e.Width(), 4);
    Watcher guard;
    // A guard that refuses makes both changes return false and leaves the shape untouched.
    guard.Guard(e, false);
    EXPECT_FALSE(e.MoveTo(UI_Point(9, 9)));
    EXPECT_FALSE(e.ReshapeTo(UI_Point(0, 0), UI_Point(9, 9)));
    EXPECT_EQ(Text(e.Center()), "(1, 1)");
}

TEST(Ellipse, DrawsThroughTheSurface) {
    Recorder r;
    UI_Ellipse e(UI_Rectangle(10, 20, 30, 40));
    // DrawOn shifts the rectangle by the point, giving (11, 22); Fill draws it where it is.
    e.DrawOn(r, UI_Point(1, 2));
    e.Fill(r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ellipse (11, 22, 30, 40) 1",
                                                 "ellipse (10, 20, 30, 40) 2"}));
}

TEST(LineSegment, BoundsSlopeAndConstruction) {
    // The bounds include both end points, so 0 to 10 gives a size of 11, whichever end comes
    // first.
    EXPECT_EQ(Text(UI_LineSegment(UI_Point(10, 10), UI_Point(0, 0)).BoundingRectangle()),
              "(0, 0, 11, 11)");
    EXPECT_EQ(Text(UI_LineSegment(UI_Point(0, 0), UI_Point(10, 10)).BoundingRectangle()),
              "(0, 0, 11, 11)");
    // The sign is the opposite of dy/dx in the given coordinates: -10 over 10 yields 1.0.
    EXPECT_DOUBLE_EQ(UI_LineSegment(UI_Point(0, 0), UI_Point(10, -10)).Slope(), 1.0);
    // A vertical segment gives this fixed value instead of dividing by zero.
    EXPECT_DOUBLE_EQ(UI_LineSegment(UI_Point(3, 0), UI_Point(3, 9)).Slope(), 4294967295.0);
    // Slope 1 and length 10: each coordinate is 10 / sqrt(2), about 7.07, truncated to 7.
    UI_LineSegment s(UI_Point(0, 0), 1.0, 10);
    EXPECT_EQ(Text(s.End()), "(7, 7)");
    // The midpoint (4.5, 2.5) is truncated to (4, 2).
    EXPECT_EQ(Text(UI_LineSegment(UI_Point(0, 0), UI_Point(9, 5)).Center()), "(4, 2)");
}

TEST(LineSegment, RectangleTests) {
    UI_Rectangle r(5, 0, 10, 10);
    UI_LineSegment across(UI_Point(0, 5), UI_Point(20, 5));
    UI_LineSegment within(UI_Point(6, 3), UI_Point(8, 3));
    EXPECT_TRUE(across.IntersectsBoundary(r));
    EXPECT_FALSE(within.IntersectsBoundary(r));
    // Encloses is true here because the segment lies wholly within the rectangle, not the other
    // way round.
    EXPECT_TRUE(within.Encloses(r));
    EXPECT_FALSE(across.Encloses(r));
    // Lying on the top edge with exactly its two ends.
    EXPECT_TRUE(UI_LineSegment(UI_Point(14, 0), UI_Point(5, 0)).IntersectsBoundary(r));
    // A piece of the same edge that reaches neither corner does not count as crossing the
    // boundary.
    EXPECT_FALSE(UI_LineSegment(UI_Point(6, 0), UI_Point(8, 0)).IntersectsBoundary(r));
}

TEST(LineSegment, OnSegmentAndIntersects) {
    UI_LineSegment s(UI_Point(0, 0), UI_Point(10, 10));
    EXPECT_TRUE(s.OnSegment(UI_Point(5, 5)));
    EXPECT_TRUE(s.OnSegment(UI_Point(10, 10)));
    EXPECT_FALSE(s.OnSegment(UI_Point(11, 11)));
    EXPECT_FALSE(s.OnSegment(UI_Point(5, 6)));
    EXPECT_TRUE(s.OnSegment(UI_Point(-3, -3))); // the far side of start, within the length
    EXPECT_EQ(s.Locate(UI_Point(5, 5)), UI_OnBoundary);
    EXPECT_EQ(s.Locate(UI_Point(5, 6)), UI_Outside);

    struct Case {
        long a, b, c, d, e, f, g, h;
        bool meet;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, true}, {0, 0, 4, 4, 5, 5, 9, 9, false},
        {0, 0, 5, 5, 5, 5, 9, 0, true},     {0, 0, 6, 6, 3, 3, 9, 9, true},
        {0, 0, 10, 0, 0, 1, 10, 1, false},
    };
    for (const Case& c : cases) {
        UI_LineSegment one(UI_Point(c.a, c.b), UI_Point(c.c, c.d));
        UI_LineSegment two(UI_Point(c.e, c.f), UI_Point(c.g, c.h));
        EXPECT_EQ(one.Intersects(two), c.meet) << Text(one.Start()) << Text(two.Start());
        EXPECT_EQ(two.Intersects(one), c.meet) << Text(one.Start()) << Text(two.Start());
    }
}

TEST(LineSegment, MovesAndPoints) {
    UI_LineSegment s(UI_Point(0, 0), UI_Point(10, 0));
    Watcher w;
    w.Guard(s, true);
    w.Watch(s);
    // Moving the centre of the 10-long segment to (50, 50) puts the start at (45, 50). This single
    // move is counted as two changes, each approved.
    EXPECT_TRUE(s.MoveTo(UI_Point(50, 50)));
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(w.approvals, 2);
    EXPECT_EQ(Text(s.Start()), "(45, 50)");
    s.MoveBy(UI_Vector(0, 1));
    EXPECT_EQ(Text(s.End()), "(55, 51)");
    // Points 3 away along the segment on either side of the given point: (47, 51) and (53, 51).
    UI_PointPair ends = s.PointsAtDistance(UI_Point(50, 51), 3);
    EXPECT_EQ(Text(ends.first), "(47, 51)");
    EXPECT_EQ(Text(ends.second), "(53, 51)");
    Recorder r;
    s.DrawOn(r, UI_Point(1, 1));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"line (46, 52) (56, 52)"}));
    // A segment reports that it cannot be filled.
    EXPECT_FALSE(s.Fill(r));
}

TEST(Arc, FromThreePoints) {
    // Start point, end point, centre. Angles are in 64ths of a degree: from 0 degrees at (110,
    // 100) to 45 degrees at (110, 90), so the sweep is 2880.
    UI_Arc a(UI_Point(110, 100), UI_Point(110, 90), UI_Point(100, 100));
    EXPECT_EQ(a.StartAngle(), 0);
    EXPECT_EQ(a.SweepAngle(), 2880);
    // These three points give an empty arc: zero angles and an empty rectangle.
    UI_Arc stopped(UI_Point(100, 90), UI_Point(110, 90), UI_Point(100, 100));
    EXPECT_EQ(stopped.StartAngle(), 0);
    EXPECT_EQ(stopped.SweepAngle(), 0);
    EXPECT_EQ(Text(stopped.Rectangle()), "(0, 0, 0, 0)");
    // An end angle below the start wraps to a sweep below a full turn.
    UI_Arc wrap(UI_Point(110, 110), UI_Point(110, 90), UI_Point(100, 100));
    // Start 315 degrees, end 45; 45 - 315 = -270, and adding 360 gives a sweep of 90.
    EXPECT_EQ(wrap.StartAngle(), 315 * 64);
    EXPECT_EQ(wrap.SweepAngle(), 90 * 64);
    // From 225 to 315 degrees, a sweep of 90 with no wrapping.
    UI_Arc late(UI_Point(90, 110), UI_Point(110, 110), UI_Point(100, 100));
    EXPECT_EQ(late.StartAngle(), 225 * 64);
    EXPECT_EQ(late.SweepAngle(), 90 * 64);
}

TEST(Arc, EndPointsAndLocate) {
    // A quarter turn on a 100 by 50 ellipse, from the right middle (100, 25) to the top middle
    // (50, 0).
    UI_Arc a(UI_Rectangle(0, 0, 100, 50), 0, 5760);
    UI_PointPair ends = a.EndPoints();
    EXPECT_EQ(Text(ends.first), "(100, 25)");
    EXPECT_EQ(Text(ends.second), "(50, 0)");
    EXPECT_EQ(a.Locate(UI_Point(100, 25)), UI_OnBoundary);
    EXPECT_EQ(a.Locate(UI_Point(50, 50)), UI_Outside);
    // Inside the ellipse but off the curve, so an arc, which has no interior, reports outside.
    EXPECT_EQ(a.Locate(UI_Point(60, 25)), UI_Outside);
    EXPECT_EQ(a.Locate(UI_Point(50, 0)), UI_OnBoundary);
    EXPECT_EQ(Text(a.BoundingRectangle()), "(0, 0, 100, 50)");
    // A default arc crosses nothing.
    EXPECT_FALSE(UI_Arc().IntersectsBoundary(UI_Rectangle(0, 0, 10, 10)));
    EXPECT_TRUE(a.IntersectsBoundary(UI_Rectangle(40, 20, 5, 5)));
    EXPECT_FALSE(a.IntersectsBoundary(UI_Rectangle(300, 300, 5, 5)));
}

TEST(Arc, MovesKeepAngles) {
    UI_Arc a(UI_Rectangle(0, 0, 100, 50), 64, 128);
    Watcher w;
    w.Watch(a);
    a.MoveBy(UI_Vector(10, 10));
    EXPECT_EQ(Text(a.Rectangle()), "(10, 10, 100, 50)");
    EXPECT_TRUE(a.MoveTo(UI_Point(200, 200)));
    EXPECT_EQ(Text(a.Ellipse().Center()), "(200, 200)");
    // The corners can be given in any order; the rectangle becomes (5, 10) with size 15 by 20. The
    // five changes counted below come from the two moves, this reshape and the two angle setters.
    EXPECT_TRUE(a.ReshapeTo(UI_Point(20, 10), UI_Point(5, 30)));
    EXPECT_EQ(Text(a.Rectangle()), "(5, 10, 15, 20)");
    EXPECT_TRUE(a.SetStartAngle(5));
    EXPECT_TRUE(a.SetSweepAngle(6));
    EXPECT_EQ(a.StartAngle(), 5);
    EXPECT_EQ(a.SweepAngle(), 6);
    EXPECT_EQ(w.changes, 5);
    Recorder r;
    a.DrawOn(r, UI_Point(0, 0));
    a.DrawOn(r, UI_Point(1, 2));
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"arc (5, 10, 15, 20) 5 6", "arc (6, 12, 15, 20) 5 6"}));
}

TEST(Chord, CentreMovesAndDrawing) {
    UI_Chord c(UI_Rectangle(0, 0, 100, 50), 0, 180 * 64);
    // A chord over a 100 by 50 rectangle reports (49, 24), not the (50, 25) an ellipse over the
    // same rectangle would give.
    EXPECT_EQ(Text(c.Center()), "(49, 24)");
    c.MoveBy(UI_Vector(10, 0));
    EXPECT_EQ(Text(c.Center()), "(59, 24)");
    EXPECT_EQ(c.StartAngle(), 0);
    EXPECT_EQ(c.SweepAngle(), 180 * 64);
    EXPECT_EQ(c.Width(), 100);
    EXPECT_EQ(c.Height(), 50);

    Recorder r;
    c.DrawOn(r, UI_Point(0, 0));
    c.DrawOn(r, UI_Point(5, 5));
    c.Fill(r);
    // The second DrawOn is offset by (5, 5), except that the centre's y moves only to 28. Fill
    // draws at the unshifted centre with option 2.
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"chord (59, 24) 100x50 1", "chord (63, 28) 100x50 1",
                                        "chord (59, 24) 100x50 2"}));
}

TEST(Chord, Locate) {
    UI_Chord c(UI_Rectangle(0, 0, 101, 101), 0, 90 * 64); // centre (49, 49)
    EXPECT_EQ(c.Locate(UI_Point(30, 30)), UI_Outside);    // 135 degrees
    EXPECT_EQ(c.Locate(UI_Point(80, 25)), UI_Inside);     // beyond the chord line, in the disc
    EXPECT_EQ(c.Locate(UI_Point(55, 45)), UI_Outside);    // between the centre and the chord
    EXPECT_EQ(c.Locate(UI_Point(99, 49)), UI_OnBoundary); // the arc's start
    UI_PointPair ends = c.EndPoints();
    UI_LineSegment line = c.ChordLine();
    // The chord line runs from the arc's first end point, and its midpoint counts as on the
    // boundary.
    EXPECT_EQ(Text(line.Start()), Text(ends.first));
    EXPECT_EQ(c.Locate(line.Center()), UI_OnBoundary);
}

TEST(PieWedge, Locate) {
    // A quarter wedge from 0 to 90 degrees, opening upward from the middle. (50, 50) is below the
    // centre and (20, 20) lies outside the angle range, so both are outside.
    UI_PieWedge w(UI_Rectangle(0, 0, 100, 50), 0, 5760);
    EXPECT_EQ(w.Locate(UI_Point(70, 20)), UI_Inside);
    EXPECT_EQ(w.Locate(UI_Point(50, 50)), UI_Outside);
    EXPECT_EQ(w.Locate(UI_Point(100, 25)), UI_OnBoundary);
    EXPECT_EQ(w.Locate(UI_Point(70, 24)), UI_Inside);
    EXPECT_EQ(w.Locate(UI_Point(80, 25)), UI_OnBoundary); // on the radius at 0 degrees
    EXPECT_EQ(w.Locate(UI_Point(20, 20)), UI_Outside);
}

TEST(PieWedge, AnglesFollowTheArc) {
    UI_PieWedge w(UI_Rectangle(0, 0, 100, 50), 0, 5760);
    Watcher watcher;
    watcher.Watch(w);
    EXPECT_TRUE(w.SetStartAngle(64));
    EXPECT_EQ(w.StartAngle(), 64);
    // The wedge keeps its arc in step: each angle, origin and move is mirrored in Arc(), and each
    // setter and move counts as one change.
    EXPECT_EQ(w.Arc().StartAngle(), 64);
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_TRUE(w.SetSweepAngle(128));
    EXPECT_EQ(w.Arc().SweepAngle(), 128);
    EXPECT_TRUE(w.SetOrigin(UI_Point(5, 5)));
    EXPECT_EQ(Text(w.BoundingRectangle()), "(5, 5, 100, 50)");
    EXPECT_EQ(Text(w.Arc().Rectangle()), "(5, 5, 100, 50)");
    EXPECT_TRUE(w.MoveTo(UI_Point(100, 100)));
    EXPECT_EQ(Text(w.Ellipse().Center()), "(100, 100)");
    EXPECT_EQ(Text(w.Arc().Rectangle()), Text(w.BoundingRectangle()));
    w.MoveBy(UI_Vector(1, 1));
    EXPECT_EQ(Text(w.Ellipse().Center()), "(101, 101)");
    EXPECT_EQ(Text(w.Arc().Rectangle()), Text(w.BoundingRectangle()));
    EXPECT_EQ(watcher.changes, 5);

    UI_PieWedge copy(w);
    EXPECT_EQ(copy.StartAngle(), 64);
    CL_Object& general = copy;
    // As with the ellipse, only another wedge is copied; an ellipse leaves the copy's angles at
    // 64.
    general = UI_Ellipse();
    EXPECT_EQ(copy.StartAngle(), 64);
    general = UI_PieWedge(UI_Rectangle(0, 0, 10, 10), 1, 2);
    EXPECT_EQ(copy.StartAngle(), 1);
    EXPECT_EQ(copy.Arc().SweepAngle(), 2);

    Watcher guard;
    // A refusing guard makes both setters return false, and the arc keeps its old start of 64.
    guard.Guard(w, false);
    EXPECT_FALSE(w.SetStartAngle(0));
    EXPECT_FALSE(w.SetOrigin(UI_Point(0, 0)));
    EXPECT_EQ(w.Arc().StartAngle(), 64);
}

TEST(PieWedge, IntersectsBoundaryAndDrawing) {
    UI_PieWedge w(UI_Rectangle(0, 0, 100, 100), 0, 5760);
    // This rectangle straddles the radius at 0 degrees, so it crosses the boundary.
    EXPECT_TRUE(w.IntersectsBoundary(UI_Rectangle(80, 45, 10, 10)));
    EXPECT_FALSE(w.IntersectsBoundary(UI_Rectangle(400, 400, 5, 5)));
    Recorder r;
    w.DrawOn(r, UI_Point(0, 0));
    w.DrawOn(r, UI_Point(3, 4));
    w.Fill(r);
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"wedge (0, 0, 100, 100) 1", "wedge (3, 4, 100, 100) 1",
                                        "wedge (0, 0, 100, 100) 2"}));
}

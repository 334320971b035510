#ifndef KOVA_UI_LINESEG_H
#define KOVA_UI_LINESEG_H

// The straight line segment between two pixels.

#include "ui/ellipse.h"
#include "ui/geometry.h"

/// The straight line segment between two pixels.
class UI_LineSegment : public UI_GraphicObject {
public:
    /// The segment from (0, 0) to (0, 0).
    UI_LineSegment() = default;
    /// From start to end.
    UI_LineSegment(const UI_Point& start, const UI_Point& end);
    /// From start along slope m (positive runs down to the right on the screen) for length L.
    UI_LineSegment(const UI_Point& start, double m, long length);
    /// A copy of s's ends.
    UI_LineSegment(const UI_LineSegment& s);
    ~UI_LineSegment() override;

    const char* ClassName() const override; // 1
    /// From another segment; any other object changes nothing.
    UI_LineSegment& operator=(const CL_Object& o) override; // 13
    /// Copies the ends under the change protocol.
    UI_LineSegment& operator=(const UI_LineSegment& s);

    UI_Rectangle BoundingRectangle() const override;                    // 20
    UI_Point Center() const override;                                   // 21
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    /// On the segment or outside: a segment has no inside.
    UI_PointLocation Locate(const UI_Point& p) const override;     // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override; // 26
    /// Whether the segment lies in r (both ends pass r's Includes).
    bool Encloses(const UI_Rectangle& r) const override; // 27
    void MoveBy(const UI_Vector& v) override;            // 28
    bool MoveTo(const UI_Point& p) override;             // 29

    /// (start.y - end.y) / (end.x - start.x): positive rising to the right on the screen;
    /// 4294967295.0 for a vertical segment.
    double Slope() const;
    /// Whether p is collinear with the segment and no farther from its start than the end is.
    bool OnSegment(const UI_Point& p) const;
    /// Touching and collinear overlapping segments count.
    bool Intersects(const UI_LineSegment& other) const;
    /// Start and end.
    UI_PointPair EndPoints() const { return UI_PointPair{start, end}; }
    /// The two points at distance d from p along the segment's direction.
    UI_PointPair PointsAtDistance(const UI_Point& p, long d) const;

    /// The first end.
    const UI_Point& Start() const { return start; }
    /// The second end.
    const UI_Point& End() const { return end; }

private:
    UI_Point start;
    UI_Point end;
};

#endif

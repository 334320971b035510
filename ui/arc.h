#ifndef KOVA_UI_ARC_H
#define KOVA_UI_ARC_H

// Figures cut from an ellipse by two angles: the arc (the curve), the chord (the area between
// the curve and the straight line joining its ends) and the pie wedge (the area between the
// curve and the two radii). Angles are signed 32-bit in 1/64 degree, counter-clockwise from the
// positive x axis as seen on the screen; an arc runs from start over sweep.

#include <cstdint>

#include "ui/ellipse.h"
#include "ui/geometry.h"
#include "ui/lineseg.h"

/// The curve cut from an ellipse by a start angle and a sweep (1/64 degree).
class UI_Arc : public UI_GraphicObject {
public:
    /// An empty arc: empty rectangle, angles 0.
    UI_Arc() = default;
    /// The arc of the ellipse inscribed in rect, from start over sweep.
    UI_Arc(const UI_Rectangle& rect, long start, long sweep);
    /// Around c from the direction of p1 counter-clockwise to the direction of p2.
    UI_Arc(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
    /// A copy of a's rectangle and angles.
    UI_Arc(const UI_Arc& a);
    ~UI_Arc() override;

    const char* ClassName() const override; // 1
    /// Copies rectangle and angles under the change protocol.
    UI_Arc& operator=(const UI_Arc& a);

    UI_Rectangle BoundingRectangle() const override;                    // 20
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    UI_PointLocation Locate(const UI_Point& p) const override;          // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override;      // 26
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    /// Sets the start angle under the change protocol; false when refused.
    virtual bool SetStartAngle(long a); // 30
    /// Sets the sweep angle under the change protocol; false when refused.
    virtual bool SetSweepAngle(long a); // 31

    /// Start angle in 1/64 degree.
    long StartAngle() const { return start; }
    /// Sweep angle in 1/64 degree.
    long SweepAngle() const { return sweep; }
    /// The ellipse the arc is cut from.
    UI_Ellipse Ellipse() const { return UI_Ellipse(rect); }
    /// The points at the start angle and at start plus sweep.
    UI_PointPair EndPoints() const;
    /// The bounding rectangle of the ellipse.
    const UI_Rectangle& Rectangle() const { return rect; }

private:
    friend class UI_PieWedge;

    UI_Rectangle rect;
    int32_t start = 0;
    int32_t sweep = 0;
};

/// The area between an arc and the straight line joining its ends.
class UI_Chord : public UI_GraphicObject {
public:
    /// An empty chord: centre (0, 0), extents and angles 0.
    UI_Chord() = default;
    /// Centre r.Center(), width and height of r.
    UI_Chord(const UI_Rectangle& r, long start, long sweep);
    /// Around c from the direction of p1 counter-clockwise to the direction of p2.
    UI_Chord(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
    /// A copy of c's centre, extents and angles.
    UI_Chord(const UI_Chord& c);
    ~UI_Chord() override;

    const char* ClassName() const override; // 1
    /// Copies centre, extents and angles under the change protocol.
    UI_Chord& operator=(const UI_Chord& c);

    UI_Rectangle BoundingRectangle() const override;                    // 20
    UI_Point Center() const override;                                   // 21
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    bool Fill(UI_DrawingSurface& s) override;                           // 24
    UI_PointLocation Locate(const UI_Point& p) const override;          // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override;      // 26
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    /// Sets the start angle under the change protocol; false when refused.
    virtual bool SetStartAngle(long a); // 30
    /// Sets the sweep angle under the change protocol; false when refused.
    virtual bool SetSweepAngle(long a); // 31

    /// Moves the centre to p under the change protocol; false when refused.
    bool SetCenter(const UI_Point& p);
    /// Start angle in 1/64 degree.
    long StartAngle() const { return start; }
    /// Sweep angle in 1/64 degree.
    long SweepAngle() const { return sweep; }
    /// Width of the ellipse.
    long Width() const { return width; }
    /// Height of the ellipse.
    long Height() const { return height; }
    /// The ellipse the chord is cut from.
    UI_Ellipse Ellipse() const;
    /// The curved side.
    UI_Arc Arc() const;
    /// The straight side, joining the arc's ends.
    UI_LineSegment ChordLine() const;
    /// The ends of the arc.
    UI_PointPair EndPoints() const { return Arc().EndPoints(); }

private:
    int32_t start = 0;
    int32_t sweep = 0;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t width = 0;
    int32_t height = 0;
};

/// The area between an arc and its two radii.
class UI_PieWedge : public UI_GraphicObject {
public:
    /// An empty wedge: empty rectangle, angles 0.
    UI_PieWedge() = default;
    /// The wedge of the ellipse inscribed in r, from start over sweep.
    UI_PieWedge(const UI_Rectangle& r, long start, long sweep);
    /// Around c from the direction of p1 counter-clockwise to the direction of p2.
    UI_PieWedge(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
    /// A copy of w's rectangle, angles and arc.
    UI_PieWedge(const UI_PieWedge& w);
    ~UI_PieWedge() override;

    const char* ClassName() const override; // 1
    /// From another wedge; any other object changes nothing.
    UI_PieWedge& operator=(const CL_Object& o) override; // 13

    UI_Rectangle BoundingRectangle() const override;                    // 20
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    bool Fill(UI_DrawingSurface& s) override;                           // 24
    UI_PointLocation Locate(const UI_Point& p) const override;          // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override;      // 26
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    /// Copies rectangle, angles and arc under the change protocol.
    virtual UI_PieWedge& operator=(const UI_PieWedge& w); // 30
    /// Sets the start angle (the arc's too) under the change protocol; false when refused.
    virtual bool SetStartAngle(long a); // 31
    /// Sets the sweep angle (the arc's too) under the change protocol; false when refused.
    virtual bool SetSweepAngle(long a); // 32
    /// Moves the rectangle's (and arc's) top-left corner to p; false when refused.
    virtual bool SetOrigin(const UI_Point& p); // 33

    /// Start angle in 1/64 degree.
    long StartAngle() const { return start; }
    /// Sweep angle in 1/64 degree.
    long SweepAngle() const { return sweep; }
    /// The ellipse the wedge is cut from.
    UI_Ellipse Ellipse() const { return UI_Ellipse(rect); }
    /// The curved side.
    const UI_Arc& Arc() const { return arc; }
    /// The ends of the arc.
    UI_PointPair EndPoints() const { return arc.EndPoints(); }

private:
    UI_Rectangle rect;
    int32_t start = 0;
    int32_t sweep = 0;
    UI_Arc arc;
};

#endif

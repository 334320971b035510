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
    UI_Arc() = default;
    UI_Arc(const UI_Rectangle& rect, long start, long sweep);
    /// Around c from the direction of p1 counter-clockwise to the direction of p2.
    UI_Arc(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
    UI_Arc(const UI_Arc& a);
    ~UI_Arc() override;

    const char* ClassName() const override; // 1
    UI_Arc& operator=(const UI_Arc& a);

    UI_Rectangle BoundingRectangle() const override;                    // 20
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    UI_PointLocation Locate(const UI_Point& p) const override;          // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override;      // 26
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    virtual bool SetStartAngle(long a); // 30
    virtual bool SetSweepAngle(long a); // 31

    long StartAngle() const { return start; }
    long SweepAngle() const { return sweep; }
    UI_Ellipse Ellipse() const { return UI_Ellipse(rect); }
    UI_PointPair EndPoints() const;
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
    UI_Chord() = default;
    /// Centre r.Center(), width and height of r.
    UI_Chord(const UI_Rectangle& r, long start, long sweep);
    UI_Chord(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
    UI_Chord(const UI_Chord& c);
    ~UI_Chord() override;

    const char* ClassName() const override; // 1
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

    virtual bool SetStartAngle(long a); // 30
    virtual bool SetSweepAngle(long a); // 31

    bool SetCenter(const UI_Point& p);
    long StartAngle() const { return start; }
    long SweepAngle() const { return sweep; }
    long Width() const { return width; }
    long Height() const { return height; }
    UI_Ellipse Ellipse() const;
    UI_Arc Arc() const;
    UI_LineSegment ChordLine() const;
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
    UI_PieWedge() = default;
    UI_PieWedge(const UI_Rectangle& r, long start, long sweep);
    UI_PieWedge(const UI_Point& p1, const UI_Point& p2, const UI_Point& c);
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

    virtual UI_PieWedge& operator=(const UI_PieWedge& w); // 30
    virtual bool SetStartAngle(long a);                   // 31
    virtual bool SetSweepAngle(long a);                   // 32
    virtual bool SetOrigin(const UI_Point& p);            // 33

    long StartAngle() const { return start; }
    long SweepAngle() const { return sweep; }
    UI_Ellipse Ellipse() const { return UI_Ellipse(rect); }
    const UI_Arc& Arc() const { return arc; }
    UI_PointPair EndPoints() const { return arc.EndPoints(); }

private:
    UI_Rectangle rect;
    int32_t start = 0;
    int32_t sweep = 0;
    UI_Arc arc;
};

#endif

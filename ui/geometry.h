#ifndef KOVA_UI_GEOMETRY_H
#define KOVA_UI_GEOMETRY_H

// Integer pixel geometry of the user-interface layer: points, displacement vectors, rectangles
// and the interface of everything that can be drawn and hit-tested. Coordinates are signed 32-bit
// pixels with the origin at the top-left corner of a drawing area and y growing downwards; only
// the drawing surface and the window procedure convert to the platform's bottom-left origin.
//
// Two pixel conventions live side by side: a rectangle covers columns x .. x+width-1 when drawn
// and for Corners, IntersectsBoundary and Encloses, while the point tests Includes, OnBoundary and
// Locate accept x+width and y+height as well.

#include <cstdint>

#include "base/object.h"
#include "base/sequence.h"
#include "base/string.h"

class UI_DrawingSurface;
class UI_Point;
class UI_Rectangle;

/// Where a point lies relative to a shape.
enum UI_PointLocation { UI_OnBoundary = 0, UI_Inside = 1, UI_Outside = 2 };

/// A plain displacement; positive y is downwards.
struct UI_Vector {
    /// Horizontal displacement.
    long x = 0;
    /// Vertical displacement, positive downwards.
    long y = 0;

    /// No displacement.
    UI_Vector() = default;
    /// The displacement (dx, dy).
    UI_Vector(long dx, long dy) : x(dx), y(dy) {}
    /// The displacement from the origin to p.
    UI_Vector(const UI_Point& p);
};

/// The plain record of four values (x, y, width, height) that descriptor tables hold.
struct UI_RectangleStruct {
    /// Left column.
    int32_t x;
    /// Top row.
    int32_t y;
    /// Width in pixels.
    int32_t width;
    /// Height in pixels.
    int32_t height;
};

/// The interface of drawable, hit-testable shapes.
class UI_GraphicObject : public CL_Object {
public:
    /// A shape; the derived class gives its geometry.
    UI_GraphicObject() = default;
    /// A copy; the derived class copies the geometry.
    UI_GraphicObject(const UI_GraphicObject& g) : CL_Object(g) {}

    /// The smallest rectangle holding the shape; here a not-implemented report, empty.
    virtual UI_Rectangle BoundingRectangle() const; // 20
    /// The centre; here that of the bounding rectangle.
    virtual UI_Point Center() const; // 21
    /// Draws the outline on s displaced by offset; false on failure.
    virtual bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) = 0; // 22
    /// Refits the shape to the box spanned by p1 and p2; here false, nothing changes.
    virtual bool ReshapeTo(const UI_Point& p1, const UI_Point& p2); // 23
    /// Fills the shape's area on s; here false, nothing is drawn.
    virtual bool Fill(UI_DrawingSurface& s); // 24
    /// Where p lies; here against the bounding rectangle.
    virtual UI_PointLocation Locate(const UI_Point& p) const; // 25
    /// Whether r meets the boundary; here the bounding rectangle's.
    virtual bool IntersectsBoundary(const UI_Rectangle& r) const; // 26
    /// Whether r lies wholly inside; here inside the bounding rectangle.
    virtual bool Encloses(const UI_Rectangle& r) const; // 27
    /// Displaces the shape by v.
    virtual void MoveBy(const UI_Vector& v) = 0; // 28
    /// Moves the shape's reference point to p; false when refused.
    virtual bool MoveTo(const UI_Point& p) = 0; // 29
};

/// A pixel position (top-left origin, y downwards).
class UI_Point : public UI_GraphicObject {
public:
    /// The point (0, 0).
    UI_Point() : px(0), py(0) {}
    /// The point (x, y), truncated to 32 bits.
    UI_Point(long x, long y) : px(static_cast<int32_t>(x)), py(static_cast<int32_t>(y)) {}
    /// The copy has no clients.
    UI_Point(const UI_Point& p) : UI_GraphicObject(p), px(p.px), py(p.py) {}
    ~UI_Point() override;

    bool operator==(const CL_Object& o) const override; // 5
    /// Same coordinates.
    bool operator==(const UI_Point& p) const { return px == p.px && py == p.py; }
    /// Some coordinate differs.
    bool operator!=(const UI_Point& p) const { return !(*this == p); }
    CL_String AsString() const override; // 14

    UI_Rectangle BoundingRectangle() const override;                    // 20
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    /// The x coordinate.
    long XCoord() const { return px; }
    /// The y coordinate.
    long YCoord() const { return py; }

    /// The point displaced by v.
    UI_Point operator+(const UI_Vector& v) const { return UI_Point(px + v.x, py + v.y); }
    /// The point displaced by -v.
    UI_Point operator-(const UI_Vector& v) const { return UI_Point(px - v.x, py - v.y); }

    /// Asks the pre-change clients (even for an equal point), copies, notifies; nothing happens
    /// when p is this very point.
    UI_Point& operator=(const UI_Point& p);
    /// Both follow the change protocol; false when a pre-change client refused.
    bool AddToX(long d);
    /// Adds d to y under the change protocol; false when a pre-change client refused.
    bool AddToY(long d);

private:
    int32_t px;
    int32_t py;
};

/// A rectangle of pixels: top-left corner, width and height.
class UI_Rectangle : public UI_GraphicObject {
public:
    /// The empty rectangle at (0, 0).
    UI_Rectangle() = default;
    /// Negative extents are normalised: the same pixels, ending at the given coordinate.
    UI_Rectangle(long x, long y, long width, long height);
    /// The same with the top-left corner given as a point.
    UI_Rectangle(const UI_Point& origin, long width, long height);
    /// Taken as it stands, not normalised.
    UI_Rectangle(const UI_RectangleStruct& r);
    /// A copy of r's origin and extents.
    UI_Rectangle(const UI_Rectangle& r);
    ~UI_Rectangle() override;

    const char* ClassName() const override;             // 1
    bool operator==(const CL_Object& o) const override; // 5
    /// Same origin, width and height.
    bool operator==(const UI_Rectangle& r) const { return org == r.org && w == r.w && h == r.h; }
    /// Origin or an extent differs.
    bool operator!=(const UI_Rectangle& r) const { return !(*this == r); }
    using CL_Object::operator=; // 13: the general assignment keeps its not-implemented report
    CL_String AsString() const override; // 14

    UI_Rectangle BoundingRectangle() const override;                    // 20
    UI_Point Center() const override;                                   // 21
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override;    // 23
    bool Fill(UI_DrawingSurface& s) override;                           // 24
    UI_PointLocation Locate(const UI_Point& p) const override;          // 25
    bool IntersectsBoundary(const UI_Rectangle& r) const override;      // 26
    bool Encloses(const UI_Rectangle& r) const override;                // 27
    void MoveBy(const UI_Vector& v) override;                           // 28
    bool MoveTo(const UI_Point& p) override;                            // 29

    /// Moves the top-left corner to p under the change protocol; false when refused.
    virtual bool Origin(const UI_Point& p); // 30
    /// Grows the height by d under the change protocol; false if it turns negative or is refused.
    virtual bool AddToHeight(long d); // 31
    /// Grows the width by d under the change protocol; false if it turns negative or is refused.
    virtual bool AddToWidth(long d); // 32
    /// Copies origin and extents of r under the change protocol; nothing for an equal rectangle.
    virtual UI_Rectangle& operator=(const UI_Rectangle& r); // 33

    /// The top-left corner.
    const UI_Point& Origin() const { return org; }
    /// The origin point itself, for clients that watch it.
    UI_Point& Origin() { return org; }
    /// Width in pixels.
    long Width() const { return w; }
    /// Height in pixels.
    long Height() const { return h; }
    /// Convenience reads of the origin.
    long Left() const { return org.XCoord(); }
    /// The origin's y coordinate.
    long Top() const { return org.YCoord(); }

    /// Inclusive of x+width and y+height.
    bool Includes(const UI_Point& p) const;
    /// Whether p lies on an edge at x, x+width, y or y+height.
    bool OnBoundary(const UI_Point& p) const;
    /// Top-left, top-right, bottom-right, bottom-left corner pixels.
    CL_Sequence<UI_Point> Corners() const;
    /// The top-left points of the whole cells of the given size, row by row.
    CL_Sequence<UI_Point> RowMajor(long cellWidth, long cellHeight) const;

private:
    UI_Point org;
    int32_t h = 0;
    int32_t w = 0;
};

#endif

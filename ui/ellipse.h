#ifndef KOVA_UI_ELLIPSE_H
#define KOVA_UI_ELLIPSE_H

// The ellipse: a centre pixel and two diameters, drawn inscribed in its bounding rectangle.

#include <cstdint>

#include "ui/geometry.h"

/// Two points handed out together (the ends of a segment or of an arc).
struct UI_PointPair {
    /// The first point.
    UI_Point first;
    /// The second point.
    UI_Point second;
};

/// An ellipse inscribed in its bounding rectangle.
class UI_Ellipse : public UI_GraphicObject {
public:
    /// An empty ellipse: centre (0, 0), diameters 0.
    UI_Ellipse() = default;
    /// Centre (x + width / 2, y + height / 2) of r.
    explicit UI_Ellipse(const UI_Rectangle& r);
    /// The given diameters around center.
    UI_Ellipse(long width, long height, const UI_Point& center);
    /// A copy of e's centre and diameters.
    UI_Ellipse(const UI_Ellipse& e);
    ~UI_Ellipse() override;

    const char* ClassName() const override; // 1
    /// From another ellipse; any other object changes nothing.
    UI_Ellipse& operator=(const CL_Object& o) override; // 13

    UI_Rectangle BoundingRectangle() const override;                    // 20
    UI_Point Center() const override;                                   // 21
    bool DrawOn(UI_DrawingSurface& s, const UI_Point& offset) override; // 22
    /// Width p2.x - p1.x and height p2.y - p1.y (not plus one).
    bool ReshapeTo(const UI_Point& p1, const UI_Point& p2) override; // 23
    bool Fill(UI_DrawingSurface& s) override;                        // 24
    UI_PointLocation Locate(const UI_Point& p) const override;       // 25
    /// True when some but not all of r's corner pixels lie within the outline.
    bool IntersectsBoundary(const UI_Rectangle& r) const override; // 26
    void MoveBy(const UI_Vector& v) override;                      // 28
    bool MoveTo(const UI_Point& p) override;                       // 29

    /// Copies centre and diameters under the change protocol.
    virtual UI_Ellipse& operator=(const UI_Ellipse& e); // 30

    /// Horizontal diameter.
    long Width() const { return width; }
    /// Vertical diameter.
    long Height() const { return height; }

private:
    UI_Point center;
    int32_t width = 0;
    int32_t height = 0;
};

#endif

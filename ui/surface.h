#ifndef KOVA_UI_SURFACE_H
#define KOVA_UI_SURFACE_H

// Drawing surfaces: the abstract canvas every figure is drawn through, in the library's top-left
// coordinates, and the display surface that draws into a visual object's window through a
// presentation space, converting to the platform's bottom-left origin. A library pixel (x, y)
// of a surface of drawing-area height H is the platform pixel (x, H - y - 1); DrawLine,
// ColorRectangle, Invert and the bitmaps keep their own documented offsets from that rule.

#include "base/binding.h"
#include "base/object.h"
#include "platform/pm.h"
#include "ui/geometry.h"

class UI_Arc;
class UI_Brush;
class UI_Chord;
class UI_Color;
class UI_Font;
class UI_Pen;
class UI_PieWedge;
class UI_VisualObject;

/// Drawing options: draw the outline with the pen.
constexpr unsigned short UI_Outline = 1;
/// Drawing options: fill the area with the brush.
constexpr unsigned short UI_Filled = 2;

/// A bitmap to draw: the platform bitmap and its size in pixels.
struct UI_Bitmap {
    /// The platform bitmap.
    HBITMAP handle = 0;
    /// Width in pixels.
    long width = 0;
    /// Height in pixels.
    long height = 0;

    /// No bitmap, size 0.
    UI_Bitmap() = default;
    /// The bitmap h of the given size.
    UI_Bitmap(HBITMAP h, long w, long ht) : handle(h), width(w), height(ht) {}
    /// The size as the platform reports it.
    explicit UI_Bitmap(HBITMAP h);
};

/// Text alignment.
enum UI_TextAlignment : unsigned char { UI_AlignLeft = 0, UI_AlignRight = 1, UI_AlignCenter = 2 };

/// The abstract canvas every figure is drawn through, in top-left coordinates.
class UI_DrawingSurface : public CL_Object {
public:
    /// No presentation space, pen, brush or font.
    UI_DrawingSurface() = default;
    UI_DrawingSurface(const UI_DrawingSurface&) = delete;
    UI_DrawingSurface& operator=(const UI_DrawingSurface&) = delete;
    ~UI_DrawingSurface() override;

    const char* ClassName() const override; // 1

    /// Horizontal pixel density of the device.
    virtual double HorizontalDensity() const = 0; // 20
    /// Vertical pixel density of the device.
    virtual double VerticalDensity() const = 0; // 21
    /// The area drawn on; here a not-implemented report and an empty rectangle.
    virtual UI_Rectangle DrawingArea() const; // 22
    /// In centimetres, from the device's resolution in pixels per metre.
    virtual UI_Rectangle PhysicalDrawingArea() const; // 23
    /// Whether drawing selects colours (true here).
    virtual bool SupportsColor() const; // 24
    /// The surface's font (null: none).
    virtual UI_Font* Font(); // 25
    /// The pen outlines and text are drawn with (null: none).
    virtual UI_Pen* Pen(); // 26
    /// The brush areas are filled with (null: none).
    virtual UI_Brush* Brush(); // 27
    /// Lands two rows higher than the points given.
    virtual bool DrawLine(const UI_Point& p1, const UI_Point& p2); // 28
    /// Colours the whole drawing area in c.
    virtual void ColorDrawingArea(const UI_Color& c); // 29
    /// Fills two rows higher than the rectangle, in c rather than the brush's colour.
    virtual void ColorRectangle(const UI_Rectangle& r, const UI_Color& c); // 30
    /// Inverts columns x .. x+w-2 and rows y+1 .. y+h-1.
    virtual void Invert(const UI_Rectangle& r); // 31
    /// Draws r outlined with the pen and/or filled with the brush, as options say.
    virtual void DrawRectangle(const UI_Rectangle& r, unsigned short options); // 32
    /// Draws the ellipse inscribed in r, outlined and/or filled as options say.
    virtual void DrawEllipse(const UI_Rectangle& r, unsigned short options); // 33
    /// Draws the arc in the pen's line type.
    virtual void DrawArc(const UI_Arc& a); // 34
    /// Draws the chord, outlined and/or filled (unless the brush is hollow) as options say.
    virtual void DrawChord(const UI_Chord& c, unsigned short options); // 35
    /// Draws the wedge, outlined and/or filled (unless the brush is hollow) as options say.
    virtual void DrawPieWedge(const UI_PieWedge& w, unsigned short options); // 36
    /// Filling is reported not implemented; with UI_Outline the closed outline is drawn.
    virtual void FillPolygon(const UI_Point* points, long count, unsigned short options); // 37
    /// Joins the count points in order; nothing for fewer than two.
    virtual void DrawPolyLine(const UI_Point* points, long count); // 38
    /// In the brush's colour.
    virtual void DrawPoint(const UI_Point& p); // 39
    /// The bitmap's top-left pixel lands on (p.x, p.y - 1).
    virtual bool DrawBitmap(const UI_Bitmap& bitmap, const UI_Point& p); // 40
    /// maskBits: one bit a pixel, rows as the platform's monochrome bitmaps keep them (bottom-up,
    /// each padded to 4 bytes, leftmost pixel in the top bit). Where a bit is 0 the bitmap's pixel
    /// replaces what is there; where it is 1 the bitmap's pixel is XORed onto it.
    virtual bool DrawMaskedBitmap(const UI_Bitmap& bitmap, const unsigned char* maskBits,
                                  const UI_Point& p); // 41
    /// Draws text in the pen's colour at r's top, aligned within r's width and clipped to it.
    virtual void DrawText(const char* text, const UI_Rectangle& r,
                          UI_TextAlignment alignment); // 42
    /// Width of text in the selected font; 0 for null.
    virtual long TextWidth(const char* text); // 43

    /// The presentation space drawn through (0: none).
    HPS PresentationSpace() const { return presentationSpace; }

protected:
    /// The platform row of library row y on this surface (H - y - 1).
    long PlatformY(long y) const;
    long AreaHeight() const;

    UI_Pen* pen = nullptr;
    UI_Font* font = nullptr;
    UI_Brush* brush = nullptr;
    HPS presentationSpace = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
};

/// A drawing surface on a visual object's window, through a presentation space.
class UI_DisplaySurface : public UI_DrawingSurface {
public:
    /// Draws on owner's window: white hollow brush, black solid pen of width 1, copy mode.
    explicit UI_DisplaySurface(UI_VisualObject* owner);
    ~UI_DisplaySurface() override;

    const char* ClassName() const override; // 1

    double HorizontalDensity() const override;
    double VerticalDensity() const override;
    UI_Rectangle DrawingArea() const override;
    UI_Font* Font() override;

    /// The drawing mode: a truth table of (source, destination), 0 .. 15; 3 copies.
    virtual signed char Mode(); // 44
    /// Sets the drawing mode; a value outside 0 .. 15 is warned about and ignored.
    virtual void Mode(signed char mode); // 45

    /// Takes the owner's current font: watches it and selects it again after each change. A null
    /// font or the current one changes nothing.
    void Font(UI_Font* f);
    /// The same as Font(f).
    void SetFont(UI_Font* f) { Font(f); }
    /// The visual object whose window is drawn on.
    UI_VisualObject* Owner() const { return owner; }

private:
    bool FontApprove(CL_Object&, long);
    bool FontChanged(CL_Object&, long);
    void LetGoOfFont();

    bool ownsFont = false;
    UI_VisualObject* owner = nullptr;
    int32_t hDensity = 0;
    int32_t vDensity = 0;
};

#endif

#ifndef KOVA_UI_COLOR_H
#define KOVA_UI_COLOR_H

// Colours, pens and brushes. A colour is an RGB value; a pen (outline colour, width, line style)
// and a brush (fill colour, pattern) are display resources bound to one drawing surface, pushing
// their line type, width and background settings into its presentation space when they change.
// Colours themselves are selected by each drawing operation.

#include <cstdint>

#include "base/object.h"
#include "ui/resource.h"

/// Standard colours of the standard-colour constructor; any other value is black.
enum UI_StandardColor {
    UI_Black = 0,
    UI_Green = 1,
    UI_Blue = 2,
    UI_Red = 3,
    UI_White = 4,
    UI_Grey = 5
};

/// An RGB colour value.
class UI_Color : public CL_Object {
public:
    /// Black.
    UI_Color() = default;
    /// A standard colour (UI_Black and the others); grey is 127 in each component.
    explicit UI_Color(long standard);
    /// Components in 0.0 .. 1.0; the first outside (or not a number) gives a warning and black.
    UI_Color(double red, double green, double blue);
    /// A copy of c's components.
    UI_Color(const UI_Color& c) : CL_Object(c), red(c.red), blue(c.blue), green(c.green) {}
    ~UI_Color() override;

    const char* ClassName() const override;             // 1
    bool operator==(const CL_Object& o) const override; // 5
    /// Equal components.
    bool operator==(const UI_Color& c) const {
        return red == c.red && green == c.green && blue == c.blue;
    }
    /// Some component differs.
    bool operator!=(const UI_Color& c) const { return !(*this == c); }
    /// From another colour; any other object changes nothing.
    UI_Color& operator=(const CL_Object& o) override; // 13
    /// Copies the components, following the change protocol.
    UI_Color& operator=(const UI_Color& c);
    CL_String AsString() const override; // 14

    /// Each follows the change protocol; the component becomes trunc(x * 255), unchecked.
    void SetRed(double x);
    /// Green becomes trunc(x * 255), unchecked, under the change protocol.
    void SetGreen(double x);
    /// Blue becomes trunc(x * 255), unchecked, under the change protocol.
    void SetBlue(double x);

    /// Red component, 0 .. 255.
    long Red() const { return red; }
    /// Green component, 0 .. 255.
    long Green() const { return green; }
    /// Blue component, 0 .. 255.
    long Blue() const { return blue; }
    /// (red << 16) + (green << 8) + blue, the direct RGB value of a presentation space.
    long PlatformValue() const { return red * 65536L + green * 256L + blue; }

private:
    int32_t red = 0;
    int32_t blue = 0;
    int32_t green = 0;
};

/// Line styles of a pen.
enum UI_LineStyle : unsigned char {
    UI_LineNone = 0,
    UI_LineSolid = 1,
    UI_LineDash = 2,
    UI_LineShortDash = 3
};

/// The outline attributes of a surface: colour, width and line style.
class UI_Pen : public UI_DisplayResource {
public:
    /// A pen of the given width, colour and line style, applied to s.
    UI_Pen(UI_DrawingSurface* s, short width, const UI_Color& color, unsigned char style);
    ~UI_Pen() override;

    const char* ClassName() const override; // 1
    void Apply() override;                  // 20

    /// Stores the width and applies it.
    void SetWidth(short w);
    /// Stores the colour and applies the pen.
    void SetColor(const UI_Color& c);
    /// Stores the line style and applies it.
    void SetStyle(unsigned char s);
    /// Line width.
    short Width() const { return width; }
    /// Outline colour.
    const UI_Color& Color() const { return color; }
    /// Line style (a UI_LineStyle value).
    unsigned char Style() const { return style; }
    /// The platform line type of the style: invisible, short dash or solid.
    long LineType() const;

private:
    short width;
    UI_Color color;
    unsigned char style;
};

/// Fill patterns of a brush: solid (0 and 2) or hollow (1); anything else fills as well but
/// leaves the background alone.
enum UI_BrushPattern : unsigned char {
    UI_PatternSolid = 0,
    UI_PatternHollow = 1,
    UI_PatternSolid2 = 2
};

/// The fill attributes of a surface: colour and pattern.
class UI_Brush : public UI_DisplayResource {
public:
    /// A brush of the given colour and pattern, applied to s.
    UI_Brush(UI_DrawingSurface* s, const UI_Color& color, unsigned char pattern);
    /// A brush of b's colour and pattern on b's surface, applied to it.
    UI_Brush(const UI_Brush& b);
    ~UI_Brush() override;

    const char* ClassName() const override; // 1
    void Apply() override;                  // 20

    /// Stores the pattern and applies it.
    void SetPattern(unsigned char p);
    /// Stores the colour and applies the brush.
    void SetColor(const UI_Color& c);
    /// Fill colour.
    UI_Color Color() const { return color; }
    /// Fill pattern (a UI_BrushPattern value).
    unsigned char Pattern() const { return pattern; }
    /// Whether the pattern is hollow.
    bool IsHollow() const { return pattern == UI_PatternHollow; }

private:
    UI_Color color;
    unsigned char pattern;
};

#endif

/*
 * Implements colours, pens and brushes. A colour keeps three 32-bit components, and every change
 * to an existing colour follows the change protocol: ApproveChange is asked first, and
 * NotifyClients runs only after the new values are stored, so a refused change leaves the
 * components and clients untouched. A pen or brush stores its attributes and calls Apply after
 * each change. Apply pushes the line type and width, or the background colour and mix, into the
 * presentation space of its surface, and does nothing when there is no surface.
 */
#include "ui/color.h"

#include <cmath>

#include "base/memory.h"
#include "base/string.h"
#include "platform/pm.h"
#include "ui/surface.h"

namespace {

// A component in 0.0 .. 1.0 (a NaN fails both comparisons).
bool InRange(double x) {
    return x >= 0.0 && x <= 1.0;
}

// trunc(x * 255) kept within 32 bits, so a wild value cannot overflow the conversion.
int32_t Component(double x) {
    double v = std::trunc(x * 255.0);
    // A NaN is the only value not equal to itself, so it maps to 0; out-of-range values clamp, so
    // 0.5 gives trunc(127.5) = 127, 1.0 gives 255 and 1e12 gives INT32_MAX.
    if (!(v == v))
        return 0;
    if (v > 2147483647.0)
        return INT32_MAX;
    if (v < -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

// ---- UI_Color ----

UI_Color::UI_Color(long standard) {
    switch (standard) {
    case UI_Green:
        green = 255;
        break;
    case UI_Blue:
        blue = 255;
        break;
    case UI_Red:
        red = 255;
        break;
    case UI_White:
        red = green = blue = 255;
        break;
    case UI_Grey:
        red = green = blue = 127;
        break;
    default:
        break;
    }
}

UI_Color::UI_Color(double r, double g, double b) {
    // Each check returns before any component is stored, so one bad component leaves the whole
    // colour black: (0.5, 2.0, 0.0) gives a single warning about green and black.
    if (!InRange(r)) {
        ReportWarning("UI_Color constructor: invalid red component %e", r);
        return;
    }
    if (!InRange(g)) {
        ReportWarning("UI_Color constructor: invalid green component %e", g);
        return;
    }
    if (!InRange(b)) {
        ReportWarning("UI_Color constructor: invalid blue component %e", b);
        return;
    }
    red = Component(r);
    green = Component(g);
    blue = Component(b);
}

UI_Color::~UI_Color() = default;

const char* UI_Color::ClassName() const {
    return "UI_Color";
}

bool UI_Color::operator==(const CL_Object& o) const {
    const auto* c = dynamic_cast<const UI_Color*>(&o);
    // Non-colour objects are never equal; colours compare their components through the UI_Color
    // overload.
    return c != nullptr && *this == *c;
}

UI_Color& UI_Color::operator=(const CL_Object& o) {
    const auto* c = dynamic_cast<const UI_Color*>(&o);
    if (c != nullptr)
        *this = *c;
    return *this;
}

UI_Color& UI_Color::operator=(const UI_Color& c) {
    // A refused change copies nothing and notifies no one.
    if (!ApproveChange())
        return *this;
    red = c.red;
    green = c.green;
    blue = c.blue;
    NotifyClients();
    return *this;
}

CL_String UI_Color::AsString() const {
    CL_String s;
    s.AssignWithFormat("(%ld, %ld, %ld)", Red(), Green(), Blue());
    return s;
}

void UI_Color::SetRed(double x) {
    if (!ApproveChange())
        return;
    red = Component(x);
    NotifyClients();
}

void UI_Color::SetGreen(double x) {
    if (!ApproveChange())
        return;
    green = Component(x);
    NotifyClients();
}

void UI_Color::SetBlue(double x) {
    if (!ApproveChange())
        return;
    blue = Component(x);
    NotifyClients();
}

// ---- UI_Pen ----

UI_Pen::UI_Pen(UI_DrawingSurface* s, short w, const UI_Color& c, unsigned char st)
    : UI_DisplayResource(s), width(w), color(c), style(st) {
    Apply();
}

UI_Pen::~UI_Pen() = default;

const char* UI_Pen::ClassName() const {
    return "UI_Pen";
}

// Dash and short dash both map to the platform short dash, none maps to invisible, and solid or
// any unknown style maps to solid.
long UI_Pen::LineType() const {
    switch (style) {
    case UI_LineNone:
        return LINETYPE_INVISIBLE;
    case UI_LineDash:
    case UI_LineShortDash:
        return LINETYPE_SHORTDASH;
    default:
        return LINETYPE_SOLID;
    }
}

void UI_Pen::Apply() {
    if (surface == nullptr)
        return;
    HPS ps = surface->PresentationSpace();
    GpiSetLineType(ps, LineType());
    // Apply sets only the line type and width; the pen's colour is not sent here.
    GpiSetLineWidth(ps,
                    static_cast<FIXED>(static_cast<uint32_t>(static_cast<uint16_t>(width)) << 16));
}

void UI_Pen::SetWidth(short w) {
    width = w;
    Apply();
}

void UI_Pen::SetColor(const UI_Color& c) {
    color = c;
    Apply();
}

void UI_Pen::SetStyle(unsigned char s) {
    style = s;
    Apply();
}

// ---- UI_Brush ----

UI_Brush::UI_Brush(UI_DrawingSurface* s, const UI_Color& c, unsigned char p)
    : UI_DisplayResource(s), color(c), pattern(p) {
    Apply();
}

// The copy is bound to the same surface and applies itself to it again right away.
UI_Brush::UI_Brush(const UI_Brush& b)
    : UI_DisplayResource(b.surface), color(b.color), pattern(b.pattern) {
    Apply();
}

UI_Brush::~UI_Brush() = default;

const char* UI_Brush::ClassName() const {
    return "UI_Brush";
}

void UI_Brush::Apply() {
    if (surface == nullptr)
        return;
    HPS ps = surface->PresentationSpace();
    GpiSetBackColor(ps, color.PlatformValue());
    // Patterns 0 and 2 overpaint the background with the brush colour; any other pattern leaves
    // the background alone.
    bool solid = pattern == UI_PatternSolid || pattern == UI_PatternSolid2;
    GpiSetBackMix(ps, solid ? BM_OVERPAINT : BM_LEAVEALONE);
}

void UI_Brush::SetPattern(unsigned char p) {
    pattern = p;
    Apply();
}

void UI_Brush::SetColor(const UI_Color& c) {
    color = c;
    Apply();
}

/*
 * Draws figures, text and bitmaps through a platform presentation space, while callers work in
 * top-left library coordinates. The drawing calls read the drawing-area height from the virtual
 * DrawingArea and use it to turn library rows into platform rows, so they give sensible results
 * only on a subclass that supplies a real area. DrawLine, ColorRectangle, DrawBox, DrawPolyLine
 * and DrawPoint save the presentation space before setting a colour and restore it afterwards. The
 * arc methods, DrawText and the bitmap methods change its state without restoring it. The display
 * surface gets its presentation space from its owner's window and owns its default pen and brush.
 * It follows its font through change bindings so that the selected character set stays current.
 */
#include "ui/surface.h"

#include <cstring>
#include <new>

#include "base/memory.h"
#include "ui/application.h"
#include "ui/arc.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/vobject.h"

namespace {

// An angle in 1/64 degree as the platform's 16.16 degrees (a / 64 with its fraction).
FIXED AngleFixed(long a) {
    // Converts 1/64 degree to 16.16 by multiplying by 65536 / 64 = 1024. For example, 90 degrees
    // is 5760, and 5760 * 1024 = 5898240, which is 90 in the upper 16 bits with no fraction. The
    // product is taken in 64 bits and cut to 32, so a negative angle comes out as a * 1024 in
    // two's complement.
    return static_cast<FIXED>(static_cast<uint32_t>(static_cast<uint64_t>(a) * 1024u));
}

// 1.0 in 16.16, passed as the arc multiplier so the radii set by ArcSetup are used unscaled.
constexpr FIXED MultiplierOne = 0x00010000;

// Hands the platform's last error to the application for reporting; with no application instance
// nothing is reported.
void ReportPlatformError() {
    if (UI_Application* app = UI_Application::Instance())
        app->ReportPMError();
}

// The platform mix of each drawing mode, in mode order.
constexpr LONG ModeMix[16] = {FM_ZERO,        FM_AND,         FM_MASKSRCNOT, FM_OVERPAINT,
                              FM_SUBTRACT,    FM_LEAVEALONE,  FM_XOR,        FM_OR,
                              FM_NOTMERGESRC, FM_NOTXORSRC,   FM_INVERT,     FM_MERGESRCNOT,
                              FM_NOTCOPYSRC,  FM_MERGENOTSRC, FM_NOTMASKSRC, FM_ONE};

} // namespace

// A zero handle or a failed header query leaves width and height at 0. cbFix is set first because
// the platform reads it to know which header layout to fill.
UI_Bitmap::UI_Bitmap(HBITMAP h) : handle(h) {
    BITMAPINFOHEADER2 header{};
    header.cbFix = sizeof(header);
    if (h != 0 && GpiQueryBitmapInfoHeader(h, &header)) {
        width = static_cast<long>(header.cx);
        height = static_cast<long>(header.cy);
    }
}

// ---- UI_DrawingSurface ----

UI_DrawingSurface::~UI_DrawingSurface() = default;

const char* UI_DrawingSurface::ClassName() const {
    return "UI_DrawingSurface";
}

// Every row conversion takes its height from here, so with this base version all conversions use
// height 0. UI_DisplaySurface overrides it with its owner's shape.
UI_Rectangle UI_DrawingSurface::DrawingArea() const {
    ReportNotImplemented("DrawingArea");
    return UI_Rectangle(0, 0, 0, 0);
}

long UI_DrawingSurface::AreaHeight() const {
    return DrawingArea().Height();
}

// Example: with height 100, library row 0 is platform row 99 and library row 99 is platform row 0.
long UI_DrawingSurface::PlatformY(long y) const {
    return AreaHeight() - y - 1;
}

UI_Rectangle UI_DrawingSurface::PhysicalDrawingArea() const {
    UI_Rectangle area = DrawingArea();
    LONG res[2] = {0, 0};
    // Two consecutive capabilities are read, starting at the horizontal resolution; the second is
    // used as the vertical one. A failed query zeroes both, which yields a 0 by 0 rectangle.
    if (!DevQueryCaps(GpiQueryDevice(presentationSpace), CAPS_HORIZONTAL_RESOLUTION, 2, res))
        res[0] = res[1] = 0;
    // A device that reports no resolution has no physical size to give.
    long w = res[0] > 0 ? area.Width() * 100 / res[0] : 0;
    // Pixels * 100 / (pixels per metre) gives centimetres, truncated. Example: 1000 pixels at 3780
    // per metre gives 100000 / 3780 = 26.
    long h = res[1] > 0 ? area.Height() * 100 / res[1] : 0;
    return UI_Rectangle(0, 0, w, h);
}

bool UI_DrawingSurface::SupportsColor() const {
    return true;
}

UI_Font* UI_DrawingSurface::Font() {
    return font;
}

UI_Pen* UI_DrawingSurface::Pen() {
    return pen;
}

UI_Brush* UI_DrawingSurface::Brush() {
    return brush;
}

// Returns false only when there is no presentation space; otherwise it draws and returns true.
bool UI_DrawingSurface::DrawLine(const UI_Point& p1, const UI_Point& p2) {
    if (presentationSpace == 0)
        return false;
    long h = AreaHeight();
    // Two rows above the points: the line's own documented placement.
    POINTL a{static_cast<LONG>(p1.XCoord()), static_cast<LONG>(h - p1.YCoord() + 1)};
    POINTL b{static_cast<LONG>(p2.XCoord()), static_cast<LONG>(h - p2.YCoord() + 1)};
    GpiSavePS(presentationSpace);
    GpiMove(presentationSpace, &a);
    // Without a pen, the presentation space's current colour is used; the restore below drops any
    // colour set here.
    if (SupportsColor() && pen != nullptr)
        GpiSetColor(presentationSpace, pen->Color().PlatformValue());
    GpiLine(presentationSpace, &b);
    GpiRestorePS(presentationSpace, -1);
    return true;
}

void UI_DrawingSurface::ColorDrawingArea(const UI_Color& c) {
    ColorRectangle(DrawingArea(), c);
}

// A zero or negative width or height draws nothing.
void UI_DrawingSurface::ColorRectangle(const UI_Rectangle& r, const UI_Color& c) {
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    long h = AreaHeight();
    // Two rows above the rectangle: its own documented placement.
    POINTL from{static_cast<LONG>(r.Left()), static_cast<LONG>(h - r.Top() - r.Height() + 2)};
    POINTL to{static_cast<LONG>(r.Left() + r.Width() - 1), static_cast<LONG>(h - r.Top() + 1)};
    GpiSavePS(presentationSpace);
    if (SupportsColor())
        GpiSetColor(presentationSpace, c.PlatformValue());
    GpiMove(presentationSpace, &from);
    // Fills from the current position to the opposite corner; rounding 0 keeps square corners.
    GpiBox(presentationSpace, DRO_FILL, &to, 0, 0);
    GpiRestorePS(presentationSpace, -1);
}

void UI_DrawingSurface::Invert(const UI_Rectangle& r) {
    long h = AreaHeight();
    // Example: with area height 100 and r at left 0, top 10, width 4, height 5, the rectangle is
    // (0, 85, 3, 89). How WinInvertRect treats the right and top edges decides which pixels are
    // inverted.
    RECTL rect{static_cast<LONG>(r.Left()), static_cast<LONG>(h - r.Top() - r.Height()),
               static_cast<LONG>(r.Left() + r.Width() - 1), static_cast<LONG>(h - r.Top() - 1)};
    WinInvertRect(presentationSpace, &rect);
}

namespace {

// Fill and outline of a box (an ellipse when round is set) covering r's pixels.
void DrawBox(HPS ps, long areaHeight, const UI_Rectangle& r, unsigned short options,
             bool supportsColor, UI_Pen* pen, UI_Brush* brush, bool round) {
    // An empty rectangle has no pixels to draw.
    if (options == 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    // Example: with area height 100, top 10 and height 5, the box covers platform rows 85 .. 89,
    // exactly the rows the general rule gives for library rows 10 .. 14.
    POINTL from{static_cast<LONG>(r.Left()), static_cast<LONG>(areaHeight - r.Top() - r.Height())};
    POINTL to{static_cast<LONG>(r.Left() + r.Width() - 1),
              static_cast<LONG>(areaHeight - r.Top() - 1)};
    // Corner rounding as large as the box itself makes the rounded corners meet, which gives the
    // ellipse inscribed in the box.
    LONG hRound = round ? static_cast<LONG>(r.Width()) : 0;
    LONG vRound = round ? static_cast<LONG>(r.Height()) : 0;
    GpiSavePS(ps);
    // The fill is drawn first so the outline lands on top of it. A hollow or missing brush skips
    // only the fill; the outline may still be drawn.
    if ((options & UI_Filled) && brush != nullptr && !brush->IsHollow()) {
        if (supportsColor)
            GpiSetColor(ps, brush->Color().PlatformValue());
        GpiMove(ps, &from);
        GpiBox(ps, DRO_FILL, &to, hRound, vRound);
    }
    if (options & UI_Outline) {
        if (supportsColor && pen != nullptr)
            GpiSetColor(ps, pen->Color().PlatformValue());
        GpiMove(ps, &from);
        GpiBox(ps, DRO_OUTLINE, &to, hRound, vRound);
    }
    GpiRestorePS(ps, -1);
}

} // namespace

void UI_DrawingSurface::DrawRectangle(const UI_Rectangle& r, unsigned short options) {
    // Shares DrawBox with DrawEllipse; only the corner rounding differs.
    DrawBox(presentationSpace, AreaHeight(), r, options, SupportsColor(), pen, brush, false);
}

void UI_DrawingSurface::DrawEllipse(const UI_Rectangle& r, unsigned short options) {
    DrawBox(presentationSpace, AreaHeight(), r, options, SupportsColor(), pen, brush, true);
}

namespace {

// Sets the arc parameters of the ellipse inscribed in box and answers its platform centre.
POINTL ArcSetup(HPS ps, long areaHeight, const UI_Rectangle& box) {
    // Half the width and height become the x and y radii, and the zero shear terms keep the axes
    // aligned with the screen. With integer division, width 41 gives radius 20.
    ARCPARAMS params{static_cast<LONG>(box.Width() / 2), static_cast<LONG>(box.Height() / 2), 0, 0};
    GpiSetArcParams(ps, &params);
    UI_Point c = box.Center();
    // The centre follows the general rule H - y - 1.
    return POINTL{static_cast<LONG>(c.XCoord()), static_cast<LONG>(areaHeight - c.YCoord() - 1)};
}

} // namespace

void UI_DrawingSurface::DrawArc(const UI_Arc& a) {
    HPS ps = presentationSpace;
    POINTL centre = ArcSetup(ps, AreaHeight(), a.Ellipse().BoundingRectangle());
    FIXED start = AngleFixed(a.StartAngle());
    // GpiPartialArc draws a straight line from the current position to the arc's start before
    // drawing the arc. This first call, with an invisible line type and zero sweep, only moves the
    // current position to that start, so the visible arc below begins without a stray line.
    GpiSetLineType(ps, LINETYPE_INVISIBLE);
    GpiPartialArc(ps, &centre, MultiplierOne, start, 0);
    // Without a pen, the invisible line type set above stays in force for the second call.
    if (pen != nullptr)
        GpiSetLineType(ps, pen->LineType());
    GpiPartialArc(ps, &centre, MultiplierOne, start, AngleFixed(a.SweepAngle()));
}

void UI_DrawingSurface::DrawChord(const UI_Chord& c, unsigned short options) {
    HPS ps = presentationSpace;
    POINTL centre = ArcSetup(ps, AreaHeight(), c.Ellipse().BoundingRectangle());
    FIXED start = AngleFixed(c.StartAngle());
    FIXED sweep = AngleFixed(c.SweepAngle());
    GpiSetLineType(ps, LINETYPE_INVISIBLE);
    GpiPartialArc(ps, &centre, MultiplierOne, start, 0);
    POINTL first{0, 0};
    // The arc's start point is kept so that the outline can be closed back to it with a straight
    // line.
    GpiQueryCurrentPosition(ps, &first);
    if ((options & UI_Filled) && brush != nullptr && !brush->IsHollow()) {
        if (SupportsColor())
            GpiSetColor(ps, brush->Color().PlatformValue());
        // An area closes back to where it began, which is the arc's start, so the fill is the
        // segment between the arc and its chord. BA_NOBOUNDARY leaves the edge to the outline
        // step.
        GpiBeginArea(ps, BA_NOBOUNDARY | BA_ALTERNATE);
        GpiPartialArc(ps, &centre, MultiplierOne, start, sweep);
        GpiEndArea(ps);
    }
    if (options & UI_Outline) {
        if (pen != nullptr) {
            if (SupportsColor())
                GpiSetColor(ps, pen->Color().PlatformValue());
            GpiSetLineType(ps, pen->LineType());
        }
        GpiPartialArc(ps, &centre, MultiplierOne, start, sweep);
        // The closing straight line from the arc's end back to its start is the chord.
        GpiLine(ps, &first);
    }
}

void UI_DrawingSurface::DrawPieWedge(const UI_PieWedge& w, unsigned short options) {
    HPS ps = presentationSpace;
    POINTL centre = ArcSetup(ps, AreaHeight(), w.Ellipse().BoundingRectangle());
    FIXED start = AngleFixed(w.StartAngle());
    FIXED sweep = AngleFixed(w.SweepAngle());
    // Starting at the centre makes each partial arc first draw the radius out to the arc's start.
    // The line back to the centre then closes the wedge.
    GpiMove(ps, &centre);
    if ((options & UI_Filled) && brush != nullptr && !brush->IsHollow()) {
        if (SupportsColor())
            GpiSetColor(ps, brush->Color().PlatformValue());
        GpiBeginArea(ps, BA_NOBOUNDARY | BA_ALTERNATE);
        GpiPartialArc(ps, &centre, MultiplierOne, start, sweep);
        GpiLine(ps, &centre);
        GpiEndArea(ps);
    }
    if (options & UI_Outline) {
        if (pen != nullptr) {
            if (SupportsColor())
                GpiSetColor(ps, pen->Color().PlatformValue());
            GpiSetLineType(ps, pen->LineType());
        }
        GpiMove(ps, &centre);
        GpiPartialArc(ps, &centre, MultiplierOne, start, sweep);
        GpiLine(ps, &centre);
    }
}

void UI_DrawingSurface::FillPolygon(const UI_Point* points, long count, unsigned short options) {
    // Fewer than two points or no options does nothing, not even the not-implemented report.
    if (points == nullptr || count < 2 || options == 0)
        return;
    ReportNotImplemented("FillPolygon");
    if (options & UI_Outline) {
        // The outline is the open polyline plus a closing segment drawn through DrawLine, which
        // uses its own two-row offset.
        DrawPolyLine(points, count);
        DrawLine(points[count - 1], points[0]);
    }
}

void UI_DrawingSurface::DrawPolyLine(const UI_Point* points, long count) {
    if (points == nullptr || count <= 1)
        return;
    // Converted points go into a temporary array; if it cannot be allocated, nothing is drawn.
    auto* pts = new (std::nothrow) POINTL[static_cast<size_t>(count)];
    if (pts == nullptr)
        return;
    long h = AreaHeight();
    for (long i = 0; i < count; i++)
        pts[i] = POINTL{static_cast<LONG>(points[i].XCoord()),
                        static_cast<LONG>(h - points[i].YCoord() - 1)};
    GpiSavePS(presentationSpace);
    GpiMove(presentationSpace, &pts[0]);
    // After moving to the first point, the remaining count - 1 points are joined in order.
    GpiPolyLine(presentationSpace, static_cast<LONG>(count - 1), pts + 1);
    GpiRestorePS(presentationSpace, -1);
    delete[] pts;
}

void UI_DrawingSurface::DrawPoint(const UI_Point& p) {
    // Uses the general row rule and the brush's colour, not the pen's.
    POINTL pt{static_cast<LONG>(p.XCoord()), static_cast<LONG>(PlatformY(p.YCoord()))};
    GpiSavePS(presentationSpace);
    if (SupportsColor() && brush != nullptr)
        GpiSetColor(presentationSpace, brush->Color().PlatformValue());
    GpiSetPel(presentationSpace, &pt);
    GpiRestorePS(presentationSpace, -1);
}

namespace {

// The target of a bitmap whose top-left pixel lands on library (x, y - 1), and its source.
void BitmapPoints(long areaHeight, const UI_Bitmap& b, const UI_Point& p, POINTL pts[4]) {
    // Example: with area height 100, p row 10 and a bitmap 20 high, top is 90. The target rows are
    // 71 .. 91 and the source rows 0 .. 20. Source and target have the bitmap's own size, so
    // nothing is stretched.
    long top = areaHeight - p.YCoord(); // the platform row of library row y - 1
    pts[0] = POINTL{static_cast<LONG>(p.XCoord()), static_cast<LONG>(top - b.height + 1)};
    pts[1] = POINTL{static_cast<LONG>(p.XCoord() + b.width), static_cast<LONG>(top + 1)};
    pts[2] = POINTL{0, 0};
    pts[3] = POINTL{static_cast<LONG>(b.width), static_cast<LONG>(b.height)};
}

} // namespace

bool UI_DrawingSurface::DrawBitmap(const UI_Bitmap& bitmap, const UI_Point& p) {
    POINTL pts[4];
    BitmapPoints(AreaHeight(), bitmap, p, pts);
    // Returns true whatever the blit does.
    GpiWCBitBlt(presentationSpace, bitmap.handle, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    return true;
}

bool UI_DrawingSurface::DrawMaskedBitmap(const UI_Bitmap& bitmap, const unsigned char* maskBits,
                                         const UI_Point& p) {
    POINTL pts[4];
    BitmapPoints(AreaHeight(), bitmap, p, pts);
    BITMAPINFOHEADER2 header{};
    header.cbFix = sizeof(header);
    header.cx = static_cast<ULONG>(bitmap.width);
    header.cy = static_cast<ULONG>(bitmap.height);
    header.cPlanes = 1;
    header.cBitCount = 1;
    // The header followed by the two colours of a monochrome bitmap: black, then white.
    struct {
        BITMAPINFO2 info;
        // Placed directly after the info so it serves as the second colour-table entry, which
        // BITMAPINFO2 declares with room for only one.
        RGB2 white;
    } table{};
    table.info.cbFix = sizeof(BITMAPINFOHEADER2);
    table.info.cx = header.cx;
    table.info.cy = header.cy;
    table.info.cPlanes = 1;
    table.info.cBitCount = 1;
    table.info.argbColor[0] = RGB2{0, 0, 0, 0};
    table.white = RGB2{255, 255, 255, 0};
    // The mask bits are copied into a temporary monochrome bitmap. When maskBits is null or
    // creation fails, only the XOR blit below runs.
    HBITMAP mask = maskBits != nullptr ? GpiCreateBitmap(presentationSpace, &header, CBM_INIT,
                                                         maskBits, &table.info)
                                       : 0;
    if (mask != 0)
        GpiWCBitBlt(presentationSpace, mask, 4, pts, ROP_SRCAND, BBO_IGNORE);
    // XOR then places the bitmap's pixel on the cleared pixels and mixes it into the others.
    GpiWCBitBlt(presentationSpace, bitmap.handle, 4, pts, ROP_SRCINVERT, BBO_IGNORE);
    if (mask != 0)
        GpiDeleteBitmap(mask);
    return true;
}

void UI_DrawingSurface::DrawText(const char* text, const UI_Rectangle& r,
                                 UI_TextAlignment alignment) {
    if (text == nullptr)
        return;
    HPS ps = presentationSpace;
    if (SupportsColor() && pen != nullptr)
        GpiSetColor(ps, pen->Color().PlatformValue());
    // The leave-alone background mix keeps character cells from painting a background over what is
    // already drawn.
    GpiSetBackMix(ps, BM_LEAVEALONE);

    // The ascent and descent of the font actually selected.
    FONTMETRICS m{};
    long ascent = 0, descent = 0;
    if (GpiQueryFontMetrics(ps, sizeof(m), &m)) {
        ascent = static_cast<short>(m.lMaxAscender);
        descent = static_cast<short>(m.lMaxDescender);
    }
    // Alignment example: for r width 100 and text width 40, right alignment gives x = left + 60
    // and centre alignment gives left + 30. Text wider than r starts left of r for those two
    // alignments, and the clip trims it.
    long width = TextWidth(text);
    long x = r.Left();
    if (alignment == UI_AlignRight)
        x = r.Left() + r.Width() - width;
    else if (alignment == UI_AlignCenter)
        x = r.Left() + (r.Width() - width) / 2;

    long top = PlatformY(r.Top()); // the platform row of the text's top
    // The clip spans one line of text below r's top, from top - ascent - descent + 1 up to top +
    // 1. Horizontally it runs from r's left to left + width, and r's height does not limit it.
    RECTL clip{static_cast<LONG>(r.Left()), static_cast<LONG>(top - ascent - descent + 1),
               static_cast<LONG>(r.Left() + r.Width()), static_cast<LONG>(top + 1)};
    HRGN region = GpiCreateRegion(ps, 1, &clip);
    HRGN previous = 0;
    GpiSetClipRegion(ps, region, &previous);
    // The baseline is placed ascent rows below the top.
    POINTL start{static_cast<LONG>(x), static_cast<LONG>(top - ascent + 1)};
    if (GpiCharStringAt(ps, &start, static_cast<LONG>(std::strlen(text)), text) == GPI_ERROR)
        ReportPlatformError();
    HRGN used = 0;
    // Selecting no region hands back the region selected above, in used.
    GpiSetClipRegion(ps, 0, &used);
    // The region is no longer selected: free it rather than keep one per call.
    if (used != 0)
        GpiDestroyRegion(ps, used);
}

// Null text, or a failed query, gives 0.
long UI_DrawingSurface::TextWidth(const char* text) {
    if (text == nullptr)
        return 0;
    POINTL box[TXTBOX_COUNT] = {};
    if (!GpiQueryTextBox(presentationSpace, static_cast<LONG>(std::strlen(text)), text,
                         TXTBOX_COUNT, box))
        return 0;
    // TXTBOX_CONCAT is where a following string would start, so its x is the string's advance
    // width.
    return box[TXTBOX_CONCAT].x;
}

// ---- UI_DisplaySurface ----

UI_DisplaySurface::UI_DisplaySurface(UI_VisualObject* o) : owner(o) {
    // With no owner the presentation space is 0, and every later call here gets that handle.
    presentationSpace = owner != nullptr ? WinGetPS(owner->ViewHandle()) : 0;
    // LCOLF_RGB switches the presentation space to RGB mode, so colour values set later are read
    // as RGB rather than as table indices.
    GpiCreateLogColorTable(presentationSpace, 0, LCOLF_RGB, 0, 0, nullptr);
    // Mode 3 maps to FM_OVERPAINT, the copy mix.
    Mode(3);
    // The surface owns this brush and the pen below; its destructor deletes both.
    brush = new UI_Brush(this, UI_Color(UI_White), UI_PatternHollow);
    pen = new UI_Pen(this, 1, UI_Color(UI_Black), UI_LineSolid);
}

UI_DisplaySurface::~UI_DisplaySurface() {
    delete pen;
    pen = nullptr;
    // An owned font is deleted; a borrowed one is only unregistered, so it no longer calls back
    // into this surface.
    if (font != nullptr) {
        if (ownsFont) {
            delete font;
        } else {
            LetGoOfFont();
        }
        font = nullptr;
    }
    delete brush;
    brush = nullptr;
    if (presentationSpace != 0)
        WinReleasePS(presentationSpace);
}

const char* UI_DisplaySurface::ClassName() const {
    return "UI_DisplaySurface";
}

double UI_DisplaySurface::HorizontalDensity() const {
    // Densities are kept in thousandths: a stored 1500 reads as 1.5.
    return hDensity / 1000.0;
}

double UI_DisplaySurface::VerticalDensity() const {
    return vDensity / 1000.0;
}

UI_Rectangle UI_DisplaySurface::DrawingArea() const {
    if (owner == nullptr)
        return UI_Rectangle(0, 0, 0, 0);
    return owner->Shape();
}

UI_Font* UI_DisplaySurface::Font() {
    // Prefers the owner's font. UI_VisualObject::Font makes the owner's own copy on first use and
    // hands that copy to this surface.
    return owner != nullptr ? &owner->Font() : font;
}

signed char UI_DisplaySurface::Mode() {
    // Reverse lookup of the current mix. A mix not in the table gives 0, the same answer as
    // FM_ZERO.
    LONG mix = GpiQueryMix(presentationSpace);
    for (int m = 0; m < 16; m++)
        if (ModeMix[m] == mix)
            return static_cast<signed char>(m);
    return 0;
}

void UI_DisplaySurface::Mode(signed char mode) {
    if (mode < 0 || mode > 15) {
        ReportWarning("UI_DisplaySurface::Mode: invalid parameter %d", static_cast<int>(mode));
        return;
    }
    GpiSetMix(presentationSpace, ModeMix[static_cast<int>(mode)]);
}

// Approves every change.
bool UI_DisplaySurface::FontApprove(CL_Object&, long) {
    return true;
}

bool UI_DisplaySurface::FontChanged(CL_Object&, long) {
    // After each change, the font's current handle is selected again so drawing uses it.
    if (font != nullptr)
        GpiSetCharSet(presentationSpace, font->Handle());
    return true;
}

void UI_DisplaySurface::LetGoOfFont() {
    // Leaves the font pointer itself alone; the callers clear it or replace it.
    if (font == nullptr)
        return;
    // The font must not keep a surface that is going away.
    if (font->Surface() == this)
        font->SetSurface(nullptr);
    // Bindings are removed by building new ones for the same object and methods.
    font->RemovePreChangeClient(
        CL_Binding2<UI_DisplaySurface>(this, &UI_DisplaySurface::FontApprove));
    font->RemoveClient(CL_Binding2<UI_DisplaySurface>(this, &UI_DisplaySurface::FontChanged));
}

void UI_DisplaySurface::Font(UI_Font* f) {
    if (f == nullptr || f == font)
        return;
    // Since f differs from font, the old font's bindings removed below are not the ones just added
    // to f.
    f->AddPreChangeClient(CL_Binding2<UI_DisplaySurface>(this, &UI_DisplaySurface::FontApprove));
    f->AddClient(CL_Binding2<UI_DisplaySurface>(this, &UI_DisplaySurface::FontChanged));
    if (ownsFont)
        delete font;
    else
        LetGoOfFont();
    // A font set here is never owned, so the destructor only unregisters from it.
    ownsFont = false;
    font = f;
    f->SetSurface(this);
    GpiSetCharSet(presentationSpace, f->Handle());
}

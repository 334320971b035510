#ifndef KOVA_PLATFORM_PM_GPI_H
#define KOVA_PLATFORM_PM_GPI_H

// Drawing calls of the window-system API: presentation-space attributes, colours, mixes, lines,
// boxes, arcs, areas, clip regions, bitmaps and device queries. All coordinates are window
// pixels of the space's window, origin at the bottom-left pixel, y upwards.

#include "platform/pm_base.h"

/// Results of drawing calls: failure, success, and the failure value of calls that can answer 0.
///@{
constexpr LONG GPI_ERROR = 0;
constexpr LONG GPI_OK = 1;
constexpr LONG GPI_HITS = 2;
constexpr LONG GPI_ALTERROR = -1;
///@}

/// Colours. The negative constants work in both colour modes; 0..15 index the default table.
///@{
constexpr LONG CLR_DEFAULT = -3;
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_NEUTRAL = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_GREEN = 3;
constexpr LONG CLR_BLUE = 4;
constexpr LONG CLR_YELLOW = 5;
constexpr LONG CLR_CYAN = 6;
constexpr LONG CLR_PINK = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_PALEGRAY = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKGREEN = 11;
constexpr LONG CLR_DARKBLUE = 12;
constexpr LONG CLR_BROWN = 13;
constexpr LONG CLR_DARKCYAN = 14;
constexpr LONG CLR_DARKPINK = 15;
///@}

/// GpiCreateLogColorTable: start from the default table; format index/colour pairs, or RGB mode.
///@{
constexpr ULONG LCOL_RESET = 0x1;
constexpr LONG LCOLF_INDRGB = 1;
constexpr LONG LCOLF_RGB = 2;
///@}

/// Foreground mixes: 16 + the truth-table number (bit 0: S=1,D=1; bit 1: S=1,D=0; bit 2: S=0,D=1;
/// bit 3: S=0,D=0). FM_DEFAULT means overpaint.
///@{
constexpr LONG FM_DEFAULT = 0;
constexpr LONG FM_ZERO = 16;
constexpr LONG FM_AND = 17;
constexpr LONG FM_MASKSRCNOT = 18;
constexpr LONG FM_OVERPAINT = 19;
constexpr LONG FM_SUBTRACT = 20;
constexpr LONG FM_LEAVEALONE = 21;
constexpr LONG FM_XOR = 22;
constexpr LONG FM_OR = 23;
constexpr LONG FM_NOTMERGESRC = 24;
constexpr LONG FM_NOTXORSRC = 25;
constexpr LONG FM_INVERT = 26;
constexpr LONG FM_MERGESRCNOT = 27;
constexpr LONG FM_NOTCOPYSRC = 28;
constexpr LONG FM_MERGENOTSRC = 29;
constexpr LONG FM_NOTMASKSRC = 30;
constexpr LONG FM_ONE = 31;
///@}

/// Background mixes (used by text cells only).
///@{
constexpr LONG BM_DEFAULT = 0;
constexpr LONG BM_OVERPAINT = 19;
constexpr LONG BM_LEAVEALONE = 21;
///@}

/// Line types (GpiSetLineType) and the normal line width, one pixel (GpiSetLineWidth).
///@{
constexpr LONG LINETYPE_DEFAULT = 0;
constexpr LONG LINETYPE_SOLID = 1;
constexpr LONG LINETYPE_SHORTDASH = 2;
constexpr LONG LINETYPE_DOT = 3;
constexpr LONG LINETYPE_DASHDOT = 4;
constexpr LONG LINETYPE_LONGDASH = 5;
constexpr LONG LINETYPE_INVISIBLE = 6;
constexpr FIXED LINEWIDTH_NORMAL = 0x00010000;
///@}

/// GpiBox and GpiFullArc control: fill the inside, draw the outline, or both.
///@{
constexpr LONG DRO_FILL = 1;
constexpr LONG DRO_OUTLINE = 2;
constexpr LONG DRO_OUTLINEFILL = 3;
///@}

/// GpiBeginArea flags: whether the boundary is also drawn, and the alternate (even-odd) or
/// winding fill rule.
///@{
constexpr ULONG BA_NOBOUNDARY = 0;
constexpr ULONG BA_BOUNDARY = 1;
constexpr ULONG BA_ALTERNATE = 0;
constexpr ULONG BA_WINDING = 2;
///@}

/// Region complexity: error, empty, one rectangle, several rectangles.
///@{
constexpr LONG RGN_ERROR = 0;
constexpr LONG RGN_NULL = 1;
constexpr LONG RGN_RECT = 2;
constexpr LONG RGN_COMPLEX = 3;
///@}

/// GpiCreateBitmap option CBM_INIT (fill from the bits given) and the GpiWCBitBlt options
/// (every one stretches by nearest pixel).
///@{
constexpr ULONG CBM_INIT = 0x4;
constexpr ULONG BBO_OR = 0;
constexpr ULONG BBO_AND = 1;
constexpr ULONG BBO_IGNORE = 2;
///@}

/// Ternary raster operations (pattern 0xF0, source 0xCC, destination 0xAA).
///@{
constexpr LONG ROP_ZERO = 0x00;
constexpr LONG ROP_NOTSRCERASE = 0x11;
constexpr LONG ROP_NOTSRCCOPY = 0x33;
constexpr LONG ROP_SRCERASE = 0x44;
constexpr LONG ROP_DSTINVERT = 0x55;
constexpr LONG ROP_PATINVERT = 0x5A;
constexpr LONG ROP_SRCINVERT = 0x66;
constexpr LONG ROP_SRCAND = 0x88;
constexpr LONG ROP_MERGEPAINT = 0xBB;
constexpr LONG ROP_MERGECOPY = 0xC0;
constexpr LONG ROP_SRCCOPY = 0xCC;
constexpr LONG ROP_SRCPAINT = 0xEE;
constexpr LONG ROP_PATCOPY = 0xF0;
constexpr LONG ROP_PATPAINT = 0xFB;
constexpr LONG ROP_ONE = 0xFF;
///@}

/// DevQueryCaps indices; each vertical value directly follows its horizontal one.
///@{
constexpr LONG CAPS_WIDTH = 3;
constexpr LONG CAPS_HEIGHT = 4;
constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 8; ///< pixels per metre
constexpr LONG CAPS_VERTICAL_RESOLUTION = 9;
constexpr LONG CAPS_COLORS = 12;
constexpr LONG CAPS_COLOR_BITCOUNT = 13;
constexpr LONG CAPS_HORIZONTAL_FONT_RES = 22; ///< dots per inch
constexpr LONG CAPS_VERTICAL_FONT_RES = 23;
///@}

/// The arc transform: the unit circle point (cos t, sin t) maps to
/// (p cos t + r sin t, s cos t + q sin t).
struct ARCPARAMS {
    LONG lP;
    LONG lQ;
    LONG lR;
    LONG lS;
};

/// Size and format of a bitmap (GpiCreateBitmap, GpiQueryBitmapInfoHeader).
struct BITMAPINFOHEADER2 {
    ULONG cbFix; ///< sizeof(BITMAPINFOHEADER2)
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;   ///< 1
    USHORT cBitCount; ///< 1, 8 or 24
};

/// One colour table entry of a BITMAPINFO2.
struct RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
};

/// The header followed by 2^cBitCount colours for 1- and 8-bit bitmaps (declare a larger record
/// or allocate header + colours; only argColor[0..2^n-1] is read).
struct BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    RGB2 argbColor[1];
};

// Presentation-space state.
/// Pushes the attributes (colours, mixes, lines, font, clip, position); answers the save id
/// 1, 2, ..., 0 on error.
LONG GpiSavePS(HPS hps);
/// Returns to a saved state (saveId > 0: that id; < 0: levels back), dropping it and later ones.
BOOL GpiRestorePS(HPS hps, LONG saveId);

// Colour. In RGB mode every colour is 0x00RRGGBB.
/// Sets the colour mode: LCOLF_RGB (colours are 0x00RRGGBB) or LCOLF_INDRGB (`table` holds
/// index 0..15 and colour pairs stored into the table); LCOL_RESET starts from the default table.
BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table);
/// The table index nearest to rgb (rgb itself in RGB mode); GPI_ALTERROR on error.
LONG GpiQueryColorIndex(HPS hps, ULONG options, LONG rgb);
/// Sets the foreground colour: a CLR_* value, an index 0..15, or 0x00RRGGBB in RGB mode.
BOOL GpiSetColor(HPS hps, LONG color);
/// The foreground colour last set; GPI_ALTERROR for a bad space.
LONG GpiQueryColor(HPS hps);
/// Sets the background colour (values as GpiSetColor).
BOOL GpiSetBackColor(HPS hps, LONG color);
/// The background colour last set; GPI_ALTERROR for a bad space.
LONG GpiQueryBackColor(HPS hps);
/// The 0x00RRGGBB that a foreground colour value draws.
LONG GpiQueryRGBColor(HPS hps, ULONG options, LONG color);

// Mixes.
/// Sets the foreground mix: FM_DEFAULT or FM_ZERO..FM_ONE.
BOOL GpiSetMix(HPS hps, LONG mix);
/// The foreground mix last set (FM_DEFAULT stays FM_DEFAULT); GPI_ALTERROR for a bad space.
LONG GpiQueryMix(HPS hps);
/// Sets the background mix: BM_DEFAULT, BM_OVERPAINT or BM_LEAVEALONE.
BOOL GpiSetBackMix(HPS hps, LONG mix);
/// The background mix last set; GPI_ALTERROR for a bad space.
LONG GpiQueryBackMix(HPS hps);

// Lines and the current position.
/// Sets the line type, LINETYPE_DEFAULT..LINETYPE_INVISIBLE.
BOOL GpiSetLineType(HPS hps, LONG type);
/// The line type last set; GPI_ALTERROR for a bad space.
LONG GpiQueryLineType(HPS hps);
/// Sets the line width in pixels (16.16, 0..255).
BOOL GpiSetLineWidth(HPS hps, FIXED width);
/// The line width last set; 0 for a bad space.
FIXED GpiQueryLineWidth(HPS hps);
/// Moves the current position to point without drawing; in an open area it starts a new figure.
BOOL GpiMove(HPS hps, const POINTL* point);
/// As GpiMove.
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* point);
/// Copies the current position to point.
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point);
/// Draws a line from the current position to point, which becomes the current position.
LONG GpiLine(HPS hps, const POINTL* point);
/// Draws connected lines from the current position through count points; the last one becomes
/// the current position. GPI_OK, GPI_ERROR on failure.
LONG GpiPolyLine(HPS hps, LONG count, const POINTL* points);

// Boxes (corners inclusive: the current position and `corner`) and single pixels.
/// Draws a box (DRO_* control) between the current position and corner; hRound and vRound
/// are the width and height of the corner ellipses (either under 3: square corners).
LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG hRound, LONG vRound);
/// Sets the pixel at point to the foreground colour with the current mix.
LONG GpiSetPel(HPS hps, const POINTL* point);
/// The pixel's 0x00RRGGBB; GPI_ALTERROR outside the clip or on error.
LONG GpiQueryPel(HPS hps, const POINTL* point);

// Arcs. Angles are degrees in 16.16 fixed point, counter-clockwise from the positive x axis.
/// Sets the arc transform used by GpiPartialArc and GpiFullArc.
BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* params);
/// Copies the current arc transform.
BOOL GpiQueryArcParams(HPS hps, ARCPARAMS* params);
/// Draws a line from the current position to the arc's start, then the arc around centre scaled
/// by multiplier from startAngle through sweepAngle; the arc's end becomes the current position.
LONG GpiPartialArc(HPS hps, const POINTL* centre, FIXED multiplier, FIXED startAngle,
                   FIXED sweepAngle);
/// Draws the whole arc-transform ellipse, scaled by multiplier (16.16), around the current
/// position (DRO_* control).
LONG GpiFullArc(HPS hps, LONG control, FIXED multiplier);

// Areas: lines and arcs between these two calls only collect the boundary.
/// Opens an area at the current position (BA_* flags); FALSE when one is already open.
BOOL GpiBeginArea(HPS hps, ULONG flags);
/// Closes the open area's figures and fills them with the foreground colour and mix.
LONG GpiEndArea(HPS hps);

// Regions (half-open rectangles, owned by the space they were made in) and clipping.
/// Creates a region from count rectangles, owned by hps; 0 on error.
HRGN GpiCreateRegion(HPS hps, LONG count, const RECTL* rects);
/// Destroys a region of hps; FALSE while it is the space's clip region.
BOOL GpiDestroyRegion(HPS hps, HRGN region);
/// Selects region (0: none, the whole window) as the clip region and stores the one it
/// replaces in *previous; answers the new clip's complexity, RGN_ERROR on error.
LONG GpiSetClipRegion(HPS hps, HRGN region, HRGN* previous);
/// The selected clip region; 0 when none or on error.
HRGN GpiQueryClipRegion(HPS hps);
/// Stores the region's bounding box; answers its complexity, RGN_ERROR on error.
LONG GpiQueryRegionBox(HPS hps, HRGN region, RECTL* box);

// Bitmaps: rows bottom-up, each padded to 4 bytes; 1 bit per pixel with the leftmost pixel in
// the most significant bit; 24 bits as blue, green, red.
/// Creates a cx by cy bitmap of 1, 8 or 24 bits; with CBM_INIT it is filled from bits, laid
/// out as info describes (info may be NULL for 24-bit bits). 0 on error.
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* header, ULONG options, const void* bits,
                        const BITMAPINFO2* info);
/// Deletes a bitmap.
BOOL GpiDeleteBitmap(HBITMAP bitmap);
/// Fills header with the bitmap's size and bit count.
BOOL GpiQueryBitmapInfoHeader(HBITMAP bitmap, BITMAPINFOHEADER2* header);
/// Copies a bitmap to the window with raster operation rop, stretching by nearest pixel.
/// points[0], points[1]: target lower-left (included) and upper-right (excluded) in window pixels;
/// points[2], points[3]: the source rectangle in bitmap pixels (count 3: same size as the target).
LONG GpiWCBitBlt(HPS hps, HBITMAP bitmap, LONG count, const POINTL* points, LONG rop,
                 ULONG options);

// Device queries.
/// The display device the space draws on; 0 for a bad space.
HDC GpiQueryDevice(HPS hps);
/// Fills values[0..count-1] with capabilities first..first+count-1 (CAPS_*); unknown ones are 0.
BOOL DevQueryCaps(HDC hdc, LONG first, LONG count, LONG* values);

#endif

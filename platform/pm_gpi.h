#ifndef KOVA_PLATFORM_PM_GPI_H
#define KOVA_PLATFORM_PM_GPI_H

// Drawing calls of the window-system API: presentation-space attributes, colours, mixes, lines,
// boxes, arcs, areas, clip regions, bitmaps and device queries. All coordinates are window
// pixels of the space's window, origin at the bottom-left pixel, y upwards.

#include "platform/pm_base.h"

// Results.
constexpr LONG GPI_ERROR = 0;
constexpr LONG GPI_OK = 1;
constexpr LONG GPI_HITS = 2;
constexpr LONG GPI_ALTERROR = -1;

// Colours. The negative constants work in both colour modes; 0..15 index the default table.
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

// GpiCreateLogColorTable.
constexpr ULONG LCOL_RESET = 0x1;
constexpr LONG LCOLF_INDRGB = 1;
constexpr LONG LCOLF_RGB = 2;

// Foreground mixes: 16 + the truth-table number (bit 0: S=1,D=1; bit 1: S=1,D=0; bit 2: S=0,D=1;
// bit 3: S=0,D=0). FM_DEFAULT means overpaint.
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

// Background mixes (used by text cells only).
constexpr LONG BM_DEFAULT = 0;
constexpr LONG BM_OVERPAINT = 19;
constexpr LONG BM_LEAVEALONE = 21;

// Line types and widths.
constexpr LONG LINETYPE_DEFAULT = 0;
constexpr LONG LINETYPE_SOLID = 1;
constexpr LONG LINETYPE_SHORTDASH = 2;
constexpr LONG LINETYPE_DOT = 3;
constexpr LONG LINETYPE_DASHDOT = 4;
constexpr LONG LINETYPE_LONGDASH = 5;
constexpr LONG LINETYPE_INVISIBLE = 6;
constexpr FIXED LINEWIDTH_NORMAL = 0x00010000;

// GpiBox.
constexpr LONG DRO_FILL = 1;
constexpr LONG DRO_OUTLINE = 2;
constexpr LONG DRO_OUTLINEFILL = 3;

// GpiBeginArea.
constexpr ULONG BA_NOBOUNDARY = 0;
constexpr ULONG BA_BOUNDARY = 1;
constexpr ULONG BA_ALTERNATE = 0;
constexpr ULONG BA_WINDING = 2;

// Region complexity.
constexpr LONG RGN_ERROR = 0;
constexpr LONG RGN_NULL = 1;
constexpr LONG RGN_RECT = 2;
constexpr LONG RGN_COMPLEX = 3;

// Bitmaps.
constexpr ULONG CBM_INIT = 0x4;
constexpr ULONG BBO_OR = 0;
constexpr ULONG BBO_AND = 1;
constexpr ULONG BBO_IGNORE = 2;

// Ternary raster operations (pattern 0xF0, source 0xCC, destination 0xAA).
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

// DevQueryCaps indices; each vertical value directly follows its horizontal one.
constexpr LONG CAPS_WIDTH = 3;
constexpr LONG CAPS_HEIGHT = 4;
constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 8; // pixels per metre
constexpr LONG CAPS_VERTICAL_RESOLUTION = 9;
constexpr LONG CAPS_COLORS = 12;
constexpr LONG CAPS_COLOR_BITCOUNT = 13;
constexpr LONG CAPS_HORIZONTAL_FONT_RES = 22; // dots per inch
constexpr LONG CAPS_VERTICAL_FONT_RES = 23;

// The unit circle point (cos t, sin t) maps to (p cos t + r sin t, s cos t + q sin t).
struct ARCPARAMS {
    LONG lP;
    LONG lQ;
    LONG lR;
    LONG lS;
};

struct BITMAPINFOHEADER2 {
    ULONG cbFix; // sizeof(BITMAPINFOHEADER2)
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;   // 1
    USHORT cBitCount; // 1, 8 or 24
};

struct RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
};

// The header followed by 2^cBitCount colours for 1- and 8-bit bitmaps (declare a larger record
// or allocate header + colours; only argColor[0..2^n-1] is read).
struct BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    RGB2 argbColor[1];
};

// Presentation-space state.
LONG GpiSavePS(HPS hps);                 // save id 1, 2, ...; 0 on error
BOOL GpiRestorePS(HPS hps, LONG saveId); // > 0: that id; < 0: levels back

// Colour. In RGB mode every colour is 0x00RRGGBB.
BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table);
LONG GpiQueryColorIndex(HPS hps, ULONG options, LONG rgb); // GPI_ALTERROR on error
BOOL GpiSetColor(HPS hps, LONG color);
LONG GpiQueryColor(HPS hps); // GPI_ALTERROR for a bad space
BOOL GpiSetBackColor(HPS hps, LONG color);
LONG GpiQueryBackColor(HPS hps);
LONG GpiQueryRGBColor(HPS hps, ULONG options, LONG color); // the 0x00RRGGBB a colour draws

// Mixes.
BOOL GpiSetMix(HPS hps, LONG mix);
LONG GpiQueryMix(HPS hps); // the value last set; FM_DEFAULT stays FM_DEFAULT
BOOL GpiSetBackMix(HPS hps, LONG mix);
LONG GpiQueryBackMix(HPS hps);

// Lines and the current position.
BOOL GpiSetLineType(HPS hps, LONG type);
LONG GpiQueryLineType(HPS hps);
BOOL GpiSetLineWidth(HPS hps, FIXED width);
FIXED GpiQueryLineWidth(HPS hps);
BOOL GpiMove(HPS hps, const POINTL* point);
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* point);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point);
LONG GpiLine(HPS hps, const POINTL* point);
LONG GpiPolyLine(HPS hps, LONG count, const POINTL* points);

// Boxes (corners inclusive: the current position and `corner`) and single pixels.
LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG hRound, LONG vRound);
LONG GpiSetPel(HPS hps, const POINTL* point);
LONG GpiQueryPel(HPS hps, const POINTL* point); // 0x00RRGGBB, GPI_ALTERROR outside or on error

// Arcs. Angles are degrees in 16.16 fixed point, counter-clockwise from the positive x axis.
BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* params);
BOOL GpiQueryArcParams(HPS hps, ARCPARAMS* params);
LONG GpiPartialArc(HPS hps, const POINTL* centre, FIXED multiplier, FIXED startAngle,
                   FIXED sweepAngle);
LONG GpiFullArc(HPS hps, LONG control, FIXED multiplier); // around the current position

// Areas: lines and arcs between these two calls only collect the boundary.
BOOL GpiBeginArea(HPS hps, ULONG flags);
LONG GpiEndArea(HPS hps);

// Regions (half-open rectangles, owned by the space they were made in) and clipping.
HRGN GpiCreateRegion(HPS hps, LONG count, const RECTL* rects);
BOOL GpiDestroyRegion(HPS hps, HRGN region);
LONG GpiSetClipRegion(HPS hps, HRGN region, HRGN* previous);
HRGN GpiQueryClipRegion(HPS hps);                         // 0 when none or on error
LONG GpiQueryRegionBox(HPS hps, HRGN region, RECTL* box); // complexity, RGN_ERROR on error

// Bitmaps: rows bottom-up, each padded to 4 bytes; 1 bit per pixel with the leftmost pixel in
// the most significant bit; 24 bits as blue, green, red.
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* header, ULONG options, const void* bits,
                        const BITMAPINFO2* info);
BOOL GpiDeleteBitmap(HBITMAP bitmap);
BOOL GpiQueryBitmapInfoHeader(HBITMAP bitmap, BITMAPINFOHEADER2* header);
// pts[0], pts[1]: target lower-left (included) and upper-right (excluded) in window pixels;
// pts[2], pts[3]: the source rectangle in bitmap pixels (count 3: same size as the target).
LONG GpiWCBitBlt(HPS hps, HBITMAP bitmap, LONG count, const POINTL* points, LONG rop,
                 ULONG options);

// Device queries.
HDC GpiQueryDevice(HPS hps);
BOOL DevQueryCaps(HDC hdc, LONG first, LONG count, LONG* values);

#endif

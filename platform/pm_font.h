#ifndef KOVA_PLATFORM_PM_FONT_H
#define KOVA_PLATFORM_PM_FONT_H

// Fonts and text of the window-system API: logical fonts under local ids 1..254 defined per
// presentation space, the character box, metrics, enumeration, text drawing and measuring.
// Text is 8-bit code page 850 throughout.

#include "platform/pm_base.h"

/// Selection bits of FATTRS and of FONTMETRICS::fsSelection.
///@{
constexpr USHORT FATTR_SEL_ITALIC = 0x0001;
constexpr USHORT FATTR_SEL_UNDERSCORE = 0x0002;
constexpr USHORT FATTR_SEL_STRIKEOUT = 0x0010;
constexpr USHORT FATTR_SEL_BOLD = 0x0020;
///@}

/// FONTMETRICS::fsType (fixed pitch) and fsDefn (outline font) bits.
///@{
constexpr USHORT FMTYPE_FIXED = 0x0001;
constexpr USHORT FMDEFN_OUTLINE = 0x0001;
///@}

/// GpiQueryFonts options: the installed fonts, or private ones (there are none).
///@{
constexpr ULONG QF_PUBLIC = 1;
constexpr ULONG QF_PRIVATE = 2;
///@}

/// GpiCreateLogFont answers (both mean success): a substitute face was used, or the face asked
/// for was found.
///@{
constexpr LONG FONT_DEFAULT = 1;
constexpr LONG FONT_MATCH = 2;
///@}

/// Local font ids: the system font (GpiSetCharSet), and every definition (GpiDeleteSetId).
///@{
constexpr LONG LCID_DEFAULT = 0;
constexpr LONG LCID_ALL = -1;
///@}

/// Indices of the GpiQueryTextBox points; TXTBOX_COUNT is how many there are.
///@{
constexpr LONG TXTBOX_TOPLEFT = 0;
constexpr LONG TXTBOX_BOTTOMLEFT = 1;
constexpr LONG TXTBOX_TOPRIGHT = 2;
constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
constexpr LONG TXTBOX_CONCAT = 4;
constexpr LONG TXTBOX_COUNT = 5;
///@}

/// Bytes of a face or family name field, NUL included.
constexpr USHORT FACESIZE = 32;

/// The attributes a logical font asks for (56 bytes, no pointers).
struct FATTRS {
    USHORT usRecordLength; ///< must be sizeof(FATTRS)
    USHORT fsSelection;    ///< FATTR_SEL_*
    LONG lMatch;           ///< 0 = match by name
    USHORT idRegistry;
    USHORT usCodePage;    ///< 0 = 850
    LONG lMaxBaselineExt; ///< 0 with lAveCharWidth 0: scalable, sized by the character box
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
    CHAR szFacename[FACESIZE]; ///< e.g. "Helv Bold Italic"
};
static_assert(sizeof(FATTRS) == 56, "FATTRS keeps its documented size");

/// Metrics of a realised font (228 bytes). Sizes are in pixels.
struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender; ///< positive
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sXDeviceRes; ///< dots per inch
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize; ///< tenths of a point
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;      ///< FMTYPE_*
    USHORT fsDefn;      ///< FMDEFN_*
    USHORT fsSelection; ///< FATTR_SEL_*: the face's design or'ed with what the logical font asked
    USHORT fsCapabilities;
    USHORT usWeightClass; ///< 100..900
    LONG lUnderscoreSize;
    LONG lUnderscorePosition; ///< below the baseline, positive
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition; ///< above the baseline
    LONG lMatch;
    BYTE reserved[64];
};
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS keeps its documented size");

/// Defines logical font lcid (1..254) in this space, replacing an earlier definition of the same
/// id. FONT_MATCH when the face was found, FONT_DEFAULT when a substitute was used, GPI_ERROR (0)
/// on failure. `name` (the logical font name) is ignored.
LONG GpiCreateLogFont(HPS hps, const char* name, LONG lcid, const FATTRS* attrs);

/// Makes lcid current (0 = the system font). FALSE, with no change, for an id not defined here.
BOOL GpiSetCharSet(HPS hps, LONG lcid);
LONG GpiQueryCharSet(HPS hps); ///< The current lcid; GPI_ALTERROR (-1) for a bad space

/// Deletes a definition (LCID_ALL: all); a deleted current font falls back to lcid 0.
BOOL GpiDeleteSetId(HPS hps, LONG lcid);

/// Sets the em square in pixels (16.16) for scalable fonts; the system font keeps its own size.
BOOL GpiSetCharBox(HPS hps, const SIZEF* box);
/// The character box last set, or the default one when none was set.
BOOL GpiQueryCharBox(HPS hps, SIZEF* box);

/// Fills up to `bytes` bytes of the current font's metrics at the current character box.
BOOL GpiQueryFontMetrics(HPS hps, LONG bytes, FONTMETRICS* metrics);

/// Lists the fonts (QF_PUBLIC) whose face or family is `face` (NULL: all) as 12-point records
/// `bytes` apart: *count in = records wanted, out = records written. Answers the
/// number of matching fonts not returned; GPI_ALTERROR (-1) on error.
LONG GpiQueryFonts(HPS hps, ULONG options, const char* face, LONG* count, LONG bytes,
                   FONTMETRICS* metrics);

/// Draws count bytes with the first glyph's origin at start (on the baseline); the current
/// position moves to the concatenation point. GPI_OK (1), GPI_ERROR (0) on failure.
LONG GpiCharStringAt(HPS hps, const POINTL* start, LONG count, const char* text);
LONG GpiCharString(HPS hps, LONG count, const char* text); ///< Draws at the current position

/// Up to `points` (of TXTBOX_COUNT) points relative to the start: corners of the text's box and
/// the concatenation point, whose x is exactly what GpiCharStringAt advances.
BOOL GpiQueryTextBox(HPS hps, LONG count, const char* text, LONG points, POINTL* out);

#endif

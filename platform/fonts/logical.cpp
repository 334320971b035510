/*
 * Keeps a process-wide table that maps each presentation space to its logical fonts by local id.
 * It turns a space's current char set and char box into a face and a pixel em size, and fills
 * FONTMETRICS records from realised metrics. A missing font falls back to the system face at a
 * 10-point em, and a missing realisation gives zero metrics. It also parses presentation-parameter
 * strings of the form "points.face[.attribute...]" into a font under kPresParamLcid, setting a
 * square char box.
 */
#include "platform/fonts/logical.h"

#include "platform/fonts/ps_fonts.h"
#include "platform/gpi/ps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kova::pm::fonts {

namespace {

std::unordered_map<HPS, std::map<LONG, LogicalFont>>& Table() {
    // Allocated once and never freed, so it is not destroyed at exit.
    static auto* table = new std::unordered_map<HPS, std::map<LONG, LogicalFont>>;
    return *table;
}

int PointsToPixels(int points, LONG dpi) {
    // The documented divisor is 72.24 points per inch, truncated.
    return static_cast<int>(static_cast<long long>(points) * dpi * 100 / 7224);
}

int FixedToPixels(FIXED value) {
    // Absolute value rounded to nearest: 12.5 in 16.16 fixed point (0xC8000) gives 13, and a
    // negative side gives the same size.
    long long v = std::llabs(static_cast<long long>(value));
    return static_cast<int>((v + 0x8000) >> 16);
}

void CopyName(char (&out)[FACESIZE], const std::string& name) {
    // Truncated to FACESIZE - 1 bytes and zero-filled, so the result always ends in a NUL.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name.data(), std::min(name.size(), sizeof out - 1));
}

} // namespace

const LogicalFont* FindLogicalFont(HPS hps, LONG lcid) {
    auto space = Table().find(hps);
    if (space == Table().end())
        return nullptr;
    auto font = space->second.find(lcid);
    return font == space->second.end() ? nullptr : &font->second;
}

void DefineLogicalFont(HPS hps, LONG lcid, const LogicalFont& font) {
    Table()[hps][lcid] = font;
}

bool RemoveLogicalFont(HPS hps, LONG lcid) {
    auto space = Table().find(hps);
    if (space == Table().end())
        return lcid == LCID_ALL;
    if (lcid == LCID_ALL) {
        Table().erase(space);
        return true;
    }
    bool removed = space->second.erase(lcid) > 0;
    if (space->second.empty())
        Table().erase(space);
    return removed;
}

int SystemEmWidth() {
    return std::max(1, PointsToPixels(10, DeviceDpi()));
}
int SystemEmHeight() {
    return std::max(1, PointsToPixels(10, DeviceDpi()));
}

SIZEF DefaultCharBox(const PresentationSpace& ps) {
    const LogicalFont* font =
        ps.attrs.charSet ? FindLogicalFont(ps.handle, ps.attrs.charSet) : nullptr;
    LONG height = SystemEmHeight();
    LONG width = SystemEmWidth();
    // A font asked for by its cell size brings its own box.
    if (font && font->attrs.lMaxBaselineExt > 0) {
        height = font->attrs.lMaxBaselineExt;
        // Example: lMaxBaselineExt 16 with lAveCharWidth 7 gives a 14 by 16 box; with no average
        // width the box is square.
        width = font->attrs.lAveCharWidth > 0 ? font->attrs.lAveCharWidth * 2 : height;
    }
    // Converted to 16.16 fixed point by shifting the whole pixels.
    return SIZEF{static_cast<FIXED>(width << 16), static_cast<FIXED>(height << 16)};
}

CurrentFont CurrentFontOf(const PresentationSpace& ps) {
    CurrentFont current;
    const LogicalFont* font =
        ps.attrs.charSet ? FindLogicalFont(ps.handle, ps.attrs.charSet) : nullptr;
    // An id that is no longer defined falls back to the system face and size, as does no char set
    // at all.
    if (font) {
        current.face = &font->face;
        current.requested = font->attrs.fsSelection;
        SIZEF box = ps.attrs.charBoxSet ? ps.attrs.charBox : DefaultCharBox(ps);
        current.emWidth = std::max(1, FixedToPixels(box.cx));
        current.emHeight = std::max(1, FixedToPixels(box.cy));
    } else {
        current.face = &SystemFace();
        current.emWidth = SystemEmWidth();
        current.emHeight = SystemEmHeight();
    }
    // The realisation is used only when the face has a file and FreeType could set its size;
    // otherwise it stays null.
    if (!current.face->file.empty()) {
        RealisedFont* realised = Realise(*current.face, current.emWidth, current.emHeight);
        if (realised->Valid())
            current.realised = realised;
    }
    return current;
}

void FillMetrics(const ResolvedFace& face, USHORT requested, RealisedFont* realised, int emWidth,
                 int emHeight, SHORT nominalPointSize, FONTMETRICS& out) {
    // Zeroing first leaves every metric at 0 when no realisation is given.
    std::memset(&out, 0, sizeof out);
    CopyName(out.szFamilyname, face.family);
    CopyName(out.szFacename, face.realisedName);
    out.usCodePage = 850;
    FontSizeMetrics m;
    if (realised)
        m = realised->Metrics();
    out.lEmHeight = emHeight;
    out.lXHeight = m.xHeight;
    out.lMaxAscender = m.ascender;
    out.lMaxDescender = m.descender;
    out.lLowerCaseAscent = m.ascender;
    out.lLowerCaseDescent = m.descender;
    // Example: ascender 15 and descender 4 on a 16-pixel em give an internal leading of 3.
    out.lInternalLeading = m.ascender + m.descender - emHeight;
    out.lExternalLeading = m.lineGap;
    out.lAveCharWidth = m.averageWidth;
    out.lMaxCharInc = m.maxAdvance;
    out.lEmInc = emWidth;
    out.lMaxBaselineExt = m.ascender + m.descender + m.lineGap;
    LONG dpi = DeviceDpi();
    out.sXDeviceRes = static_cast<SHORT>(dpi);
    out.sYDeviceRes = static_cast<SHORT>(dpi);
    out.sFirstChar = 0x20;
    out.sLastChar = 0xFF;
    out.sDefaultChar = '?';
    out.sBreakChar = ' ';
    out.sNominalPointSize = nominalPointSize;
    out.sMinimumPointSize = 10;
    out.sMaximumPointSize = 7200;
    out.fsType = m.fixedPitch ? FMTYPE_FIXED : 0;
    out.fsDefn = FMDEFN_OUTLINE;
    // Underscore and strikeout come from the request; bold and italic are reported from what the
    // face is or simulates.
    USHORT selection = requested & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    if (face.designItalic || face.simulateItalic)
        selection |= FATTR_SEL_ITALIC;
    if (face.designBold || face.simulateBold)
        selection |= FATTR_SEL_BOLD;
    out.fsSelection = selection;
    // A simulated bold reports weight 700 whatever the face's own class.
    out.usWeightClass = static_cast<USHORT>(face.simulateBold ? 700 : face.weightClass);
    out.lUnderscoreSize = m.underscoreSize;
    out.lUnderscorePosition = m.underscorePosition;
    out.lStrikeoutSize = m.strikeoutSize;
    out.lStrikeoutPosition = m.strikeoutPosition;
    out.lMatch = face.matched ? 0 : 1;
}

} // namespace kova::pm::fonts

namespace kova::pm {

void ReleasePSFonts(HPS hps) {
    fonts::RemoveLogicalFont(hps, LCID_ALL);
}

bool SelectPresParamFont(HPS hps, const char* fontNameSize) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps || !fontNameSize)
        return false;
    std::string text(fontNameSize);
    size_t dot = text.find('.');
    // A dot at position 0 means no digits, and a dot past 4 means more than four digits.
    if (dot == std::string::npos || dot == 0 || dot > 4)
        return false;
    int points = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        points = points * 10 + (text[i] - '0');
    }
    if (points < 1)
        return false;
    // Trailing components naming attributes are attributes; the rest, joined again, is the face
    // (which may itself contain dots and spaces).
    std::vector<std::string> parts;
    for (size_t from = dot + 1;;) {
        size_t next = text.find('.', from);
        parts.push_back(text.substr(from, next == std::string::npos ? next : next - from));
        if (next == std::string::npos)
            break;
        from = next + 1;
    }
    static const struct {
        const char* name;
        USHORT bit;
    } kAttributes[] = {{"bold", FATTR_SEL_BOLD},
                       {"italic", FATTR_SEL_ITALIC},
                       {"underscore", FATTR_SEL_UNDERSCORE},
                       {"strikeout", FATTR_SEL_STRIKEOUT}};
    USHORT selection = 0;
    // Scanning from the end stops at the first word that is not an attribute, so such a word
    // earlier in the string stays part of the face; repeated attributes simply combine.
    while (!parts.empty()) {
        std::string lower = parts.back();
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        USHORT bit = 0;
        for (const auto& attribute : kAttributes)
            if (lower == attribute.name)
                bit = attribute.bit;
        if (!bit)
            break;
        selection |= bit;
        parts.pop_back();
    }
    std::string face;
    for (size_t i = 0; i < parts.size(); ++i)
        face += (i ? "." : "") + parts[i];
    // A string made only of attributes, such as "10.bold", leaves no face and is rejected.
    if (face.empty())
        return false;
    fonts::LogicalFont font;
    font.attrs.usRecordLength = sizeof(FATTRS);
    font.attrs.usCodePage = 850;
    font.attrs.fsSelection = selection;
    fonts::CopyName(font.attrs.szFacename, face);
    font.face = fonts::ResolveFace(face, (selection & FATTR_SEL_BOLD) != 0,
                                   (selection & FATTR_SEL_ITALIC) != 0);
    if (font.face.file.empty())
        return false;
    fonts::DefineLogicalFont(hps, kPresParamLcid, font);
    // Example: 10 points at 96 dpi gives 13 pixels on both sides.
    auto side = static_cast<FIXED>(fonts::PointsToPixels(points, DeviceDpi()) << 16);
    // Whatever id was current is replaced; each call redefines the same reserved id.
    ps->attrs.charSet = kPresParamLcid;
    ps->attrs.charBox = SIZEF{side, side};
    ps->attrs.charBoxSet = true;
    return true;
}

} // namespace kova::pm

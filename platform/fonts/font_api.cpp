// The logical-font calls: definition, selection, deletion, character box, metrics, enumeration.

#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/fonts/logical.h"
#include "platform/gpi/ps.h"
#include "platform/pm_font.h"
#include "platform/pm_gpi.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace kova::pm;
using namespace kova::pm::fonts;

namespace {

// The face field is fixed-size and need not end in a NUL; strnlen stops at the field's end, so a
// name that fills the whole field is taken whole without reading past it.
std::string FaceNameOf(const FATTRS& attrs) {
    size_t length = strnlen(attrs.szFacename, sizeof attrs.szFacename);
    return std::string(attrs.szFacename, length);
}

// Only A..Z are folded, so "dejavu sans" equals "DejaVu Sans", but bytes outside ASCII letters
// must match exactly; a length mismatch rejects at once.
bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// After a deletion no saved state may bring the deleted id back as current.
void ForgetCharSet(PresentationSpace& ps, LONG lcid) {
    // With LCID_ALL every state falls back to no char set; otherwise only states whose current id
    // is the deleted one do.
    auto forget = [lcid](PSAttributes& attrs) {
        if (lcid == LCID_ALL || attrs.charSet == lcid)
            attrs.charSet = 0;
    };
    forget(ps.attrs);
    for (PSAttributes& saved : ps.saved)
        forget(saved);
}

} // namespace

// Checks the space, the id range 1..254 and the record length before resolving, then stores the
// FATTRS unchanged beside the resolved face. The bold and italic selection bits become style
// requests to ResolveFace. An id already defined is replaced. Returns FONT_MATCH when the name was
// found, FONT_DEFAULT when the sans-serif substitute was used, or GPI_ERROR.
LONG GpiCreateLogFont(HPS hps, const char* /*name*/, LONG lcid, const FATTRS* attrs) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(GPI_ERROR, PMERR_INVALID_HPS, "GpiCreateLogFont: invalid presentation space");
    if (lcid < 1 || lcid > 254)
        return Fail(GPI_ERROR, PMERR_INVALID_LCID, "GpiCreateLogFont: local id outside 1..254");
    if (!attrs || attrs->usRecordLength != sizeof(FATTRS))
        return Fail(GPI_ERROR, PMERR_INVALID_PARAMETER,
                    "GpiCreateLogFont: missing font attributes or wrong record length");
    LogicalFont font;
    font.attrs = *attrs;
    std::string faceName = FaceNameOf(*attrs);
    font.face = ResolveFace(faceName, (attrs->fsSelection & FATTR_SEL_BOLD) != 0,
                            (attrs->fsSelection & FATTR_SEL_ITALIC) != 0);
    if (font.face.file.empty())
        return Fail(GPI_ERROR, PMERR_INVALID_PARAMETER,
                    "GpiCreateLogFont: no scalable font is installed");
    DefineLogicalFont(hps, lcid, font);
    LONG result = font.face.matched ? FONT_MATCH : FONT_DEFAULT;
    Trace("fonts", "GpiCreateLogFont hps=%#x lcid=%d '%s' sel=%#x -> '%s' (%s%s%s) %s",
          unsigned(hps), int(lcid), faceName.c_str(), unsigned(attrs->fsSelection),
          font.face.realisedName.c_str(), font.face.file.c_str(),
          font.face.simulateBold ? ", emboldened" : "", font.face.simulateItalic ? ", slanted" : "",
          result == FONT_MATCH ? "FONT_MATCH" : "FONT_DEFAULT");
    return result;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiSetCharSet: invalid presentation space");
    // LCID_DEFAULT needs no definition; any other id must already be defined in this space.
    if (lcid != LCID_DEFAULT && !FindLogicalFont(hps, lcid))
        return Fail(FALSE, PMERR_INVALID_LCID, "GpiSetCharSet: local id not defined in this space");
    ps->attrs.charSet = lcid;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(GPI_ALTERROR, PMERR_INVALID_HPS, "GpiQueryCharSet: invalid presentation space");
    return ps->attrs.charSet;
}

BOOL GpiDeleteSetId(HPS hps, LONG lcid) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiDeleteSetId: invalid presentation space");
    // LCID_ALL passes the range check, and RemoveLogicalFont then reports success even if the
    // space had no fonts.
    if (lcid != LCID_ALL && (lcid < 1 || lcid > 254))
        return Fail(FALSE, PMERR_INVALID_LCID, "GpiDeleteSetId: local id outside 1..254");
    if (!RemoveLogicalFont(hps, lcid))
        return Fail(FALSE, PMERR_INVALID_LCID,
                    "GpiDeleteSetId: local id not defined in this space");
    // The char sets are cleared only after a successful removal, so a failed call changes nothing.
    ForgetCharSet(*ps, lcid);
    return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* box) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiSetCharBox: invalid presentation space");
    if (!box)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "GpiSetCharBox: missing box");
    // The box is stored as given, zero or negative included; CurrentFontOf later takes each side's
    // absolute value, rounds it to pixels and raises it to at least 1.
    ps->attrs.charBox = *box;
    ps->attrs.charBoxSet = true;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* box) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiQueryCharBox: invalid presentation space");
    if (!box)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryCharBox: missing box");
    *box = ps->attrs.charBoxSet ? ps->attrs.charBox : DefaultCharBox(*ps);
    return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG bytes, FONTMETRICS* metrics) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(FALSE, PMERR_INVALID_HPS, "GpiQueryFontMetrics: invalid presentation space");
    // A zero byte count is a valid request for nothing, and then the buffer may be null. A count
    // below sizeof(FONTMETRICS) receives only the leading part of the record.
    if (bytes < 0 || (bytes > 0 && !metrics))
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryFontMetrics: bad output buffer");
    CurrentFont font = CurrentFontOf(*ps);
    FONTMETRICS full;
    // The floor of 1 prevents a division by zero when the device reports no resolution.
    LONG dpi = std::max<LONG>(DeviceDpi(), 1);
    // Em height in pixels becomes decipoints, rounded: a 13-pixel em at 96 dpi gives (9360 + 48) /
    // 96 = 98.
    auto nominal = static_cast<SHORT>((font.emHeight * 720 + dpi / 2) / dpi);
    FillMetrics(*font.face, font.requested, font.realised, font.emWidth, font.emHeight, nominal,
                full);
    if (bytes > 0)
        std::memcpy(metrics, &full, std::min<size_t>(size_t(bytes), sizeof full));
    return TRUE;
}

LONG GpiQueryFonts(HPS hps, ULONG options, const char* face, LONG* count, LONG bytes,
                   FONTMETRICS* metrics) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps)
        return Fail(GPI_ALTERROR, PMERR_INVALID_HPS, "GpiQueryFonts: invalid presentation space");
    if (!count || *count < 0 || bytes < 0 || (*count > 0 && bytes > 0 && !metrics))
        return Fail(GPI_ALTERROR, PMERR_INVALID_PARAMETER, "GpiQueryFonts: bad count or buffer");
    if ((options & (QF_PUBLIC | QF_PRIVATE)) == 0)
        return Fail(GPI_ALTERROR, PMERR_INVALID_PARAMETER,
                    "GpiQueryFonts: neither public nor private fonts asked for");

    std::vector<const ResolvedFace*> matching;
    // QF_PRIVATE on its own therefore matches nothing and returns 0.
    if (options & QF_PUBLIC) { // there are no private fonts
        for (const ResolvedFace& listed : ListedFaces())
            if (!face || EqualNoCase(listed.realisedName, face) ||
                EqualNoCase(listed.familyPart, face))
                matching.push_back(&listed);
    }
    LONG total = static_cast<LONG>(matching.size());
    LONG returned = std::min(*count, total);
    // Entries describe a 12-point realisation.
    LONG dpi = std::max<LONG>(DeviceDpi(), 1);
    // 12 points in pixels, truncated with the 72.24 divisor: at 96 dpi, 115200 / 7224 gives 15.
    int em = std::max(1, static_cast<int>(12LL * dpi * 100 / 7224));
    // Record i starts at i * bytes, so `bytes` is the stride and each record is truncated to it.
    // With bytes 0 nothing is written, but *count is still set.
    for (LONG i = 0; i < returned && bytes > 0; ++i) {
        const ResolvedFace& listed = *matching[size_t(i)];
        RealisedFont* realised = Realise(listed, em, em);
        FONTMETRICS record;
        // If the face cannot be realised, FillMetrics fills zero metrics for it rather than
        // failing the call; 120 decipoints is the 12-point size used for em.
        FillMetrics(listed, 0, realised->Valid() ? realised : nullptr, em, em, 120, record);
        std::memcpy(reinterpret_cast<char*>(metrics) + size_t(i) * size_t(bytes), &record,
                    std::min<size_t>(size_t(bytes), sizeof record));
    }
    *count = returned;
    // The result is the number of matches not returned. With 10 matches and *count 4, four records
    // are copied, *count becomes 4 and the result is 6.
    return total - returned;
}

/*
 * Font attributes, font descriptions, font entries and realised fonts for the platform's graphics
 * layer. UI_FontAttributes holds a face, a size and a style, and orders by face, then size, then
 * style. UI_FontDesc adds a scalable flag, and AvailableFonts lists the installed fonts as these
 * descriptions. UI_Font keeps the requested attributes; each Apply creates a logical font in a
 * presentation space (its surface's, or a borrowed desktop one), sets the character box and
 * records the metrics actually obtained in a UI_FontEntry, whose values the getters prefer over
 * the request. Logical-font identifiers come from one process-wide set: GetFontHandle takes the
 * smallest free identifier, and an entry's destructor returns it.
 */
#include "ui/font.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/memory.h"
#include "ui/application.h"
#include "ui/surface.h"

namespace {

// Points to pixels uses 72.24 points an inch, as the device's font resolution is given.
constexpr double PointsPerInch = 72.24;

// Keeps the low 16 bits as a signed value: 70000 gives 4464, and 65535 gives -1.
short Low16(long v) {
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

// Maps the platform's selection flags onto the UI style bits; other flags are dropped.
short StyleFromSelection(unsigned sel) {
    short s = 0;
    if (sel & FATTR_SEL_ITALIC)
        s |= UI_FontItalic;
    if (sel & FATTR_SEL_UNDERSCORE)
        s |= UI_FontUnderline;
    if (sel & FATTR_SEL_BOLD)
        s |= UI_FontBold;
    if (sel & FATTR_SEL_STRIKEOUT)
        s |= UI_FontStrikeOut;
    return s;
}

// The device's font resolutions in dots per inch (horizontal, vertical); 0 when unknown.
void FontResolution(HPS ps, long& hres, long& vres) {
    LONG values[2] = {0, 0};
    HDC dc = GpiQueryDevice(ps);
    if (!DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, values))
        values[0] = values[1] = 0;
    hres = values[0];
    vres = values[1];
}

// The text box of the whole text: the x of its concatenation point.
long TextBoxWidth(HPS ps, const char* text) {
    // A null text and a failed query both measure 0.
    if (text == nullptr)
        return 0;
    POINTL box[TXTBOX_COUNT] = {};
    long n = static_cast<long>(std::strlen(text));
    if (!GpiQueryTextBox(ps, n, text, TXTBOX_COUNT, box))
        return 0;
    return box[TXTBOX_CONCAT].x;
}

// Nothing is reported when no application instance exists.
void ReportPlatformError() {
    if (UI_Application* app = UI_Application::Instance())
        app->ReportPMError();
}

} // namespace

// ---- UI_FontAttributes ----

UI_FontAttributes::UI_FontAttributes(const char* face, short size, short st)
    : pointSize(size), typeFace(face != nullptr ? face : ""), style(st) {}

UI_FontAttributes::~UI_FontAttributes() = default;

// An object of another class id compares as -1. Otherwise ("Courier", 10, 0) against ("Courier",
// 12, 0) gives -1, because the faces are equal and 10 < 12.
short UI_FontAttributes::Compare(const CL_Object& o) const {
    if (o.ClassId() != ClassId())
        return -1;
    const auto* a = dynamic_cast<const UI_FontAttributes*>(&o);
    if (a == nullptr)
        return -1;
    short r = typeFace.Compare(a->typeFace);
    if (r != 0)
        return r;
    if (pointSize != a->pointSize)
        return pointSize < a->pointSize ? -1 : 1;
    if (style != a->style)
        return style < a->style ? -1 : 1;
    return 0;
}

// An object that is not an attribute set, or this object itself, leaves the fields unchanged.
UI_FontAttributes& UI_FontAttributes::operator=(const CL_Object& o) {
    const auto* a = dynamic_cast<const UI_FontAttributes*>(&o);
    if (a == nullptr || a == this)
        return *this;
    typeFace = a->typeFace;
    pointSize = a->pointSize;
    style = a->style;
    return *this;
}

// ---- UI_FontDesc ----

UI_FontDesc::UI_FontDesc(const char* face, short size, short st, bool s)
    : UI_FontAttributes(face, size, st), scalable(s) {}

UI_FontDesc::~UI_FontDesc() = default;

const char* UI_FontDesc::ClassName() const {
    return "UI_FontDesc";
}

// When the attributes are equal, a non-scalable description sorts before a scalable one, and any
// object that is not a description counts as non-scalable.
short UI_FontDesc::Compare(const CL_Object& o) const {
    short r = UI_FontAttributes::Compare(o);
    if (r != 0)
        return r;
    const auto* d = dynamic_cast<const UI_FontDesc*>(&o);
    bool other = d != nullptr && d->scalable;
    if (scalable == other)
        return 0;
    return scalable ? 1 : -1;
}

// The attributes come from any attribute set, but the scalable flag only from a description.
UI_FontDesc& UI_FontDesc::operator=(const CL_Object& o) {
    UI_FontAttributes::operator=(o);
    if (const auto* d = dynamic_cast<const UI_FontDesc*>(&o))
        scalable = d->scalable;
    return *this;
}

// Example: face Helv, 10 points, bold and not scalable gives "'Helv' 10 points bold"; a scalable
// font shows "scalable" in place of its size.
CL_String UI_FontDesc::AsString() const {
    CL_String s("'");
    s += typeFace;
    s += "'";
    if (scalable) {
        s += " scalable";
    } else {
        CL_String size;
        size.AssignWithFormat(" %d points", static_cast<int>(pointSize));
        s += size;
    }
    if (style & UI_FontItalic)
        s += " italic";
    if (style & UI_FontUnderline)
        s += " underlined";
    if (style & UI_FontBold)
        s += " bold";
    if (style & UI_FontStrikeOut)
        s += " strikeout";
    return s;
}

// ---- UI_FontEntry ----

UI_FontEntry::UI_FontEntry(short size, const char* face, short st)
    : UI_FontAttributes(face, size, st) {}

// The identifier goes back to the shared set so a later font can reuse it; 0 means no identifier
// was taken.
UI_FontEntry::~UI_FontEntry() {
    if (localId != 0)
        UI_Font::UsedFontIds().Remove(localId);
}

const char* UI_FontEntry::ClassName() const {
    return "UI_FontEntry";
}

// ---- UI_Font ----

CL_IntegerSet& UI_Font::UsedFontIds() {
    // 0 starts out as a member, so SmallestNonMember never hands it out and 0 can mean "no font".
    static CL_IntegerSet* ids = [] {
        // Never destroyed: entries of fonts that outlive static destruction still give their
        // identifiers back.
        auto* s = new CL_IntegerSet;
        s->Add(0);
        return s;
    }();
    return *ids;
}

UI_Font::UI_Font() : UI_Font(static_cast<UI_DrawingSurface*>(nullptr)) {}

UI_Font::UI_Font(UI_DrawingSurface* s) : UI_DisplayResource(s), typeFace("System") {
    Apply();
}

UI_Font::UI_Font(const char* face, short size, long st)
    : UI_DisplayResource(nullptr), pointSize(size), typeFace(face != nullptr ? face : ""),
      style(static_cast<int32_t>(st)) {
    Apply();
}

// The copy is realised without a surface: realising it in the original's space would select it
// there, and every later change of the copy would change what the original's surface draws. Its
// new owner hands it to a surface of its own.
UI_Font::UI_Font(const UI_Font& f)
    : UI_DisplayResource(nullptr), pointSize(f.pointSize), typeFace(f.typeFace), style(f.style) {
    Apply();
}

UI_Font::~UI_Font() {
    delete entry;
}

const char* UI_Font::ClassName() const {
    return "UI_Font";
}

// Bold and italic are asked for twice: as selection flags and as suffixes on the face name, so
// "Helv" bold italic requests "Helv Bold Italic". The result is the new logical-font identifier,
// or 0 on failure.
long UI_Font::GetFontHandle(const UI_FontAttributes& a, HPS ps) {
    FATTRS attrs{};
    attrs.usRecordLength = sizeof(FATTRS);
    short st = a.Style();
    if (st & UI_FontItalic)
        attrs.fsSelection |= FATTR_SEL_ITALIC;
    if (st & UI_FontUnderline)
        attrs.fsSelection |= FATTR_SEL_UNDERSCORE;
    if (st & UI_FontStrikeOut)
        attrs.fsSelection |= FATTR_SEL_STRIKEOUT;
    if (st & UI_FontBold)
        attrs.fsSelection |= FATTR_SEL_BOLD;
    attrs.usCodePage = 850;
    CL_String face = a.TypeFace();
    if (st & UI_FontBold)
        face += " Bold";
    if (st & UI_FontItalic)
        face += " Italic";
    // The field holds 31 characters and the terminating NUL; a longer name is cut.
    std::strncpy(attrs.szFacename, face.Text(), FACESIZE - 1);
    attrs.szFacename[FACESIZE - 1] = '\0';

    CL_IntegerSet& used = UsedFontIds();
    // With {0, 1, 2} in use the next identifier is 3; anything above 254 is refused, and an
    // identifier is marked as used only after the platform accepts it.
    long id = used.SmallestNonMember();
    if (id > 254)
        ReportWarning("Font: GetFontHandle: Too many fonts requested.");
    if (id > 254 || GpiCreateLogFont(ps, nullptr, id, &attrs) == GPI_ERROR)
        return 0;
    used.Add(id);
    return id;
}

// Each call rebuilds the logical font from pointSize, typeFace and style; callers change those
// first, then call Apply.
void UI_Font::Apply() {
    HPS ps = surface != nullptr ? surface->PresentationSpace() : 0;
    bool borrowed = surface == nullptr;
    if (borrowed)
        ps = WinGetPS(HWND_DESKTOP);

    // The default character set is selected before the old identifier is deleted, so the set being
    // deleted is no longer the current one.
    GpiSetCharSet(ps, LCID_DEFAULT);
    if (handle != 0)
        GpiDeleteSetId(ps, handle);

    // When the entry cannot be allocated, the borrowed space is released and the previous entry is
    // kept.
    auto* fresh = new (std::nothrow) UI_FontEntry(pointSize, typeFace.Text(), Low16(style));
    if (fresh == nullptr) {
        if (borrowed && ps != 0)
            WinReleasePS(ps);
        return;
    }
    UI_FontAttributes request(typeFace.Text(), pointSize, Low16(style));
    handle = static_cast<int32_t>(GetFontHandle(request, ps));
    if (!GpiSetCharSet(ps, handle))
        ReportPlatformError();

    long hres, vres;
    FontResolution(ps, hres, vres);
    SIZEF box;
    // The box in pixels is points times dots per inch over 72.24: 12 points at 96 dpi gives
    // trunc(15.95) = 15.
    long bw = static_cast<long>(std::trunc(pointSize * hres / PointsPerInch));
    long bh = static_cast<long>(std::trunc(pointSize * vres / PointsPerInch));
    // FIXED is 16.16 fixed point, so the whole pixel count goes into the high 16 bits: 15 becomes
    // 0x000F0000.
    box.cx = static_cast<FIXED>(static_cast<uint32_t>(static_cast<uint16_t>(Low16(bw))) << 16);
    box.cy = static_cast<FIXED>(static_cast<uint32_t>(static_cast<uint16_t>(Low16(bh))) << 16);
    GpiSetCharBox(ps, &box);

    fresh->localId = handle;
    // The entry records what the platform chose, not what was asked: an em height of 15 at 96 dpi
    // gives back trunc(11.29) = 11 points. A vertical resolution of 0 or 1 divides by 1.
    if (ps != 0 && GpiQueryFontMetrics(ps, sizeof(FONTMETRICS), &fresh->metrics)) {
        const FONTMETRICS& m = fresh->metrics;
        long em = m.lEmHeight;
        fresh->pointSize =
            static_cast<short>(std::trunc(em * PointsPerInch / (vres > 1 ? vres : 1)));
        char face[FACESIZE + 1];
        // The face name is copied with an added terminator, because the metrics field can fill all
        // FACESIZE bytes.
        std::memcpy(face, m.szFacename, FACESIZE);
        face[FACESIZE] = '\0';
        fresh->typeFace = face;
        fresh->style = StyleFromSelection(m.fsSelection);
    }
    delete entry;
    entry = fresh;

    // A borrowed desktop space serves only to measure, so the handle is cleared and the space
    // released; with a surface, the entry's font is left selected in the surface's space.
    if (borrowed) {
        handle = 0;
        if (ps != 0)
            WinReleasePS(ps);
    } else {
        GpiSetCharSet(ps, entry->localId);
    }
}

short UI_Font::PointSize() const {
    return entry != nullptr ? entry->PointSize() : pointSize;
}

CL_String UI_Font::TypeFace() const {
    return entry != nullptr ? entry->TypeFace() : typeFace;
}

bool UI_Font::IsItalic() const {
    return ((entry != nullptr ? entry->Style() : style) & UI_FontItalic) != 0;
}

bool UI_Font::IsUnderlined() const {
    return ((entry != nullptr ? entry->Style() : style) & UI_FontUnderline) != 0;
}

bool UI_Font::IsBold() const {
    return ((entry != nullptr ? entry->Style() : style) & UI_FontBold) != 0;
}

bool UI_Font::IsStrikeOut() const {
    return ((entry != nullptr ? entry->Style() : style) & UI_FontStrikeOut) != 0;
}

// Without an entry the font reports fixed width and not scalable.
bool UI_Font::IsFixedWidth() const {
    return entry != nullptr ? (entry->metrics.fsType & FMTYPE_FIXED) != 0 : true;
}

bool UI_Font::IsScalable() const {
    return entry != nullptr ? (entry->metrics.fsDefn & FMDEFN_OUTLINE) != 0 : false;
}

long UI_Font::Height() const {
    if (entry == nullptr)
        return 0;
    // Ascender and descender are each cut to 16 bits, and so is their sum.
    return Low16(Low16(entry->metrics.lMaxAscender) + Low16(entry->metrics.lMaxDescender));
}

long UI_Font::Width() const {
    return entry != nullptr ? Low16(entry->metrics.lAveCharWidth) : 0;
}

long UI_Font::Ascent() const {
    return entry != nullptr ? Low16(entry->metrics.lMaxAscender) : 0;
}

long UI_Font::Descent() const {
    return entry != nullptr ? Low16(entry->metrics.lMaxDescender) : 0;
}

const FONTMETRICS* UI_Font::PlatformMetrics() const {
    return entry != nullptr ? &entry->metrics : nullptr;
}

// With a surface, the surface does the measuring; otherwise a desktop space is taken for the call,
// and the width is 0 when none can be had.
short UI_Font::TextWidth(const char* text) const {
    if (surface != nullptr)
        return Low16(surface->TextWidth(text));
    HPS ps = WinGetPS(HWND_DESKTOP);
    if (ps == 0)
        return 0;
    long w = TextBoxWidth(ps, text);
    WinReleasePS(ps);
    return Low16(w);
}

void UI_Font::SetPointSize(short size) {
    // An unchanged size or a refused change does nothing; otherwise the order is store, Apply,
    // then notify.
    if (size == pointSize || !ApproveChange())
        return;
    pointSize = size;
    Apply();
    NotifyClients();
}

void UI_Font::SetTypeFace(const char* face) {
    const char* f = face != nullptr ? face : "";
    if (std::strcmp(f, typeFace.Text()) == 0 || !ApproveChange())
        return;
    // The name is stored in lower case, so setting "Helv" stores "helv".
    typeFace = CL_String(f).InLowerCase();
    Apply();
    NotifyClients();
}

// Returns true only when the bit actually changed. Example: style 0 with bold turned on sets the
// bold bit and realises the font again.
bool UI_Font::SetStyleBit(long bit, bool on) {
    bool current = (style & bit) != 0;
    if (current == on || !ApproveChange())
        return false;
    if (on)
        style |= static_cast<int32_t>(bit);
    else
        style &= static_cast<int32_t>(~bit);
    Apply();
    NotifyClients();
    return true;
}

void UI_Font::SetItalic(bool on) {
    SetStyleBit(UI_FontItalic, on);
}

void UI_Font::SetUnderline(bool on) {
    SetStyleBit(UI_FontUnderline, on);
}

void UI_Font::SetBold(bool on) {
    SetStyleBit(UI_FontBold, on);
}

void UI_Font::SetStrikeOut(bool on) {
    SetStyleBit(UI_FontStrikeOut, on);
}

// The description's scalable flag plays no part here.
UI_Font& UI_Font::operator=(const UI_FontDesc& d) {
    if (!ApproveChange())
        return *this;
    typeFace = d.TypeFace();
    pointSize = d.PointSize();
    style = d.Style();
    Apply();
    NotifyClients();
    return *this;
}

UI_Font& UI_Font::Assign(const CL_Object& o) {
    // Only an object whose class name is exactly "UI_FontDesc" is taken; anything else, including
    // classes that report another name, leaves the font unchanged.
    if (std::strcmp(o.ClassName(), "UI_FontDesc") == 0) {
        if (const auto* d = dynamic_cast<const UI_FontDesc*>(&o))
            *this = *d;
    }
    return *this;
}

void UI_Font::SetSurface(UI_DrawingSurface* s) {
    // The logical font belongs to the space it was made in; a new space gets its own.
    if (s != surface)
        handle = 0;
    // A null surface detaches the font without Apply, so the entry keeps the metrics of its last
    // realisation.
    surface = s;
    if (s != nullptr)
        Apply();
}

CL_Sequence<UI_FontDesc>& UI_Font::AvailableFonts() {
    // The list is process-wide and never destroyed. When no desktop space or font query is
    // available, the previous contents are returned unchanged.
    static CL_Sequence<UI_FontDesc>* list = new CL_Sequence<UI_FontDesc>;
    HPS ps = WinGetPS(HWND_DESKTOP);
    if (ps == 0)
        return *list;
    LONG n = 0;
    // The first query, with a count of 0 and no buffer, returns how many fonts it did not return;
    // that number sizes the buffer for the second query.
    LONG missing = GpiQueryFonts(ps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), nullptr);
    if (missing <= 0) {
        WinReleasePS(ps);
        return *list;
    }
    n = missing;
    auto* records = new (std::nothrow) FONTMETRICS[static_cast<size_t>(n)];
    if (records == nullptr) {
        WinReleasePS(ps);
        return *list;
    }
    GpiQueryFonts(ps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), records);
    // Rebuilt on every call, so asking twice does not list every font twice.
    list->Clear();
    for (LONG i = 0; i < n; i++) {
        const FONTMETRICS& m = records[i];
        char face[FACESIZE + 1];
        std::memcpy(face, m.szFacename, FACESIZE);
        face[FACESIZE] = '\0';
        // The nominal size is divided by 10: a nominal 120 gives 12 points.
        list->Add(UI_FontDesc(face, static_cast<short>(m.sNominalPointSize / 10),
                              StyleFromSelection(m.fsSelection), (m.fsDefn & FMDEFN_OUTLINE) != 0));
    }
    delete[] records;
    WinReleasePS(ps);
    // The list is sorted before it is returned.
    list->Sort(0, list->Length());
    return *list;
}

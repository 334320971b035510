/*
 * Keeps the table of live presentation spaces keyed by handle, creates and frees them for the
 * window manager, and implements the Gpi calls that save, restore, set and query their colour,
 * mix, line and arc attributes. Each public call resolves its handle through RequirePS, which goes
 * through LookupPS and its one-entry cache of the last space found. DestroyWindowPS clears that
 * cache when it frees the cached space, so a freed space is never handed out again. Drawing code
 * brackets each operation with BeginDraw, which builds the clipped raster target from the window
 * surface, the paint clip and the selected region, and EndDraw, which reports the changed
 * rectangle.
 */
#include "platform/gpi/ps.h"

#include "platform/core/handles.h"
#include "platform/core/surface.h"
#include "platform/display/backend.h"
#include "platform/fonts/ps_fonts.h"
#include "platform/gpi/gpi_internal.h"
#include "platform/gpi/ps_create.h"
#include "platform/gpi/region.h"

#include <memory>
#include <unordered_map>

namespace kova::pm {

namespace {

using SpaceTable = std::unordered_map<HPS, std::unique_ptr<PresentationSpace>>;

// The owning map from handle to space: erasing an entry destroys the space, so a pointer from
// LookupPS stays valid only until DestroyWindowPS runs for that handle.
SpaceTable& Spaces() {
    static SpaceTable* table = new SpaceTable; // outlives static destructors releasing spaces
    return *table;
}

// The sixteen index-mode colours, as 0x00RRGGBB, that every new space starts with and that
// LCOL_RESET puts back.
constexpr std::array<uint32_t, 16> kDefaultTable = {
    0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
    0x808080, 0xC0C0C0, 0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080};

// Differs from a value-initialised PSAttributes only in the colour table, which would otherwise be
// all zero.
PSAttributes DefaultAttributes() {
    PSAttributes a;
    a.colorTable = kDefaultTable;
    return a;
}

// The space found last: a drawing sequence names the same space call after call.
struct LastFound {
    HPS hps = 0;
    PresentationSpace* ps = nullptr;
};

// One cache shared by all spaces; it must be cleared whenever the cached handle is freed, or
// LookupPS would return a dangling pointer.
LastFound& Last() {
    static LastFound last;
    return last;
}

} // namespace

// Handle 0 returns at once and never reaches the table. A cache hit skips the hash lookup; a miss
// that finds the space replaces the cache entry, while a miss that finds nothing leaves the entry
// as it was.
PresentationSpace* LookupPS(HPS hps) {
    if (hps == 0)
        return nullptr;
    LastFound& last = Last();
    if (hps == last.hps)
        return last.ps;
    auto it = Spaces().find(hps);
    if (it == Spaces().end())
        return nullptr;
    last = LastFound{hps, it->second.get()};
    return last.ps;
}

// The three named colours resolve the same in either mode. After that, RGB mode masks a
// non-negative value to 24 bits, and index mode reads the 16-entry table. Anything else falls back
// to black as foreground or white as background: in index mode colour 3 gives colorTable[3], while
// colour 16 or any other negative value gives 0 as foreground.
uint32_t ResolveColor(const PresentationSpace& ps, LONG color, bool background) {
    switch (color) {
    case CLR_DEFAULT:
        return background ? 0xFFFFFFu : 0x000000u;
    case CLR_WHITE:
        return 0xFFFFFFu;
    case CLR_BLACK:
        return 0x000000u;
    default:
        break;
    }
    if (ps.attrs.rgbMode)
        return color >= 0 ? static_cast<uint32_t>(color) & 0xFFFFFFu
                          : (background ? 0xFFFFFFu : 0u);
    if (color >= 0 && color < static_cast<LONG>(ps.attrs.colorTable.size()))
        return ps.attrs.colorTable[static_cast<size_t>(color)];
    return background ? 0xFFFFFFu : 0u;
}

LONG EffectiveMix(const PresentationSpace& ps) {
    return ps.attrs.mix == FM_DEFAULT ? FM_OVERPAINT : ps.attrs.mix;
}

// A positive resolution from an open display wins; otherwise the display options' default,
// possibly replaced from the environment, is returned.
LONG DeviceDpi() {
    if (display::Backend* b = display::ActiveDisplay()) {
        LONG dpi = b->Resolution();
        if (dpi > 0)
            return dpi;
    }
    // Before a display is open: the resolution it will open with (a malformed KOVA_DPI is the
    // display's to report; the default stands in until then).
    LONG dpi = display::DisplayOptions{}.dpi;
    display::DpiFromEnvironment(dpi, nullptr);
    return dpi;
}

// The window must be live when the space is made, but only its handle is kept, because BeginDraw
// queries the surface again on every draw. The paint rectangles are converted once, here, into the
// region form that BeginDraw intersects with.
HPS CreateWindowPS(HWND hwnd, const RECTL* paintClip, size_t clipCount) {
    WindowSurface surface;
    if (hwnd == 0 || !QueryWindowSurface(hwnd, surface))
        return Fail<HPS>(0, PMERR_INVALID_HWND, "CreateWindowPS: invalid window");
    auto ps = std::make_unique<PresentationSpace>();
    ps->handle = IssueHandle();
    ps->hwnd = hwnd;
    ps->attrs = DefaultAttributes();
    if (paintClip) {
        ps->hasPaintClip = true;
        ps->paintClip = RegionFromRects(paintClip, clipCount);
    }
    HPS hps = ps->handle;
    // The handle is read before the move, since ps is empty afterwards.
    Spaces().emplace(hps, std::move(ps));
    return hps;
}

// Regions and fonts owned by the space are freed before the space itself. The lookup cache is then
// cleared, so a later call with the same handle fails instead of reaching freed memory.
BOOL DestroyWindowPS(HPS hps) {
    auto it = Spaces().find(hps);
    if (hps == 0 || it == Spaces().end())
        return Fail<BOOL>(FALSE, PMERR_INVALID_HPS, "DestroyWindowPS: invalid presentation space");
    gpi::ReleaseRegionsOf(hps);
    ReleasePSFonts(hps);
    Spaces().erase(hps); // the iterator may be stale after the font release
    if (Last().hps == hps)
        Last() = LastFound{};
    return TRUE;
}

HWND WindowOfPS(HPS hps) {
    PresentationSpace* ps = LookupPS(hps);
    return ps ? ps->hwnd : 0;
}

namespace gpi {

// The message names the public call, so the recorded error points at the entry point that got the
// bad handle.
PresentationSpace* RequirePS(HPS hps, const char* call) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps) {
        std::string message = std::string(call) + ": invalid presentation space";
        SetError(SEVERITY_ERROR, PMERR_INVALID_HPS, message.c_str());
    }
    return ps;
}

// The window clip comes back from QueryWindowSurface in target.clip, and the paint clip and the
// selected region then narrow it in turn. A selected region that is no longer in the table is
// skipped, so the draw goes ahead as if no region were selected.
bool BeginDraw(PresentationSpace& ps, RasterTarget& target) {
    WindowSurface surface;
    if (!QueryWindowSurface(ps.hwnd, surface, &target.clip) || !surface.pixels ||
        surface.width <= 0 || surface.height <= 0)
        return false;
    target.surface = surface;
    // changed starts empty, so the raster routines take their first rectangle as it is, and
    // EndDraw reports nothing when no pixel was written.
    target.changed = RECTL{0, 0, 0, 0};
    if (ps.hasPaintClip)
        target.clip = IntersectRegions(target.clip, ps.paintClip);
    if (ps.attrs.clipRegion) {
        if (RegionRecord* r = LookupRegion(ps.attrs.clipRegion))
            target.clip = IntersectRegions(target.clip, r->rects);
    }
    return true;
}

void EndDraw(PresentationSpace& ps, RasterTarget& target) {
    if (!RectEmpty(target.changed))
        NoteSurfaceDrawn(ps.hwnd, target.changed);
}

} // namespace gpi

} // namespace kova::pm

using namespace kova::pm;
using kova::pm::gpi::RequirePS;

// Returns the new stack depth, which is the id GpiRestorePS takes to return to this state; the
// first save returns 1.
LONG GpiSavePS(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiSavePS");
    if (!ps)
        return 0;
    ps->saved.push_back(ps->attrs);
    return static_cast<LONG>(ps->saved.size());
}

BOOL GpiRestorePS(HPS hps, LONG saveId) {
    PresentationSpace* ps = RequirePS(hps, "GpiRestorePS");
    if (!ps)
        return FALSE;
    LONG depth = static_cast<LONG>(ps->saved.size());
    // Positive ids count from the bottom of the stack and negative ones from the top. With three
    // saves, -1 maps to 3 and -3 to 1, while -4 maps to 0 and fails. Restoring pops the chosen
    // state and every state above it.
    LONG id = saveId > 0 ? saveId : depth + 1 + saveId;
    if (saveId == 0 || id < 1 || id > depth)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiRestorePS: no such saved state");
    ps->attrs = ps->saved[static_cast<size_t>(id - 1)];
    // After restoring id 2 of 3, only state 1 remains, so the next GpiSavePS returns 2 again.
    ps->saved.resize(static_cast<size_t>(id - 1));
    // A region destroyed after the save is no longer selectable.
    if (ps->attrs.clipRegion) {
        gpi::RegionRecord* r = gpi::LookupRegion(ps->attrs.clipRegion);
        if (!r || r->owner != hps)
            ps->attrs.clipRegion = 0;
    }
    // The join and the dash position belong to the drawing done before the restore, so the
    // restored current position starts a fresh line.
    ps->joinPending = false;
    ps->dashPosition = 0;
    return TRUE;
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table) {
    PresentationSpace* ps = RequirePS(hps, "GpiCreateLogColorTable");
    if (!ps)
        return FALSE;
    // Only the two formats are accepted, and a positive count needs a table.
    if ((format != LCOLF_RGB && format != LCOLF_INDRGB) || count < 0 || (count > 0 && !table))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER,
                          "GpiCreateLogColorTable: invalid format or table");
    if (format == LCOLF_INDRGB && count % 2 != 0)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER,
                          "GpiCreateLogColorTable: index table needs index and colour pairs");
    (void)start;
    // Without LCOL_RESET, any entry the table does not name keeps its current colour.
    std::array<uint32_t, 16> colours =
        (options & LCOL_RESET) ? kDefaultTable : ps->attrs.colorTable;
    // Entries come in pairs of index then colour: with count 6, the entries at table[0], table[2]
    // and table[4] take table[1], table[3] and table[5], masked to 24 bits. A bad index returns
    // before the table is stored, so a failing call changes nothing.
    if (format == LCOLF_INDRGB) {
        for (LONG i = 0; i < count; i += 2) {
            LONG index = table[i];
            if (index < 0 || index >= 16)
                return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER,
                                  "GpiCreateLogColorTable: colour index out of range");
            colours[static_cast<size_t>(index)] = static_cast<uint32_t>(table[i + 1]) & 0xFFFFFFu;
        }
    }
    ps->attrs.colorTable = colours;
    // LCOLF_RGB keeps the table as built but switches the space to RGB mode, where ResolveColor
    // uses colour values directly.
    ps->attrs.rgbMode = (format == LCOLF_RGB);
    return TRUE;
}

// In RGB mode the colour is its own index. In index mode the entry with the smallest squared
// distance over the three channels wins; only a strictly smaller distance replaces the best, so
// ties go to the lowest index.
LONG GpiQueryColorIndex(HPS hps, ULONG, LONG rgb) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryColorIndex");
    if (!ps)
        return GPI_ALTERROR;
    uint32_t want = static_cast<uint32_t>(rgb) & 0xFFFFFFu;
    if (ps->attrs.rgbMode)
        return static_cast<LONG>(want);
    LONG best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < ps->attrs.colorTable.size(); ++i) {
        uint32_t c = ps->attrs.colorTable[i];
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            long delta =
                static_cast<long>((c >> shift) & 0xFF) - static_cast<long>((want >> shift) & 0xFF);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<LONG>(i);
        }
    }
    return best;
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG color) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryRGBColor");
    if (!ps)
        return GPI_ALTERROR;
    return static_cast<LONG>(ResolveColor(*ps, color, false));
}

namespace {

// The named colours are valid in either mode; otherwise RGB mode accepts any 24-bit value and
// index mode only 0 to 15.
bool ValidColor(const PresentationSpace& ps, LONG color) {
    if (color == CLR_DEFAULT || color == CLR_WHITE || color == CLR_BLACK)
        return true;
    if (ps.attrs.rgbMode)
        return color >= 0 && color <= 0xFFFFFF;
    return color >= 0 && color < 16;
}

} // namespace

BOOL GpiSetColor(HPS hps, LONG color) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetColor");
    if (!ps)
        return FALSE;
    if (!ValidColor(*ps, color))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetColor: invalid colour");
    ps->attrs.color = color;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryColor");
    return ps ? ps->attrs.color : GPI_ALTERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG color) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetBackColor");
    if (!ps)
        return FALSE;
    if (!ValidColor(*ps, color))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetBackColor: invalid colour");
    ps->attrs.backColor = color;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryBackColor");
    return ps ? ps->attrs.backColor : GPI_ALTERROR;
}

BOOL GpiSetMix(HPS hps, LONG mix) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetMix");
    if (!ps)
        return FALSE;
    // FM_DEFAULT is stored as it is; EffectiveMix turns it into overpaint at draw time.
    if (mix != FM_DEFAULT && (mix < FM_ZERO || mix > FM_ONE))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetMix: invalid mix");
    ps->attrs.mix = mix;
    return TRUE;
}

LONG GpiQueryMix(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryMix");
    return ps ? ps->attrs.mix : GPI_ALTERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG mix) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetBackMix");
    if (!ps)
        return FALSE;
    if (mix != BM_DEFAULT && mix != BM_OVERPAINT && mix != BM_LEAVEALONE)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetBackMix: invalid mix");
    ps->attrs.backMix = mix;
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryBackMix");
    return ps ? ps->attrs.backMix : GPI_ALTERROR;
}

BOOL GpiSetLineType(HPS hps, LONG type) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetLineType");
    if (!ps)
        return FALSE;
    if (type < LINETYPE_DEFAULT || type > LINETYPE_INVISIBLE)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetLineType: invalid line type");
    ps->attrs.lineType = type;
    return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryLineType");
    return ps ? ps->attrs.lineType : GPI_ALTERROR;
}

BOOL GpiSetLineWidth(HPS hps, FIXED width) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetLineWidth");
    if (!ps)
        return FALSE;
    // The limit is 255 whole units in the 16.16 FIXED format; a width of 0 is accepted.
    if (width < 0 || width > (255 << 16))
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetLineWidth: invalid width");
    ps->attrs.lineWidth = width;
    return TRUE;
}

FIXED GpiQueryLineWidth(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryLineWidth");
    // A bad handle gives 0 here, not GPI_ALTERROR.
    return ps ? ps->attrs.lineWidth : 0;
}

BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* params) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetArcParams");
    if (!ps)
        return FALSE;
    if (!params)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiSetArcParams: no parameters");
    // The four values are copied as given, without checks.
    ps->attrs.arcParams = *params;
    return TRUE;
}

BOOL GpiQueryArcParams(HPS hps, ARCPARAMS* params) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryArcParams");
    if (!ps)
        return FALSE;
    if (!params)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryArcParams: no record");
    *params = ps->attrs.arcParams;
    return TRUE;
}

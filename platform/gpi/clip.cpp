// Regions and the clip region of a presentation space.

#include "platform/core/handles.h"
#include "platform/gpi/gpi_internal.h"
#include "platform/gpi/region.h"

#include <memory>
#include <unordered_map>

namespace kova::pm::gpi {

namespace {

using RegionTable = std::unordered_map<HRGN, RegionRecord>;

// Allocated once and never destroyed, like the other handle tables.
RegionTable& Regions() {
    static RegionTable* table = new RegionTable;
    return *table;
}

} // namespace

RegionRecord* LookupRegion(HRGN region) {
    // 0 means "no region", so it is never found.
    if (region == 0)
        return nullptr;
    auto it = Regions().find(region);
    return it == Regions().end() ? nullptr : &it->second;
}

// Stores the record under a freshly issued handle and returns that handle.
HRGN AddRegion(RegionRecord record) {
    HRGN region = IssueHandle();
    Regions().emplace(region, std::move(record));
    return region;
}

bool RemoveRegion(HRGN region) {
    // True only when the handle was present.
    return Regions().erase(region) != 0;
}

// Drops every region owned by hps. Using erase's returned iterator lets the loop continue past
// removed entries.
void ReleaseRegionsOf(HPS hps) {
    for (auto it = Regions().begin(); it != Regions().end();) {
        if (it->second.owner == hps)
            it = Regions().erase(it);
        else
            ++it;
    }
}

} // namespace kova::pm::gpi

using namespace kova::pm;
using kova::pm::gpi::RegionRecord;
using kova::pm::gpi::RequirePS;

namespace {

// Reports no rectangles as RGN_NULL, one as RGN_RECT, and more as RGN_COMPLEX.
LONG Complexity(const std::vector<RECTL>& rects) {
    if (rects.empty())
        return RGN_NULL;
    return rects.size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

// A region of this space, or nullptr after recording the error.
RegionRecord* RequireRegion(HPS hps, HRGN region, const char* call) {
    RegionRecord* r = gpi::LookupRegion(region);
    // A region owned by another space fails exactly like an unknown handle.
    if (!r || r->owner != hps) {
        std::string message = std::string(call) + ": invalid region";
        SetError(SEVERITY_ERROR, PMERR_INVALID_REGION, message.c_str());
        return nullptr;
    }
    return r;
}

} // namespace

HRGN GpiCreateRegion(HPS hps, LONG count, const RECTL* rects) {
    if (!RequirePS(hps, "GpiCreateRegion"))
        return 0;
    if (count < 0 || (count > 0 && !rects))
        return Fail<HRGN>(0, PMERR_INVALID_PARAMETER, "GpiCreateRegion: invalid rectangles");
    RegionRecord record;
    record.owner = hps;
    record.rects = RegionFromRects(rects, static_cast<size_t>(count));
    return gpi::AddRegion(std::move(record));
}

BOOL GpiDestroyRegion(HPS hps, HRGN region) {
    PresentationSpace* ps = RequirePS(hps, "GpiDestroyRegion");
    if (!ps || !RequireRegion(hps, region, "GpiDestroyRegion"))
        return FALSE;
    // A selected region cannot be destroyed, so it must be deselected first.
    if (ps->attrs.clipRegion == region)
        return Fail<BOOL>(FALSE, PMERR_INVALID_REGION, "GpiDestroyRegion: region is selected");
    gpi::RemoveRegion(region);
    return TRUE;
}

LONG GpiSetClipRegion(HPS hps, HRGN region, HRGN* previous) {
    PresentationSpace* ps = RequirePS(hps, "GpiSetClipRegion");
    if (!ps)
        return RGN_ERROR;
    // Region 0 removes the clip region, which means the whole window. That is one rectangle, hence
    // RGN_RECT.
    LONG complexity = RGN_RECT; // no region: the whole window
    if (region != 0) {
        RegionRecord* r = RequireRegion(hps, region, "GpiSetClipRegion");
        if (!r)
            return RGN_ERROR;
        complexity = Complexity(r->rects);
    }
    // *previous receives the old selection even when it equals the new one.
    if (previous)
        *previous = ps->attrs.clipRegion;
    ps->attrs.clipRegion = region;
    return complexity;
}

HRGN GpiQueryClipRegion(HPS hps) {
    PresentationSpace* ps = RequirePS(hps, "GpiQueryClipRegion");
    return ps ? ps->attrs.clipRegion : 0;
}

LONG GpiQueryRegionBox(HPS hps, HRGN region, RECTL* box) {
    if (!RequirePS(hps, "GpiQueryRegionBox"))
        return RGN_ERROR;
    RegionRecord* r = RequireRegion(hps, region, "GpiQueryRegionBox");
    if (!r)
        return RGN_ERROR;
    if (!box)
        return Fail<LONG>(RGN_ERROR, PMERR_INVALID_PARAMETER, "GpiQueryRegionBox: no record");
    *box = RegionBounds(r->rects);
    return Complexity(r->rects);
}

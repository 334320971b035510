#ifndef KOVA_PLATFORM_GPI_GPI_INTERNAL_H
#define KOVA_PLATFORM_GPI_GPI_INTERNAL_H

// Shared by the drawing sources only.

#include "platform/gpi/ps.h"
#include "platform/gpi/raster.h"

#include <vector>

namespace kova::pm::gpi {

// The live space, or nullptr after recording an invalid-space error naming `call`.
PresentationSpace* RequirePS(HPS hps, const char* call);

// The target of one drawing call: the window's buffer clipped to the window, the paint clip and
// the selected clip region. False when the window is gone (the call then draws nothing).
bool BeginDraw(PresentationSpace& ps, RasterTarget& target);
// Tells the window manager what changed.
void EndDraw(PresentationSpace& ps, RasterTarget& target);

struct RegionRecord {
    HPS owner = 0;
    std::vector<RECTL> rects; // disjoint
};
RegionRecord* LookupRegion(HRGN region);
HRGN AddRegion(RegionRecord record);
bool RemoveRegion(HRGN region);
// Frees every region the space still owns.
void ReleaseRegionsOf(HPS hps);

} // namespace kova::pm::gpi

#endif

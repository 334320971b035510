#ifndef KOVA_PLATFORM_GPI_REGION_H
#define KOVA_PLATFORM_GPI_REGION_H

// Regions as lists of disjoint half-open rectangles, in bands from the bottom up.

#include "platform/core/rect.h"
#include "platform/pm_base.h"

#include <cstddef>
#include <vector>

namespace kova::pm {

// The union of `count` rectangles (empty and inverted ones ignored) as disjoint rectangles.
std::vector<RECTL> RegionFromRects(const RECTL* rects, size_t count);

// The intersection of two disjoint rectangle lists (the result is disjoint too).
std::vector<RECTL> IntersectRegions(const std::vector<RECTL>& a, const std::vector<RECTL>& b);

// The bounding box ((0, 0, 0, 0) when empty).
RECTL RegionBounds(const std::vector<RECTL>& region);

} // namespace kova::pm

#endif

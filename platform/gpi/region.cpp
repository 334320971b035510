/*
 * Builds regions as lists of disjoint rectangles, intersects them and measures them. Union works
 * as a sweep: every distinct bottom and top edge cuts the plane into horizontal bands, each band
 * gets the merged x-intervals of the rectangles covering it, and identical adjacent bands fuse
 * into taller rectangles.
 */
#include "platform/gpi/region.h"

#include <algorithm>

namespace kova::pm {

std::vector<RECTL> RegionFromRects(const RECTL* rects, size_t count) {
    std::vector<RECTL> in;
    for (size_t i = 0; i < count; ++i)
        if (!RectEmpty(rects[i]))
            in.push_back(rects[i]);
    // Zero or one non-empty rectangle is already disjoint.
    if (in.size() <= 1)
        return in;

    std::vector<LONG> ys;
    for (const RECTL& r : in) {
        ys.push_back(r.yBottom);
        ys.push_back(r.yTop);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // Each band between consecutive edges gets the merged x-intervals of the rectangles spanning
    // it; bands with the same intervals as the band below grow that band's rectangles instead.
    std::vector<RECTL> out;
    std::vector<std::pair<LONG, LONG>> previous;
    size_t previousStart = 0;
    std::vector<std::pair<LONG, LONG>> intervals;
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
        LONG y0 = ys[b], y1 = ys[b + 1];
        intervals.clear();
        for (const RECTL& r : in)
            if (r.yBottom <= y0 && r.yTop >= y1)
                intervals.push_back({r.xLeft, r.xRight});
        std::sort(intervals.begin(), intervals.end());
        std::vector<std::pair<LONG, LONG>> merged;
        for (auto& iv : intervals) {
            // Touching intervals merge too, so [0,10) and [10,20) become [0,20).
            if (!merged.empty() && iv.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, iv.second);
            else
                merged.push_back(iv);
        }
        // The yTop check stops a band from joining rectangles across an empty band between them.
        // For example, (0,0,10,10) plus (0,10,10,20) gives one rectangle (0,0,10,20).
        bool touchesPrevious =
            !out.empty() && merged == previous && !merged.empty() && out.back().yTop == y0;
        if (touchesPrevious) {
            // Only the rectangles of the last band group start at previousStart, so only they
            // grow.
            for (size_t i = previousStart; i < out.size(); ++i)
                out[i].yTop = y1;
        } else {
            previousStart = out.size();
            for (auto& iv : merged)
                out.push_back(RECTL{iv.first, y0, iv.second, y1});
        }
        previous = std::move(merged);
    }
    return out;
}

std::vector<RECTL> IntersectRegions(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
    std::vector<RECTL> out;
    // Pieces taken from disjoint rectangles stay disjoint, so no re-merge is needed; the cost is
    // the product of the two sizes.
    for (const RECTL& ra : a)
        for (const RECTL& rb : b) {
            RECTL r = RectIntersect(ra, rb);
            if (!RectEmpty(r))
                out.push_back(r);
        }
    return out;
}

RECTL RegionBounds(const std::vector<RECTL>& region) {
    if (region.empty())
        return RECTL{0, 0, 0, 0};
    // Seeding from the first rectangle avoids sentinel extremes.
    RECTL b = region.front();
    for (const RECTL& r : region) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

} // namespace kova::pm

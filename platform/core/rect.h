#ifndef KOVA_PLATFORM_CORE_RECT_H
#define KOVA_PLATFORM_CORE_RECT_H

// Half-open rectangles (xRight and yTop excluded), as every part of the layer keeps them. Inline:
// each drawing call tests and clips a few of them.

#include "platform/pm_base.h"

#include <algorithm>

namespace kova::pm {

inline bool RectEmpty(const RECTL& r) {
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

// (0, 0, 0, 0) when they do not meet.
inline RECTL RectIntersect(const RECTL& a, const RECTL& b) {
    const RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
                  std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    return RectEmpty(r) ? RECTL{0, 0, 0, 0} : r;
}

// The bounding box of both; an empty one adds nothing.
inline RECTL RectUnion(const RECTL& a, const RECTL& b) {
    if (RectEmpty(a))
        return b;
    if (RectEmpty(b))
        return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

inline bool RectContains(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

} // namespace kova::pm

#endif

// One pixel buffer per top-level window: the backend's own picture of its surface where it
// offers one, else a buffer the top-level owns. Every window of the tree draws straight into it,
// clipped to its visible region; pixels a window loses to others are painted again through
// WM_PAINT when they are uncovered.

#include "platform/core/surface.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <cstring>

namespace kova::pm::core {
namespace {

bool Shows(const Window* w) {
    return (w->style & WS_VISIBLE) && !w->destroying && !(w->frame && w->frame->minimized);
}

bool Overlap(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

void CutAll(std::vector<RECTL>& region, const RECTL& cut) {
    if (RectEmpty(cut) ||
        std::none_of(region.begin(), region.end(), [&](const RECTL& r) { return Overlap(r, cut); }))
        return;
    std::vector<RECTL> next;
    next.reserve(region.size() + 3);
    for (const RECTL& r : region)
        SubtractRect(r, cut, next);
    region.swap(next);
}

void ClipAll(std::vector<RECTL>& region, const RECTL& bounds) {
    size_t kept = 0;
    for (const RECTL& r : region) {
        RECTL c = RectIntersect(r, bounds);
        if (!RectEmpty(c))
            region[kept++] = c;
    }
    region.resize(kept);
}

uint32_t BlankPixel(const Window* top) {
    return top->transparent ? kTransparent : kWhite;
}

// w's origin in its top-level's coordinates.
POINTL OriginInTop(const Window* w) {
    POINTL o{0, 0};
    while (w && !w->isDesktop) {
        const Window* p = Find(w->parent);
        if (!p || p->isDesktop)
            break;
        o.x += w->x;
        o.y += w->y;
        w = p;
    }
    return o;
}

Window* BufferOwner(Window* w) {
    if (w->isDesktop)
        return w;
    return TopLevelOf(w);
}

} // namespace

void SubtractRect(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out) {
    RECTL c = RectIntersect(r, cut);
    if (RectEmpty(c)) {
        out.push_back(r);
        return;
    }
    if (r.yTop > c.yTop)
        out.push_back(RECTL{r.xLeft, c.yTop, r.xRight, r.yTop});
    if (c.yBottom > r.yBottom)
        out.push_back(RECTL{r.xLeft, r.yBottom, r.xRight, c.yBottom});
    if (c.xLeft > r.xLeft)
        out.push_back(RECTL{r.xLeft, c.yBottom, c.xLeft, c.yTop});
    if (r.xRight > c.xRight)
        out.push_back(RECTL{c.xRight, c.yBottom, r.xRight, c.yTop});
}

WindowSurface TopPicture(Window* top) {
    if (!top || top->cx <= 0 || top->cy <= 0)
        return {};
    const size_t n = static_cast<size_t>(top->cx) * static_cast<size_t>(top->cy);
    if (top->isDesktop) {
        if (top->pixels.size() != n)
            return {};
        return WindowSurface{top->pixels.data(), top->cx, top->cy, top->cx};
    }
    // A transparent top-level keeps its own buffer: what it leaves undrawn must stay marked.
    Session& s = S();
    if (!top->transparent && top->surface && s.backend) {
        WindowSurface pic = s.backend->SurfacePicture(top->surface);
        if (pic.pixels && pic.width == top->cx && pic.height == top->cy) {
            if (!top->pictureReady) {
                // Fresh pixels read as white, or as what was drawn before the backend had them.
                for (LONG y = 0; y < pic.height; ++y) {
                    uint32_t* row = pic.pixels + static_cast<size_t>(y) * pic.stride;
                    if (top->pixels.size() == n)
                        std::memcpy(row, top->pixels.data() + static_cast<size_t>(y) * top->cx,
                                    static_cast<size_t>(top->cx) * sizeof(uint32_t));
                    else
                        std::fill(row, row + pic.width, kWhite);
                }
                top->pictureReady = true;
            }
            if (!top->pixels.empty())
                std::vector<uint32_t>().swap(top->pixels);
            return pic;
        }
    }
    if (n > kMaxBufferPixels)
        return {};
    if (top->pixels.size() != n) {
        top->pixels.assign(n, BlankPixel(top));
        top->pictureReady = false;
    }
    return WindowSurface{top->pixels.data(), top->cx, top->cy, top->cx};
}

void ResetTopPicture(Window* top) {
    top->pictureReady = false;
    if (!top->pixels.empty())
        top->pixels.assign(static_cast<size_t>(top->cx) * static_cast<size_t>(top->cy),
                           BlankPixel(top));
}

void VisibleRegion(Window* w, bool clipChildren, std::vector<RECTL>& out) {
    out.clear();
    if (w->isDesktop) {
        out.push_back(RECTL{0, 0, w->cx, w->cy});
        return;
    }
    if (!IsShowing(w) || w->destroying)
        return;
    out.push_back(RECTL{0, 0, w->cx, w->cy});
    if (clipChildren)
        for (HWND c : w->children)
            if (const Window* cw = Find(c); cw && Shows(cw) && !cw->transparent)
                CutAll(out, RECTL{cw->x, cw->y, cw->x + cw->cx, cw->y + cw->cy});
    // Walk up: each ancestor clips, and the opaque siblings above each level cover.
    const Window* cur = w;
    LONG dx = 0, dy = 0; // w's origin in cur's coordinates
    while (!out.empty()) {
        const Window* p = Find(cur->parent);
        if (!p || p->isDesktop)
            break;
        for (HWND sib : p->children) {
            if (sib == cur->hwnd)
                break;
            const Window* sw = Find(sib);
            if (!sw || !Shows(sw) || sw->transparent)
                continue;
            CutAll(out, RECTL{sw->x - cur->x - dx, sw->y - cur->y - dy,
                              sw->x + sw->cx - cur->x - dx, sw->y + sw->cy - cur->y - dy});
        }
        dx += cur->x;
        dy += cur->y;
        cur = p;
        ClipAll(out, RECTL{-dx, -dy, cur->cx - dx, cur->cy - dy});
    }
}

bool WindowView(Window* w, WindowSurface& view) {
    view = WindowSurface{};
    Window* top = BufferOwner(w);
    if (!top)
        return false;
    const WindowSurface pic = TopPicture(top);
    if (!pic.pixels)
        return false;
    const POINTL o = w == top ? POINTL{0, 0} : OriginInTop(w);
    // Row 0 of the view is w's top row; it may lie outside the buffer, but only rows and
    // columns of the visible region (always inside) are ever touched.
    const ptrdiff_t firstRow = static_cast<ptrdiff_t>(pic.height) - o.y - w->cy;
    view.pixels = pic.pixels + firstRow * pic.stride + o.x;
    view.width = w->cx;
    view.height = w->cy;
    view.stride = pic.stride;
    return true;
}

void FillVisible(Window* w, const RECTL& r, uint32_t color, bool clipChildren) {
    std::vector<RECTL> region;
    VisibleRegion(w, clipChildren, region);
    ClipAll(region, r);
    WindowSurface view;
    if (region.empty() || !WindowView(w, view))
        return;
    for (const RECTL& c : region) {
        for (LONG y = c.yBottom; y < c.yTop; ++y) {
            uint32_t* row = view.pixels + static_cast<ptrdiff_t>(view.height - 1 - y) * view.stride;
            std::fill(row + c.xLeft, row + c.xRight, color);
        }
        DamageWindow(w, c);
    }
}

void ExposeArea(Window* w, const RECTL& r) {
    if (w->transparent && !w->isDesktop) {
        // What shows through a transparent window is its parent's.
        if (Window* p = Find(w->parent))
            ExposeArea(p, RECTL{r.xLeft + w->x, r.yBottom + w->y, r.xRight + w->x, r.yTop + w->y});
        return;
    }
    if (w->isDesktop || !IsShowing(w))
        return;
    // Lost pixels read as a fresh window's until painted again.
    FillVisible(w, r, kWhite, false);
    InvalidateWindow(w, &r, true, false);
}

void ExposeInParent(Window* w, const RECTL& rectInParent) {
    Window* p = Find(w->parent);
    if (!p || p->isDesktop)
        return; // top-level windows are surfaces of their own
    ExposeArea(p, rectInParent);
}

} // namespace kova::pm::core

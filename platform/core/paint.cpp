// Update regions, WM_PAINT, paint and window spaces, WinFillRect/WinInvertRect/WinScrollWindow,
// and the composition of each top-level window's tree into the picture its surface presents.

#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"
#include "platform/gpi/ps_create.h"

#include <algorithm>
#include <cstring>

namespace kova::pm::core {
namespace {

// Keeps each window's update region as a list of non-overlapping rectangles, grows it through
// CollectInvalid (which also reaches descendants and transparent windows drawn over the area), and
// hands out WM_PAINT in PaintOrder order. Every window of a tree draws straight into its
// top-level's one buffer, so DamageWindow only records, on the top-level, a bounding rectangle of
// changed pixels. FlushDisplay first repaints frame decorations marked dirty, then presents each
// damaged top-level's area through the backend. AddUpdate keeps the list free of overlaps by
// subtracting each stored rectangle from the new one and appending what is left, dropping a
// rectangle that is already fully covered. Scrolling moves pixels inside the shared buffer and
// invalidates whatever could not be moved.
void AddUpdate(Window* w, const RECTL& r) {
    // Keep the list free of overlaps so its area and its bounding box stay exact.
    std::vector<RECTL> pieces{r};
    for (const RECTL& have : w->update) {
        std::vector<RECTL> next;
        for (const RECTL& p : pieces)
            SubtractRect(p, have, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    w->update.insert(w->update.end(), pieces.begin(), pieces.end());
}

RECTL Bounds(const std::vector<RECTL>& rects) {
    // Starts from an all-zero rectangle, so an empty list yields {0,0,0,0}.
    RECTL b{0, 0, 0, 0};
    for (const RECTL& r : rects)
        b = RectUnion(b, r);
    return b;
}

// `root`: w is where the invalidation starts; below it, a parent's loop reaches every
// transparent sibling that must paint again.
void CollectInvalid(Window* w, const RECTL& r, bool descendants, std::vector<HWND>& touched,
                    bool root = true) {
    // Clipped to the window's own box. An area outside it adds nothing and goes no deeper.
    RECTL c = RectIntersect(r, RECTL{0, 0, w->cx, w->cy});
    if (RectEmpty(c))
        return;
    AddUpdate(w, c);
    // A new invalidation makes the window reportable to a peek again.
    w->paintPeeked = false;
    // A frame redraws its decoration at the next flush.
    if (w->frame) {
        w->frame->decorDirty = true;
        S().flushNeeded = true;
    }
    touched.push_back(w->hwnd);
    // Windows share their top-level's buffer: a transparent window over what is painted again
    // must paint again too (over it), be it a child or a sibling above.
    if (Window* p = root ? Find(w->parent) : nullptr; p && !p->isDesktop)
        for (HWND sib : p->children) {
            // Only siblings listed before w are visited. Their rectangle is w's area moved into
            // parent coordinates, then into the sibling's own.
            if (sib == w->hwnd)
                break;
            Window* sw = Find(sib);
            if (!sw || !sw->transparent || !IsShowing(sw))
                continue;
            RECTL rs{c.xLeft + w->x - sw->x, c.yBottom + w->y - sw->y, c.xRight + w->x - sw->x,
                     c.yTop + w->y - sw->y};
            if (!RectEmpty(RectIntersect(rs, RECTL{0, 0, sw->cx, sw->cy})))
                CollectInvalid(sw, rs, true, touched);
        }
    for (HWND ch : w->children) {
        Window* cw = Find(ch);
        // Without `descendants`, transparent children are still reached, as they paint over their
        // parent.
        if (!cw || !IsShowing(cw) || (!descendants && !cw->transparent))
            continue;
        RECTL rc{c.xLeft - cw->x, c.yBottom - cw->y, c.xRight - cw->x, c.yTop - cw->y};
        CollectInvalid(cw, rc, true, touched, false);
    }
}

// Reused by NextPaintWindow on every call.
std::vector<HWND> paintOrder;

// Parents before children; transparent children after their opaque siblings, as they paint
// over whatever lies beneath them.
void PaintOrder(Window* w, std::vector<HWND>& out) {
    // A hidden window, or a minimised frame, drops its whole subtree from painting.
    if (!(w->style & WS_VISIBLE) || (w->frame && w->frame->minimized))
        return;
    out.push_back(w->hwnd);
    bool anyTransparent = false;
    for (HWND c : w->children)
        if (Window* cw = Find(c)) {
            if (cw->transparent)
                anyTransparent = true;
            else
                PaintOrder(cw, out);
        }
    if (anyTransparent)
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && cw->transparent)
                PaintOrder(cw, out);
}

} // namespace

void InvalidateWindow(Window* w, const RECTL* r, bool descendants, bool syncPaint) {
    if (!w || !IsShowing(w))
        return;
    RECTL area = r ? *r : RECTL{0, 0, w->cx, w->cy};
    // A transparent window first gives back the part of its ink (what it has drawn) inside the
    // area. The parent is filled white there and invalidated, and its CollectInvalid reaches this
    // window again. Ink is forgotten only when the area covers all of it.
    if (w->transparent)
        if (Window* p = Find(w->parent); p && !p->isDesktop) {
            // What it drew there must give way to what lies beneath: the parent paints there
            // again first (taking the window along), from white as a fresh window would.
            const RECTL gone = RectIntersect(area, w->ink);
            if (!RectEmpty(gone)) {
                if (area.xLeft <= w->ink.xLeft && area.yBottom <= w->ink.yBottom &&
                    area.xRight >= w->ink.xRight && area.yTop >= w->ink.yTop)
                    w->ink = RECTL{0, 0, 0, 0};
                const HWND self = w->hwnd;
                const RECTL under{gone.xLeft + w->x, gone.yBottom + w->y, gone.xRight + w->x,
                                  gone.yTop + w->y};
                FillVisible(p, under, kWhite);
                InvalidateWindow(p, &under, false, syncPaint);
                // Synchronous painting of the parent may have destroyed or hidden this window.
                if (!(w = Find(self)) || !IsShowing(w))
                    return;
            }
        }
    std::vector<HWND> touched;
    CollectInvalid(w, area, descendants, touched);
    if (!syncPaint)
        return;
    // With syncPaint, every touched CS_SYNCPAINT window that is showing, has pending update and is
    // not already in WM_PAINT is painted at once.
    for (HWND h : touched) {
        Window* t = Find(h);
        if (t && (t->cls.style & CS_SYNCPAINT) && t->inPaint == 0 && !t->update.empty() &&
            IsShowing(t))
            DeliverPaint(h);
    }
}

void ValidateAll(Window* w) {
    w->update.clear();
    w->paintPeeked = false;
}

void DamageWindow(Window* w, const RECTL& area) {
    // Map into the top-level window's coordinates, clipped by every ancestor on the way.
    RECTL r = RectIntersect(area, RECTL{0, 0, w->cx, w->cy});
    Window* cur = w;
    // Stops at a child of the desktop, so `cur` ends as the top-level whose buffer holds w, or as
    // the desktop itself. Example: a child at (10,20) in its top-level turns {0,0,5,5} into
    // {10,20,15,25}.
    while (!RectEmpty(r) && !cur->isDesktop) {
        Window* p = Find(cur->parent);
        if (!p || p->isDesktop)
            break;
        r = RECTL{r.xLeft + cur->x, r.yBottom + cur->y, r.xRight + cur->x, r.yTop + cur->y};
        r = RectIntersect(r, RECTL{0, 0, p->cx, p->cy});
        cur = p;
    }
    if (RectEmpty(r))
        return;
    cur->damaged = true;
    // The union keeps only one bounding rectangle per top-level.
    cur->damage = RectUnion(cur->damage, r);
    S().flushNeeded = true;
}

void DamageWhole(Window* w) {
    DamageWindow(w, RECTL{0, 0, w->cx, w->cy});
}

void FlushDisplay() {
    Session& s = S();
    // Without a backend or pending work, nothing is painted or presented.
    if (!s.backend || !s.flushNeeded)
        return;
    s.flushNeeded = false;
    // Frame decorations are the layer's own drawing, done before composing.
    std::vector<HWND> frames;
    // Handles are gathered first, then each is looked up again and must be showing before its
    // decoration is drawn.
    for (auto& [h, w] : s.windows)
        if (w->frame && w->frame->decorDirty)
            frames.push_back(h);
    for (HWND h : frames)
        if (Window* f = Find(h); f && IsShowing(f))
            PaintFrameDecor(f);
    Window* d = Find(s.desktop);
    if (!d)
        return;
    std::vector<Window*> tops{d};
    for (HWND c : d->children)
        if (Window* cw = Find(c))
            tops.push_back(cw);
    for (Window* t : tops) {
        // Only damaged top-levels with a surface are presented, and only within their damage
        // clipped to their size.
        if (!t->damaged || !t->surface)
            continue;
        t->damaged = false;
        RECTL area = RectIntersect(t->damage, RECTL{0, 0, t->cx, t->cy});
        t->damage = RECTL{0, 0, 0, 0};
        if (RectEmpty(area))
            continue;
        // Every window of the tree has drawn straight into the top-level's one buffer.
        WindowSurface pic = TopPicture(t);
        if (!pic.pixels)
            continue;
        // Pixels with any bit of the top byte set count as not drawn. The composed buffer is
        // rebuilt whenever the window's pixel count changes.
        if (t->transparent && !t->isDesktop) {
            // What a transparent top-level has not drawn shows as white.
            const size_t n = static_cast<size_t>(t->cx) * static_cast<size_t>(t->cy);
            if (t->composed.size() != n)
                t->composed.assign(n, kWhite);
            for (size_t i = 0; i < n; ++i)
                t->composed[i] = (pic.pixels[i] & 0xFF000000u) ? kWhite : pic.pixels[i];
            pic = WindowSurface{t->composed.data(), t->cx, t->cy, t->cx};
        }
        s.backend->Present(t->surface, pic, area);
        Trace("paint", "present %08x (%ld,%ld)-(%ld,%ld)", t->hwnd, (long)area.xLeft,
              (long)area.yBottom, (long)area.xRight, (long)area.yTop);
    }
}

// Returns the first window in paint order with pending update that is not inside WM_PAINT. A peek
// also skips windows it has already reported. Returns 0 when there is none.
HWND NextPaintWindow(bool forPeek) {
    Window* d = Find(S().desktop);
    if (!d)
        return 0;
    paintOrder.clear();
    PaintOrder(d, paintOrder);
    for (HWND h : paintOrder) {
        Window* w = Find(h);
        if (w && !w->update.empty() && !(forPeek && w->paintPeeked) && w->inPaint == 0)
            return h;
    }
    return 0;
}

MRESULT DeliverPaint(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    // A window marked for erasing gets WM_ERASEBACKGROUND with a space and the update bounds, or
    // its whole box when nothing is pending. A nonzero reply fills that rectangle white.
    if (w->needErase) {
        w->needErase = false;
        RECTL rect = w->update.empty() ? RECTL{0, 0, w->cx, w->cy} : Bounds(w->update);
        HPS hps = CreateWindowPS(hwnd, nullptr, 0);
        MRESULT erase = Send(hwnd, WM_ERASEBACKGROUND, static_cast<MPARAM>(hps), MPFROMP(&rect));
        if (hps)
            DestroyWindowPS(hps);
        if (!(w = Find(hwnd)))
            return 0;
        if (erase)
            FillVisible(w, rect, kWhite);
    }
    // inPaint is held around WM_PAINT. WinBeginPaint takes the update region as its clip only
    // while it is set, and NextPaintWindow skips such windows.
    ++w->inPaint;
    Trace("paint", "WM_PAINT %08x", hwnd);
    MRESULT r = Send(hwnd, WM_PAINT, 0, 0);
    if ((w = Find(hwnd)))
        --w->inPaint;
    return r;
}

void PaintSync(HWND hwnd) {
    DeliverPaint(hwnd);
}

void ComposeWindow(Window* w, std::vector<uint32_t>& out) {
    FlushDisplay();
    // Rows are written top row first, with any part outside the top-level left white.
    out.assign(static_cast<size_t>(w->cx) * static_cast<size_t>(w->cy), kWhite);
    if (w->cx <= 0 || w->cy <= 0)
        return;
    // w's rectangle of its top-level's buffer: w with whatever shows over it.
    WindowSurface view;
    Window* top = w->isDesktop ? w : TopLevelOf(w);
    if (!top || !WindowView(w, view))
        return;
    LONG ox = 0, oy = 0; // w's origin in the buffer
    // Sums positions up to the top-level to find w's origin in the buffer.
    for (const Window* c = w; c != top; c = Find(c->parent)) {
        ox += c->x;
        oy += c->y;
    }
    const RECTL inside =
        RectIntersect(RECTL{0, 0, w->cx, w->cy}, RECTL{-ox, -oy, top->cx - ox, top->cy - oy});
    for (LONG y = inside.yBottom; y < inside.yTop; ++y) {
        // The buffer's rows run top-down, so coordinate y maps to row height-1-y.
        const uint32_t* src =
            view.pixels + static_cast<ptrdiff_t>(view.height - 1 - y) * view.stride;
        uint32_t* dst = out.data() + static_cast<size_t>(w->cy - 1 - y) * w->cx;
        for (LONG x = inside.xLeft; x < inside.xRight; ++x)
            dst[x] = (src[x] & 0xFF000000u) ? kWhite : src[x];
    }
}

} // namespace kova::pm::core

using namespace kova::pm;
using namespace kova::pm::core;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL descendants) {
    Window* w = FindOrFail(hwnd, "WinInvalidateRect");
    if (!w)
        return FALSE;
    InvalidateWindow(w, rect, descendants != FALSE);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* rect, BOOL descendants) {
    Window* w = FindOrFail(hwnd, "WinValidateRect");
    if (!w)
        return FALSE;
    // A null rectangle clears everything; otherwise the rectangle is subtracted piece by piece.
    if (!rect) {
        ValidateAll(w);
    } else {
        std::vector<RECTL> kept;
        for (const RECTL& r : w->update)
            SubtractRect(r, *rect, kept);
        w->update.swap(kept);
    }
    if (descendants)
        for (HWND c : w->children) {
            Window* cw = Find(c);
            if (!cw)
                continue;
            if (rect) {
                // The rectangle is moved into each child's coordinates for the recursive call.
                RECTL rc{rect->xLeft - cw->x, rect->yBottom - cw->y, rect->xRight - cw->x,
                         rect->yTop - cw->y};
                WinValidateRect(c, &rc, TRUE);
            } else {
                WinValidateRect(c, nullptr, TRUE);
            }
        }
    return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, RECTL* rect) {
    Window* w = FindOrFail(hwnd, "WinQueryUpdateRect");
    if (!w)
        return FALSE;
    // Written even when empty, as {0,0,0,0}; the result alone says whether an update is pending.
    if (rect)
        *rect = Bounds(w->update);
    return w->update.empty() ? FALSE : TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
    Window* w = FindOrFail(hwnd, "WinUpdateWindow");
    if (!w)
        return FALSE;
    // Paints w's own subtree in paint order, synchronously, then presents the result.
    std::vector<HWND> order;
    PaintOrder(w, order);
    for (HWND h : order) {
        Window* x = Find(h);
        if (x && !x->update.empty() && x->inPaint == 0 && IsShowing(x))
            DeliverPaint(h);
    }
    FlushDisplay();
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, RECTL* rect) {
    Session& s = S();
    Window* w = FindOrFail(hwnd, "WinBeginPaint");
    if (!w)
        return 0;
    std::vector<RECTL> clip;
    // Outside a WM_PAINT delivered by DeliverPaint, the clip is a single empty rectangle and
    // `rect` reports zeros, though the update region is still cleared.
    if (w->inPaint > 0)
        clip = w->update;
    const RECTL bounds = Bounds(clip);
    ValidateAll(w);
    if (clip.empty())
        clip.push_back(RECTL{0, 0, 0, 0});
    HPS hps = CreateWindowPS(w->hwnd, clip.data(), clip.size());
    if (!hps)
        return Fail<HPS>(0, PMERR_INVALID_HWND, "WinBeginPaint: cannot make a space");
    if (rect)
        *rect = bounds;
    // Recorded so that WinEndPaint accepts only spaces made here.
    s.paintSpaces[hps] = w->hwnd;
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    Session& s = S();
    auto it = s.paintSpaces.find(hps);
    if (it == s.paintSpaces.end())
        return Fail(FALSE, PMERR_INVALID_HPS, "WinEndPaint: not a paint space");
    s.paintSpaces.erase(it);
    DestroyWindowPS(hps);
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    if (hwnd == 0)
        return Fail<HPS>(0, PMERR_INVALID_HWND, "WinGetPS: no window");
    Window* w = FindOrFail(hwnd, "WinGetPS");
    if (!w)
        return 0;
    HPS hps = CreateWindowPS(w->hwnd, nullptr, 0);
    if (!hps)
        return Fail<HPS>(0, PMERR_INVALID_HWND, "WinGetPS: cannot make a space");
    return hps;
}

BOOL WinReleasePS(HPS hps) {
    Session& s = S();
    // Also forgets a paint space, so one released this way cannot then be ended.
    s.paintSpaces.erase(hps);
    if (!DestroyWindowPS(hps))
        return Fail(FALSE, PMERR_INVALID_HPS, "WinReleasePS: invalid presentation space");
    return TRUE;
}

namespace {

BOOL FillWithMix(HPS hps, const RECTL* rect, LONG color, LONG mix, const char* call) {
    if (!WindowOfPS(hps)) {
        std::string m = std::string(call) + ": invalid presentation space";
        return Fail(FALSE, PMERR_INVALID_HPS, m.c_str());
    }
    if (!rect) {
        std::string m = std::string(call) + ": no rectangle";
        return Fail(FALSE, PMERR_INVALID_PARAMETER, m.c_str());
    }
    // An empty rectangle succeeds without drawing.
    if (RectEmpty(*rect))
        return TRUE;
    // Colour, mix and line type are restored afterwards, so the caller's space is left as it was.
    const LONG saved = GpiSavePS(hps);
    if (saved <= 0)
        return FALSE;
    // An invert with the default colour leaves the space's colour alone.
    if (color != CLR_DEFAULT || mix != FM_INVERT)
        GpiSetColor(hps, color);
    GpiSetMix(hps, mix);
    GpiSetLineType(hps, LINETYPE_SOLID);
    const POINTL a{rect->xLeft, rect->yBottom};
    // GpiBox includes both corners, so the exclusive right and top edges are brought in by one.
    const POINTL b{rect->xRight - 1, rect->yTop - 1};
    GpiMove(hps, &a);
    const LONG r = GpiBox(hps, DRO_FILL, &b, 0, 0);
    GpiRestorePS(hps, saved);
    return r != GPI_ERROR ? TRUE : FALSE;
}

} // namespace

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color) {
    return FillWithMix(hps, rect, color, FM_OVERPAINT, "WinFillRect");
}

BOOL WinInvertRect(HPS hps, const RECTL* rect) {
    return FillWithMix(hps, rect, CLR_DEFAULT, FM_INVERT, "WinInvertRect");
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* scroll, const RECTL* clip, HRGN,
                     RECTL* update, ULONG flags) {
    Window* w = FindOrFail(hwnd, "WinScrollWindow");
    if (!w)
        return RGN_ERROR;
    // Only the low 16 bits of each offset count, as signed values.
    dx = static_cast<SHORT>(dx);
    dy = static_cast<SHORT>(dy);
    const RECTL whole{0, 0, w->cx, w->cy};
    // The scrolled area is the rectangle (or the whole window) clipped to the window, then to
    // `clip`. Example: area {0,0,100,100}, dy=10 gives dst {0,10,100,100} and uncovered
    // {0,0,100,10}.
    RECTL area = scroll ? RectIntersect(*scroll, whole) : whole;
    if (clip)
        area = RectIntersect(area, *clip);
    if (update)
        *update = RECTL{0, 0, 0, 0};
    if (RectEmpty(area))
        return RGN_NULL;
    // Pixels move inside `area`: destination = (area moved) ∩ area.
    RECTL dst = RectIntersect(
        RECTL{area.xLeft + dx, area.yBottom + dy, area.xRight + dx, area.yTop + dy}, area);
    // Inside the shared buffer only pixels seen both where they come from and where they go
    // can move; the rest of the destination is painted again.
    std::vector<RECTL> lost;
    if (!RectEmpty(dst)) {
        std::vector<RECTL> visible;
        VisibleRegion(w, true, visible);
        std::vector<RECTL> moved;
        // Every pairing of visible rectangles yields the part of the destination whose source
        // pixels were also visible.
        for (const RECTL& to : visible)
            for (const RECTL& from : visible) {
                RECTL m =
                    RectIntersect(RectIntersect(to, dst), RECTL{from.xLeft + dx, from.yBottom + dy,
                                                                from.xRight + dx, from.yTop + dy});
                if (!RectEmpty(m))
                    moved.push_back(m);
            }
        WindowSurface view;
        if (!moved.empty() && WindowView(w, view)) {
            // Sources first, into a copy: a source may be another rectangle's destination.
            RECTL b{0, 0, 0, 0};
            for (const RECTL& m : moved)
                b = RectUnion(b, m);
            const LONG bw = b.xRight - b.xLeft;
            std::vector<uint32_t> copy(static_cast<size_t>(bw) * (b.yTop - b.yBottom));
            auto row = [&](LONG y) {
                // Maps a y-up coordinate to its row in the top-down buffer.
                return view.pixels + static_cast<ptrdiff_t>(view.height - 1 - y) * view.stride;
            };
            for (const RECTL& m : moved)
                for (LONG y = m.yBottom; y < m.yTop; ++y)
                    std::memcpy(copy.data() + static_cast<size_t>(y - b.yBottom) * bw +
                                    (m.xLeft - b.xLeft),
                                row(y - dy) + (m.xLeft - dx),
                                static_cast<size_t>(m.xRight - m.xLeft) * sizeof(uint32_t));
            for (const RECTL& m : moved)
                for (LONG y = m.yBottom; y < m.yTop; ++y)
                    std::memcpy(row(y) + m.xLeft,
                                copy.data() + static_cast<size_t>(y - b.yBottom) * bw +
                                    (m.xLeft - b.xLeft),
                                static_cast<size_t>(m.xRight - m.xLeft) * sizeof(uint32_t));
        } else {
            // Without a view, nothing moves and the whole destination is painted again.
            moved.clear();
        }
        // Lost is the destination minus what was really moved; it is always invalidated below.
        lost.push_back(dst);
        for (const RECTL& m : moved) {
            std::vector<RECTL> next;
            for (const RECTL& r : lost)
                SubtractRect(r, m, next);
            lost.swap(next);
        }
    }
    DamageWindow(w, area);
    std::vector<RECTL> uncovered;
    // Uncovered is what the scroll leaves behind. Its bounds go to `update`, and its count decides
    // the result: none RGN_NULL, one RGN_RECT, more RGN_COMPLEX.
    SubtractRect(area, dst, uncovered);
    const RECTL bounds = Bounds(uncovered);
    if (update)
        *update = bounds;
    if (flags & SW_SCROLLCHILDREN) {
        // A copy is iterated, as moving windows can change the child list.
        std::vector<HWND> kids = w->children;
        for (HWND c : kids)
            if (Window* cw = Find(c);
                cw && !RectEmpty(
                          RectIntersect(area, RECTL{cw->x, cw->y, cw->x + cw->cx, cw->y + cw->cy})))
                WinSetWindowPos(c, 0, cw->x + dx, cw->y + dy, 0, 0, SWP_MOVE);
    }
    if ((flags & SW_INVALIDATERGN) && (w = Find(hwnd)))
        for (const RECTL& r : uncovered)
            InvalidateWindow(w, &r, false);
    // Looked up again, since moving children may have destroyed the window.
    if ((w = Find(hwnd))) {
        for (const RECTL& r : lost)
            InvalidateWindow(w, &r, false);
        // Transparent children show the moved pixels beneath them: they paint over them again.
        if (!(flags & SW_SCROLLCHILDREN))
            for (HWND c : std::vector<HWND>(w->children))
                if (Window* cw = Find(c); cw && cw->transparent && IsShowing(cw)) {
                    const RECTL r{area.xLeft - cw->x, area.yBottom - cw->y, area.xRight - cw->x,
                                  area.yTop - cw->y};
                    InvalidateWindow(cw, &r, false);
                }
    }
    if (uncovered.empty())
        return RGN_NULL;
    return uncovered.size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

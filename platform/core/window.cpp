// Windows: creation, destruction, relations, z-order, geometry, text, words, presentation
// parameters, enabling, showing and subclassing.

#include "platform/core/classes.h"
#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kova::pm::core {
namespace {

// Widths and heights are kept within 0..32767.
constexpr LONG kMaxExtent = 32767;

// Hooks of predefined classes by number, filled by RegisterPredefinedClass and never freed.
std::map<ULONG, PredefinedClass>& predefinedClasses() {
    static auto* m = new std::map<ULONG, PredefinedClass>;
    return *m;
}

LONG ClampExtent(LONG v) {
    return std::clamp<LONG>(v, 0, kMaxExtent);
}

// Removes w from its parent's z-order list; with no parent found nothing happens.
void Unlink(Window* w) {
    if (Window* p = Find(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
}

// Inserts w among parent's children per `behind` (HWND_TOP, HWND_BOTTOM or a sibling).
void LinkZ(Window* parent, Window* w, HWND behind) {
    // The front of the list is the top. w is removed first, so relinking never duplicates it. A
    // behind sibling that is not found drops w to the bottom. For example, [A,B,C] with behind B
    // gives [A,B,w,C].
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    if (behind == HWND_TOP) {
        c.insert(c.begin(), w->hwnd);
        return;
    }
    if (behind != HWND_BOTTOM) {
        auto it = std::find(c.begin(), c.end(), behind);
        if (it != c.end()) {
            c.insert(it + 1, w->hwnd);
            return;
        }
    }
    c.push_back(w->hwnd);
}

// Pre-order, each window before its descendants; WinDestroyWindow walks the list backwards to
// remove children before parents.
void CollectSubtree(Window* w, std::vector<HWND>& out) {
    out.push_back(w->hwnd);
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            CollectSubtree(cw, out);
}

// Records the desktop origin of each CS_MOVENOTIFY window in the subtree before a move, so
// WinSetWindowPos can send WM_MOVE only to those whose origin really changed.
void CollectMoveNotify(Window* w, std::vector<std::pair<HWND, POINTL>>& out) {
    if (w->cls.style & CS_MOVENOTIFY)
        out.emplace_back(w->hwnd, DesktopOrigin(w));
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            CollectMoveNotify(cw, out);
}

// A window that is shown, or made, reads as a fresh one where it will paint: it starts white
// (a transparent one shows what lies beneath).
void BlankShown(Window* w) {
    if (!w->transparent && !w->isDesktop && IsShowing(w))
        FillVisible(w, RECTL{0, 0, w->cx, w->cy}, kWhite, false);
}

// w's rectangle in its parent's coordinates.
RECTL ParentRect(const Window* w) {
    return RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
}

// Accepts "<size>.<face>[.attribute…]" within the first bytes characters: a positive decimal size,
// a dot, and a face that stays non-empty after trailing bold, italic, underscore or strikeout
// pieces are dropped (in any case). "10.Helv.Bold" passes, while "10.Bold", "0.Helv" and "Helv"
// fail. It only validates; the caller stores the string as given.
bool ParsePresFont(const char* text, ULONG bytes) {
    if (!text || bytes == 0)
        return false;
    std::string s(text, strnlen(text, bytes));
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    if (i == 0 || i >= s.size() || s[i] != '.')
        return false;
    if (std::atol(s.substr(0, i).c_str()) <= 0)
        return false;
    std::string rest = s.substr(i + 1);
    // Trailing attribute names do not count towards the face.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = rest.find('.', start);
        parts.push_back(
            rest.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    auto isAttr = [](std::string p) {
        for (auto& ch : p)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return p == "bold" || p == "italic" || p == "underscore" || p == "strikeout";
    };
    while (!parts.empty() && isAttr(parts.back()))
        parts.pop_back();
    std::string face;
    for (size_t k = 0; k < parts.size(); ++k)
        face += (k ? "." : "") + parts[k];
    return !face.empty();
}

} // namespace

void ResizeBuffer(Window* w) {
    // Only top-levels hold pixels, and only until the backend offers a picture of their surface.
    if (!w->isDesktop)
        ResetTopPicture(w);
}

// Adds x and y up the parent chain until the desktop; the desktop itself gives (0,0), and a broken
// chain stops where the parent is missing. A child at (10,5) in a frame at (100,200) gives
// (110,205).
POINTL DesktopOrigin(const Window* w) {
    POINTL p{0, 0};
    while (w && !w->isDesktop) {
        p.x += w->x;
        p.y += w->y;
        w = Find(w->parent);
    }
    return p;
}

RECTL DesktopRect(const Window* w) {
    POINTL o = DesktopOrigin(w);
    return RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
}

// Showing needs WS_VISIBLE on every window up to and including the desktop and no minimized frame
// on the way; a chain that never reaches the desktop is not showing.
bool IsShowing(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (w->frame && w->frame->minimized)
            return false;
        if (w->isDesktop)
            return true;
        w = Find(w->parent);
    }
    return false;
}

// Any disabled window in the chain disables; a chain ending without a disabled window counts as
// enabled.
bool IsEnabledChain(const Window* w) {
    while (w) {
        if (w->style & WS_DISABLED)
            return false;
        w = Find(w->parent);
    }
    return true;
}

// The ancestor whose parent is the desktop (w itself for a top-level); null for the desktop or a
// chain that does not reach it.
Window* TopLevelOf(Window* w) {
    while (w && !w->isDesktop) {
        Window* p = Find(w->parent);
        if (p && p->isDesktop)
            return w;
        w = p;
    }
    return nullptr;
}

// A window counts as its own descendant; HWND_DESKTOP is accepted as the ancestor.
bool IsDescendant(const Window* w, HWND ancestor) {
    ancestor = Resolve(ancestor);
    while (w) {
        if (w->hwnd == ancestor)
            return true;
        w = Find(w->parent);
    }
    return false;
}

bool IsFrame(const Window* w) {
    return w && w->frame != nullptr;
}

// Raises surfaces from the back of the desktop's child list to the front, so the topmost window is
// raised last and the backend's stacking matches the z-order.
void SyncSurfaceOrder() {
    Session& s = S();
    Window* d = Find(s.desktop);
    if (!d || !s.backend)
        return;
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
        if (Window* w = Find(*it))
            if (w->surface)
                s.backend->RaiseSurface(w->surface);
}

// Calls the backend only when the showing state differs from surfaceShown, which mirrors what the
// backend was last told.
void UpdateSurfaceVisibility(Window* top) {
    Session& s = S();
    if (!top || !top->surface || !s.backend)
        return;
    const bool show = IsShowing(top);
    if (show == top->surfaceShown)
        return;
    top->surfaceShown = show;
    if (show) {
        // Presented with the rest of the screen once its windows have painted.
        DamageWhole(top);
        s.backend->ShowSurface(top->surface);
    } else {
        s.backend->HideSurface(top->surface);
    }
}

// Moves and/or resizes without sending messages; callers send WM_SIZE and WM_MOVE. Extents are
// clamped, and a size change trims the update region to the new window. A window with its own
// surface has the surface resized and moved and its whole tree repainted. Any other window exposes
// both its old and new rectangles in its parent. A resized frame marks its decoration for the next
// flush.
void SetGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool move, bool size) {
    Window* w = Find(hwnd);
    if (!w || w->isDesktop)
        return;
    const RECTL before = ParentRect(w);
    if (move) {
        w->x = x;
        w->y = y;
    }
    bool resized = false;
    if (size) {
        cx = ClampExtent(cx);
        cy = ClampExtent(cy);
        if (cx != w->cx || cy != w->cy) {
            w->cx = cx;
            w->cy = cy;
            ResizeBuffer(w);
            resized = true;
            // The update region cannot reach outside the window.
            RECTL whole{0, 0, w->cx, w->cy};
            std::vector<RECTL> kept;
            for (const RECTL& r : w->update) {
                RECTL c = RectIntersect(r, whole);
                if (!RectEmpty(c))
                    kept.push_back(c);
            }
            w->update.swap(kept);
        }
    }
    Session& s = S();
    if (w->surface && s.backend) {
        if (resized) {
            s.backend->ResizeSurface(w->surface, w->cx, w->cy);
            // The buffer starts anew: the whole tree paints again.
            ResetTopPicture(w);
            DamageWhole(w);
            ExposeArea(w, RECTL{0, 0, w->cx, w->cy});
        }
        if (move || resized)
            s.backend->MoveSurface(w->surface, w->x, w->y);
    } else if (move || resized) {
        // Pixels do not travel with a window: what it uncovered and where it is now paint again.
        ExposeInParent(w, before);
        ExposeInParent(w, ParentRect(w));
    }
    if (resized && w->frame) {
        w->frame->decorDirty = true;
        S().flushNeeded = true;
    }
}

// Works on a copy, since each destruction unlinks the window from the desktop's list.
void DestroyAllWindows() {
    Session& s = S();
    Window* d = Find(s.desktop);
    if (!d)
        return;
    std::vector<HWND> tops = d->children;
    for (HWND h : tops)
        WinDestroyWindow(h);
}

} // namespace kova::pm::core

namespace kova::pm {

// The class's wheel hook; null for number 0 or an unregistered class.
void (*core::PredefinedWheel(ULONG number))(HWND, LONG) {
    if (!number)
        return nullptr;
    auto& table = core::predefinedClasses();
    auto it = table.find(number);
    return it == table.end() ? nullptr : it->second.wheel;
}

// Replaces an earlier entry of the same number. Windows created later take their procedure and
// class style from it, and its other hooks are looked up each time they are used.
void RegisterPredefinedClass(ULONG number, const PredefinedClass& cls) {
    core::predefinedClasses()[number] = cls;
}

void SetMenuBarHeightQuery(LONG (*query)(HWND menu, LONG width)) {
    core::S().menuBarHeight = query;
}

} // namespace kova::pm

using namespace kova::pm;
using namespace kova::pm::core;

// Requires a queue, a live parent not being destroyed, a live owner when one is given, and a
// class. For a predefined number, frames get FrameProc; other classes get the registered
// procedure, or WinDefWindowProc without one. Names are looked up among program classes. The
// window enters the map and z-order before WM_CREATE, so its handle works inside the handler. Any
// later message may destroy it, so the pointer is looked up again after each one.
HWND WinCreateWindow(HWND parent, CLASS cls, const char* text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND behind, ULONG id, void* ctlData, void* presParams) {
    Session& s = S();
    if (!HasQueue())
        return Fail<HWND>(0, PMERR_NO_MSG_QUEUE, "WinCreateWindow: no message queue");
    Window* p = FindOrFail(parent, "WinCreateWindow");
    if (!p || p->destroying)
        return 0;
    if (owner && !Find(owner))
        return Fail<HWND>(0, PMERR_INVALID_HWND, "WinCreateWindow: invalid owner window");
    ClassInfo info;
    if (!cls)
        return Fail<HWND>(0, PMERR_INVALID_CLASS, "WinCreateWindow: no window class");
    if (ULONG n = PredefinedClassNumber(cls)) {
        info.predefined = n;
        info.name = "#" + std::to_string(n);
        if (n == PredefinedClassNumber(WC_FRAME)) {
            info.proc = FrameProc;
        } else {
            auto& table = predefinedClasses();
            auto it = table.find(n);
            if (it != table.end()) {
                info.proc = it->second.proc;
                info.style = it->second.classStyle;
            }
            if (!info.proc)
                info.proc = WinDefWindowProc;
        }
    } else {
        auto it = s.classes.find(cls);
        if (it == s.classes.end())
            return Fail<HWND>(0, PMERR_INVALID_CLASS, "WinCreateWindow: unknown window class");
        info = it->second;
    }

    auto win = std::make_unique<Window>();
    Window* w = win.get();
    w->hwnd = IssueHandle();
    w->parent = p->hwnd;
    w->owner = owner ? Resolve(owner) : 0;
    // Only the low 16 bits of id are kept: 0x10005 becomes 5.
    w->id = static_cast<USHORT>(id & 0xFFFF);
    w->cls = info;
    w->proc = info.proc;
    w->style = style;
    w->text = text ? text : "";
    w->x = x;
    w->y = y;
    w->cx = ClampExtent(cx);
    w->cy = ClampExtent(cy);
    // Statics never take hits; group boxes and foreground frames also draw transparently.
    if (info.predefined == PredefinedClassNumber(WC_STATIC)) {
        w->hitTransparent = true;
        const ULONG kind = style & SS_KINDMASK;
        w->transparent = kind == SS_GROUPBOX || kind == SS_FGNDFRAME;
    }
    if (info.predefined == PredefinedClassNumber(WC_FRAME))
        w->frame = std::make_unique<FrameState>();
    ResizeBuffer(w);
    s.windows.emplace(w->hwnd, std::move(win));
    LinkZ(p, w, behind == HWND_TOP ? HWND_TOP : behind);
    const HWND hwnd = w->hwnd;

    // Only children of the desktop get a backend surface: Frame kind for frames, Unmanaged for the
    // rest. Frames and windows with text get a title, and the stacking is synced.
    if (p->isDesktop && s.backend) {
        const auto kind = info.predefined == PredefinedClassNumber(WC_FRAME)
                              ? display::SurfaceKind::Frame
                              : display::SurfaceKind::Unmanaged;
        w->surface = s.backend->CreateSurface(kind, RECTL{x, y, x + w->cx, y + w->cy});
        if (w->frame || !w->text.empty())
            s.backend->SetTitle(w->surface, w->text.c_str());
        SyncSurfaceOrder();
    }
    Trace("queue", "create %08x parent %08x class %s id %u", hwnd, p->hwnd, info.name.c_str(),
          unsigned(w->id));

    CREATEINFO ci{};
    ci.cb = sizeof ci;
    ci.hwndParent = p->hwnd;
    ci.hwndOwner = w->owner;
    ci.hwndInsertBehind = behind;
    ci.pszClass = cls;
    ci.pszText = text;
    ci.flStyle = style;
    ci.x = x;
    ci.y = y;
    ci.cx = cx;
    ci.cy = cy;
    ci.id = id;
    ci.pCtlData = ctlData;
    ci.pPresParams = presParams;
    // Any nonzero WM_CREATE result refuses creation and destroys the half-made window.
    if (Send(hwnd, WM_CREATE, MPFROMP(ctlData), MPFROMP(&ci)) != 0) {
        WinDestroyWindow(hwnd);
        return Fail<HWND>(0, PMERR_CREATION_REFUSED, "WinCreateWindow: WM_CREATE refused");
    }
    w = Find(hwnd);
    if (!w)
        return Fail<HWND>(0, PMERR_CREATION_REFUSED, "WinCreateWindow: destroyed during creation");
    // WM_SIZE goes from (0,0) to the size unless both extents are zero.
    if (w->cx != 0 || w->cy != 0) {
        Send(hwnd, WM_SIZE, MP2(0, 0), MP2(w->cx, w->cy));
        w = Find(hwnd);
        if (!w)
            return 0;
    }
    // A menu bar (FID_MENU) created in a frame makes the frame lay out again.
    if (Window* pw = Find(w->parent); pw && pw->frame && w->id == FID_MENU) {
        LayoutFrame(pw->hwnd);
        if (!(w = Find(hwnd)))
            return 0;
    }
    // A window created with WS_VISIBLE shows its surface now.
    if (w->surface)
        UpdateSurfaceVisibility(w);
    // A showing window starts white, with all of it to paint.
    if (Find(hwnd) && IsShowing(w)) {
        BlankShown(w);
        InvalidateWindow(w, nullptr, true);
    }
    return hwnd;
}

// The whole subtree is marked destroying first, so WinIsWindow answers FALSE for it, no window can
// be created under it, and its frames' system menus close. Focus, capture and activation are then
// moved off it, WM_DESTROY is sent parent-first, and the windows are removed child-first.
BOOL WinDestroyWindow(HWND hwnd) {
    Session& s = S();
    if (hwnd == 0 || hwnd == HWND_DESKTOP)
        return Fail(FALSE, PMERR_INVALID_HWND, "WinDestroyWindow: no window");
    Window* w = Find(hwnd);
    if (!w || w->isDesktop || w->destroying)
        return Fail(FALSE, PMERR_INVALID_HWND, "WinDestroyWindow: invalid window handle");

    std::vector<HWND> all;
    CollectSubtree(w, all);
    for (HWND h : all)
        if (Window* x = Find(h)) {
            x->destroying = true;
            if (x->frame)
                CloseSystemMenuOf(h);
        }

    // Focus, capture and activation leave the doomed windows first.
    Window* top = TopLevelOf(w);
    // Because a top-level's only ancestor is the desktop, this holds only when hwnd is the active
    // top-level itself; destroying a child keeps the activation.
    const bool wasActive = top && s.active == top->hwnd && IsDescendant(top, hwnd);
    if (s.capture && IsDescendant(Find(s.capture), hwnd))
        s.capture = 0;
    // FocusLeaving(w) runs while every doomed window still exists.
    if (s.focus && IsDescendant(Find(s.focus), hwnd))
        FocusLeaving(w);
    if (wasActive) {
        s.active = 0;
        HWND next = 0;
        // Activation passes to the topmost frame among the desktop's children that is not being
        // destroyed, is showing and is enabled.
        if (Window* d = Find(s.desktop))
            for (HWND c : d->children) {
                Window* cw = Find(c);
                if (cw && !cw->destroying && cw->frame && IsShowing(cw) && IsEnabledChain(cw)) {
                    next = c;
                    break;
                }
            }
        if (next)
            Activate(next, true);
    }

    // Pre-order, so each parent gets WM_DESTROY before its children, while all of them are still
    // linked.
    for (HWND h : all)
        if (Find(h))
            Send(h, WM_DESTROY, 0, 0);

    // Removal: children before their parents so that every lookup on the way stays valid.
    std::vector<std::unique_ptr<Window>> doomed;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* x = Find(*it);
        if (!x)
            continue;
        // Children created during WM_DESTROY go the ordinary way first.
        const std::vector<HWND> kids = x->children;
        for (HWND c : kids)
            if (std::find(all.begin(), all.end(), c) == all.end())
                WinDestroyWindow(c);
        if (!(x = Find(*it)))
            continue;
        // The class's per-window state hook runs before removal; it may destroy windows, hence the
        // fresh lookup after it.
        if (x->cls.predefined) {
            auto& table = predefinedClasses();
            auto ct = table.find(x->cls.predefined);
            if (ct != table.end() && ct->second.destroyState)
                ct->second.destroyState(x->hwnd);
        }
        x = Find(*it);
        if (!x)
            continue;
        // Posted messages and timers for the handle are dropped so none reaches a removed window.
        DropMessagesFor(x->hwnd);
        DropTimersFor(x->hwnd);
        if (s.focus == x->hwnd)
            s.focus = 0;
        if (s.capture == x->hwnd)
            s.capture = 0;
        if (s.active == x->hwnd)
            s.active = 0;
        if (x->surface && s.backend)
            s.backend->DestroySurface(x->surface);
        // Only the root of the destroyed tree exposes what it covered, and only when it was
        // visible and drew into an ancestor's buffer; its descendants lay inside that area.
        const bool exposes = !x->surface && *it == hwnd && (x->style & WS_VISIBLE);
        const HWND parent = x->parent;
        const RECTL gone = ParentRect(x);
        Unlink(x);
        if (Window* p = exposes ? Find(parent) : nullptr)
            ExposeArea(p, gone);
        // The Window objects move into doomed instead of being freed, so they live until this call
        // returns; the recent cache is forgotten because it holds raw pointers.
        auto found = s.windows.find(*it);
        doomed.push_back(std::move(found->second));
        s.windows.erase(found);
        s.ForgetRecent();
    }
    // Frames re-lay out when their menu bar goes.
    if (!doomed.empty()) {
        // doomed.back() is the root, since it is removed last.
        Window* root = doomed.back().get();
        if (Window* p = Find(root->parent); p && p->frame && root->id == FID_MENU)
            LayoutFrame(p->hwnd);
    }
    Trace("queue", "destroyed %08x (%zu windows)", hwnd, all.size());
    return TRUE;
}

// Windows being destroyed already answer FALSE.
BOOL WinIsWindow(HAB, HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !w->destroying ? TRUE : FALSE;
}

// The first child in z-order whose id matches the low 16 bits of id.
HWND WinWindowFromID(HWND parent, ULONG id) {
    Window* p = FindOrFail(parent, "WinWindowFromID");
    if (!p)
        return 0;
    for (HWND c : p->children)
        if (Window* cw = Find(c); cw && cw->id == (id & 0xFFFF))
            return c;
    return 0;
}

// QW_NEXT is the sibling behind (later in the list) and QW_PREV the one in front; QW_TOP is the
// front child. Any other code fails with PMERR_INVALID_PARAMETER.
HWND WinQueryWindow(HWND hwnd, LONG code) {
    Window* w = FindOrFail(hwnd, "WinQueryWindow");
    if (!w)
        return 0;
    Window* p = Find(w->parent);
    switch (code) {
    case QW_PARENT:
        return w->isDesktop ? 0 : w->parent;
    case QW_OWNER:
        return Find(w->owner) ? w->owner : 0;
    case QW_TOP:
        return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? 0 : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
        if (!p)
            return 0;
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), w->hwnd);
        if (it == c.end())
            return 0;
        if (code == QW_NEXT)
            return it + 1 == c.end() ? 0 : *(it + 1);
        return it == c.begin() ? 0 : *(it - 1);
    }
    default:
        return Fail<HWND>(0, PMERR_INVALID_PARAMETER, "WinQueryWindow: unknown code");
    }
}

HWND WinQueryDesktopWindow(HAB, HDC) {
    return S().desktop;
}

namespace {

// Children are tried from the front. Hidden ones, minimized frames and hit-transparent ones are
// skipped. Without children only an immediate child is answered; otherwise the point is shifted
// into the first child hit and the search recurses, so (50,40) over a child at (30,30) becomes
// (20,10). The caller must check that the point lies in w.
HWND HitTest(Window* w, LONG x, LONG y, bool children) {
    // (x, y) in w's coordinates; answers the topmost hit-visible showing descendant or w.
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->frame && cw->frame->minimized))
            continue;
        if (cw->hitTransparent)
            continue;
        if (!RectContains(ParentRect(cw), x, y))
            continue;
        if (!children)
            return c;
        return HitTest(cw, x - cw->x, y - cw->y, true);
    }
    return w->hwnd;
}

} // namespace

namespace kova::pm::core {
// Desktop coordinates; answers the desktop itself when nothing else is hit, and 0 without a
// desktop.
HWND HitTestDesktop(LONG x, LONG y) {
    Window* d = Find(S().desktop);
    return d ? HitTest(d, x, y, true) : 0;
}
} // namespace kova::pm::core

// A point outside parent answers 0; a point inside with no child hit answers parent.
HWND WinWindowFromPoint(HWND parent, const POINTL* point, BOOL children) {
    Window* p = FindOrFail(parent, "WinWindowFromPoint");
    if (!p || !point)
        return 0;
    if (!RectContains(RECTL{0, 0, p->cx, p->cy}, point->x, point->y))
        return 0;
    return HitTest(p, point->x, point->y, children != FALSE);
}

// The desktop answers TRUE without change, an unknown handle FALSE. Minimize, maximize and restore
// go to FrameMinMax first, one only, in that priority. Then come geometry, z-order, WM_SIZE,
// WM_MOVE, show or hide, activation and invalidation, in that order. Any message may destroy the
// window; the call then stops and still answers TRUE.
BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
    Session& s = S();
    Window* w = FindOrFail(hwnd, "WinSetWindowPos");
    if (!w || w->isDesktop)
        return w ? TRUE : FALSE;
    hwnd = w->hwnd;

    if (w->frame && (flags & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
        FrameMinMax(hwnd, flags & SWP_MINIMIZE   ? SWP_MINIMIZE
                          : flags & SWP_MAXIMIZE ? SWP_MAXIMIZE
                                                 : SWP_RESTORE);
        flags &= ~(SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
        if (!(w = Find(hwnd)))
            return TRUE;
    }

    std::vector<std::pair<HWND, POINTL>> movers;
    std::vector<std::pair<HWND, SIZEL>> sizes;
    const bool move = (flags & SWP_MOVE) && (x != w->x || y != w->y);
    // Compares the clamped sizes, so a request equal to the current size after clamping counts as
    // no change.
    const bool size = (flags & SWP_SIZE) && (ClampExtent(cx) != w->cx || ClampExtent(cy) != w->cy);
    if (move || size) {
        CollectMoveNotify(w, movers);
        const SIZEL old{w->cx, w->cy};
        SetGeometry(hwnd, x, y, cx, cy, move, size);
        if (size)
            sizes.emplace_back(hwnd, old);
        if (w->frame && size) {
            std::vector<std::pair<HWND, SIZEL>> inner;
            // Laying out a resized frame resizes its inner windows; their old sizes join the list
            // for WM_SIZE.
            LayoutFrameGeometry(w, inner);
            sizes.insert(sizes.end(), inner.begin(), inner.end());
        }
    }
    // Restacks only for HWND_TOP, HWND_BOTTOM or a live window; any other behind is ignored, as is
    // placing a window behind itself. A window with its own surface restacks its surface; any
    // other exposes its rectangle in the parent.
    if ((flags & SWP_ZORDER) && (behind == HWND_TOP || behind == HWND_BOTTOM || Find(behind))) {
        if (Window* p = Find(w->parent)) {
            if (behind != hwnd) {
                LinkZ(p, w, behind);
                if (w->surface)
                    SyncSurfaceOrder();
                else
                    ExposeInParent(w, ParentRect(w));
            }
        }
    }
    // WM_SIZE carries the old and new sizes and goes only where the size still differs, checked
    // again after the earlier messages.
    for (auto& [h, old] : sizes) {
        Window* sw = Find(h);
        if (!sw)
            continue;
        const LONG ncx = sw->cx, ncy = sw->cy;
        if (ncx != old.cx || ncy != old.cy)
            Send(h, WM_SIZE, MP2(old.cx, old.cy), MP2(ncx, ncy));
    }
    // Covers every CS_MOVENOTIFY window in the moved subtree, not just hwnd, whenever its desktop
    // origin changed.
    for (auto& [h, before] : movers) {
        Window* mw = Find(h);
        if (!mw)
            continue;
        POINTL now = DesktopOrigin(mw);
        if (now.x != before.x || now.y != before.y)
            Send(h, WM_MOVE, 0, 0);
    }
    if (flags & SWP_SHOW)
        WinShowWindow(hwnd, TRUE);
    else if (flags & SWP_HIDE)
        WinShowWindow(hwnd, FALSE);
    if (!(w = Find(hwnd)))
        return TRUE;
    if (flags & SWP_ACTIVATE) {
        if (Window* top = TopLevelOf(w))
            Activate(top->hwnd, true);
    }
    if (!(w = Find(hwnd)))
        return TRUE;
    // Unless SWP_NOREDRAW is given, every resized window that is showing is repainted whole.
    if (!(flags & SWP_NOREDRAW)) {
        for (auto& [h, old] : sizes)
            if (Window* sw = Find(h); sw && IsShowing(sw))
                InvalidateWindow(sw, nullptr, false);
    }
    (void)s;
    return TRUE;
}

// hwndInsertBehind is the sibling in front, or HWND_TOP for the front window. fl gets only the
// minimize, maximize and show bits.
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowPos");
    if (!w || !swp)
        return FALSE;
    *swp = SWP{};
    swp->x = w->x;
    swp->y = w->y;
    swp->cx = w->cx;
    swp->cy = w->cy;
    swp->hwnd = w->hwnd;
    swp->hwndInsertBehind = HWND_TOP;
    if (Window* p = Find(w->parent)) {
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), w->hwnd);
        if (it != c.end() && it != c.begin())
            swp->hwndInsertBehind = *(it - 1);
    }
    if (w->frame && w->frame->minimized)
        swp->fl |= SWP_MINIMIZE;
    if (w->frame && w->frame->maximized)
        swp->fl |= SWP_MAXIMIZE;
    if (w->style & WS_VISIBLE)
        swp->fl |= SWP_SHOW;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowRect");
    if (!w || !rect)
        return FALSE;
    *rect = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

// Shifts by the difference of the desktop origins: from a at (100,50) to b at (20,10), the point
// (5,5) becomes (85,45). A count of 0 accepts null points; a negative count fails.
BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count) {
    Window* a = FindOrFail(from, "WinMapWindowPoints");
    Window* b = FindOrFail(to, "WinMapWindowPoints");
    if (!a || !b || (count > 0 && !points) || count < 0)
        return FALSE;
    const POINTL oa = DesktopOrigin(a), ob = DesktopOrigin(b);
    for (LONG i = 0; i < count; ++i) {
        points[i].x += oa.x - ob.x;
        points[i].y += oa.y - ob.y;
    }
    return TRUE;
}

// The class's setText hook sees the new text first and may destroy the window. Frames mark their
// decoration dirty and damage the whole window, and predefined controls that are showing are
// repainted. Any other window's text changes without a repaint.
BOOL WinSetWindowText(HWND hwnd, const char* text) {
    Window* w = FindOrFail(hwnd, "WinSetWindowText");
    if (!w)
        return FALSE;
    std::string stored = text ? text : "";
    if (w->cls.predefined) {
        auto& table = predefinedClasses();
        auto ct = table.find(w->cls.predefined);
        if (ct != table.end() && ct->second.setText) {
            ct->second.setText(hwnd, stored);
            if (!(w = Find(hwnd)))
                return FALSE;
        }
    }
    w->text = std::move(stored);
    if (w->surface && S().backend)
        S().backend->SetTitle(w->surface, w->text.c_str());
    if (w->frame) {
        w->frame->decorDirty = true;
        S().flushNeeded = true;
        DamageWhole(w);
    } else if (w->cls.predefined && IsShowing(w)) {
        InvalidateWindow(w, nullptr, false);
    }
    return TRUE;
}

namespace {

// A window's text in two pieces: the class's own when it keeps it, else the window's.
void TextPieces(const Window* w, std::string_view& head, std::string_view& tail) {
    if (w->cls.predefined) {
        auto& table = predefinedClasses();
        auto ct = table.find(w->cls.predefined);
        if (ct != table.end() && ct->second.queryText && ct->second.queryText(w->hwnd, head, tail))
            return;
    }
    head = w->text;
    tail = {};
}

} // namespace

// The length of both pieces together, without a terminator.
LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowTextLength");
    if (!w)
        return 0;
    std::string_view head, tail;
    TextPieces(w, head, tail);
    return static_cast<LONG>(head.size() + tail.size());
}

// Copies at most cch−1 characters across the two pieces and always terminates; the result excludes
// the terminator. With cch 5, head "ab" and tail "cdef", the buffer gets "abcd" and the result is
// 4.
LONG WinQueryWindowText(HWND hwnd, LONG cch, char* buffer) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowText");
    if (!w || !buffer || cch <= 0)
        return 0;
    std::string_view head, tail;
    TextPieces(w, head, tail);
    const size_t n = std::min(head.size() + tail.size(), static_cast<size_t>(cch - 1));
    const size_t first = std::min(n, head.size());
    head.copy(buffer, first);
    tail.copy(buffer + first, n - first);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

// Only QWL_STYLE is supported. A frame's minimized and maximized states are kept outside the style
// and are added as WS_MINIMIZED and WS_MAXIMIZED bits here.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowULong");
    if (!w)
        return 0;
    if (index == QWL_STYLE) {
        ULONG style = w->style;
        if (w->frame && w->frame->minimized)
            style |= WS_MINIMIZED;
        if (w->frame && w->frame->maximized)
            style |= WS_MAXIMIZED;
        return style;
    }
    return Fail<ULONG>(0, PMERR_INVALID_PARAMETER, "WinQueryWindowULong: no such window word");
}

// Stores the style as given, with no repaint and no showing or enabling side effects.
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
    Window* w = FindOrFail(hwnd, "WinSetWindowULong");
    if (!w)
        return FALSE;
    if (index != QWL_STYLE)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinSetWindowULong: no such window word");
    w->style = value;
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = FindOrFail(hwnd, "WinQueryWindowUShort");
    if (!w)
        return 0;
    if (index == QWS_ID)
        return w->id;
    return Fail<USHORT>(0, PMERR_INVALID_PARAMETER, "WinQueryWindowUShort: no such window word");
}

// Only PP_FONTNAMESIZE is supported; the value is checked by ParsePresFont and stored up to bytes
// or the first NUL.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG bytes, const void* value) {
    Window* w = FindOrFail(hwnd, "WinSetPresParam");
    if (!w)
        return FALSE;
    if (id != PP_FONTNAMESIZE)
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinSetPresParam: unknown parameter");
    const char* text = static_cast<const char*>(value);
    if (!ParsePresFont(text, bytes))
        return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinSetPresParam: malformed font name");
    w->presParams[id] = std::string(text, strnlen(text, bytes));
    if (IsShowing(w))
        InvalidateWindow(w, nullptr, true);
    return TRUE;
}

// Looks in the window, then in its ancestors when inherit is set. It copies at most bytes−1
// characters, terminates them, and returns the count including the terminator: "10.Helv" with
// bytes 4 gives "10." and 4. It returns 0 when nothing is found, when there is no buffer, or for
// an unknown handle.
ULONG WinQueryPresParam(HWND hwnd, ULONG id, BOOL inherit, ULONG bytes, void* value) {
    Window* w = FindOrFail(hwnd, "WinQueryPresParam");
    while (w) {
        auto it = w->presParams.find(id);
        if (it != w->presParams.end()) {
            if (!value || bytes == 0)
                return 0;
            const size_t n = std::min<size_t>(it->second.size(), bytes - 1);
            std::memcpy(value, it->second.data(), n);
            static_cast<char*>(value)[n] = '\0';
            return static_cast<ULONG>(n + 1);
        }
        if (!inherit)
            break;
        w = Find(w->parent);
    }
    return 0;
}

// Changes only this window's flag; descendants read it through IsEnabledChain. A showing window is
// repainted only when the flag really changed.
BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindOrFail(hwnd, "WinEnableWindow");
    if (!w)
        return FALSE;
    const ULONG before = w->style;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (before != w->style && IsShowing(w))
        InvalidateWindow(w, nullptr, true);
    return TRUE;
}

// The desktop, or no change of state, answers TRUE at once. Showing sets the flag, shows the
// surface, blanks and fully invalidates the window, and marks a frame's client for erasing. Hiding
// drops a capture held inside, clears the flag before handing the focus on, and hides the surface
// or exposes the parent. An active window with its own surface passes activation to the topmost
// other showing, enabled frame.
BOOL WinShowWindow(HWND hwnd, BOOL show) {
    Session& s = S();
    Window* w = FindOrFail(hwnd, "WinShowWindow");
    if (!w)
        return FALSE;
    if (w->isDesktop)
        return TRUE;
    const bool was = (w->style & WS_VISIBLE) != 0;
    if (was == (show != FALSE))
        return TRUE;
    if (show) {
        w->style |= WS_VISIBLE;
        if (w->surface)
            UpdateSurfaceVisibility(w);
        if (IsShowing(w)) {
            BlankShown(w);
            if (w->frame)
                if (Window* client = Find(WinWindowFromID(hwnd, FID_CLIENT)))
                    client->needErase = true;
            InvalidateWindow(w, nullptr, true);
        }
    } else {
        if (s.capture && IsDescendant(Find(s.capture), hwnd))
            s.capture = 0;
        const bool hadFocus = s.focus && IsDescendant(Find(s.focus), hwnd);
        w->style &= ~WS_VISIBLE;
        if (hadFocus)
            FocusLeaving(w);
        // FocusLeaving may destroy the window.
        if (!(w = Find(hwnd)))
            return TRUE;
        if (w->surface)
            UpdateSurfaceVisibility(w);
        else
            ExposeInParent(w, ParentRect(w));
        if (w->surface && s.active == hwnd) {
            s.active = 0;
            FrameActivationChanged(hwnd);
            if (Window* d = Find(s.desktop))
                for (HWND c : d->children) {
                    Window* cw = Find(c);
                    if (cw && cw->frame && IsShowing(cw) && IsEnabledChain(cw)) {
                        Activate(c, true);
                        break;
                    }
                }
        }
    }
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Window* w = FindOrFail(hwnd, "WinIsWindowVisible");
    return w && IsShowing(w) ? TRUE : FALSE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = FindOrFail(hwnd, "WinIsWindowEnabled");
    return w && IsEnabledChain(w) ? TRUE : FALSE;
}

// Returns the previous procedure for chaining; a null proc is refused with null and the window is
// left unchanged.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc) {
    Window* w = FindOrFail(hwnd, "WinSubclassWindow");
    if (!w || !proc)
        return nullptr;
    PFNWP old = w->proc;
    w->proc = proc;
    return old;
}

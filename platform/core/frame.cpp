// Frame windows: creation with their client, layout of the frame parts, the frame procedure,
// the frame's own drawing (border, title bar, system-menu and min/max buttons), tracking with
// WM_QUERYTRACKINFO limits, minimise/maximise/restore and close.

#include "platform/core/handles.h"
#include "platform/core/trace.h"
#include "platform/core/wm.h"
#include "platform/gpi/ps_create.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kova::pm::core {
namespace {

// Lays out, draws and drives standard frame windows: ComputeParts turns the frame's FCF_* flags
// and size into rectangles for the border, title bar, buttons, menu and client, and layout, hit
// testing, painting and the system keys all start from it. FrameProc routes mouse input through
// HitPart either into tracking (StartTracking, TrackedRect applied on every move, EndTracking) or
// into a pressed min/max button that acts on release. Tracking state lives in the frame's
// FrameState plus the file-wide trackingFrame, which FrameTrackKey reads for keyboard moves and
// sizes. FrameMinMax sends WM_MINMAXFRAME before changing any state or position.
// WinCreateStdWindow creates the frame, then the FID_CLIENT child, then lays them out.
constexpr LONG kTitleHeight = 20;
constexpr LONG kButton = 20;
constexpr LONG kDefaultMenuHeight = 20;
constexpr LONG kCorner = 12;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kActiveTitle = 0x000080;
constexpr uint32_t kInactiveTitle = 0x808080;
constexpr uint32_t kActiveText = 0xFFFFFF;
constexpr uint32_t kInactiveText = 0xC0C0C0;

// The one frame being tracked, by mouse or keyboard. StartTracking sets it, EndTracking clears it,
// and FrameTrackKey also clears it when that frame has gone or stopped tracking.
HWND trackingFrame = 0;

LONG TitleHeight(const FrameState& f) {
    // A frame without FCF_TITLEBAR gets no title row, and its minimum track height loses that part
    // too.
    return (f.fcf & FCF_TITLEBAR) ? kTitleHeight : 0;
}

// The menu is the child with id FID_MENU. Its height comes from the session's menuBarHeight hook
// for the given width, floored at 0, or from the default height when there is no hook; no menu
// child gives 0.
LONG MenuHeight(Window* frame, LONG width) {
    HWND menu = WinWindowFromID(frame->hwnd, FID_MENU);
    if (!menu)
        return 0;
    if (S().menuBarHeight)
        return std::max<LONG>(0, S().menuBarHeight(menu, width));
    return kDefaultMenuHeight;
}

// Rectangles in frame-window coordinates, origin at the bottom left and y growing upwards. A part
// the frame does not have stays an all-zero rectangle.
struct Parts {
    RECTL title{}, sysmenu{}, minButton{}, maxButton{}, menu{}, client{};
    LONG border = 0;
};

// Stacks the parts from the top edge down: border, title row, menu, then the client reaching the
// bottom border. Example: cx=200, cy=150, FCF_SIZEBORDER (b=4), a title bar and no menu give
// top=146, title {4,126,196,146} and client {4,4,196,126}.
Parts ComputeParts(Window* w) {
    Parts p;
    const FrameState& f = *w->frame;
    const LONG b = FrameBorder(f);
    p.border = b;
    const LONG th = TitleHeight(f);
    const LONG top = w->cy - b;
    if (th) {
        p.title = RECTL{b, top - th, w->cx - b, top};
        if (f.fcf & FCF_SYSMENU)
            p.sysmenu = RECTL{b, top - th, b + kButton, top};
        // `right` moves left past the max button, so the min button sits to its left, or takes the
        // rightmost slot when there is no max button.
        LONG right = w->cx - b;
        if (f.fcf & FCF_MAXBUTTON) {
            p.maxButton = RECTL{right - kButton, top - th, right, top};
            right -= kButton;
        }
        if (f.fcf & FCF_MINBUTTON)
            p.minButton = RECTL{right - kButton, top - th, right, top};
    }
    const LONG innerW = w->cx - 2 * b;
    // Floored at 0 so a frame narrower than its two borders never passes a negative width to the
    // menu-height hook.
    const LONG mh = MenuHeight(w, std::max<LONG>(innerW, 0));
    const LONG menuTop = top - th;
    p.menu = RECTL{b, menuTop - mh, w->cx - b, menuTop};
    p.client = RECTL{b, b, w->cx - b, menuTop - mh};
    // A frame too small for its parts gets all-zero rectangles instead of inverted ones, so hit
    // tests miss them and the child is placed with zero size.
    if (RectEmpty(p.client))
        p.client = RECTL{0, 0, 0, 0};
    if (RectEmpty(p.menu))
        p.menu = RECTL{0, 0, 0, 0};
    return p;
}

// Tests run in a fixed order, so a button wins over the title bar it lies inside. On the border,
// the edges are chosen by a corner zone (kCorner) wider than the border. Example: b=4, cx=200,
// cy=150: (2,100) gives TF_LEFT and (2,5) gives TF_LEFT|TF_BOTTOM, both SC_SIZE. A maximised frame
// cannot be sized.
ULONG HitPart(Window* w, LONG x, LONG y, ULONG& trackFlags) {
    // Answers SC_* for buttons, SC_MOVE for the title, SC_SIZE for the border (with edges), 0.
    trackFlags = 0;
    const FrameState& f = *w->frame;
    const Parts p = ComputeParts(w);
    if (RectContains(p.sysmenu, x, y))
        return SC_SYSMENU;
    if (RectContains(p.maxButton, x, y))
        return SC_MAXIMIZE;
    if (RectContains(p.minButton, x, y))
        return SC_MINIMIZE;
    if (RectContains(p.title, x, y)) {
        trackFlags = TF_MOVE;
        return SC_MOVE;
    }
    const LONG b = p.border;
    if ((f.fcf & FCF_SIZEBORDER) && b > 0 && !f.maximized &&
        (x < b || y < b || x >= w->cx - b || y >= w->cy - b)) {
        if (x < kCorner)
            trackFlags |= TF_LEFT;
        if (x >= w->cx - kCorner)
            trackFlags |= TF_RIGHT;
        if (y < kCorner)
            trackFlags |= TF_BOTTOM;
        if (y >= w->cy - kCorner)
            trackFlags |= TF_TOP;
        return trackFlags ? SC_SIZE : 0;
    }
    return 0;
}

void Fill(Window* w, const RECTL& r, uint32_t color) {
    FillVisible(w, r, color);
}

// A raised (or, pressed, sunken) 3-D edge on the outermost pixels of r.
void Bevel(Window* w, const RECTL& r, bool pressed) {
    // Swapping the two colours turns the raised edge into a sunken one.
    const uint32_t hi = pressed ? kShadow : kLight;
    const uint32_t lo = pressed ? kLight : kDark;
    Fill(w, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, hi);       // top
    Fill(w, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, hi);     // left
    Fill(w, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, lo); // bottom
    Fill(w, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, lo);   // right
    // Raised edges larger than 4×4 get a second shadow line just inside the bottom and right
    // edges.
    if (!pressed && r.xRight - r.xLeft > 4 && r.yTop - r.yBottom > 4) {
        Fill(w, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yBottom + 2}, kShadow);
        Fill(w, RECTL{r.xRight - 2, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, kShadow);
    }
}

void DrawButton(Window* w, const RECTL& r, ULONG kind, bool pressed, bool maximized) {
    // Buttons the frame lacks have empty rectangles and draw nothing.
    if (RectEmpty(r))
        return;
    Fill(w, r, kFace);
    Bevel(w, r, pressed);
    // A pressed glyph shifts one pixel right and, since y grows upwards, one pixel down. Example:
    // r {176,126,196,146} centres at (186,136), or at (187,135) while pressed.
    const LONG o = pressed ? 1 : 0;
    const LONG cx = (r.xLeft + r.xRight) / 2 + o, cy = (r.yBottom + r.yTop) / 2 - o;
    switch (kind) {
    case SC_SYSMENU: // a bar, as on a menu
        Fill(w, RECTL{cx - 5, cy - 1, cx + 5, cy + 1}, kBlack);
        break;
    case SC_MINIMIZE:
        Fill(w, RECTL{cx - 4, cy - 4, cx + 4, cy - 2}, kBlack);
        break;
    case SC_MAXIMIZE:
        // Not maximised: the black 10×10 square is hollowed by a face-coloured fill, leaving a
        // one-pixel frame with a thicker top. Maximised: a smaller box at the lower left, plus two
        // black bars above and to its right.
        if (!maximized) {
            Fill(w, RECTL{cx - 5, cy - 5, cx + 5, cy + 5}, kBlack);
            Fill(w, RECTL{cx - 4, cy - 4, cx + 4, cy + 3}, kFace);
        } else {
            Fill(w, RECTL{cx - 5, cy - 5, cx + 3, cy + 3}, kBlack);
            Fill(w, RECTL{cx - 4, cy - 4, cx + 2, cy + 1}, kFace);
            Fill(w, RECTL{cx - 2, cy + 3, cx + 5, cy + 5}, kBlack);
            Fill(w, RECTL{cx + 3, cy - 2, cx + 5, cy + 5}, kBlack);
        }
        break;
    default:
        break;
    }
}

// The presentation space is clipped to `area`, and the RGB colour table makes `color` a plain RGB
// value. Characters are dropped from the end until the text fits the area less 4 pixels. The
// result is centred horizontally and placed so the ascent-plus-descent box is centred vertically.
// When nothing fits, nothing is drawn.
void DrawTitleText(Window* w, const RECTL& area, uint32_t color) {
    if (w->text.empty() || RectEmpty(area))
        return;
    HPS hps = CreateWindowPS(w->hwnd, &area, 1);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(hps, static_cast<LONG>(color));
    GpiSetBackMix(hps, BM_LEAVEALONE);
    FONTMETRICS fm{};
    // Fallback metrics, used only when the font query fails.
    LONG ascent = 11, descent = 3;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        ascent = fm.lMaxAscender;
        descent = fm.lMaxDescender;
    }
    std::string text = w->text;
    const LONG room = area.xRight - area.xLeft - 4;
    LONG width = 0;
    while (!text.empty()) {
        POINTL box[TXTBOX_COUNT];
        if (!GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.c_str(), TXTBOX_COUNT, box))
            break;
        // The TXTBOX_CONCAT point is where a following string would begin, which is taken as the
        // string's width.
        width = box[TXTBOX_CONCAT].x;
        if (width <= room)
            break;
        text.pop_back();
    }
    if (!text.empty()) {
        POINTL at{area.xLeft + (area.xRight - area.xLeft - width) / 2,
                  area.yBottom + (area.yTop - area.yBottom - ascent - descent) / 2 + descent};
        GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.c_str());
    }
    DestroyWindowPS(hps);
}

// `r` is in desktop coordinates, and WinSetWindowPos takes a position relative to the parent, so
// the parent's desktop origin is subtracted. When the parent cannot be found, the origin is taken
// as 0.
void ApplyTrack(HWND frame, const RECTL& r) {
    Window* w = Find(frame);
    if (!w)
        return;
    POINTL po{0, 0};
    if (Window* p = Find(w->parent))
        po = DesktopOrigin(p);
    WinSetWindowPos(frame, 0, r.xLeft - po.x, r.yBottom - po.y, r.xRight - r.xLeft,
                    r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
}

// Results are always built from trackStartRect plus the whole offset since tracking began, never
// from the previous step. A move needs every bit of TF_MOVE, so a subset of the edge flags sizes
// instead. For sizing, the flagged edges move, then width and height are clamped to the TRACKINFO
// limits, floored at 2b+60 by 2b+title, with the maximum never below the minimum.
RECTL TrackedRect(const FrameState& f, LONG dx, LONG dy) {
    RECTL r = f.trackStartRect;
    const ULONG tf = f.trackFlags;
    if ((tf & TF_MOVE) == TF_MOVE) {
        r.xLeft += dx;
        r.xRight += dx;
        r.yBottom += dy;
        r.yTop += dy;
        return r;
    }
    if (tf & TF_LEFT)
        r.xLeft += dx;
    if (tf & TF_RIGHT)
        r.xRight += dx;
    if (tf & TF_BOTTOM)
        r.yBottom += dy;
    if (tf & TF_TOP)
        r.yTop += dy;
    const LONG b = FrameBorder(f);
    const LONG minW = std::max<LONG>(f.info.ptlMinTrackSize.x, 2 * b + 60);
    const LONG minH = std::max<LONG>(f.info.ptlMinTrackSize.y, 2 * b + TitleHeight(f));
    const LONG maxW = std::max<LONG>(f.info.ptlMaxTrackSize.x, minW);
    const LONG maxH = std::max<LONG>(f.info.ptlMaxTrackSize.y, minH);
    const LONG wdt = std::clamp<LONG>(r.xRight - r.xLeft, minW, maxW);
    const LONG hgt = std::clamp<LONG>(r.yTop - r.yBottom, minH, maxH);
    // Clamping keeps the edge opposite the dragged one fixed. Example: start {100,100,300,250},
    // TF_LEFT, dx=+180, b=4: xLeft=280 gives width 20, below minW 68, so xLeft becomes 300-68=232.
    if (tf & TF_LEFT)
        r.xLeft = r.xRight - wdt;
    else
        r.xRight = r.xLeft + wdt;
    if (tf & TF_BOTTOM)
        r.yBottom = r.yTop - hgt;
    else
        r.yTop = r.yBottom + hgt;
    return r;
}

bool StartTracking(HWND frame, ULONG tf, bool keyboard) {
    TRACKINFO ti{};
    // The frame's own WM_QUERYTRACKINFO handler supplies the limits. A FALSE reply means no
    // tracking starts.
    if (!Send(frame, WM_QUERYTRACKINFO, MP2(tf, 0), MPFROMP(&ti)))
        return false;
    // Looked up again after Send, because the frame may have been destroyed while handling the
    // query.
    Window* w = Find(frame);
    if (!w || !w->frame)
        return false;
    FrameState& f = *w->frame;
    f.tracking = true;
    f.keyboardTracking = keyboard;
    f.trackFlags = tf;
    f.info = ti;
    // The pointer's desktop position and the frame's desktop rectangle are the base that every
    // TrackedRect call offsets from.
    f.trackStart = S().msgPos;
    f.trackStartRect = DesktopRect(w);
    trackingFrame = frame;
    // Mouse tracking captures the pointer so moves and the release outside the frame still arrive.
    // Keyboard tracking is driven by FrameTrackKey instead.
    if (!keyboard)
        WinSetCapture(HWND_DESKTOP, frame);
    Trace("input", "track %08x flags %lx", frame, (unsigned long)tf);
    return true;
}

void EndTracking(HWND frame, bool cancel) {
    Window* w = Find(frame);
    // Cleared before the lookup, so tracking also ends when the frame no longer exists.
    trackingFrame = 0;
    if (!w || !w->frame)
        return;
    FrameState& f = *w->frame;
    const bool keyboard = f.keyboardTracking;
    f.tracking = false;
    f.keyboardTracking = false;
    // Cancelling puts the frame back at the rectangle it had when tracking began.
    if (cancel)
        ApplyTrack(frame, f.trackStartRect);
    // Capture is released only by mouse tracking, and only while this frame still holds it.
    if (!keyboard && S().capture == frame)
        WinSetCapture(HWND_DESKTOP, 0);
}

void SetPointerFor(ULONG part, ULONG tf) {
    LONG id = SPTR_ARROW;
    if (part == SC_SIZE) {
        const bool h = tf & (TF_LEFT | TF_RIGHT), v = tf & (TF_TOP | TF_BOTTOM);
        if (h && v)
            id = ((tf & TF_LEFT) != 0) == ((tf & TF_TOP) != 0) ? SPTR_SIZENWSE : SPTR_SIZENESW;
        else
            id = h ? SPTR_SIZEWE : SPTR_SIZENS;
    }
    Session& s = S();
    // A last mark that differs from setPointerCount means WinSetPointer was called while this
    // mouse message was handled.
    if (!s.mouseMoveMarks.empty() && s.mouseMoveMarks.back() != s.setPointerCount)
        return; // the program chose a pointer during this message
    // Restoring the count keeps this call from counting as a pointer the program chose.
    const uint64_t keep = s.setPointerCount;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, id, FALSE));
    s.setPointerCount = keep;
}

} // namespace

LONG FrameBorder(const FrameState& f) {
    // A sizing border takes precedence over a dialog border, which takes precedence over a plain
    // one, giving widths of 4, 3 and 1.
    if (f.fcf & FCF_SIZEBORDER)
        return 4;
    if (f.fcf & FCF_DLGBORDER)
        return 3;
    if (f.fcf & FCF_BORDER)
        return 1;
    return 0;
}

// Places the FID_MENU and FID_CLIENT children into their parts, sends no messages, and reports
// each child whose size changed, with its old size, in `sizeChanges`. Those children are marked
// for erasing before their next WM_PAINT.
void LayoutFrameGeometry(Window* w, std::vector<std::pair<HWND, SIZEL>>& sizeChanges) {
    if (!w || !w->frame)
        return;
    const HWND frame = w->hwnd;
    const Parts p = ComputeParts(w);
    auto place = [&](HWND child, const RECTL& r) {
        Window* c = Find(child);
        if (!c)
            return;
        const SIZEL old{c->cx, c->cy};
        SetGeometry(child, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, true, true);
        // Looked up again after SetGeometry before its size is read.
        if ((c = Find(child)) && (c->cx != old.cx || c->cy != old.cy)) {
            sizeChanges.emplace_back(child, old);
            c->needErase = true;
        }
    };
    if (HWND menu = WinWindowFromID(frame, FID_MENU))
        place(menu, p.menu);
    if (HWND client = WinWindowFromID(frame, FID_CLIENT))
        place(client, p.client);
    // The frame is looked up again, then its decoration is marked for redrawing at the next flush
    // and the whole frame is damaged.
    if ((w = Find(frame))) {
        w->frame->decorDirty = true;
        S().flushNeeded = true;
        DamageWhole(w);
    }
}

// Order matters: the desktop origins of CS_MOVENOTIFY children are taken before layout, the
// geometry changes, resized children get WM_SIZE with old and new sizes, moved ones get WM_MOVE,
// and resized showing children are invalidated last. Every handle is looked up again because each
// Send may destroy windows.
void LayoutFrame(HWND frame) {
    Window* w = Find(frame);
    if (!w || !w->frame)
        return;
    std::vector<std::pair<HWND, POINTL>> movers;
    for (HWND c : w->children)
        if (Window* cw = Find(c); cw && (cw->cls.style & CS_MOVENOTIFY))
            movers.emplace_back(c, DesktopOrigin(cw));
    std::vector<std::pair<HWND, SIZEL>> sizes;
    LayoutFrameGeometry(w, sizes);
    for (auto& [h, old] : sizes)
        if (Window* c = Find(h))
            Send(h, WM_SIZE, MP2(old.cx, old.cy), MP2(c->cx, c->cy));
    for (auto& [h, before] : movers)
        if (Window* c = Find(h)) {
            POINTL now = DesktopOrigin(c);
            if (now.x != before.x || now.y != before.y)
                Send(h, WM_MOVE, 0, 0);
        }
    for (auto& [h, old] : sizes)
        if (Window* c = Find(h); c && IsShowing(c))
            InvalidateWindow(c, nullptr, false);
}

void PaintFrameDecor(Window* w) {
    if (!w || !w->frame)
        return;
    FrameState& f = *w->frame;
    // Cleared first, so FlushDisplay does not repaint this frame again for the same request.
    f.decorDirty = false;
    const Parts p = ComputeParts(w);
    const bool active = S().active == w->hwnd;
    Fill(w, RECTL{0, 0, w->cx, w->cy}, kFace);
    if (p.border > 0) {
        // Borders of 2 pixels or more are bevelled; a one-pixel border is drawn as four black
        // lines.
        if (p.border >= 2)
            Bevel(w, RECTL{0, 0, w->cx, w->cy}, false);
        else
            for (const RECTL& r : {RECTL{0, 0, w->cx, 1}, RECTL{0, w->cy - 1, w->cx, w->cy},
                                   RECTL{0, 0, 1, w->cy}, RECTL{w->cx - 1, 0, w->cx, w->cy}})
                Fill(w, r, kBlack);
    }
    if (!RectEmpty(p.title)) {
        Fill(w, p.title, active ? kActiveTitle : kInactiveTitle);
        // A pressed button shows sunken only while the pointer is still over it.
        const bool pressedMin = f.pressedButton == SC_MINIMIZE && f.buttonInside;
        const bool pressedMax = f.pressedButton == SC_MAXIMIZE && f.buttonInside;
        DrawButton(w, p.sysmenu, SC_SYSMENU, false, false);
        DrawButton(w, p.minButton, SC_MINIMIZE, pressedMin, false);
        DrawButton(w, p.maxButton, SC_MAXIMIZE, pressedMax, f.maximized);
        // Title text runs from the system-menu button to the leftmost of the min/max buttons, or
        // to the title's own ends where a button is absent.
        RECTL textArea = p.title;
        if (!RectEmpty(p.sysmenu))
            textArea.xLeft = p.sysmenu.xRight;
        if (!RectEmpty(p.minButton))
            textArea.xRight = p.minButton.xLeft;
        else if (!RectEmpty(p.maxButton))
            textArea.xRight = p.maxButton.xLeft;
        DamageWhole(w);
        DrawTitleText(w, textArea, active ? kActiveText : kInactiveText);
    }
    DamageWhole(w);
}

void FrameActivationChanged(HWND frame) {
    // Only schedules work: FlushDisplay repaints the decoration of dirty frames before composing.
    if (Window* w = Find(frame); w && w->frame) {
        w->frame->decorDirty = true;
        S().flushNeeded = true;
        DamageWhole(w);
    }
}

void FrameClose(HWND frame) {
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    // WM_CLOSE is posted, not sent, to the client, or to the frame itself when it has no client.
    Post(client ? client : frame, WM_CLOSE, 0, 0);
}

void FrameMinMax(HWND frame, ULONG flag) {
    Session& s = S();
    Window* w = Find(frame);
    if (!w || !w->frame)
        return;
    FrameState& f = *w->frame;
    // Already in the requested state: nothing is sent or changed. Maximise from a minimised,
    // maximised frame still proceeds.
    if ((flag == SWP_MINIMIZE && f.minimized) ||
        (flag == SWP_MAXIMIZE && f.maximized && !f.minimized) ||
        (flag == SWP_RESTORE && !f.minimized && !f.maximized))
        return;
    SWP swp{};
    swp.fl = flag | SWP_MOVE | SWP_SIZE;
    swp.hwnd = frame;
    // Minimise, and restore from a minimised frame, keep the current rectangle. Maximise fills the
    // parent from its origin, or keeps the frame's own size without a parent. Restore from
    // maximised uses the rectangle saved when it was maximised.
    RECTL target{w->x, w->y, w->x + w->cx, w->y + w->cy};
    if (flag == SWP_MAXIMIZE) {
        Window* p = Find(w->parent);
        target = RECTL{0, 0, p ? p->cx : w->cx, p ? p->cy : w->cy};
    } else if (flag == SWP_RESTORE && f.maximized && !f.minimized) {
        target = f.restore;
    }
    swp.x = target.xLeft;
    swp.y = target.yBottom;
    swp.cx = target.xRight - target.xLeft;
    swp.cy = target.yTop - target.yBottom;
    // `swp` is passed by pointer, and its fields are read again for the final WinSetWindowPos, so
    // a handler that changes them changes where the frame ends up.
    Send(frame, WM_MINMAXFRAME, MPFROMP(&swp), 0);
    if (!(w = Find(frame)))
        return;
    FrameState& g = *w->frame;
    if (flag == SWP_MINIMIZE) {
        g.minimized = true;
        w->style |= WS_MINIMIZED;
        // Capture and focus inside the minimised frame are dropped. Focus is changed through
        // SetFocusInternal, which can destroy the frame, hence the lookup after it.
        if (s.capture && IsDescendant(Find(s.capture), frame))
            s.capture = 0;
        if (s.focus && IsDescendant(Find(s.focus), frame)) {
            SetFocusInternal(0);
            if (!(w = Find(frame)))
                return;
        }
        UpdateSurfaceVisibility(w);
        // Minimising the active frame activates the first other showing, enabled frame in the
        // desktop's child order, if any.
        if (s.active == frame) {
            s.active = 0;
            if (Window* d = Find(s.desktop))
                for (HWND c : d->children)
                    if (Window* cw = Find(c);
                        cw && c != frame && cw->frame && IsShowing(cw) && IsEnabledChain(cw)) {
                        Activate(c, true);
                        break;
                    }
        }
        return;
    }
    // The restore rectangle is saved only when not already maximised, so it keeps the size from
    // before the first maximise. Restoring a minimised frame keeps its maximised state; restoring
    // a normal one clears it.
    const bool wasMinimized = g.minimized;
    if (flag == SWP_MAXIMIZE) {
        if (!g.maximized)
            g.restore = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
        g.maximized = true;
        w->style |= WS_MAXIMIZED;
    } else if (!wasMinimized || g.maximized) {
        if (!wasMinimized) {
            g.maximized = false;
            w->style &= ~WS_MAXIMIZED;
        }
    }
    g.minimized = false;
    w->style &= ~WS_MINIMIZED;
    g.decorDirty = true;
    S().flushNeeded = true;
    UpdateSurfaceVisibility(w);
    // A frame restored from minimised keeps its position, which minimising never changed. Every
    // other case moves to the target.
    if (!wasMinimized || flag == SWP_MAXIMIZE)
        WinSetWindowPos(frame, 0, swp.x, swp.y, swp.cx, swp.cy, SWP_MOVE | SWP_SIZE);
    // The frame and its descendants are invalidated, then the frame is activated, only when it is
    // showing.
    if ((w = Find(frame)) && IsShowing(w)) {
        InvalidateWindow(w, nullptr, true);
        Activate(frame, true);
    }
}

// Alt combinations acting on the active frame. A true result means the key was consumed. Alt+Space
// opens the system menu under its button, in desktop coordinates. Alt+F4 needs a system menu.
// Alt+F5, F9 and F10 restore, minimise and maximise, each needing the matching state or button.
bool FrameSystemKey(const display::Event& e) {
    Session& s = S();
    if (!(e.modifiers & display::kModAlt))
        return false;
    Window* w = Find(s.active);
    if (!w || !w->frame)
        return false;
    const FrameState& f = *w->frame;
    switch (e.key) {
    case VK_SPACE: {
        if (!(f.fcf & FCF_SYSMENU) || RectEmpty(ComputeParts(w).sysmenu))
            return false;
        const Parts p = ComputeParts(w);
        const POINTL o = DesktopOrigin(w);
        OpenSystemMenu(w->hwnd, RECTL{p.sysmenu.xLeft + o.x, p.sysmenu.yBottom + o.y,
                                      p.sysmenu.xRight + o.x, p.sysmenu.yTop + o.y});
        return true;
    }
    case VK_F4:
        if (!(f.fcf & FCF_SYSMENU))
            return false;
        FrameClose(w->hwnd);
        return true;
    case VK_F5:
        if (!f.minimized && !f.maximized)
            return false;
        FrameMinMax(w->hwnd, SWP_RESTORE);
        return true;
    case VK_F9:
        if (!(f.fcf & FCF_MINBUTTON))
            return false;
        FrameMinMax(w->hwnd, SWP_MINIMIZE);
        return true;
    case VK_F10:
        if (!(f.fcf & FCF_MAXBUTTON))
            return false;
        FrameMinMax(w->hwnd, SWP_MAXIMIZE);
        return true;
    default:
        return false;
    }
}

bool FrameTrackKey(const display::Event& e) {
    Window* w = Find(trackingFrame);
    // A stale tracking handle is dropped, and the key is passed on.
    if (!w || !w->frame || !w->frame->tracking) {
        trackingFrame = 0;
        return false;
    }
    // While tracking, every keyboard event is consumed, but only key presses act.
    if (e.type != display::EventType::KeyPressed)
        return true;
    FrameState& f = *w->frame;
    const HWND frame = w->hwnd;
    switch (e.key) {
    case VK_ESC:
        EndTracking(frame, true);
        return true;
    case VK_ENTER:
    case VK_NEWLINE:
        EndTracking(frame, false);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Arrows act only in keyboard tracking, each stepping by the TRACKINFO keyboard step (at
        // least 1) from the current rectangle. trackStartRect is swapped for the current rectangle
        // around TrackedRect, then put back, so Esc still returns to where tracking began.
        // Example: TF_RIGHT|TF_BOTTOM with step 8: Right widens by 8, Down lowers the bottom edge
        // by 8.
        if (f.keyboardTracking) {
            const LONG sx = std::max<LONG>(f.info.cxKeyboard, 1);
            const LONG sy = std::max<LONG>(f.info.cyKeyboard, 1);
            RECTL cur = DesktopRect(w);
            // Keyboard steps accumulate on the starting rectangle.
            const LONG dx = e.key == VK_LEFT ? -sx : e.key == VK_RIGHT ? sx : 0;
            const LONG dy = e.key == VK_DOWN ? -sy : e.key == VK_UP ? sy : 0;
            const RECTL start = f.trackStartRect;
            f.trackStartRect = cur;
            RECTL r = TrackedRect(f, dx, dy);
            f.trackStartRect = start;
            ApplyTrack(frame, r);
        }
        return true;
    default:
        return true;
    }
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w || !w->frame)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    // These go to the client, returning 0 when there is none.
    case WM_COMMAND:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_MINMAXFRAME: {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        return client ? Send(client, msg, mp1, mp2) : 0;
    }
    // Reports limits that match TrackedRect's floors: border width, a grid of 1, a keyboard step
    // of 8, the desktop as boundary and 32767 as maximum size. The tracking flags from mp1 are
    // echoed back in `fs`. No structure gives FALSE, which stops StartTracking.
    case WM_QUERYTRACKINFO: {
        auto* ti = PVOIDFROMMP<TRACKINFO>(mp2);
        if (!ti)
            return FALSE;
        const FrameState& f = *w->frame;
        const LONG b = FrameBorder(f);
        ti->cxBorder = ti->cyBorder = b;
        ti->cxGrid = ti->cyGrid = 1;
        ti->cxKeyboard = ti->cyKeyboard = 8;
        ti->rclTrack = DesktopRect(w);
        Window* d = Find(S().desktop);
        ti->rclBoundary = RECTL{0, 0, d ? d->cx : 0, d ? d->cy : 0};
        ti->ptlMinTrackSize = POINTL{2 * b + 60, 2 * b + TitleHeight(f)};
        ti->ptlMaxTrackSize = POINTL{32767, 32767};
        ti->fs = MPLO(mp1);
        return TRUE;
    }
    case WM_UPDATEFRAME:
        LayoutFrame(hwnd);
        return TRUE;
    case WM_SYSCOMMAND:
        switch (MPLO(mp1)) {
        case SC_CLOSE:
            FrameClose(hwnd);
            break;
        case SC_MINIMIZE:
            FrameMinMax(hwnd, SWP_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            FrameMinMax(hwnd, SWP_MAXIMIZE);
            break;
        case SC_RESTORE:
            FrameMinMax(hwnd, SWP_RESTORE);
            break;
        // The system menu's Move and Size start keyboard tracking. Size moves the right and bottom
        // edges, and only on a frame with a sizing border.
        case SC_MOVE:
            StartTracking(hwnd, TF_MOVE, true);
            break;
        case SC_SIZE:
            if (w->frame->fcf & FCF_SIZEBORDER)
                StartTracking(hwnd, TF_RIGHT | TF_BOTTOM, true);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        // Close goes to the client by post. Only a frame without a client falls back to default
        // handling.
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) {
            Post(client, WM_CLOSE, 0, 0);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
        // The frame draws all of its own decoration and then clears its whole update region.
        PaintFrameDecor(w);
        ValidateAll(w);
        return 0;
    case WM_BUTTON1DOWN: {
        ULONG tf = 0;
        // mp1 carries frame-relative x and y as signed shorts.
        const ULONG part = HitPart(w, MPSLO(mp1), MPSHI(mp1), tf);
        if (part == SC_MOVE || part == SC_SIZE) {
            StartTracking(hwnd, tf, false);
        } else if (part == SC_SYSMENU) {
            const Parts p = ComputeParts(w);
            const POINTL o = DesktopOrigin(w);
            OpenSystemMenu(hwnd, RECTL{p.sysmenu.xLeft + o.x, p.sysmenu.yBottom + o.y,
                                       p.sysmenu.xRight + o.x, p.sysmenu.yTop + o.y});
        } else if (part == SC_MINIMIZE || part == SC_MAXIMIZE) {
            w->frame->pressedButton = part;
            w->frame->buttonInside = true;
            w->frame->decorDirty = true;
            S().flushNeeded = true;
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        return 0;
    }
    case WM_BUTTON1DBLCLK: {
        ULONG tf = 0;
        const ULONG part = HitPart(w, MPSLO(mp1), MPSHI(mp1), tf);
        // A double click on the system menu closes. A double click on the title toggles maximise
        // when there is a max button. On a min/max button it counts as another press.
        if (part == SC_SYSMENU)
            FrameClose(hwnd);
        else if (part == SC_MOVE && (w->frame->fcf & FCF_MAXBUTTON))
            FrameMinMax(hwnd, w->frame->maximized ? SWP_RESTORE : SWP_MAXIMIZE);
        else if (part == SC_MINIMIZE || part == SC_MAXIMIZE)
            return FrameProc(hwnd, WM_BUTTON1DOWN, mp1, mp2); // a fast second click
        return 0;
    }
    case WM_MOUSEMOVE: {
        FrameState& f = *w->frame;
        // The offset is taken from msgPos, a desktop position, because the frame moves under the
        // pointer and frame-relative coordinates would drift.
        if (f.tracking && !f.keyboardTracking) {
            const POINTL pos = S().msgPos;
            ApplyTrack(hwnd, TrackedRect(f, pos.x - f.trackStart.x, pos.y - f.trackStart.y));
            return TRUE;
        }
        ULONG tf = 0;
        const ULONG part = HitPart(w, MPSLO(mp1), MPSHI(mp1), tf);
        // Redraws only when the pointer crosses into or out of the pressed button.
        if (f.pressedButton) {
            const bool inside = part == f.pressedButton;
            if (inside != f.buttonInside) {
                f.buttonInside = inside;
                f.decorDirty = true;
                S().flushNeeded = true;
            }
        }
        SetPointerFor(part, tf);
        return TRUE;
    }
    case WM_BUTTON1UP: {
        FrameState& f = *w->frame;
        // The final position is applied before tracking ends, so the release point is not lost.
        if (f.tracking && !f.keyboardTracking) {
            const POINTL pos = S().msgPos;
            ApplyTrack(hwnd, TrackedRect(f, pos.x - f.trackStart.x, pos.y - f.trackStart.y));
            EndTracking(hwnd, false);
            return 0;
        }
        // The press is cleared and capture released before acting. The action happens only when
        // the release lands on the same button. Max on a maximised frame restores.
        if (f.pressedButton) {
            ULONG tf = 0;
            const ULONG pressed = f.pressedButton;
            const bool inside = HitPart(w, MPSLO(mp1), MPSHI(mp1), tf) == pressed;
            f.pressedButton = 0;
            f.buttonInside = false;
            f.decorDirty = true;
            S().flushNeeded = true;
            if (S().capture == hwnd)
                WinSetCapture(HWND_DESKTOP, 0);
            if (inside) {
                if (pressed == SC_MAXIMIZE && f.maximized)
                    FrameMinMax(hwnd, SWP_RESTORE);
                else
                    FrameMinMax(hwnd, pressed == SC_MINIMIZE ? SWP_MINIMIZE : SWP_MAXIMIZE);
            }
        }
        return 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace kova::pm::core

using namespace kova::pm;
using namespace kova::pm::core;

// The frame is created with zero size and its FCF flags are stored. The client is then made a
// visible child with id FID_CLIENT, owned by the frame, at the bottom of the z-order. The second
// ULONG argument is ignored. `*client` is written only on success and zeroed otherwise.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* flags, CLASS clientClass,
                        const char* title, ULONG clientStyle, ULONG, ULONG resourceId,
                        HWND* client) {
    if (client)
        *client = 0;
    const ULONG fcf = flags ? *flags : 0;
    HWND frame = WinCreateWindow(parent, WC_FRAME, title, frameStyle, 0, 0, 0, 0, 0, HWND_TOP,
                                 resourceId, nullptr, nullptr);
    if (!frame)
        return 0;
    if (Window* w = Find(frame))
        w->frame->fcf = fcf;
    HWND c = 0;
    if (clientClass) {
        c = WinCreateWindow(frame, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, 0, 0,
                            frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!c) {
            ULONG id = 0;
            const char* message = nullptr;
            std::string saved;
            // The message is copied at once, because TakeLastError's pointer lasts only until the
            // next failure is recorded, and destroying the frame may record one.
            if (TakeLastError(id, message))
                saved = message;
            WinDestroyWindow(frame);
            // The pending failure is recorded again so the caller sees the client's failure. The
            // id is split the way SetError packs it: severity in the high 16 bits, code in the low
            // 16.
            SetError(id >> 16, id & 0xFFFF, saved.c_str());
            return 0;
        }
    }
    LayoutFrame(frame);
    // Layout sends messages that may have destroyed the frame.
    if (!Find(frame))
        return 0;
    if (client)
        *client = c;
    return frame;
}

BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL clientFromFrame) {
    Window* w = FindOrFail(frame, "WinCalcFrameRect");
    if (!w || !rect)
        return FALSE;
    if (!w->frame)
        return Fail(FALSE, PMERR_INVALID_HWND, "WinCalcFrameRect: not a frame window");
    const FrameState& f = *w->frame;
    const LONG b = FrameBorder(f);
    const LONG th = TitleHeight(f);
    // Client to frame: the client rectangle grows by the border on each side, plus the title and
    // menu above. Example: {0,0,200,100}, b=4, title 20, no menu gives {-4,-4,204,124}. Menu
    // height is asked for at the client's width.
    if (!clientFromFrame) {
        const LONG mh = MenuHeight(w, rect->xRight - rect->xLeft);
        rect->xLeft -= b;
        rect->xRight += b;
        rect->yBottom -= b;
        rect->yTop += b + th + mh;
    } else {
        // Frame to client: the menu height is asked for at the frame width less both borders.
        const LONG mh = MenuHeight(w, rect->xRight - rect->xLeft - 2 * b);
        rect->xLeft += b;
        rect->xRight -= b;
        rect->yBottom += b;
        rect->yTop -= b + th + mh;
        // A frame too small for a client collapses to a zero-size rectangle at the shrunken
        // lower-left corner.
        if (RectEmpty(*rect))
            *rect = RECTL{rect->xLeft, rect->yBottom, rect->xLeft, rect->yBottom};
    }
    return TRUE;
}

// WC_MENU: menu bars (laid out by their frame), pull-downs, cascades and popup menus.
//
// Every menu window keeps its items in a private record. A vertical menu (pull-down, cascade or
// popup) is never shown in place: its own window stays a hidden zero-size child of whoever made
// it, and while it is open a separate unmanaged top-level window of the same class (a "display")
// shows its items above every other window. Only one menu tracks at a time; while it does, one
// window (the menu bar, or the popup's display) holds the mouse capture and the keyboard grab,
// and every open menu window is hit-tested from desktop coordinates.

#include "platform/controls/controls.h"
#include "platform/controls/menu_internal.h"
#include "platform/core/classes.h"
#include "platform/core/handles.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kova::pm::controls {
namespace {

constexpr LONG kBarRow = 20; // height of one action-bar row
constexpr LONG kBarPad = 8;  // left and right padding of an action-bar item
constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 8;
constexpr LONG kMargin = 16; // left and right margins of a vertical menu's items
constexpr LONG kBorder = 2;
constexpr LONG kMinWidth = 60;

// Colours are RGB values; they apply because each paint first switches its presentation space to
// RGB mode with GpiCreateLogColorTable.
constexpr LONG kFace = 0xC0C0C0;
constexpr LONG kLight = 0xFFFFFF;
constexpr LONG kShadow = 0x808080;
constexpr LONG kDark = 0x404040;
constexpr LONG kSelection = 0x000080;
constexpr LONG kSelectionText = 0xFFFFFF;
constexpr LONG kText = 0x000000;
constexpr LONG kGreyText = 0x808080;

// One menu item. attr never keeps MIA_HILITED from an insert, but MM_SETITEMATTR can set it, and
// painting draws either that bit or the tracking highlight. handle is stored only to be handed
// back by MM_QUERYITEM.
struct Item {
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    USHORT id = 0;
    HWND sub = 0;
    uintptr_t handle = 0;
    std::string text;    // as given, with the '~' markers
    std::string shown;   // as drawn
    int mnemonicAt = -1; // index into `shown`, -1 when none
    LONG textWidth = 0;
    RECTL rect{}; // bar: bar coordinates; vertical: display coordinates

    bool Separator() const { return (style & MIS_SEPARATOR) != 0; }
    bool Disabled() const { return (attr & MIA_DISABLED) != 0; }
    bool Cascade() const { return sub != 0 && (style & MIS_SUBMENU) != 0; }
};

// The record kept for each real WC_MENU window; display windows get none. hilite is an item index,
// or -1 for none.
struct Menu {
    HWND hwnd = 0;
    bool bar = false;
    std::vector<Item> items;
    int hilite = -1;
    HWND display = 0;     // vertical menus: the window showing it while open
    HWND parentMenu = 0;  // the menu that took it over as a sub-menu
    HWND notifyOwner = 0; // popups: the owner WinPopupMenu named
    LONG cx = 0, cy = 0;  // vertical menus: size of the display
};

// The single tracking state shared by every menu. It is reset by assigning a fresh Tracking{},
// which is how every "not tracking" path leaves it.
struct Tracking {
    bool active = false;
    HWND root = 0; // the menu bar or the popup menu
    bool popup = false;
    HWND grab = 0;          // holds capture and keyboard
    std::vector<HWND> open; // vertical menus shown, outermost first
    ULONG flags = 0;        // PU_* of a popup
    bool armed = true;      // popup: a release may choose
    bool pressOnOpenBarItem = false;
    bool barOpenMode = false; // keyboard: moving along the bar opens each pull-down
};

// The map owns each menu record. `displays` lets MenuProc tell a display window from a real menu
// and find the menu it shows.
std::unordered_map<HWND, std::unique_ptr<Menu>> menus;
std::unordered_map<HWND, HWND> displays; // display window -> menu
Tracking track;
// pendingDisplay is set just around the display's WinCreateWindow, so its WM_CREATE can record
// which menu it belongs to. Only the address of displayTag is used, as the create parameter that
// marks a display.
HWND pendingDisplay = 0; // the menu whose display is being created
char displayTag;

Menu* Get(HWND hwnd) {
    auto it = menus.find(hwnd);
    return it == menus.end() ? nullptr : it->second.get();
}

// A doubled "~~" gives a literal '~'. The first single '~' that has a character after it marks the
// next character as the mnemonic. Later single markers and a trailing '~' are dropped. For
// example, "Save ~~ ~As" is shown as "Save ~ As" with mnemonicAt 7, the 'A'.
void ParseText(Item& it) {
    it.shown.clear();
    it.mnemonicAt = -1;
    const std::string& t = it.text;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '~') {
            it.shown += t[i];
            continue;
        }
        if (i + 1 < t.size() && t[i + 1] == '~') {
            it.shown += '~';
            ++i;
        } else if (i + 1 < t.size() && it.mnemonicAt < 0) {
            it.mnemonicAt = static_cast<int>(it.shown.size());
        }
    }
}

// The mnemonic is compared in lower case. A separator or an item without a marker gives 0, which
// no typed key can match because 0 is filtered out before the lookup.
char Mnemonic(const Item& it) {
    if (it.mnemonicAt < 0 || it.Separator())
        return 0;
    return static_cast<char>(
        std::tolower(static_cast<unsigned char>(it.shown[static_cast<size_t>(it.mnemonicAt)])));
}

// TXTBOX_CONCAT's x is where the next character would start, so it serves as the advance width of
// the string. When the query fails, each character counts as 7 pixels.
LONG TextWidth(HPS hps, const char* text, size_t count) {
    if (count == 0)
        return 0;
    POINTL box[TXTBOX_COUNT];
    if (!GpiQueryTextBox(hps, static_cast<LONG>(count), text, TXTBOX_COUNT, box))
        return static_cast<LONG>(count) * 7;
    return box[TXTBOX_CONCAT].x;
}

// The text is measured with the menu window's own presentation space, even for a vertical menu
// whose window stays hidden.
void Measure(HWND hwnd, Item& it) {
    ParseText(it);
    if (it.Separator()) {
        it.textWidth = 0;
        return;
    }
    HPS hps = WinGetPS(hwnd);
    it.textWidth = hps ? TextWidth(hps, it.shown.data(), it.shown.size())
                       : static_cast<LONG>(it.shown.size()) * 7;
    if (hps)
        WinReleasePS(hps);
}

// ---------------------------------------------------------------------------------------------
// Layout.

LONG BarItemWidth(const Item& it) {
    // A separator on the bar draws nothing and only leaves a gap of one padding width.
    return it.Separator() ? kBarPad : it.textWidth + 2 * kBarPad;
}

// Rows needed at a width; stores the item rectangles when cy is given (bar coordinates).
LONG BarLayout(Menu& m, LONG width, const LONG* cy) {
    LONG x = 0, row = 0;
    for (Item& it : m.items) {
        const LONG w = BarItemWidth(it);
        if (x > 0 && x + w > width) {
            ++row;
            x = 0;
        }
        if (cy)
            it.rect = RECTL{x, *cy - (row + 1) * kBarRow, x + w, *cy - row * kBarRow};
        x += w;
    }
    return row + 1;
}

void LayoutBar(Menu& m) {
    SWP swp{};
    WinQueryWindowPos(m.hwnd, &swp);
    BarLayout(m, swp.cx, &swp.cy);
}

// Any window that is not a bar answers with a single row. A bar answers rows times 20 for the
// width asked, for example 40 for the two-row case above.
LONG BarHeightQuery(HWND hwnd, LONG width) {
    Menu* m = Get(hwnd);
    if (!m || !m->bar)
        return kBarRow;
    return BarLayout(*m, width, nullptr) * kBarRow;
}

// The width comes from the widest text plus margins and borders, and is at least kMinWidth. The
// height adds 20 per item and 8 per separator, at least 4 for an empty menu. For example, items 50
// and 80 wide with a separator between them give cx max(60, 80+32+4) = 116 and cy 48+4 = 52. Item
// rects then stack from the top border down.
void LayoutVertical(Menu& m) {
    LONG width = 0, height = 0;
    for (const Item& it : m.items) {
        width = std::max(width, it.textWidth);
        height += it.Separator() ? kSeparatorHeight : kItemHeight;
    }
    m.cx = std::max(kMinWidth, width + 2 * kMargin + 2 * kBorder);
    m.cy = std::max<LONG>(height, 4) + 2 * kBorder;
    LONG top = m.cy - kBorder;
    for (Item& it : m.items) {
        const LONG h = it.Separator() ? kSeparatorHeight : kItemHeight;
        it.rect = RECTL{kBorder, top - h, m.cx - kBorder, top};
        top -= h;
    }
}

HWND ShowingWindow(const Menu& m) {
    return m.bar ? m.hwnd : m.display;
}

// The bar is laid out again first, so the invalidated rect matches its current size. Out-of-range
// indices, including -1, and a menu with no showing window do nothing.
void InvalidateItem(Menu& m, int i) {
    HWND w = ShowingWindow(m);
    if (!w || i < 0 || i >= static_cast<int>(m.items.size()))
        return;
    if (m.bar)
        LayoutBar(m);
    WinInvalidateRect(w, &m.items[static_cast<size_t>(i)].rect, FALSE);
}

// After items changed: new geometry for whatever shows the menu.
void Relayout(Menu& m) {
    // A bar re-lays its frame only when it is that frame's FID_MENU and the rows needed at its
    // current width no longer match its height.
    if (m.bar) {
        SWP swp{};
        WinQueryWindowPos(m.hwnd, &swp);
        HWND frame = WinQueryWindow(m.hwnd, QW_PARENT);
        if (frame && WinWindowFromID(frame, FID_MENU) == m.hwnd &&
            BarHeightQuery(m.hwnd, swp.cx) != swp.cy) {
            if (core::Window* f = core::Find(frame); f && f->frame)
                core::LayoutFrame(frame);
        }
        WinInvalidateRect(m.hwnd, nullptr, FALSE);
        return;
    }
    LayoutVertical(m);
    if (m.display) {
        SWP swp{};
        WinQueryWindowPos(m.display, &swp);
        // Keep the top edge where it is.
        const LONG top = swp.y + swp.cy;
        WinSetWindowPos(m.display, 0, swp.x, top - m.cy, m.cx, m.cy, SWP_MOVE | SWP_SIZE);
        WinInvalidateRect(m.display, nullptr, FALSE);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting.

void Fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color) {
    const RECTL r{x0, y0, x1, y1};
    WinFillRect(hps, &r, color);
}

// The text is centred vertically within the row. For example, a height of 20 with ascent 11 and
// descent 3 puts the baseline 6 above the bottom. The mnemonic is underlined one pixel tall, two
// pixels below the baseline, under exactly that character and at least one pixel wide.
void DrawItemText(HPS hps, const Item& it, LONG x, LONG bottom, LONG height, LONG color,
                  LONG ascent, LONG descent) {
    const LONG base = bottom + (height - ascent - descent) / 2 + descent;
    GpiSetColor(hps, color);
    POINTL at{x, base};
    if (!it.shown.empty())
        GpiCharStringAt(hps, &at, static_cast<LONG>(it.shown.size()), it.shown.data());
    if (it.mnemonicAt >= 0 && it.mnemonicAt < static_cast<int>(it.shown.size())) {
        const auto k = static_cast<size_t>(it.mnemonicAt);
        const LONG x0 = x + TextWidth(hps, it.shown.data(), k);
        const LONG x1 = x + TextWidth(hps, it.shown.data(), k + 1);
        Fill(hps, x0, base - 2, std::max(x1, x0 + 1), base - 1, color);
    }
}

// When the font metrics cannot be read, an ascent of 11 and a descent of 3 are used.
void FontExtent(HPS hps, LONG& ascent, LONG& descent) {
    FONTMETRICS fm{};
    ascent = 11;
    descent = 3;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        ascent = fm.lMaxAscender;
        descent = fm.lMaxDescender;
    }
}

// Rectangles are treated as half-open, so two that only touch at an edge do not intersect.
bool Intersects(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// The bar is laid out again at its current size before drawing. Only items inside the update rect
// are drawn, and separators only leave their gap.
void PaintBar(HWND hwnd, Menu& m) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    BarLayout(m, swp.cx, &swp.cy);
    Fill(hps, 0, 0, swp.cx, swp.cy, kFace);
    Fill(hps, 0, 0, swp.cx, 1, kShadow);
    LONG ascent = 0, descent = 0;
    FontExtent(hps, ascent, descent);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    // When the bar window itself is disabled, every item is drawn grey.
    const bool disabledBar = !WinIsWindowEnabled(hwnd);
    for (size_t i = 0; i < m.items.size(); ++i) {
        const Item& it = m.items[i];
        if (it.Separator() || !Intersects(it.rect, update))
            continue;
        const bool hi = static_cast<int>(i) == m.hilite || (it.attr & MIA_HILITED);
        RECTL r = it.rect;
        if (r.yBottom == 0)
            r.yBottom = 1; // keep the bar's bottom line
        if (hi)
            WinFillRect(hps, &r, kSelection);
        const bool grey = disabledBar || it.Disabled();
        // A grey item that is highlighted is drawn in the face colour on the selection fill, so it
        // still reads as disabled.
        const LONG color = grey ? (hi ? kFace : kGreyText) : hi ? kSelectionText : kText;
        DrawItemText(hps, it, r.xLeft + kBarPad, r.yBottom, r.yTop - r.yBottom, color, ascent,
                     descent);
    }
    WinEndPaint(hps);
}

// Row offsets from midY are 0, -1, -2 and then -1, 0, 1, 2, which gives a short left arm and a
// longer right one.
void DrawCheck(HPS hps, LONG x, LONG midY, LONG color) {
    // A tick seven pixels wide, two pixels thick.
    for (LONG k = 0; k < 7; ++k) {
        const LONG y = k < 3 ? midY - k : midY - 4 + k;
        Fill(hps, x + k, y - 1, x + k + 1, y + 1, color);
    }
}

// The first column spans midY-3 to midY+4, and each later column is one pixel shorter at both
// ends, down to a single pixel at right-5.
void DrawArrow(HPS hps, LONG right, LONG midY, LONG color) {
    // A right-pointing triangle, four columns wide.
    for (LONG k = 0; k < 4; ++k)
        Fill(hps, right - 8 + k, midY - 3 + k, right - 7 + k, midY + 4 - k, color);
}

// The display is painted at its current size. The outer edge is light at the top and left and dark
// at the bottom and right, with an inner shadow line, the same raised frame as kBorder allows for
// in layout.
void PaintVertical(HWND display, Menu& m) {
    RECTL update{};
    HPS hps = WinBeginPaint(display, 0, &update);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    SWP swp{};
    WinQueryWindowPos(display, &swp);
    const LONG cx = swp.cx, cy = swp.cy;
    Fill(hps, 0, 0, cx, cy, kFace);
    Fill(hps, 0, cy - 1, cx, cy, kLight);
    Fill(hps, 0, 0, 1, cy, kLight);
    Fill(hps, 0, 0, cx, 1, kDark);
    Fill(hps, cx - 1, 0, cx, cy, kDark);
    Fill(hps, 1, 1, cx - 1, 2, kShadow);
    Fill(hps, cx - 2, 1, cx - 1, cy - 1, kShadow);
    LONG ascent = 0, descent = 0;
    FontExtent(hps, ascent, descent);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    for (size_t i = 0; i < m.items.size(); ++i) {
        const Item& it = m.items[i];
        const RECTL& r = it.rect;
        if (!Intersects(r, update))
            continue;
        if (it.Separator()) {
            const LONG mid = (r.yBottom + r.yTop) / 2;
            // A separator is an etched line: shadow above and light below, inset two pixels from
            // each side.
            Fill(hps, r.xLeft + 2, mid, r.xRight - 2, mid + 1, kShadow);
            Fill(hps, r.xLeft + 2, mid - 1, r.xRight - 2, mid, kLight);
            continue;
        }
        const bool hi = static_cast<int>(i) == m.hilite || (it.attr & MIA_HILITED);
        if (hi)
            WinFillRect(hps, &r, kSelection);
        const LONG color = it.Disabled() ? (hi ? kFace : kGreyText) : hi ? kSelectionText : kText;
        DrawItemText(hps, it, r.xLeft + kMargin, r.yBottom, r.yTop - r.yBottom, color, ascent,
                     descent);
        const LONG mid = (r.yBottom + r.yTop) / 2;
        if (it.attr & MIA_CHECKED)
            DrawCheck(hps, r.xLeft + 4, mid, color);
        if (it.Cascade())
            DrawArrow(hps, r.xRight, mid, color);
    }
    WinEndPaint(hps);
}

// ---------------------------------------------------------------------------------------------
// Item lookup.

struct Found {
    Menu* menu = nullptr;
    int index = -1;
};

// Depth-first search: each item of a menu is tested before the sub-menu under it. The depth cap of
// 32 stops a loop if sub-menus ever refer back to each other.
Found FindItem(Menu* m, USHORT id, bool deep, int depth = 0) {
    if (!m || depth > 32)
        return {};
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].id == id)
            return {m, static_cast<int>(i)};
        if (deep && m->items[i].sub)
            if (Found f = FindItem(Get(m->items[i].sub), id, true, depth + 1); f.menu)
                return f;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Notifications: a sub-menu hands them to the menu that owns it; the top menu to its owner.

HWND TopOwner(HWND hwnd) {
    for (int depth = 0; depth < 64; ++depth) {
        Menu* m = Get(hwnd);
        if (!m)
            return 0;
        if (m->parentMenu && Get(m->parentMenu)) {
            hwnd = m->parentMenu;
            continue;
        }
        if (m->notifyOwner && WinIsWindow(0, m->notifyOwner))
            return m->notifyOwner;
        return WinQueryWindow(hwnd, QW_OWNER);
    }
    return 0;
}

// Only one level is climbed here. A parent menu's own MenuProc passes WM_MENUSELECT and WM_MENUEND
// on again, so a notification walks the chain level by level up to the top owner.
void PassUp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Menu* m = Get(hwnd);
    if (!m)
        return;
    if (m->parentMenu && Get(m->parentMenu)) {
        WinSendMsg(m->parentMenu, msg, mp1, mp2);
        return;
    }
    HWND owner = m->notifyOwner && WinIsWindow(0, m->notifyOwner) ? m->notifyOwner
                                                                  : WinQueryWindow(hwnd, QW_OWNER);
    if (owner)
        WinSendMsg(owner, msg, mp1, mp2);
}

// mp1 carries the item id in its low word, and mp2 the menu window that holds the item.
void NotifySelect(Menu& m, int i) {
    const HWND hwnd = m.hwnd;
    const USHORT id = m.items[static_cast<size_t>(i)].id;
    PassUp(hwnd, WM_MENUSELECT, MP2(id, 0), static_cast<MPARAM>(hwnd));
}

// WM_MENUEND carries the menu window's own window id, not an item id.
void NotifyEnd(HWND hwnd) {
    PassUp(hwnd, WM_MENUEND, MP2(WinQueryWindowUShort(hwnd, QWS_ID), 0), static_cast<MPARAM>(hwnd));
}

// ---------------------------------------------------------------------------------------------
// Tracking.

bool Selectable(const Menu& m, int i) {
    return i >= 0 && i < static_cast<int>(m.items.size()) &&
           !m.items[static_cast<size_t>(i)].Separator();
}

// Highlights item i (-1: none) and tells the owner about a new highlight.
void Hilite(HWND hwnd, int i) {
    Menu* m = Get(hwnd);
    if (!m || m->hilite == i)
        return;
    const int old = m->hilite;
    m->hilite = Selectable(*m, i) ? i : -1;
    InvalidateItem(*m, old);
    InvalidateItem(*m, m->hilite);
    if (m->hilite >= 0)
        NotifySelect(*m, m->hilite);
}

// The window's rectangle in desktop coordinates, built from its size and its mapped origin.
RECTL ScreenRect(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL o{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &o, 1);
    return RECTL{o.x, o.y, o.x + swp.cx, o.y + swp.cy};
}

SIZEL DesktopSize() {
    RECTL d{};
    WinQueryWindowRect(HWND_DESKTOP, &d);
    return SIZEL{d.xRight, d.yTop};
}

void CloseMenu(HWND hwnd);

// Closes the open vertical menus after `hwnd` (all of them when it is the menu bar).
void CloseAfter(HWND hwnd) {
    size_t keep = track.open.size();
    if (auto pos = std::find(track.open.begin(), track.open.end(), hwnd); pos != track.open.end())
        keep = static_cast<size_t>(pos - track.open.begin()) + 1;
    else if (hwnd == track.root && !track.popup)
        keep = 0;
    while (track.active && track.open.size() > keep)
        CloseMenu(track.open.back());
}

// Deeper menus close first, so WM_MENUEND arrives innermost first. The display is removed from
// `displays` before it is destroyed, so DestroyState does not treat this as a display lost
// mid-track. Capture is released first when the display holds it, as a popup's does.
void CloseMenu(HWND hwnd) {
    CloseAfter(hwnd);
    auto pos = std::find(track.open.begin(), track.open.end(), hwnd);
    if (pos != track.open.end())
        track.open.erase(pos);
    Menu* m = Get(hwnd);
    if (!m)
        return;
    const HWND display = m->display;
    m->display = 0;
    m->hilite = -1;
    if (display) {
        displays.erase(display);
        if (track.grab == display && WinQueryCapture(HWND_DESKTOP) == display)
            WinSetCapture(HWND_DESKTOP, 0);
        WinDestroyWindow(display);
    }
    NotifyEnd(hwnd);
}

// The display is clamped so it lies wholly on the desktop. For example, on an 800-wide desktop a
// 116-wide menu asked for x 750 starts at 684. It is a top-level window owned by the menu window,
// created at the top of the z-order and marked with displayTag.
HWND MakeDisplay(Menu& m, LONG x, LONG y) {
    LayoutVertical(m);
    const SIZEL desk = DesktopSize();
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, desk.cx - m.cx));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, desk.cy - m.cy));
    pendingDisplay = m.hwnd;
    HWND d = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, x, y, m.cx, m.cy, m.hwnd, HWND_TOP, 0,
                             &displayTag, nullptr);
    pendingDisplay = 0;
    if (!d)
        return 0;
    // The record is looked up again, so the display handle is stored only if the menu still exists
    // after the create.
    if (Menu* again = Get(m.hwnd))
        again->display = d;
    WinShowWindow(d, TRUE);
    return d;
}

// Opens the sub-menu of item i of `hwnd` below (menu bar) or beside (cascade) the item.
void OpenSub(HWND hwnd, int i, bool selectFirst) {
    Menu* m = Get(hwnd);
    if (!m || !Selectable(*m, i))
        return;
    Item& it = m->items[static_cast<size_t>(i)];
    if (!it.Cascade() || it.Disabled())
        return;
    Menu* sub = Get(it.sub);
    if (!sub || sub->display)
        return;
    CloseAfter(hwnd);
    if (!(m = Get(hwnd)) || !(sub = Get(m->items[static_cast<size_t>(i)].sub)))
        return;
    sub->parentMenu = hwnd;
    sub->hilite = -1;
    LayoutVertical(*sub);
    const SIZEL desk = DesktopSize();
    LONG x = 0, top = 0;
    // Under a bar item, the display's top edge is put at the item's bottom edge. When that would
    // run below the desktop and there is room above, the display sits above the item instead.
    if (m->bar) {
        LayoutBar(*m);
        const RECTL bar = ScreenRect(m->hwnd);
        const RECTL& r = m->items[static_cast<size_t>(i)].rect;
        x = bar.xLeft + r.xLeft;
        top = bar.yBottom + r.yBottom;
        if (top - sub->cy < 0 && bar.yBottom + r.yTop + sub->cy <= desk.cy)
            top = bar.yBottom + r.yTop + sub->cy; // no room below: above the item
    } else {
        // A cascade overlaps its parent's right border. If it would run past the desktop's right
        // edge, it flips to the left side. For example, with a parent right edge at 790 and a sub
        // 116 wide on an 800 desktop, it goes to the parent's left edge minus 114. Its top lines
        // up with the item's top plus the border.
        const RECTL box = ScreenRect(m->display);
        const RECTL& r = m->items[static_cast<size_t>(i)].rect;
        x = box.xRight - kBorder;
        if (x + sub->cx > desk.cx)
            x = box.xLeft - sub->cx + kBorder;
        top = box.yBottom + r.yTop + kBorder;
    }
    const HWND subHwnd = sub->hwnd;
    if (!MakeDisplay(*sub, x, top - sub->cy))
        return;
    // The sub-menu joins `open` only after its display exists, so hit tests and keys never see a
    // menu without a display.
    track.open.push_back(subHwnd);
    if (selectFirst)
        if (Menu* s = Get(subHwnd))
            for (int k = 0; k < static_cast<int>(s->items.size()); ++k)
                if (Selectable(*s, k)) {
                    Hilite(subHwnd, k);
                    break;
                }
}

// Capture and the keyboard grab are released only while `grab` still holds them, so input that has
// already moved elsewhere is left alone.
void ReleaseInput() {
    const HWND grab = track.grab;
    if (grab && WinQueryCapture(HWND_DESKTOP) == grab)
        WinSetCapture(HWND_DESKTOP, 0);
    if (grab && QueryKeyboardGrab() == grab)
        SetKeyboardGrab(0);
}

// Ends the tracking: every open menu closes (innermost first, each with WM_MENUEND), then the
// menu bar's highlight goes and its WM_MENUEND follows; a choice is posted last.
void EndTracking(HWND chosenIn = 0, USHORT chosenId = 0, bool byPointer = false) {
    if (!track.active)
        return;
    const HWND root = track.root;
    const bool popup = track.popup;
    // The command target is resolved before any menu closes, ahead of the WM_MENUEND handlers that
    // the closing runs.
    const HWND commandTo = chosenIn ? TopOwner(chosenIn) : 0;
    ReleaseInput();
    while (!track.open.empty())
        CloseMenu(track.open.back());
    // The state is reset before the bar's own WM_MENUEND, so handlers of that message see no
    // tracking. The command is posted, not sent, with CMDSRC_MENU and whether the pointer made the
    // choice.
    track = Tracking{};
    if (!popup) {
        if (Menu* bar = Get(root)) {
            const int old = bar->hilite;
            bar->hilite = -1;
            InvalidateItem(*bar, old);
            NotifyEnd(root);
        }
    }
    if (commandTo)
        WinPostMsg(commandTo, WM_COMMAND, MP2(chosenId, 0),
                   MP2(CMDSRC_MENU, byPointer ? TRUE : FALSE));
}

// Choosing a disabled item or a cascade does nothing and leaves the tracking running.
void Choose(HWND hwnd, int i, bool byPointer) {
    Menu* m = Get(hwnd);
    if (!m || !Selectable(*m, i))
        return;
    const Item& it = m->items[static_cast<size_t>(i)];
    if (it.Disabled() || it.Cascade())
        return;
    EndTracking(hwnd, it.id, byPointer);
}

// The window given as grab holds both the mouse capture and the keyboard grab until the tracking
// ends.
void StartTracking(HWND root, bool popup, HWND grab) {
    if (track.active)
        EndTracking();
    track = Tracking{};
    track.active = true;
    track.root = root;
    track.popup = popup;
    track.grab = grab;
    WinSetCapture(HWND_DESKTOP, grab);
    SetKeyboardGrab(grab);
}

// Highlights bar item i; opens its pull-down when asked.
void SwitchBarItem(int i, bool open, bool selectFirst) {
    const HWND bar = track.root;
    Menu* m = Get(bar);
    if (!m || !Selectable(*m, i))
        return;
    if (m->hilite != i)
        CloseAfter(bar);
    Hilite(bar, i);
    if (open && selectFirst)
        track.barOpenMode = true;
    if (open && track.active && track.root == bar)
        OpenSub(bar, i, selectFirst);
}

struct Hit {
    HWND menu = 0;
    int index = -1;
};

// x and y are relative to the window, and the first item whose rect contains the point wins. A
// point on a border or in a gap gives -1.
int ItemAt(const Menu& m, LONG x, LONG y) {
    for (size_t i = 0; i < m.items.size(); ++i)
        if (RectContains(m.items[i].rect, x, y))
            return static_cast<int>(i);
    return -1;
}

// Which open menu window (innermost first) and item lie under a desktop point.
Hit HitTest(POINTL p) {
    for (auto it = track.open.rbegin(); it != track.open.rend(); ++it) {
        Menu* m = Get(*it);
        if (!m || !m->display)
            continue;
        const RECTL r = ScreenRect(m->display);
        if (RectContains(r, p.x, p.y))
            return {*it, ItemAt(*m, p.x - r.xLeft, p.y - r.yBottom)};
    }
    if (!track.popup) {
        if (Menu* bar = Get(track.root)) {
            LayoutBar(*bar);
            const RECTL r = ScreenRect(bar->hwnd);
            if (RectContains(r, p.x, p.y))
                return {bar->hwnd, ItemAt(*bar, p.x - r.xLeft, p.y - r.yBottom)};
        }
    }
    return {};
}

// The pointer is over item h.index of h.menu (during a move or a press).
void PointAt(const Hit& h, bool press) {
    Menu* m = Get(h.menu);
    if (!m || !Selectable(*m, h.index))
        return;
    if (m->bar) {
        if (m->hilite != h.index || track.open.empty())
            SwitchBarItem(h.index, press || !track.open.empty(), false);
        return;
    }
    // Leaving a cascade for another item of its parent closes it before the new highlight.
    if (m->hilite != h.index) {
        CloseAfter(h.menu);
        Hilite(h.menu, h.index);
    }
    // In a vertical menu, hovering over an enabled cascade opens it. OpenSub itself skips disabled
    // and already open ones.
    if ((m = Get(h.menu)) && Selectable(*m, h.index) &&
        m->items[static_cast<size_t>(h.index)].Cascade())
        OpenSub(h.menu, h.index, false);
}

bool RootGone();

// The mouse handler for the window holding the grab. Each event is mapped to desktop coordinates
// and hit-tested over every open menu, then handled as a move, a press or a release. Moves only
// highlight. Presses can end the tracking, and releases can choose.
void TrackMouse(HWND from, ULONG msg, MPARAM mp1) {
    if (RootGone())
        return;
    POINTL p{MPSLO(mp1), MPSHI(mp1)};
    WinMapWindowPoints(from, HWND_DESKTOP, &p, 1);
    const Hit h = HitTest(p);
    LONG button = 0;
    bool press = false, release = false;
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        button = 1;
        press = true;
        break;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
        button = 2;
        press = true;
        break;
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK:
        button = 3;
        press = true;
        break;
    case WM_BUTTON1UP:
        button = 1;
        release = true;
        break;
    case WM_BUTTON2UP:
        button = 2;
        release = true;
        break;
    case WM_BUTTON3UP:
        button = 3;
        release = true;
        break;
    default:
        break;
    }
    if (msg == WM_MOUSEMOVE) {
        // For a popup, moving over a selectable vertical item arms it, so a later release there
        // can choose.
        if (h.menu && h.index >= 0) {
            Menu* m = Get(h.menu);
            if (m && !m->bar && Selectable(*m, h.index))
                track.armed = true;
            PointAt(h, false);
        }
        return;
    }
    if (press) {
        Menu* barHit = Get(h.menu);
        // A press outside every menu window, or on the bar but off its items, ends the tracking
        // and goes nowhere else.
        if (!h.menu || (barHit && barHit->bar && h.index < 0)) {
            EndTracking(); // a press outside every open menu window is consumed
            return;
        }
        Menu* m = Get(h.menu);
        if (!m)
            return;
        track.armed = true;
        // A button-1 press on the bar item whose pull-down is open is remembered, so its release
        // closes the menus again instead of being treated as a fresh click.
        if (m->bar && h.index >= 0 && m->hilite == h.index && !track.open.empty() && button == 1) {
            track.pressOnOpenBarItem = true;
            return;
        }
        track.pressOnOpenBarItem = false;
        // Only button 1 acts on the bar. Other buttons inside a menu just arm it.
        if (m->bar && button != 1)
            return;
        PointAt(h, true);
        return;
    }
    if (!release)
        return;
    const bool toggle = track.pressOnOpenBarItem;
    track.pressOnOpenBarItem = false;
    // A popup chooses only on a release of a button named in its PU_ flags, and only once it is
    // armed. A popup opens unarmed, so the release of the press that opened it does not choose.
    // The bar and its pull-downs choose only with button 1.
    if (track.popup) {
        const ULONG bit = button == 1   ? PU_MOUSEBUTTON1
                          : button == 2 ? PU_MOUSEBUTTON2
                                        : PU_MOUSEBUTTON3;
        if (!(track.flags & bit) || !track.armed)
            return;
    } else if (button != 1) {
        return;
    }
    Menu* m = Get(h.menu);
    if (!m || !Selectable(*m, h.index))
        return;
    const Item& it = m->items[static_cast<size_t>(h.index)];
    if (m->bar) {
        // Releasing on a cascade bar item leaves its pull-down open, unless the same item was
        // pressed while already open, which ends the tracking.
        if (it.Cascade()) {
            if (toggle && m->hilite == h.index)
                EndTracking();
            return; // click mode: the pull-down stays open
        }
        Choose(h.menu, h.index, true);
        return;
    }
    Choose(h.menu, h.index, true);
}

// The menu keys act on: the innermost open vertical menu, else the menu bar.
HWND KeyMenu() {
    if (!track.open.empty())
        return track.open.back();
    return track.popup ? 0 : track.root;
}

// The search wraps around and skips separators. A `from` of -1 starts at the first item going
// forward and at the last going back. For example, with four items where index 1 is a separator,
// stepping forward from 0 gives 2. It returns -1 when there are no items or only separators.
int Step(const Menu& m, int from, int direction) {
    const int n = static_cast<int>(m.items.size());
    int i = from >= 0 ? from : direction > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        i = (i + direction + n) % n;
        if (Selectable(m, i))
            return i;
    }
    return -1;
}

void BarStep(int direction) {
    Menu* bar = Get(track.root);
    if (!bar || track.popup)
        return;
    // Moving along the bar keeps whatever state it was in: it opens the new item's pull-down only
    // if one was open or keyboard open mode was on.
    const bool wasOpen = !track.open.empty() || track.barOpenMode;
    const int i = Step(*bar, bar->hilite, direction);
    if (i < 0)
        return;
    CloseAfter(bar->hwnd);
    SwitchBarItem(i, wasOpen, true);
}

// A menu bar whose frame was hidden or minimised while it tracked ends at the next input.
bool RootGone() {
    if (track.popup || WinIsWindowVisible(track.root))
        return false;
    EndTracking();
    return true;
}

// The key handler for the window holding the grab. Key releases are ignored, and keys act on
// KeyMenu's window.
void TrackKey(MPARAM mp1, MPARAM mp2) {
    if (RootGone())
        return;
    const USHORT flags = MPLO(mp1);
    if (flags & KC_KEYUP)
        return;
    const USHORT ch = MPLO(mp2);
    const USHORT vk = (flags & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
    if (track.popup && !(track.flags & PU_KEYBOARD) && !(vk == VK_ESC))
        return; // a popup without keyboard navigation only closes on Esc
    const HWND cur = KeyMenu();
    Menu* m = Get(cur);
    if (!m) {
        // A popup with nothing open beyond itself cannot happen; be safe.
        if (vk == VK_ESC)
            EndTracking();
        return;
    }
    switch (vk) {
    case VK_ESC:
        // Esc on the bar, or in a popup with nothing open beyond itself, ends everything.
        // Otherwise it closes only the innermost menu. Closing the last pull-down clears
        // barOpenMode, which leaves the bar highlighted in keyboard mode.
        if (m->bar || (track.popup && track.open.size() <= 1)) {
            EndTracking();
        } else {
            if (track.open.size() == 1)
                track.barOpenMode = false;
            CloseMenu(cur);
        }
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const int dir = vk == VK_RIGHT ? 1 : -1;
        if (m->bar) {
            BarStep(dir);
            return;
        }
        // Right on an enabled cascade opens it with its first item highlighted. Left closes a
        // cascade back to its parent. Otherwise, in a pull-down, the key moves along the bar.
        if (dir > 0 && m->hilite >= 0 && m->items[static_cast<size_t>(m->hilite)].Cascade() &&
            !m->items[static_cast<size_t>(m->hilite)].Disabled()) {
            OpenSub(cur, m->hilite, true);
            return;
        }
        // A cascade (not the pull-down or the popup itself) closes back to its parent.
        const auto pos = std::find(track.open.begin(), track.open.end(), cur);
        if (dir < 0 && pos != track.open.end() && pos != track.open.begin()) {
            CloseMenu(cur);
            return;
        }
        if (!track.popup)
            BarStep(dir);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (m->bar) {
            // Down on a highlighted bar item opens its pull-down with the first item highlighted.
            // Up on the bar does nothing.
            if (vk == VK_DOWN && m->hilite >= 0) {
                track.barOpenMode = true;
                OpenSub(cur, m->hilite, true);
            }
            return;
        }
        Hilite(cur, Step(*m, m->hilite, vk == VK_DOWN ? 1 : -1));
        return;
    case VK_HOME:
    case VK_END:
        if (!m->bar)
            Hilite(cur, Step(*m, -1, vk == VK_HOME ? 1 : -1));
        return;
    case VK_ENTER:
    case VK_NEWLINE:
        if (m->hilite < 0)
            return;
        if (m->items[static_cast<size_t>(m->hilite)].Cascade()) {
            track.barOpenMode = track.barOpenMode || m->bar;
            OpenSub(cur, m->hilite, true);
        } else
            Choose(cur, m->hilite, false);
        return;
    default:
        break;
    }
    // Any other typed character is treated as a mnemonic, except Ctrl combinations, NUL and space.
    // Only the low byte is compared, in lower case.
    if (!(flags & KC_CHAR) || (flags & KC_CTRL) || ch == 0 || ch == ' ')
        return;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch & 0xFF)));
    // The first item with that mnemonic acts: a cascade opens with its first item highlighted, and
    // a plain enabled item is chosen. A matching disabled item does nothing. Only when nothing
    // matches does the speaker beep.
    for (int i = 0; i < static_cast<int>(m->items.size()); ++i) {
        const Item& it = m->items[static_cast<size_t>(i)];
        if (Mnemonic(it) != c)
            continue;
        if (it.Cascade()) {
            if (m->bar) {
                CloseAfter(cur);
                SwitchBarItem(i, true, true);
            } else {
                CloseAfter(cur);
                Hilite(cur, i);
                OpenSub(cur, i, true);
            }
        } else if (!it.Disabled()) {
            Choose(cur, i, false);
        }
        return;
    }
    DosBeep(800, 10);
}

// ---------------------------------------------------------------------------------------------
// The frame's menu keys (F10, Alt alone, Alt+letter), seen before they are queued.

HWND BarOf(HWND frame) {
    HWND bar = WinWindowFromID(frame, FID_MENU);
    Menu* m = Get(bar);
    if (!m || !m->bar || !WinIsWindowVisible(bar) || !WinIsWindowEnabled(bar))
        return 0;
    return bar;
}

// Keyboard mode starts with the first selectable bar item highlighted and no pull-down open.
void EnterBarKeyboardMode(HWND bar) {
    StartTracking(bar, false, bar);
    Menu* m = Get(bar);
    if (m)
        Hilite(bar, Step(*m, -1, 1));
}

// Returns true when the key was used here. F10 with no modifiers toggles on its press, and its
// release is swallowed. A lone Alt toggles on its release. Alt+letter, while not tracking, acts on
// the bar item with that mnemonic.
bool FrameKey(HWND frame, USHORT flags, USHORT ch, USHORT vk) {
    if (track.active && track.popup)
        return false;
    // Another tracker (the frame's system menu) has the keys.
    if (HWND grab = QueryKeyboardGrab(); grab && !(track.active && grab == track.grab))
        return false;
    const HWND bar = BarOf(frame);
    if (!bar)
        return false;
    const bool up = (flags & KC_KEYUP) != 0;
    const bool toggles = (vk == VK_F10 && !(flags & (KC_ALT | KC_CTRL | KC_SHIFT))) ||
                         (vk == VK_ALT && up && (flags & KC_LONEKEY));
    if (toggles) {
        if (vk == VK_F10 && up)
            return true;
        if (track.active)
            EndTracking();
        else
            EnterBarKeyboardMode(bar);
        return true;
    }
    if (track.active || up || !(flags & KC_ALT) || (flags & KC_CTRL) || !(flags & KC_CHAR) ||
        ch == 0 || ch == ' ')
        return false;
    Menu* m = Get(bar);
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch & 0xFF)));
    for (int i = 0; m && i < static_cast<int>(m->items.size()); ++i) {
        const Item& it = m->items[static_cast<size_t>(i)];
        if (Mnemonic(it) != c)
            continue;
        const bool cascade = it.Cascade(), disabled = it.Disabled();
        // The tracking starts before the item acts. A plain item is chosen at once, which ends the
        // tracking and posts WM_COMMAND. A cascade opens with its first item highlighted. A
        // disabled item is only highlighted, and the tracking stays on.
        StartTracking(bar, false, bar);
        if (cascade) {
            SwitchBarItem(i, true, true);
        } else if (!disabled) {
            Choose(bar, i, false);
        } else {
            Hilite(bar, i);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Item messages.

MRESULT InsertItem(HWND hwnd, Menu& m, const MENUITEM* mi, const char* text) {
    // MIA_HILITED is stripped on insert. A separator keeps no text. A sub-menu must be an existing
    // vertical menu other than this one; its window is hidden and linked to this menu as its
    // parent. A position below 0 or past the end appends. The position used is returned.
    if (!mi)
        return static_cast<MRESULT>(static_cast<LONG>(MIT_ERROR));
    Item it;
    it.style = mi->afStyle;
    it.attr = static_cast<USHORT>(mi->afAttribute & ~MIA_HILITED);
    it.id = mi->id;
    it.handle = mi->hItem;
    if (!it.Separator())
        it.text = text ? text : "";
    if ((it.style & MIS_SUBMENU) && mi->hwndSubMenu) {
        Menu* sub = Get(mi->hwndSubMenu);
        if (!sub || sub->bar || mi->hwndSubMenu == hwnd)
            return static_cast<MRESULT>(static_cast<LONG>(MIT_ERROR));
        it.sub = mi->hwndSubMenu;
        sub->parentMenu = hwnd;
        WinShowWindow(it.sub, FALSE);
    }
    Measure(hwnd, it);
    const auto n = static_cast<LONG>(m.items.size());
    LONG pos = mi->iPosition;
    if (pos < 0 || pos > n)
        pos = n;
    // The insert goes through a fresh lookup, so it happens only if the menu still exists.
    Menu* again = Get(hwnd);
    if (!again)
        return static_cast<MRESULT>(static_cast<LONG>(MIT_ERROR));
    again->items.insert(again->items.begin() + pos, std::move(it));
    // The highlight moves along with its item when the insert lands at or before it.
    if (again->hilite >= pos)
        ++again->hilite;
    Relayout(*again);
    return static_cast<MRESULT>(pos);
}

// Removes an item; the sub-menu is destroyed too when asked.
MRESULT RemoveItem(HWND hwnd, USHORT id, bool deep, bool destroySub) {
    Found f = FindItem(Get(hwnd), id, deep);
    if (!f.menu)
        return static_cast<MRESULT>(static_cast<LONG>(-1));
    Menu* holder = f.menu;
    const HWND holderHwnd = holder->hwnd;
    const HWND sub = holder->items[static_cast<size_t>(f.index)].sub;
    // An open sub-menu, or the open menu holding the item, ends the tracking.
    if (track.active) {
        const bool subOpen =
            sub && std::find(track.open.begin(), track.open.end(), sub) != track.open.end();
        if (subOpen || holder->hilite == f.index)
            EndTracking();
    }
    if (!(holder = Get(holderHwnd)))
        return static_cast<MRESULT>(static_cast<LONG>(-1));
    f = FindItem(holder, id, false);
    if (!f.menu)
        return static_cast<MRESULT>(static_cast<LONG>(-1));
    holder->items.erase(holder->items.begin() + f.index);
    if (holder->hilite == f.index)
        holder->hilite = -1;
    else if (holder->hilite > f.index)
        --holder->hilite;
    const auto left = static_cast<LONG>(holder->items.size());
    Relayout(*holder);
    // The removed sub-menu is unlinked only while it still points here, so it no longer passes
    // notifications to this menu.
    if (Menu* s = Get(sub); s && s->parentMenu == holderHwnd)
        s->parentMenu = 0;
    if (destroySub && sub)
        WinDestroyWindow(sub);
    return static_cast<MRESULT>(left);
}

// MIA_HILITED is reported while the item carries the tracking highlight, just as MM_QUERYITEMATTR
// does.
void CopyItem(const Found& f, MENUITEM* out) {
    const Item& it = f.menu->items[static_cast<size_t>(f.index)];
    out->iPosition = static_cast<SHORT>(f.index);
    out->afStyle = it.style;
    out->afAttribute = it.attr;
    if (f.menu->hilite == f.index)
        out->afAttribute |= MIA_HILITED;
    out->id = it.id;
    out->hwndSubMenu = it.sub;
    out->hItem = it.handle;
}

MRESULT ItemMessage(HWND hwnd, Menu& m, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case MM_INSERTITEM:
        return InsertItem(hwnd, m, PVOIDFROMMP<const MENUITEM>(mp1), PVOIDFROMMP<const char>(mp2));
    case MM_REMOVEITEM:
        return RemoveItem(hwnd, MPLO(mp1), MPHI(mp1) != 0, false);
    case MM_DELETEITEM:
        return RemoveItem(hwnd, MPLO(mp1), MPHI(mp1) != 0, true);
    // The low word of mp2 is the mask and the high word the values. For example, a mask and value
    // of MIA_CHECKED checks the item. MIA_HILITED is handled apart: clearing it outside tracking
    // also removes this item's highlight.
    case MM_SETITEMATTR: {
        const Found f = FindItem(&m, MPLO(mp1), MPHI(mp1) != 0);
        if (!f.menu)
            return FALSE;
        const USHORT mask = static_cast<USHORT>(MPLO(mp2) & ~MIA_HILITED);
        Item& it = f.menu->items[static_cast<size_t>(f.index)];
        it.attr = static_cast<USHORT>((it.attr & ~mask) | (MPHI(mp2) & mask));
        if ((MPLO(mp2) & MIA_HILITED) && !(MPHI(mp2) & MIA_HILITED) && !track.active &&
            f.menu->hilite == f.index)
            f.menu->hilite = -1;
        if (MPLO(mp2) & MIA_HILITED) {
            if (MPHI(mp2) & MIA_HILITED)
                it.attr |= MIA_HILITED;
            else
                it.attr &= static_cast<USHORT>(~MIA_HILITED);
        }
        InvalidateItem(*f.menu, f.index);
        return TRUE;
    }
    case MM_QUERYITEMATTR: {
        const Found f = FindItem(&m, MPLO(mp1), MPHI(mp1) != 0);
        if (!f.menu)
            return 0;
        USHORT attr = f.menu->items[static_cast<size_t>(f.index)].attr;
        if (f.menu->hilite == f.index)
            attr |= MIA_HILITED;
        // Only the bits asked for in mp2's low word are returned, with the current highlight
        // included.
        return attr & MPLO(mp2);
    }
    case MM_SETITEMTEXT: {
        // Text lookups always search sub-menus, whatever the high word of mp1 says.
        const Found f = FindItem(&m, MPLO(mp1), true);
        if (!f.menu)
            return FALSE;
        Menu* holder = f.menu;
        Item& it = holder->items[static_cast<size_t>(f.index)];
        if (it.Separator())
            return FALSE;
        const char* text = PVOIDFROMMP<const char>(mp2);
        it.text = text ? text : "";
        Measure(holder->hwnd, it);
        Relayout(*holder);
        return TRUE;
    }
    case MM_QUERYITEMTEXT: {
        const Found f = FindItem(&m, MPLO(mp1), true);
        char* buffer = PVOIDFROMMP<char>(mp2);
        // The high word of mp1 is the buffer size. The raw text, '~' markers included, is copied
        // up to max-1 bytes and ended with NUL. For example, max 5 and "~File" give "~Fil" and a
        // return of 4. Without a buffer, the full length comes back.
        const LONG max = MPHI(mp1);
        if (!f.menu)
            return 0;
        const std::string& text = f.menu->items[static_cast<size_t>(f.index)].text;
        if (!buffer || max <= 0)
            return static_cast<MRESULT>(text.size());
        const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<MRESULT>(n);
    }
    case MM_QUERYITEMCOUNT:
        return static_cast<MRESULT>(m.items.size());
    case MM_QUERYITEM: {
        auto* out = PVOIDFROMMP<MENUITEM>(mp2);
        const Found f = FindItem(&m, MPLO(mp1), MPHI(mp1) != 0);
        if (!f.menu || !out)
            return FALSE;
        CopyItem(f, out);
        return TRUE;
    }
    case MM_ITEMIDFROMPOSITION: {
        // The position is the low 32 bits of mp1 read as signed, so a negative value fails the
        // range check.
        const auto pos = static_cast<LONG>(static_cast<int32_t>(mp1 & 0xFFFFFFFFu));
        if (pos < 0 || pos >= static_cast<LONG>(m.items.size()))
            return static_cast<MRESULT>(static_cast<LONG>(MIT_ERROR));
        return m.items[static_cast<size_t>(pos)].id;
    }
    case MM_ITEMPOSITIONFROMID: {
        const Found f = FindItem(&m, MPLO(mp1), false);
        return static_cast<MRESULT>(static_cast<LONG>(f.menu ? f.index : MIT_NONE));
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The window procedure and the class state.

bool IsMouse(ULONG msg) {
    // This relies on the button messages forming one range from WM_BUTTON1DOWN to
    // WM_BUTTON3DBLCLK.
    return msg == WM_MOUSEMOVE || (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK);
}

// A display paints from its menu's record and handles input only while it holds the tracking grab,
// as a popup's display does.
MRESULT DisplayProc(HWND hwnd, HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Menu* m = Get(menu);
    if (msg == WM_PAINT && m) {
        PaintVertical(hwnd, *m);
        return 0;
    }
    if (track.active && track.grab == hwnd) {
        if (IsMouse(msg)) {
            TrackMouse(hwnd, msg, mp1);
            return msg == WM_MOUSEMOVE ? WinDefWindowProc(hwnd, msg, mp1, mp2) : 0;
        }
        if (msg == WM_CHAR) {
            TrackKey(mp1, mp2);
            return TRUE;
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Each WC_MENU window, display or real menu, comes through here. WM_CREATE with displayTag's
// address marks a display; any other create makes a menu record, a bar when MS_ACTIONBAR is set.
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        if (mp1 == MPFROMP(&displayTag)) {
            displays[hwnd] = pendingDisplay;
            return 0;
        }
        auto m = std::make_unique<Menu>();
        m->hwnd = hwnd;
        const auto* ci = PVOIDFROMMP<const CREATEINFO>(mp2);
        m->bar = ci && (ci->flStyle & MS_ACTIONBAR);
        menus[hwnd] = std::move(m);
        return 0;
    }
    if (auto d = displays.find(hwnd); d != displays.end())
        return DisplayProc(hwnd, d->second, msg, mp1, mp2);
    Menu* m = Get(hwnd);
    if (!m)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg >= MM_INSERTITEM && msg <= MM_ITEMPOSITIONFROMID)
        return ItemMessage(hwnd, *m, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        // A vertical menu's own window is hidden and never shows items, so its paint only
        // validates the region.
        if (m->bar) {
            PaintBar(hwnd, *m);
        } else {
            RECTL r{};
            HPS hps = WinBeginPaint(hwnd, 0, &r);
            WinEndPaint(hps);
        }
        return 0;
    case WM_SIZE:
        if (m->bar)
            WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_MENUSELECT:
    case WM_MENUEND:
        PassUp(hwnd, msg, mp1, mp2);
        return 0;
    case WM_CHAR:
        if (track.active && track.grab == hwnd) {
            TrackKey(mp1, mp2);
            return TRUE;
        }
        return FALSE;
    default:
        break;
    }
    if (IsMouse(msg)) {
        if (track.active && track.grab == hwnd) {
            TrackMouse(hwnd, msg, mp1);
        } else if (m->bar && (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK)) {
            LayoutBar(*m);
            const int i = ItemAt(*m, MPSLO(mp1), MPSHI(mp1));
            if (Selectable(*m, i)) {
                StartTracking(hwnd, false, hwnd);
                TrackMouse(hwnd, msg, mp1);
            }
        }
        return msg == WM_MOUSEMOVE ? WinDefWindowProc(hwnd, msg, mp1, mp2) : 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Tears the tracking down without any WM_MENUEND or WM_COMMAND. It is used while windows are being
// destroyed. The state is copied and reset first, so the destroys below find no tracking to act
// on.
void AbortTracking() {
    const HWND grab = track.grab;
    std::vector<HWND> open = track.open;
    const HWND root = track.root;
    const bool popup = track.popup;
    track = Tracking{};
    if (grab && WinQueryCapture(HWND_DESKTOP) == grab)
        WinSetCapture(HWND_DESKTOP, 0);
    if (grab && QueryKeyboardGrab() == grab)
        SetKeyboardGrab(0);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (Menu* m = Get(*it)) {
            const HWND display = m->display;
            m->display = 0;
            m->hilite = -1;
            displays.erase(display);
            if (display)
                WinDestroyWindow(display);
        }
    if (!popup)
        if (Menu* bar = Get(root))
            bar->hilite = -1;
}

// A display destroyed outside CloseMenu clears its menu's link and aborts the tracking only if it
// held the grab. A real menu aborts any tracking it takes part in, then loses its record and
// display.
void DestroyState(HWND hwnd) {
    if (auto d = displays.find(hwnd); d != displays.end()) {
        if (Menu* m = Get(d->second); m && m->display == hwnd)
            m->display = 0;
        displays.erase(d);
        if (track.active && track.grab == hwnd)
            AbortTracking();
        return;
    }
    auto it = menus.find(hwnd);
    if (it == menus.end())
        return;
    if (track.active && (track.root == hwnd || track.grab == hwnd ||
                         std::find(track.open.begin(), track.open.end(), hwnd) != track.open.end()))
        AbortTracking();
    std::unique_ptr<Menu> m = std::move(it->second);
    menus.erase(it);
    if (m->display) {
        displays.erase(m->display);
        WinDestroyWindow(m->display);
    }
    // Sub-menus go with their menu, wherever their windows live.
    for (const Item& item : m->items)
        if (item.sub && WinIsWindow(0, item.sub))
            if (Menu* sub = Get(item.sub); sub && sub->parentMenu == hwnd)
                WinDestroyWindow(item.sub);
}

} // namespace

void RegisterMenuClass() {
    // A new session starts with no menus.
    menus.clear();
    displays.clear();
    track = Tracking{};
    PredefinedClass cls;
    cls.proc = MenuProc;
    cls.destroyState = DestroyState;
    RegisterPredefinedClass(PredefinedClassNumber(WC_MENU), cls);
    SetMenuBarHeightQuery(BarHeightQuery);
    SetFrameKeyHook(FrameKey);
    menu::RegisterMenuScriptCommands();
}

namespace menu {

// x and y are in the parent's coordinates and give the display's top-left corner. The fifth
// argument is ignored. With flags 0, button 1 and the keyboard are used. The popup menu joins
// `open` and its display holds the grab, starting unarmed.
BOOL PopupMenu(HWND parent, HWND owner, HWND hwnd, LONG x, LONG y, LONG, ULONG flags) {
    Menu* m = Get(hwnd);
    if (!m || m->bar)
        return Fail(FALSE, PMERR_INVALID_HWND, "WinPopupMenu: not a menu that can pop up");
    if (parent != HWND_DESKTOP && !WinIsWindow(0, parent))
        return Fail(FALSE, PMERR_INVALID_HWND, "WinPopupMenu: invalid parent window");
    if (track.active)
        EndTracking();
    if (!(m = Get(hwnd)))
        return FALSE;
    POINTL at{x, y};
    WinMapWindowPoints(parent, HWND_DESKTOP, &at, 1);
    m->notifyOwner = owner && WinIsWindow(0, owner) ? owner : 0;
    m->parentMenu = 0;
    m->hilite = -1;
    LayoutVertical(*m);
    const HWND display = MakeDisplay(*m, at.x, at.y - m->cy);
    if (!display)
        return FALSE;
    StartTracking(hwnd, true, display);
    track.open.push_back(hwnd);
    track.flags = flags ? flags : (PU_MOUSEBUTTON1 | PU_KEYBOARD);
    track.armed = false;
    return TRUE;
}

bool IsTracking() {
    return track.active;
}

HWND TrackingMenu(bool* popup) {
    if (popup)
        *popup = track.popup;
    return track.active ? track.root : 0;
}

void CancelTracking() {
    EndTracking();
}

// Looks for an item by either its shown text or its raw text with the '~' markers, among a bar or
// a vertical menu that is showing. It returns the item's desktop rectangle, its sub-menu when it
// cascades, and whether it is disabled. On failure, the error lists the shown texts.
bool FindShownItem(HWND hwnd, const std::string& text, ShownItem& out, std::string& error) {
    Menu* m = Get(hwnd);
    if (!m) {
        error = "not a menu window";
        return false;
    }
    HWND showing = ShowingWindow(*m);
    if (!showing || !WinIsWindowVisible(showing)) {
        error = "the menu is not open";
        return false;
    }
    if (m->bar)
        LayoutBar(*m);
    const RECTL box = ScreenRect(showing);
    for (const Item& it : m->items) {
        if (it.Separator() || (it.shown != text && it.text != text))
            continue;
        out.screen = RECTL{box.xLeft + it.rect.xLeft, box.yBottom + it.rect.yBottom,
                           box.xLeft + it.rect.xRight, box.yBottom + it.rect.yTop};
        out.subMenu = it.Cascade() ? it.sub : 0;
        out.disabled = it.Disabled();
        return true;
    }
    error = "no item \"" + text + "\" (items:";
    for (const Item& it : m->items)
        if (!it.Separator())
            error += " \"" + it.shown + "\"";
    error += ")";
    return false;
}

// Returns the shown texts of the non-separator items in order, and an empty list for a window with
// no menu record.
std::vector<std::string> ItemTexts(HWND hwnd) {
    std::vector<std::string> out;
    if (Menu* m = Get(hwnd))
        for (const Item& it : m->items)
            if (!it.Separator())
                out.push_back(it.shown);
    return out;
}

} // namespace menu

} // namespace kova::pm::controls

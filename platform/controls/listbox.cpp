// WC_LISTBOX: a list of text items with single, multiple or extended selection, its own
// vertical scroll bar (and a horizontal one with LS_HORZSCROLL), drawn and handled inside the
// control. Items live in one vector so a list of many thousands of items stays responsive: only
// the exposed rows are painted and scrolling copies the pixels already drawn.

#include "platform/controls/controls.h"
#include "platform/controls/listbox_internal.h"
#include "platform/controls/scrollbar_parts.h"
#include "platform/core/classes.h"
#include "platform/fonts/ps_fonts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kova::pm::controls {
namespace {

// The frame width on each side, which ComputeLayout takes off the window rectangle before placing
// the list and the bars.
constexpr LONG kBorder = 2;
constexpr LONG kPad = 2;
constexpr LONG kBar = kScrollArrow;
// Rows scrolled per wheel notch.
constexpr LONG kWheelRows = 3;
// Pixels per horizontal line step, for the bar arrows and the Left and Right keys.
constexpr LONG kHorzLine = 8;
// Separate ids, so Timer can tell bar auto-repeat from drag auto-scroll.
constexpr ULONG kRepeatTimer = 1;
constexpr ULONG kDragTimer = 2;
// The first repeat waits longer; each tick then restarts the timer with kRepeatMs, which the drag
// timer also uses.
constexpr ULONG kFirstRepeatMs = 400;
constexpr ULONG kRepeatMs = 50;

// Plain RGB values, usable as colours because Paint switches the presentation space to an RGB
// colour table.
constexpr LONG kWhite = 0xFFFFFF;
constexpr LONG kBlack = 0x000000;
constexpr LONG kGrey = 0x808080;
constexpr LONG kFace = 0xC0C0C0;
constexpr LONG kSelection = 0x000080;

struct ListBox {
    std::vector<std::string> items;
    // One byte per item, parallel to items; selCount must always equal the number of nonzero
    // bytes, which is why only SetSelected, DeleteItem and DeleteAll change them.
    std::vector<uint8_t> selected;
    LONG selCount = 0;
    // The item that carries the focus rectangle; anchor is where shift ranges start.
    LONG cursor = 0;
    LONG anchor = 0;
    // Index of the first shown row; xOffset is how many pixels the text is scrolled to the left.
    LONG top = 0;
    LONG xOffset = 0;
    // Replaced by UpdateMetrics from the font; the value here only holds until the first
    // measurement.
    LONG rowHeight = 16;
    LONG descent = 4;
    // Only ever grows, from texts measured while painting; DeleteAll alone resets it.
    LONG extent = 0;    // widest text measured, pixels
    // Byte length picks which text to measure, so not every text is measured; measureLongest asks
    // the next paint to measure one text of this length.
    size_t longest = 0; // bytes of the longest text inserted
    bool measureLongest = false;
    bool focused = false;
    // What this list box has invalidated since it last painted: a run of inserts or deletes
    // (a refill, say) then invalidates the list and the bars once, not once per item. Nothing
    // validates a list box but its own paint.
    bool listInvalid = false;
    bool barsInvalid = false;
    bool vbarInvalid = false;
    // Pointer tracking in the list.
    bool dragging = false;
    // The state, 1 or 0, that a sweep in a multiple-selection list gives each item it crosses.
    uint8_t sweepState = 1;
    // The last item a press or drag handled, so DragTo can skip moves within one item and can fill
    // every item skipped by a fast move.
    LONG lastDrag = -1;
    // Last pointer position, read by the timers, whose messages carry no position.
    POINTL pointer{};
    // Pointer tracking on one of the bars.
    bool barVertical = true;
    // None when no bar press is in progress; Paint draws this part pressed on the bar named by
    // barVertical.
    ScrollPart barPart = ScrollPart::None;
    // Distance from the start of the thumb to where it was grabbed, kept while dragging so the
    // thumb does not jump under the pointer.
    LONG thumbGrab = 0;
};

// One state per window, owned by the map and erased when the class's destroyState hook runs.
std::unordered_map<HWND, std::unique_ptr<ListBox>>& States() {
    static std::unordered_map<HWND, std::unique_ptr<ListBox>> states;
    return states;
}

ListBox& State(HWND hwnd) {
    // Creates the state on first lookup, so any message gets a default ListBox.
    auto& slot = States()[hwnd];
    if (!slot)
        slot = std::make_unique<ListBox>();
    return *slot;
}

void DestroyState(HWND hwnd) {
    States().erase(hwnd);
}

// Read on each use, so a style change takes effect at the next message.
ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}
bool Multiple(HWND hwnd) {
    return (Style(hwnd) & LS_MULTIPLESEL) != 0;
}
bool Extended(HWND hwnd) {
    return (Style(hwnd) & LS_EXTENDEDSEL) != 0;
}
LONG Count(const ListBox& lb) {
    return static_cast<LONG>(lb.items.size());
}

void Notify(HWND hwnd, USHORT code) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // The window id goes in the low word and the notification code in the high word; a window
    // without an owner notifies no one.
    if (owner)
        WinSendMsg(owner, WM_CONTROL, MP2(WinQueryWindowUShort(hwnd, QWS_ID), code), hwnd);
}

// ---------------------------------------------------------------------------------------------
// Layout.

struct Layout {
    RECTL list{};
    ScrollGeometry vbar;
    ScrollGeometry hbar;
    bool hasHorz = false;
    // The square where the two bars meet; Paint fills it with the face colour.
    RECTL corner{};
    LONG visibleRows = 1; // rows at least partly shown
    LONG fullRows = 1;    // rows wholly shown
};

// Worked out again from the window rectangle on every call, never cached. Example: 96 pixels of
// list height with rows of 16 give 6 full and 6 visible rows, while 100 pixels give 6 full and 7
// visible.
Layout ComputeLayout(HWND hwnd, const ListBox& lb) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    Layout l;
    l.hasHorz = (Style(hwnd) & LS_HORZSCROLL) != 0;
    // The max calls keep a tiny window's rectangles empty rather than inverted.
    const LONG left = rc.xLeft + kBorder, right = std::max(left, rc.xRight - kBorder);
    const LONG bottom = rc.yBottom + kBorder, top = std::max(bottom, rc.yTop - kBorder);
    const LONG barLeft = std::max(left, right - kBar);
    const LONG listBottom = l.hasHorz ? std::min(top, bottom + kBar) : bottom;
    l.list = RECTL{left, listBottom, barLeft, top};
    const LONG h = std::max<LONG>(1, lb.rowHeight);
    const LONG listH = top - listBottom;
    l.fullRows = std::max<LONG>(1, listH / h);
    l.visibleRows = std::max<LONG>(1, (listH + h - 1) / h);
    l.vbar.bar = RECTL{barLeft, listBottom, right, top};
    l.vbar.vertical = true;
    l.vbar.first = 0;
    // The highest top that still fills every full row: 20 items with 6 full rows give 14.
    l.vbar.last = std::max<LONG>(0, Count(lb) - l.fullRows);
    l.vbar.pos = lb.top;
    l.vbar.visible = l.fullRows;
    if (l.hasHorz) {
        l.hbar.bar = RECTL{left, bottom, barLeft, listBottom};
        l.hbar.vertical = false;
        const LONG width = barLeft - left;
        l.hbar.first = 0;
        // Text extent plus padding on both sides, minus the list width: an extent of 300 in a
        // width of 200 gives 104.
        l.hbar.last = std::max<LONG>(0, lb.extent + 2 * kPad - width);
        l.hbar.pos = lb.xOffset;
        l.hbar.visible = std::max<LONG>(1, width);
        l.corner = RECTL{barLeft, bottom, right, listBottom};
    }
    return l;
}

// Clipped to the list area: rows above top or below the area come out empty, and a partly shown
// last row comes out cut short. Callers check that yTop > yBottom.
RECTL RowRect(const Layout& l, const ListBox& lb, LONG index) {
    const LONG r = index - lb.top;
    const LONG yTop = l.list.yTop - r * lb.rowHeight;
    return RECTL{l.list.xLeft, std::max(l.list.yBottom, yTop - lb.rowHeight), l.list.xRight,
                 std::min(l.list.yTop, yTop)};
}

// The item under a point of the list area (may be past the end), or -1 above/below the area.
LONG ItemAt(const Layout& l, const ListBox& lb, LONG y) {
    if (y >= l.list.yTop || y < l.list.yBottom)
        return -1;
    // The top edge is exclusive: with yTop 98 and rows of 16, y 97 down to 82 is row 0 and y 81 is
    // row 1.
    return lb.top + (l.list.yTop - 1 - y) / std::max<LONG>(1, lb.rowHeight);
}

void InvalidateList(HWND hwnd, ListBox& lb, const Layout& l) {
    // Once the list is pending, later calls cost nothing until Paint clears the flag.
    if (lb.listInvalid)
        return;
    WinInvalidateRect(hwnd, &l.list, FALSE);
    lb.listInvalid = true;
}

void InvalidateItem(HWND hwnd, const ListBox& lb, LONG index) {
    // Skipped when the whole list is already pending or the row lies above the shown rows.
    if (index < lb.top || lb.listInvalid)
        return;
    const Layout l = ComputeLayout(hwnd, lb);
    if (index >= lb.top + l.visibleRows)
        return;
    RECTL r = RowRect(l, lb, index);
    if (r.yTop > r.yBottom)
        WinInvalidateRect(hwnd, &r, FALSE);
}

// Inserts and deletes shift every row below the index, so the area from that row's top down to the
// bottom of the list is invalidated.
void InvalidateFrom(HWND hwnd, ListBox& lb, LONG index) {
    if (lb.listInvalid)
        return;
    const Layout l = ComputeLayout(hwnd, lb);
    if (index >= lb.top + l.visibleRows)
        return;
    // At or above the top, every shown row moves.
    if (index <= lb.top) {
        InvalidateList(hwnd, lb, l);
        return;
    }
    RECTL r = l.list;
    r.yTop = RowRect(l, lb, index).yTop;
    WinInvalidateRect(hwnd, &r, FALSE);
}

// Both bars, since count and extent both feed thumb sizes and positions.
void InvalidateBars(HWND hwnd, ListBox& lb) {
    if (lb.barsInvalid)
        return;
    const Layout l = ComputeLayout(hwnd, lb);
    WinInvalidateRect(hwnd, &l.vbar.bar, FALSE);
    if (l.hasHorz)
        WinInvalidateRect(hwnd, &l.hbar.bar, FALSE);
    lb.barsInvalid = true;
}

// The vertical bar alone: the count changed, the widths did not.
void InvalidateVerticalBar(HWND hwnd, ListBox& lb) {
    // A pending invalidation of both bars already covers the vertical bar.
    if (lb.barsInvalid || lb.vbarInvalid)
        return;
    const Layout l = ComputeLayout(hwnd, lb);
    WinInvalidateRect(hwnd, &l.vbar.bar, FALSE);
    lb.vbarInvalid = true;
}

// The whole window, as after emptying the list or a new size.
void InvalidateAll(HWND hwnd, ListBox& lb) {
    if (lb.listInvalid && lb.barsInvalid)
        return;
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    WinInvalidateRect(hwnd, &all, FALSE);
    lb.listInvalid = lb.barsInvalid = true;
}

// Font metrics of the control's font (presentation parameter or the system font).
void SelectFont(HWND hwnd, HPS hps) {
    char font[128] = {};
    // One byte is kept back so the name stays zero-terminated.
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, TRUE, sizeof font - 1, font) > 0)
        SelectPresParamFont(hps, font);
}

void UpdateMetrics(HWND hwnd, ListBox& lb, HPS hps) {
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        // Two pixels more than the font's full height: ascender 12 and descender 3 give rows of
        // 17. If the metrics query fails, the old values stay.
        lb.rowHeight = std::max<LONG>(1, fm.lMaxAscender + fm.lMaxDescender + 2);
        lb.descent = fm.lMaxDescender;
    }
    (void)hwnd;
}

// Run at WM_CREATE so the layout has real row heights before the first paint; Paint measures again
// on its own presentation space.
void MeasureMetrics(HWND hwnd, ListBox& lb) {
    HPS hps = WinGetPS(hwnd);
    if (!hps)
        return;
    SelectFont(hwnd, hps);
    UpdateMetrics(hwnd, lb, hps);
    WinReleasePS(hps);
}

LONG TextWidth(HPS hps, const std::string& text) {
    if (text.empty())
        return 0;
    POINTL box[TXTBOX_COUNT];
    if (!GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box))
        return 0;
    // The concatenation point is where a following character would start, so its x is the text's
    // advance width.
    return box[TXTBOX_CONCAT].x;
}

// ---------------------------------------------------------------------------------------------
// Scrolling.

void SetTop(HWND hwnd, ListBox& lb, LONG newTop, bool byUser) {
    const Layout l = ComputeLayout(hwnd, lb);
    const LONG count = Count(lb);
    // Scrolling by the user stops when the last item reaches the bottom, while LM_SETTOPINDEX may
    // bring any item to the top. With 20 items and 6 full rows, the limits are 14 and 19.
    const LONG limit =
        byUser ? std::max<LONG>(0, count - l.fullRows) : std::max<LONG>(0, count - 1);
    newTop = std::clamp<LONG>(newTop, 0, limit);
    if (newTop == lb.top)
        return;
    const LONG delta = newTop - lb.top;
    lb.top = newTop;
    RECTL pending{};
    const bool dirty = WinQueryUpdateRect(hwnd, &pending) && pending.xRight > pending.xLeft &&
                       pending.yTop > pending.yBottom;
    // Pixels are reused only when nothing else is waiting to be painted (otherwise stale pixels
    // would move) and some rows stay on screen.
    if (!dirty && std::abs(delta) < l.visibleRows) {
        // Rows already drawn move with the pixels; only the uncovered rows are painted.
        WinScrollWindow(hwnd, 0, delta * lb.rowHeight, &l.list, nullptr, 0, nullptr,
                        SW_INVALIDATERGN);
    } else {
        InvalidateList(hwnd, lb, l);
    }
    if (!lb.barsInvalid)
        WinInvalidateRect(hwnd, &l.vbar.bar, FALSE);
}

void SetXOffset(HWND hwnd, ListBox& lb, LONG offset) {
    const Layout l = ComputeLayout(hwnd, lb);
    if (!l.hasHorz)
        return;
    offset = std::clamp<LONG>(offset, 0, l.hbar.last);
    if (offset == lb.xOffset)
        return;
    lb.xOffset = offset;
    // Every row shifts sideways, so the whole list is repainted instead of scrolled.
    InvalidateList(hwnd, lb, l);
    if (!lb.barsInvalid)
        WinInvalidateRect(hwnd, &l.hbar.bar, FALSE);
}

// Scrolls as little as possible: an item above comes to the top row and one below comes to the
// last full row. With top 0 and 6 full rows, index 8 gives top 3.
void EnsureVisible(HWND hwnd, ListBox& lb, LONG index) {
    const Layout l = ComputeLayout(hwnd, lb);
    if (index < lb.top)
        SetTop(hwnd, lb, index, true);
    else if (index >= lb.top + l.fullRows)
        SetTop(hwnd, lb, index - l.fullRows + 1, true);
}

// ---------------------------------------------------------------------------------------------
// Selection. Each helper answers whether anything changed.

bool SetSelected(HWND hwnd, ListBox& lb, LONG i, bool on) {
    // Both an out-of-range index and no change answer false, which keeps selCount and the
    // LN_SELECT notifications exact.
    if (i < 0 || i >= Count(lb) || (lb.selected[i] != 0) == on)
        return false;
    lb.selected[i] = on ? 1 : 0;
    lb.selCount += on ? 1 : -1;
    InvalidateItem(hwnd, lb, i);
    return true;
}

bool ClearAll(HWND hwnd, ListBox& lb, LONG except = -1) {
    bool changed = false;
    const LONG count = Count(lb);
    // Stops as soon as the only selected item left is `except` (or none is left), so a list with
    // few selections is not scanned to its end.
    for (LONG i = 0; i < count && lb.selCount > (except >= 0 && lb.selected[except] ? 1 : 0); ++i)
        if (i != except && lb.selected[i])
            changed |= SetSelected(hwnd, lb, i, false);
    return changed;
}

bool SelectOnly(HWND hwnd, ListBox& lb, LONG i) {
    bool changed = ClearAll(hwnd, lb, i);
    changed |= SetSelected(hwnd, lb, i, true);
    return changed;
}

// Exactly the items between a and b (inclusive) selected, or with `keepOthers` added to the rest.
bool SelectRange(HWND hwnd, ListBox& lb, LONG a, LONG b, bool keepOthers) {
    const LONG lo = std::min(a, b), hi = std::max(a, b);
    bool changed = false;
    if (!keepOthers) {
        const LONG count = Count(lb);
        // Stops once nothing is selected; the loop below then selects lo..hi, and SetSelected
        // ignores any index outside the list.
        for (LONG i = 0; i < count && lb.selCount > 0; ++i)
            if ((i < lo || i > hi) && lb.selected[i])
                changed |= SetSelected(hwnd, lb, i, false);
    }
    for (LONG i = lo; i <= hi; ++i)
        changed |= SetSelected(hwnd, lb, i, true);
    return changed;
}

void SetCursor(HWND hwnd, ListBox& lb, LONG i) {
    if (i == lb.cursor)
        return;
    const LONG old = lb.cursor;
    lb.cursor = i;
    // The focus rectangle is drawn only with focus, so only then do the old and new rows need
    // repainting.
    if (lb.focused) {
        InvalidateItem(hwnd, lb, old);
        InvalidateItem(hwnd, lb, i);
    }
}

// ---------------------------------------------------------------------------------------------
// Program messages.

// After n items went in at index of a list that had `before` items, the widest of them `widest`
// bytes long: the cursor and anchor move with their items, and what shows is invalidated.
void ItemsInserted(HWND hwnd, ListBox& lb, LONG index, LONG n, LONG before, size_t widest) {
    // In a list that was empty, cursor and anchor stay at 0, which is now the first new item.
    // Otherwise items at or after the insertion point shift: a cursor at 5 becomes 7 after 2 go in
    // at 3.
    if (before > 0) {
        if (lb.cursor >= index)
            lb.cursor += n;
        if (lb.anchor >= index)
            lb.anchor += n;
    }
    // Only byte lengths are compared here; the pixel width waits for the paint.
    const bool longer = widest > lb.longest;
    if (longer) {
        lb.longest = widest;
        lb.measureLongest = true;
    }
    InvalidateFrom(hwnd, lb, index);
    // The horizontal bar changes only when the paint may find a wider text.
    if (longer)
        InvalidateBars(hwnd, lb);
    else
        InvalidateVerticalBar(hwnd, lb);
}

MRESULT InsertItem(HWND hwnd, ListBox& lb, LONG index, const char* text) {
    // Indices below LIT_SORTDESCENDING are refused. Negative indices other than the two sort codes
    // append, as do indices past the end.
    if (!text || index < LIT_SORTDESCENDING)
        return static_cast<MRESULT>(static_cast<ULONG>(LIT_ERROR));
    const LONG count = Count(lb);
    if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
        const bool asc = index == LIT_SORTASCENDING;
        // Case is folded for bytes below 0x80 only; other bytes compare as unsigned values, so
        // they sort after ASCII.
        const auto less = [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    const auto ux = static_cast<unsigned char>(x),
                               uy = static_cast<unsigned char>(y);
                    const auto fx = ux < 0x80 ? std::toupper(ux) : ux;
                    const auto fy = uy < 0x80 ? std::toupper(uy) : uy;
                    return fx < fy;
                });
        };
        const std::string t(text);
        // upper_bound places a new text after its equals, so equal texts keep their insertion
        // order; the descending search reverses the comparison and assumes the list is already in
        // that order.
        auto it = asc ? std::upper_bound(lb.items.begin(), lb.items.end(), t, less)
                      : std::upper_bound(
                            lb.items.begin(), lb.items.end(), t,
                            [&](const std::string& a, const std::string& b) { return less(b, a); });
        index = static_cast<LONG>(it - lb.items.begin());
    } else if (index < 0 || index > count) {
        index = count;
    }
    // A long list grows by an eighth, not by doubling: one item appended to a list of a
    // million would otherwise hold room (and, while moving, a copy) for a million more.
    if (lb.items.size() == lb.items.capacity()) {
        // Example: a full list of 1,000,000 items reserves room for 1,125,016, and `selected`
        // grows in step.
        const size_t room = lb.items.size() + lb.items.size() / 8 + 16;
        lb.items.reserve(room);
        lb.selected.reserve(room);
    }
    lb.items.insert(lb.items.begin() + index, std::string(text));
    lb.selected.insert(lb.selected.begin() + index, 0);
    ItemsInserted(hwnd, lb, index, 1, count, lb.items[index].size());
    return static_cast<MRESULT>(static_cast<ULONG>(index));
}

// Many texts at one place, as that many LM_INSERTITEM messages would leave the list, with the
// vectors grown once (a refill of a long list then holds no spare half).
MRESULT InsertItems(HWND hwnd, ListBox& lb, const LBOXINFO* info, const char* const* texts) {
    // An index below LIT_END is refused; other negative indices and any index past the end append.
    if (!info || info->lItemIndex < LIT_END || (info->ulItemCount > 0 && !texts))
        return static_cast<MRESULT>(static_cast<ULONG>(LIT_ERROR));
    const size_t n = info->ulItemCount;
    // Checked before anything changes, so a null text refuses the whole call and leaves the list
    // untouched.
    if (std::find(texts, texts + n, nullptr) != texts + n)
        return static_cast<MRESULT>(static_cast<ULONG>(LIT_ERROR));
    if (n == 0)
        return 0;
    const LONG count = Count(lb);
    LONG index = info->lItemIndex;
    if (index < 0 || index > count)
        index = count;
    // Room for an eighth more, as single inserts grow: a refill followed by a few appends
    // then never holds the old and the new vector at once.
    const size_t need = lb.items.size() + n;
    // Example: 800 items plus 200 need 1000 and reserve 1125.
    if (lb.items.capacity() < need) {
        lb.items.reserve(need + need / 8);
        lb.selected.reserve(need + need / 8);
    }
    // Each text is read once, asked for a few items ahead: the texts of a long list lie all
    // over memory, and reading them one after another would wait for each.
    lb.items.insert(lb.items.begin() + index, n, std::string());
    constexpr size_t kAhead = 8;
    size_t widest = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(texts[k + kAhead]);
        std::string& item = lb.items[index + k];
        item.assign(texts[k]);
        widest = std::max(widest, item.size());
    }
    lb.selected.insert(lb.selected.begin() + index, n, 0);
    ItemsInserted(hwnd, lb, index, static_cast<LONG>(n), count, widest);
    return static_cast<MRESULT>(n);
}

MRESULT DeleteItem(HWND hwnd, ListBox& lb, LONG index) {
    const LONG count = Count(lb);
    if (index < 0 || index >= count)
        return static_cast<MRESULT>(static_cast<ULONG>(LIT_ERROR));
    // Called before the erase, while the index and top still describe the rows on screen.
    InvalidateFrom(hwnd, lb, index);
    if (lb.selected[index])
        --lb.selCount;
    lb.items.erase(lb.items.begin() + index);
    lb.selected.erase(lb.selected.begin() + index);
    const LONG left = count - 1;
    // A cursor after the deleted item steps back to stay on the same item, and one that would be
    // past the new end steps back onto the last item. Example: deleting item 4 of 5 moves a cursor
    // at 4 to 3.
    if (lb.cursor > index || lb.cursor >= left)
        lb.cursor = std::max<LONG>(0, lb.cursor - 1);
    if (lb.anchor > index || lb.anchor >= left)
        lb.anchor = std::max<LONG>(0, lb.anchor - 1);
    // A top that is now at or past the end moves to show the last item, and every row moves with
    // it.
    if (lb.top >= left && lb.top > 0) {
        lb.top = std::max<LONG>(0, left - 1);
        InvalidateAll(hwnd, lb);
    }
    InvalidateVerticalBar(hwnd, lb);
    return static_cast<MRESULT>(static_cast<ULONG>(left));
}

// A list emptied keeps its room until it paints (FitRoom): a refill, which empties the list
// and inserts every text again, fills that room instead of taking (and touching) new memory.
void DeleteAll(HWND hwnd, ListBox& lb) {
    // clear keeps capacity, which FitRoom trims at the next paint only if it is still excessive.
    lb.items.clear();
    lb.selected.clear();
    lb.selCount = 0;
    lb.cursor = lb.anchor = lb.top = lb.xOffset = 0;
    lb.extent = 0;
    lb.longest = 0;
    lb.measureLongest = false;
    InvalidateAll(hwnd, lb);
}

// Gives back the room of a list that shrank: more than twice what its items and an eighth
// more would need.
void FitRoom(ListBox& lb) {
    const size_t n = lb.items.size();
    // Example: 100 items allow 2 × (100 + 12 + 16) = 256 slots, so a capacity of 1000 is shrunk.
    const size_t room = 2 * (n + n / 8 + 16);
    if (lb.items.capacity() > room)
        lb.items.shrink_to_fit();
    if (lb.selected.capacity() > room)
        lb.selected.shrink_to_fit();
}

MRESULT SelectItem(HWND hwnd, ListBox& lb, LONG index, bool on) {
    // LIT_NONE deselects everything and answers TRUE.
    if (index == LIT_NONE) {
        ClearAll(hwnd, lb);
        return TRUE;
    }
    if (index < 0 || index >= Count(lb))
        return FALSE;
    // In a single-selection list, selecting an item first clears the others; cursor and anchor
    // move to the index even when it is deselected.
    if (on && !Multiple(hwnd))
        ClearAll(hwnd, lb, index);
    SetSelected(hwnd, lb, index, on);
    SetCursor(hwnd, lb, index);
    lb.anchor = index;
    return TRUE;
}

LONG QuerySelection(const ListBox& lb, LONG after) {
    if (lb.selCount == 0)
        return LIT_NONE;
    const LONG count = Count(lb);
    // Any `after` below 0 starts the search at item 0.
    for (LONG i = std::max<LONG>(0, after + 1); i < count; ++i)
        if (lb.selected[i])
            return i;
    return LIT_NONE;
}

// The first item after `start` (LIT_FIRST: from the top), wrapping around, that matches `text`
// as the LSS_* flags ask; LIT_NONE when none does.
LONG SearchString(const ListBox& lb, USHORT flags, LONG start, const char* text) {
    const LONG count = Count(lb);
    // A null text is an error; an empty list simply has no match.
    if (!text || count == 0)
        return text ? LIT_NONE : LIT_ERROR;
    const bool exact = (flags & LSS_CASESENSITIVE) != 0;
    const auto fold = [exact](unsigned char c) {
        return exact || c >= 0x80 ? c : static_cast<unsigned char>(std::toupper(c));
    };
    const auto same = [&](char a, char b) {
        return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
    };
    const std::string needle(text);
    const auto matches = [&](const std::string& item) {
        // Substring mode wins over prefix mode, and prefix mode over whole-text equality; an empty
        // text matches any item in substring or prefix mode.
        if (flags & LSS_SUBSTRING)
            return std::search(item.begin(), item.end(), needle.begin(), needle.end(), same) !=
                   item.end();
        if (flags & LSS_PREFIX)
            return item.size() >= needle.size() &&
                   std::equal(needle.begin(), needle.end(), item.begin(), same);
        return item.size() == needle.size() &&
               std::equal(needle.begin(), needle.end(), item.begin(), same);
    };
    // An out-of-range start searches from item 0; otherwise the search begins after start and
    // checks start itself last. With 5 items and start 3, the order is 4, 0, 1, 2, 3.
    const LONG first = start < 0 || start >= count ? 0 : start + 1;
    for (LONG k = 0; k < count; ++k) {
        const LONG i = (first + k) % count;
        if (matches(lb.items[i]))
            return i;
    }
    return LIT_NONE;
}

// ---------------------------------------------------------------------------------------------
// Painting.

void Paint(HWND hwnd, ListBox& lb) {
    RECTL upd{};
    HPS hps = WinBeginPaint(hwnd, 0, &upd);
    if (!hps)
        return;
    // Cleared first, so anything invalidated during or after this paint records a new
    // invalidation.
    lb.listInvalid = lb.barsInvalid = lb.vbarInvalid = false;
    // Trimming happens here rather than in DeleteAll, so a refill between two paints reuses the
    // room.
    FitRoom(lb);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    SelectFont(hwnd, hps);
    UpdateMetrics(hwnd, lb, hps);
    const bool enabled = WinIsWindowEnabled(hwnd) != 0;
    const bool horz = (Style(hwnd) & LS_HORZSCROLL) != 0;
    // Measures the first text of the longest byte length only; a wider but shorter text is found
    // when its row is painted.
    if (horz && lb.measureLongest) {
        lb.measureLongest = false;
        for (const std::string& s : lb.items)
            if (s.size() == lb.longest) {
                lb.extent = std::max(lb.extent, TextWidth(hps, s));
                break;
            }
    }
    // Remembered so a wider text found while drawing rows can trigger a repaint of the bar
    // afterward.
    const LONG extentBefore = lb.extent;
    Layout l = ComputeLayout(hwnd, lb);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    const LONG count = Count(lb);
    const LONG h = lb.rowHeight;
    // Only the rows under the update rectangle are drawn. With a list top of 98, rows of 16 and an
    // update from 60 down to 30, rows 2 through 4 are drawn.
    const LONG firstRow = std::max<LONG>(0, (l.list.yTop - upd.yTop) / h);
    // No row when only a bar needs painting (a count changed).
    const bool rows = upd.xLeft < l.list.xRight && upd.xRight > l.list.xLeft;
    const LONG lastRow = rows ? (l.list.yTop - 1 - std::max(upd.yBottom, l.list.yBottom)) / h : -1;
    for (LONG r = firstRow; r <= lastRow; ++r) {
        const LONG i = lb.top + r;
        RECTL row = RowRect(l, lb, i);
        if (row.yTop <= row.yBottom)
            continue;
        if (i >= count) {
            // Past the last item, the rest of the list is cleared in one fill, and the loop stops.
            FillRGB(hps, RECTL{l.list.xLeft, l.list.yBottom, l.list.xRight, row.yTop}, kWhite);
            break;
        }
        const bool sel = lb.selected[i] != 0;
        FillRGB(hps, row, sel ? (enabled ? kSelection : kGrey) : kWhite);
        // When disabled, selected text is face on grey and other text is grey; when enabled, it is
        // white on the selection colour or black on white.
        GpiSetColor(hps, !enabled ? (sel ? kFace : kGrey) : sel ? kWhite : kBlack);
        const std::string& text = lb.items[i];
        if (!text.empty()) {
            const LONG yTop = l.list.yTop - r * h;
            // The baseline sits descent pixels above the row's bottom, and the text starts xOffset
            // pixels to the left of the padding.
            POINTL at{l.list.xLeft + kPad - lb.xOffset, yTop - h + 1 + lb.descent};
            GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.data());
            if (horz)
                lb.extent = std::max(lb.extent, TextWidth(hps, text));
        }
        if (lb.focused && i == lb.cursor)
            FocusRect(hps, RECTL{row.xLeft, row.yBottom, row.xRight, l.list.yTop - r * h},
                      sel ? kWhite : kBlack);
    }
    // A focused empty list shows the focus rectangle where row 0 would be.
    if (count == 0 && lb.focused) {
        const RECTL row = RowRect(l, lb, 0);
        FocusRect(hps, row, kBlack);
    }
    // Computed again because a wider extent found above changes the horizontal bar.
    l = ComputeLayout(hwnd, lb);
    const ScrollPart vPressed = lb.barVertical ? lb.barPart : ScrollPart::None;
    const ScrollPart hPressed = !lb.barVertical ? lb.barPart : ScrollPart::None;
    PaintScrollBar(hps, l.vbar, vPressed, enabled, false);
    if (l.hasHorz) {
        PaintScrollBar(hps, l.hbar, hPressed, enabled, false);
        FillRGB(hps, l.corner, kFace);
    }
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    Bevel(hps, rc, kGrey, kWhite);
    Bevel(hps, RECTL{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1}, 0x404040, kFace);
    WinEndPaint(hps);
    // Invalidated after WinEndPaint, so the next paint draws the thumb for the new extent; that
    // paint changes the extent again only if it meets a still wider text.
    if (horz && lb.extent != extentBefore)
        WinInvalidateRect(hwnd, &l.hbar.bar, FALSE);
}

// ---------------------------------------------------------------------------------------------
// Pointer.

void BarAction(HWND hwnd, ListBox& lb) {
    // Each call takes one step of the pressed part. Page steps apply only while the pointer is
    // still over that part, so the thumb stops when it reaches the pointer.
    const Layout l = ComputeLayout(hwnd, lb);
    if (lb.barVertical) {
        switch (lb.barPart) {
        case ScrollPart::LineBack:
            SetTop(hwnd, lb, lb.top - 1, true);
            break;
        case ScrollPart::LineForward:
            SetTop(hwnd, lb, lb.top + 1, true);
            break;
        case ScrollPart::PageBack:
            if (l.vbar.HitTest(lb.pointer.x, lb.pointer.y) == ScrollPart::PageBack)
                SetTop(hwnd, lb, lb.top - l.fullRows, true);
            break;
        case ScrollPart::PageForward:
            if (l.vbar.HitTest(lb.pointer.x, lb.pointer.y) == ScrollPart::PageForward)
                SetTop(hwnd, lb, lb.top + l.fullRows, true);
            break;
        default:
            break;
        }
    } else {
        // A horizontal page is the list width less one line, and at least one line: a width of 200
        // pages by 192.
        const LONG page = std::max<LONG>(kHorzLine, l.list.xRight - l.list.xLeft - kHorzLine);
        switch (lb.barPart) {
        case ScrollPart::LineBack:
            SetXOffset(hwnd, lb, lb.xOffset - kHorzLine);
            break;
        case ScrollPart::LineForward:
            SetXOffset(hwnd, lb, lb.xOffset + kHorzLine);
            break;
        case ScrollPart::PageBack:
            if (l.hbar.HitTest(lb.pointer.x, lb.pointer.y) == ScrollPart::PageBack)
                SetXOffset(hwnd, lb, lb.xOffset - page);
            break;
        case ScrollPart::PageForward:
            if (l.hbar.HitTest(lb.pointer.x, lb.pointer.y) == ScrollPart::PageForward)
                SetXOffset(hwnd, lb, lb.xOffset + page);
            break;
        default:
            break;
        }
    }
}

LONG Along(const ScrollGeometry& g, LONG x, LONG y) {
    const RECTL s = g.Shaft();
    // Measured from the start of the shaft; on the vertical bar this is from the top down, since y
    // grows upward.
    return g.vertical ? s.yTop - y : x - s.xLeft;
}

bool BarPress(HWND hwnd, ListBox& lb, const Layout& l, LONG x, LONG y) {
    // The vertical bar is tested first, and the horizontal bar only with LS_HORZSCROLL.
    for (int k = 0; k < 2; ++k) {
        const bool vertical = k == 0;
        if (!vertical && !l.hasHorz)
            continue;
        const ScrollGeometry& g = vertical ? l.vbar : l.hbar;
        const ScrollPart part = g.HitTest(x, y);
        if (part == ScrollPart::None)
            continue;
        if (!g.Active())
            return true;
        lb.barVertical = vertical;
        lb.barPart = part;
        // Capture keeps moves and the release coming when the pointer leaves the window.
        WinSetCapture(HWND_DESKTOP, hwnd);
        if (part == ScrollPart::Thumb) {
            lb.thumbGrab = Along(g, x, y) - g.ThumbOffset();
        } else {
            BarAction(hwnd, lb);
            // Arrows and shaft act once at once, then repeat after the longer first delay; a thumb
            // press only records where it was grabbed.
            WinStartTimer(0, hwnd, kRepeatTimer, kFirstRepeatMs);
        }
        WinInvalidateRect(hwnd, &g.bar, FALSE);
        return true;
    }
    return false;
}

void BarDrag(HWND hwnd, ListBox& lb, LONG x, LONG y) {
    const Layout l = ComputeLayout(hwnd, lb);
    const ScrollGeometry& g = lb.barVertical ? l.vbar : l.hbar;
    // The resulting position goes to SetTop or SetXOffset, which clamp it.
    const LONG pos = g.PositionAt(Along(g, x, y) - lb.thumbGrab);
    if (lb.barVertical)
        SetTop(hwnd, lb, pos, true);
    else
        SetXOffset(hwnd, lb, pos);
}

void EndBar(HWND hwnd, ListBox& lb) {
    WinStopTimer(0, hwnd, kRepeatTimer);
    lb.barPart = ScrollPart::None;
    InvalidateBars(hwnd, lb);
}

void PressItem(HWND hwnd, ListBox& lb, LONG i, USHORT kc, bool dbl) {
    const bool multi = Multiple(hwnd), ext = Extended(hwnd);
    bool changed = false;
    lb.dragging = false;
    // Without LS_MULTIPLESEL, a press always begins a drag: shift (extended only) selects the
    // range from the anchor in place of the rest, ctrl (extended only) toggles, and a plain press
    // selects only this item.
    if (!multi) {
        if (ext && (kc & KC_SHIFT)) {
            changed = SelectRange(hwnd, lb, lb.anchor, i, false);
        } else if (ext && (kc & KC_CTRL)) {
            changed = SetSelected(hwnd, lb, i, !lb.selected[i]);
            lb.anchor = i;
        } else {
            changed = SelectOnly(hwnd, lb, i);
            lb.anchor = i;
        }
        lb.dragging = true;
    } else if (dbl) {
        // The first press of the double click already toggled the item.
    } else if (ext && (kc & KC_SHIFT)) {
        changed = SelectRange(hwnd, lb, lb.anchor, i, true);
    } else {
        changed = SetSelected(hwnd, lb, i, !lb.selected[i]);
        lb.anchor = i;
        if (ext && !(kc & KC_CTRL)) {
            // The item's new state: a press that selected sweeps on selecting, and one that
            // deselected sweeps on deselecting.
            lb.sweepState = lb.selected[i];
            lb.dragging = true;
        }
    }
    SetCursor(hwnd, lb, i);
    lb.lastDrag = i;
    if (lb.dragging)
        WinSetCapture(HWND_DESKTOP, hwnd);
    if (changed)
        Notify(hwnd, LN_SELECT);
}

void DragTo(HWND hwnd, ListBox& lb, LONG i) {
    const LONG count = Count(lb);
    if (count == 0)
        return;
    i = std::clamp<LONG>(i, 0, count - 1);
    if (i == lb.lastDrag)
        return;
    const bool multi = Multiple(hwnd), ext = Extended(hwnd);
    bool changed = false;
    // A plain list moves its single selection, an extended one selects anchor..i in place of the
    // rest, and a multiple one sets every item from the one after lastDrag through i to
    // sweepState. For example, from 2 to 5 it sets 3, 4 and 5, so items skipped by a fast move are
    // covered.
    if (!multi && !ext) {
        changed = SelectOnly(hwnd, lb, i);
    } else if (!multi) {
        changed = SelectRange(hwnd, lb, lb.anchor, i, false);
    } else {
        const LONG step = i > lb.lastDrag ? 1 : -1;
        for (LONG k = lb.lastDrag + step;; k += step) {
            changed |= SetSelected(hwnd, lb, k, lb.sweepState != 0);
            if (k == i)
                break;
        }
    }
    lb.lastDrag = i;
    SetCursor(hwnd, lb, i);
    EnsureVisible(hwnd, lb, i);
    if (changed)
        Notify(hwnd, LN_SELECT);
}

// Above or below the list, each call moves one item, so the drag timer scrolls one row per tick
// while the pointer stays outside.
void DragStep(HWND hwnd, ListBox& lb) {
    const Layout l = ComputeLayout(hwnd, lb);
    if (lb.pointer.y >= l.list.yTop)
        DragTo(hwnd, lb, lb.lastDrag - 1);
    else if (lb.pointer.y < l.list.yBottom)
        DragTo(hwnd, lb, lb.lastDrag + 1);
    else
        DragTo(hwnd, lb, ItemAt(l, lb, lb.pointer.y));
}

MRESULT ButtonDown(HWND hwnd, ListBox& lb, MPARAM mp1, MPARAM mp2, bool dbl) {
    // Focus is taken first, even for presses that do nothing else.
    WinSetFocus(HWND_DESKTOP, hwnd);
    const LONG x = MPSLO(mp1), y = MPSHI(mp1);
    lb.pointer = POINTL{x, y};
    const Layout l = ComputeLayout(hwnd, lb);
    if (BarPress(hwnd, lb, l, x, y))
        return TRUE;
    // Presses on the border, the corner or below the last item are consumed without effect.
    if (x < l.list.xLeft || x >= l.list.xRight)
        return TRUE;
    const LONG i = ItemAt(l, lb, y);
    if (i < 0 || i >= Count(lb))
        return TRUE;
    PressItem(hwnd, lb, i, MPHI(mp2), dbl);
    // LN_ENTER follows PressItem, so the owner sees the selection the double click left.
    if (dbl)
        Notify(hwnd, LN_ENTER);
    return TRUE;
}

MRESULT MouseMove(HWND hwnd, ListBox& lb, MPARAM mp1, MPARAM mp2) {
    lb.pointer = POINTL{MPSLO(mp1), MPSHI(mp1)};
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        if (lb.barPart == ScrollPart::Thumb) {
            BarDrag(hwnd, lb, lb.pointer.x, lb.pointer.y);
        } else if (lb.dragging) {
            const Layout l = ComputeLayout(hwnd, lb);
            const bool outside = lb.pointer.y >= l.list.yTop || lb.pointer.y < l.list.yBottom;
            // The timer keeps scrolling while the pointer rests outside the list, and stops when
            // it comes back.
            if (outside)
                WinStartTimer(0, hwnd, kDragTimer, kRepeatMs);
            else
                WinStopTimer(0, hwnd, kDragTimer);
            DragStep(hwnd, lb);
        }
    }
    return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT ButtonUp(HWND hwnd, ListBox& lb) {
    if (lb.barPart != ScrollPart::None)
        EndBar(hwnd, lb);
    if (lb.dragging) {
        lb.dragging = false;
        WinStopTimer(0, hwnd, kDragTimer);
    }
    if (WinQueryCapture(HWND_DESKTOP) == hwnd)
        WinSetCapture(HWND_DESKTOP, 0);
    return TRUE;
}

void Timer(HWND hwnd, ListBox& lb, ULONG id) {
    if (id == kRepeatTimer) {
        // A finished press or a thumb drag needs no repeat.
        if (lb.barPart == ScrollPart::None || lb.barPart == ScrollPart::Thumb) {
            WinStopTimer(0, hwnd, kRepeatTimer);
            return;
        }
        const Layout l = ComputeLayout(hwnd, lb);
        const ScrollGeometry& g = lb.barVertical ? l.vbar : l.hbar;
        const ScrollPart under = g.HitTest(lb.pointer.x, lb.pointer.y);
        // Away from the pressed part, the timer keeps running without acting, so the repeat
        // resumes when the pointer returns.
        if (under == lb.barPart)
            BarAction(hwnd, lb);
        // Restarting the same id replaces the longer first delay with the repeat period.
        WinStartTimer(0, hwnd, kRepeatTimer, kRepeatMs);
    } else if (id == kDragTimer) {
        if (!lb.dragging) {
            WinStopTimer(0, hwnd, kDragTimer);
            return;
        }
        DragStep(hwnd, lb);
    }
}

void Wheel(HWND hwnd, LONG notches) {
    if (!WinIsWindowEnabled(hwnd))
        return;
    ListBox& lb = State(hwnd);
    // A positive notch count lowers top, moving the view toward the start of the list.
    SetTop(hwnd, lb, lb.top - notches * kWheelRows, true);
}

// ---------------------------------------------------------------------------------------------
// Keyboard.

void MoveCursorByKey(HWND hwnd, ListBox& lb, LONG target, bool shift) {
    const LONG count = Count(lb);
    if (count == 0)
        return;
    target = std::clamp<LONG>(target, 0, count - 1);
    const bool multi = Multiple(hwnd), ext = Extended(hwnd);
    bool changed = false;
    // In a single or extended list, the selection follows the cursor unless shift with extended
    // selects from the anchor. In a multiple list, the cursor moves alone unless shift with
    // extended adds a range.
    if (!multi) {
        if (ext && shift) {
            changed = SelectRange(hwnd, lb, lb.anchor, target, false);
        } else {
            changed = SelectOnly(hwnd, lb, target);
            lb.anchor = target;
        }
    } else if (ext && shift) {
        changed = SelectRange(hwnd, lb, lb.anchor, target, true);
    }
    SetCursor(hwnd, lb, target);
    EnsureVisible(hwnd, lb, target);
    if (changed)
        Notify(hwnd, LN_SELECT);
}

LONG FindByLetter(const ListBox& lb, unsigned char c) {
    const LONG count = Count(lb);
    const auto fold = [](unsigned char x) { return x < 0x80 ? std::toupper(x) : x; };
    // The search starts after the cursor and wraps, so pressing one letter again cycles through
    // the items that begin with it; an empty list answers -1.
    for (LONG k = 1; k <= count; ++k) {
        const LONG i = (lb.cursor + k) % count;
        if (!lb.items[i].empty() && fold(static_cast<unsigned char>(lb.items[i][0])) == fold(c))
            return i;
    }
    return -1;
}

MRESULT Char(HWND hwnd, ListBox& lb, MPARAM mp1, MPARAM mp2) {
    const USHORT kc = MPLO(mp1);
    const USHORT vk = (kc & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
    const auto ch = static_cast<unsigned char>(MPLO(mp2) & 0xFF);
    const bool up = (kc & KC_KEYUP) != 0;
    const bool shift = (kc & KC_SHIFT) != 0;
    bool keep = false;
    // Only the listed keys and plain printable characters without Alt or Ctrl are handled;
    // everything else goes to the owner with its parameters unchanged.
    if (!(kc & KC_ALT)) {
        switch (vk) {
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        case VK_PAGEDOWN:
        case VK_HOME:
        case VK_END:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_SPACE:
        case VK_ENTER:
        case VK_NEWLINE:
            keep = true;
            break;
        case 0:
            keep = (kc & KC_CHAR) && !(kc & KC_CTRL) && ch > ' ';
            break;
        default:
            break;
        }
    }
    if (!keep) {
        const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : FALSE;
    }
    // The release of a handled key is consumed without action.
    if (up)
        return TRUE;
    const Layout l = ComputeLayout(hwnd, lb);
    // A page keeps one row of the old view: 6 full rows page by 5.
    const LONG page = std::max<LONG>(1, l.fullRows - 1);
    const LONG count = Count(lb);
    switch (vk) {
    case VK_UP:
        MoveCursorByKey(hwnd, lb, lb.cursor - 1, shift);
        break;
    case VK_DOWN:
        MoveCursorByKey(hwnd, lb, lb.cursor + 1, shift);
        break;
    case VK_PAGEUP:
        MoveCursorByKey(hwnd, lb, lb.cursor - page, shift);
        break;
    case VK_PAGEDOWN:
        MoveCursorByKey(hwnd, lb, lb.cursor + page, shift);
        break;
    case VK_HOME:
        MoveCursorByKey(hwnd, lb, 0, shift);
        break;
    case VK_END:
        MoveCursorByKey(hwnd, lb, count - 1, shift);
        break;
    case VK_LEFT:
        SetXOffset(hwnd, lb, lb.xOffset - kHorzLine);
        break;
    case VK_RIGHT:
        SetXOffset(hwnd, lb, lb.xOffset + kHorzLine);
        break;
    case VK_SPACE:
        // Fails in an empty list, where cursor and count are both 0.
        if (lb.cursor < count) {
            const bool changed = Multiple(hwnd)
                                     ? SetSelected(hwnd, lb, lb.cursor, !lb.selected[lb.cursor])
                                     : SelectOnly(hwnd, lb, lb.cursor);
            lb.anchor = lb.cursor;
            EnsureVisible(hwnd, lb, lb.cursor);
            if (changed)
                Notify(hwnd, LN_SELECT);
        }
        break;
    case VK_ENTER:
    case VK_NEWLINE:
        Notify(hwnd, LN_ENTER);
        break;
    default:
        // Printable characters reach this branch, because their vk is 0.
        if (const LONG i = FindByLetter(lb, ch); i >= 0)
            MoveCursorByKey(hwnd, lb, i, false);
        break;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ListBox& lb = State(hwnd);
    switch (msg) {
    case WM_CREATE:
        MeasureMetrics(hwnd, lb);
        return 0;
    case WM_PAINT:
        Paint(hwnd, lb);
        return 0;
    case WM_ERASEBACKGROUND:
        // Paint fills the whole window itself, so there is nothing to erase.
        return 0;
    case WM_SIZE:
        // A new size may leave the recorded invalid areas short of the new ones.
        lb.listInvalid = lb.barsInvalid = lb.vbarInvalid = false;
        InvalidateAll(hwnd, lb);
        return 0;
    case WM_SETFOCUS:
        // Nonzero when focus is gained and zero when it is lost.
        lb.focused = MPLO(mp2) != 0;
        if (Count(lb) == 0) {
            const Layout l = ComputeLayout(hwnd, lb);
            RECTL r = RowRect(l, lb, 0);
            WinInvalidateRect(hwnd, &r, FALSE);
        } else {
            InvalidateItem(hwnd, lb, lb.cursor);
        }
        return 0;
    case WM_BUTTON1DOWN:
        return ButtonDown(hwnd, lb, mp1, mp2, false);
    case WM_BUTTON1DBLCLK:
        return ButtonDown(hwnd, lb, mp1, mp2, true);
    case WM_MOUSEMOVE:
        return MouseMove(hwnd, lb, mp1, mp2);
    case WM_BUTTON1UP:
        return ButtonUp(hwnd, lb);
    case WM_TIMER:
        Timer(hwnd, lb, MPLO(mp1));
        return 0;
    case WM_CHAR:
        return Char(hwnd, lb, mp1, mp2);
    case LM_QUERYITEMCOUNT:
        return static_cast<MRESULT>(Count(lb));
    case LM_INSERTITEM:
        return InsertItem(hwnd, lb, LONGFROMMP(mp1), PVOIDFROMMP<const char>(mp2));
    case LM_INSERTMULTITEMS:
        return InsertItems(hwnd, lb, PVOIDFROMMP<const LBOXINFO>(mp1),
                           PVOIDFROMMP<const char* const>(mp2));
    case LM_DELETEITEM:
        return DeleteItem(hwnd, lb, LONGFROMMP(mp1));
    case LM_DELETEALL:
        DeleteAll(hwnd, lb);
        return TRUE;
    case LM_SELECTITEM:
        return SelectItem(hwnd, lb, LONGFROMMP(mp1), mp2 != 0);
    case LM_QUERYSELECTION:
        return static_cast<MRESULT>(static_cast<ULONG>(QuerySelection(lb, LONGFROMMP(mp1))));
    case LM_QUERYTOPINDEX:
        return static_cast<MRESULT>(static_cast<ULONG>(lb.items.empty() ? LIT_NONE : lb.top));
    case LM_SETTOPINDEX:
        // LM_SETTOPINDEX uses the wider limit that lets any item reach the top.
        SetTop(hwnd, lb, LONGFROMMP(mp1), false);
        return TRUE;
    case LM_QUERYITEMTEXTLENGTH: {
        const LONG i = LONGFROMMP(mp1);
        if (i < 0 || i >= Count(lb))
            return static_cast<MRESULT>(static_cast<ULONG>(LIT_ERROR));
        return static_cast<MRESULT>(lb.items[i].size());
    }
    case LM_QUERYITEMTEXT: {
        // MP2(index, buffer size): the packing reaches items 0 to 65535.
        const LONG i = MPLO(mp1);
        const LONG room = MPHI(mp1);
        char* buffer = PVOIDFROMMP<char>(mp2);
        if (i < 0 || i >= Count(lb) || !buffer || room <= 0)
            return 0;
        // At most room − 1 bytes, plus a terminator: a room of 4 and the text "hello" give "hel"
        // and answer 3.
        const size_t n = std::min<size_t>(lb.items[i].size(), static_cast<size_t>(room - 1));
        std::memcpy(buffer, lb.items[i].data(), n);
        buffer[n] = '\0';
        return static_cast<MRESULT>(n);
    }
    case LM_SEARCHSTRING:
        return static_cast<MRESULT>(static_cast<ULONG>(
            SearchString(lb, MPLO(mp1), MPSHI(mp1), PVOIDFROMMP<const char>(mp2))));
    case LM_SETITEMTEXT: {
        const LONG i = LONGFROMMP(mp1);
        const char* text = PVOIDFROMMP<const char>(mp2);
        if (i < 0 || i >= Count(lb) || !text)
            return FALSE;
        // A shorter text leaves longest and extent as they were; the extent never shrinks here.
        lb.items[i] = text;
        if (lb.items[i].size() > lb.longest) {
            // The paint measures the new text; the horizontal bar must show what it finds.
            lb.longest = lb.items[i].size();
            lb.measureLongest = true;
            InvalidateBars(hwnd, lb);
        }
        InvalidateItem(hwnd, lb, i);
        return TRUE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

bool ListBoxItemText(HWND hwnd, LONG index, std::string& text) {
    // find rather than State, so asking about a window that has no state creates none and answers
    // false.
    auto it = States().find(hwnd);
    if (it == States().end() || index < 0 || index >= Count(*it->second))
        return false;
    text = it->second->items[index];
    return true;
}

bool IsListBox(HWND hwnd) {
    return States().count(hwnd) != 0;
}

// Answers true only for rows that are wholly shown; a partly shown bottom row answers false.
bool ListBoxRowRect(HWND hwnd, LONG index, RECTL& rect) {
    auto it = States().find(hwnd);
    if (it == States().end())
        return false;
    const ListBox& lb = *it->second;
    if (index < lb.top || index >= Count(lb))
        return false;
    const Layout l = ComputeLayout(hwnd, lb);
    if (index >= lb.top + l.fullRows)
        return false;
    rect = RowRect(l, lb, index);
    return true;
}

// Connects the window procedure, the state cleanup and the wheel handler under the WC_LISTBOX
// class number.
void RegisterListBoxClass() {
    PredefinedClass cls;
    cls.proc = ListBoxProc;
    cls.destroyState = DestroyState;
    cls.wheel = Wheel;
    RegisterPredefinedClass(PredefinedClassNumber(WC_LISTBOX), cls);
    RegisterListBoxScriptCommands();
}

} // namespace kova::pm::controls

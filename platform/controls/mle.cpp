// WC_MLE: the multi-line editor. Lines are separated by LF (CR LF given by a program or pasted
// becomes LF); word wrapping is display only. The text is the window text, kept by the editor
// itself and answered from there (a top-level editor, whose text is also its title, stores it in
// the window as well); the class state keeps the editing state, the display lines and the scroll
// positions. Its scroll bars are drawn and
// handled by the editor itself (no child windows, no scroll messages to anyone). Sends no
// notifications.

#include "platform/controls/controls.h"
#include "platform/controls/edit_core.h"
#include "platform/controls/line_table.h"
#include "platform/core/classes.h"
#include "platform/core/wm.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace kova::pm::controls {
namespace {

using namespace kova::pm::controls::edit;

// Both bars use the same thickness, and their arrow buttons are squares of this size.
constexpr LONG kBar = 16;   // scroll bar thickness
constexpr LONG kMargin = 2; // between the border (or bars) and the text
// Timer id of the scroll bar auto-repeat; WM_TIMER compares only its low 16 bits.
constexpr ULONG kRepeatTimer = 0xFFF2;
// The first repeat comes after kRepeatDelay milliseconds, and the timer is then restarted with
// kRepeatPeriod for each further step.
constexpr ULONG kRepeatDelay = 400;
constexpr ULONG kRepeatPeriod = 60;

// The part of a scroll bar under the mouse. The arrow and page parts also serve the horizontal
// bar, where Up and PageUp mean left.
enum class Part { None, Text, UpArrow, DownArrow, PageUp, PageDown, Thumb };

// Per-window state. It is created on WM_CREATE and held in Editors() until DestroyState erases it.
struct Mle {
    EditText edit;
    FontMeasure font;
    Caret caret;
    LineTable lines;                   // start and width of each display line
    // Kept in the state so that RelayoutChange reuses its storage on each keystroke.
    std::vector<LineTable::Line> laid; // the lines of the paragraphs an edit touched (reused)
    // How many display lines have each width: the widest stays known when one paragraph is
    // laid out again.
    std::map<LONG, size_t> widthCounts;
    LONG layoutWidth = -1; // the width the lines were wrapped at (-1: not laid out)
    LONG widest = 0;       // widest display line, pixels
    LONG top = 0;          // first visible display line
    LONG hscroll = 0;      // pixels scrolled off the left edge
    LONG goalX = -1;       // preferred x for Up and Down (-1: the cursor's)
    bool overwrite = false;
    // True while Store sets the window text, so the SetText callback this triggers returns without
    // assigning the text back.
    bool storing = false;
    bool servesText = false; // the window text is the editor's own; the window keeps none
    // A selection drag with the mouse captured. It ends on button release or loss of focus.
    bool tracking = false;
    // Scroll bar tracking: the bar (true vertical), the part pressed, the thumb's grab offset.
    bool barVertical = true;
    Part barPart = Part::None;
    // Distance from the press to the thumb's top edge (vertical) or its left edge (horizontal). It
    // keeps the thumb under the same spot while dragging.
    LONG grab = 0;
    // Whether the repeat timer was started, so StopRepeat stops only a running timer.
    bool repeating = false;
};

// Allocated once and never destroyed, so the map does not take part in static destruction at exit.
std::map<HWND, std::unique_ptr<Mle>>& Editors() {
    static auto* editors = new std::map<HWND, std::unique_ptr<Mle>>;
    return *editors;
}

// nullptr before WM_CREATE and after DestroyState; MleProc then passes messages to the default
// procedure.
Mle* Lookup(HWND hwnd) {
    auto it = Editors().find(hwnd);
    return it == Editors().end() ? nullptr : it->second.get();
}

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}
bool ReadOnly(HWND hwnd) {
    return (Style(hwnd) & MLS_READONLY) != 0;
}
bool Wraps(HWND hwnd) {
    return (Style(hwnd) & MLS_WORDWRAP) != 0;
}

// All rectangles are in window coordinates and half-open.
struct Geometry {
    RECTL all{};
    RECTL inner{}; // inside the border
    RECTL text{};  // where lines are drawn
    RECTL vbar{};  // empty when none
    RECTL hbar{};
    RECTL corner{};
};

// A rectangle with zero or negative width or height counts as empty.
bool Empty(const RECTL& r) {
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}
bool Inside(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

Geometry Layout(HWND hwnd) {
    Geometry g;
    WinQueryWindowRect(hwnd, &g.all);
    const ULONG style = Style(hwnd);
    RECTL r = g.all;
    if (style & MLS_BORDER) {
        r.xLeft += 1;
        r.yBottom += 1;
        r.xRight -= 1;
        r.yTop -= 1;
    }
    g.inner = r;
    const bool v = (style & MLS_VSCROLL) != 0, h = (style & MLS_HSCROLL) != 0;
    if (v) {
        g.vbar = RECTL{r.xRight - kBar, h ? r.yBottom + kBar : r.yBottom, r.xRight, r.yTop};
        r.xRight -= kBar;
    }
    if (h) {
        g.hbar = RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + kBar};
        r.yBottom += kBar;
    }
    if (v && h)
        g.corner = RECTL{g.vbar.xLeft, g.hbar.yBottom, g.vbar.xRight, g.hbar.yTop};
    g.text = RECTL{r.xLeft + kMargin, r.yBottom + kMargin, r.xRight - kMargin, r.yTop - kMargin};
    // Clamped so that a tiny window gives an empty text rectangle rather than an inverted one.
    if (g.text.xRight < g.text.xLeft)
        g.text.xRight = g.text.xLeft;
    if (g.text.yTop < g.text.yBottom)
        g.text.yTop = g.text.yBottom;
    return g;
}

// Two pixels of spacing are added to the font's height.
LONG LineHeight(const Mle& m) {
    return m.font.Height() + 2;
}

// At least 1, so that scrolling and paging still move when no full line fits.
LONG VisibleLines(HWND hwnd, const Mle& m) {
    const Geometry g = Layout(hwnd);
    return std::max<LONG>(1, (g.text.yTop - g.text.yBottom) / LineHeight(m));
}

LONG TabWidth(const Mle& m) {
    // Tab stops fall every eight space widths. The width is at least 1, because Advance divides by
    // it.
    return std::max<LONG>(1, m.font.advance[' '] * 8);
}

// Advance of character c drawn at x pixels from its line's start.
LONG Advance(const Mle& m, unsigned char c, LONG x) {
    // A tab reaches the next stop. With stops every 64 pixels, a tab at x 70 is 64 − 6 = 58 pixels
    // wide.
    if (c == '\t')
        return TabWidth(m) - x % TabWidth(m);
    return m.font.advance[c];
}

LONG LineCount(const Mle& m) {
    return static_cast<LONG>(m.lines.Count());
}

size_t LineStart(const Mle& m, LONG i) {
    return m.lines.Start(static_cast<size_t>(i));
}

// End of display line i (exclusive, without its line end).
size_t LineEnd(const Mle& m, LONG i) {
    const GapText& t = m.edit.Bytes();
    // The next display line's start, or the text size for the last display line.
    size_t end = i + 1 < LineCount(m) ? LineStart(m, i + 1) : t.Size();
    // Only a hard line end is dropped. A wrapped line ends at the next line's start and keeps its
    // trailing blank.
    if (end > LineStart(m, i) && end <= t.Size() && t[end - 1] == '\n')
        --end;
    return end;
}

// The display line holding pos (a position at a wrap point belongs to the later line).
LONG LineOf(const Mle& m, size_t pos) {
    return std::max<LONG>(0, static_cast<LONG>(m.lines.UpperBound(pos)) - 1);
}

// Sums advances from the line start, so tabs are measured against the display line's own start.
LONG XOf(const Mle& m, LONG line, size_t pos) {
    const GapText& t = m.edit.Bytes();
    LONG x = 0;
    for (size_t i = LineStart(m, line); i < pos && i < t.Size(); ++i)
        x += Advance(m, static_cast<unsigned char>(t[i]), x);
    return x;
}

// A point selects the position before a character when it lies left of that character's middle.
// For a 7-pixel character at left 14 the split is at 18: x 17 answers the character, x 18 the next
// one.
size_t PosAtX(const Mle& m, LONG line, LONG x) {
    const GapText& t = m.edit.Bytes();
    const size_t end = LineEnd(m, line);
    LONG left = 0;
    for (size_t i = LineStart(m, line); i < end; ++i) {
        const LONG w = Advance(m, static_cast<unsigned char>(t[i]), left);
        if (x < left + (w + 1) / 2)
            return i;
        left += w;
    }
    return end;
}

// Lays out the paragraph that starts at `start` (a line start): appends the start and width of
// each display line. Answers where the next paragraph starts, or npos after the last one.
size_t LayParagraph(const Mle& m, const GapText& t, size_t start, bool wrap, LONG width,
                    std::vector<LineTable::Line>& lines) {
    // Each pass of the loop produces one display line. It returns at a line end or the text end,
    // and wraps otherwise.
    while (true) {
        LONG x = 0;
        size_t i = start, lastBreak = std::string::npos;
        LONG breakWidth = 0;
        while (i < t.Size() && t[i] != '\n') {
            const LONG w = Advance(m, static_cast<unsigned char>(t[i]), x);
            // The `i > start` test keeps at least one character on every line, even one wider than
            // the width, so the loop always advances.
            if (wrap && x + w > width && i > start) {
                if (lastBreak != std::string::npos) {
                    // Break after the last blank; the blank stays on the earlier line.
                    i = lastBreak;
                    x = breakWidth;
                }
                break;
            }
            x += w;
            ++i;
            // A blank or tab just passed becomes the latest break candidate, with the width up to
            // and including it.
            if (t[i - 1] == ' ' || t[i - 1] == '\t') {
                lastBreak = i;
                breakWidth = x;
            }
        }
        // The recorded width includes any trailing blank. An empty paragraph gives a line of width
        // 0.
        lines.push_back(LineTable::Line{start, x});
        // The line end stays in this paragraph and the next one starts after it. A text ending in
        // a line end therefore gets a final empty line, and an empty text gets a single line at 0.
        if (i < t.Size() && t[i] == '\n')
            return i + 1;
        if (i >= t.Size())
            return std::string::npos;
        start = i; // wrapped
    }
}

// Keeps a count of lines per width. A count that reaches zero is erased, so the last key is always
// a width still present.
void CountWidth(Mle& m, LONG width, long step) {
    size_t& n = m.widthCounts[width];
    n += step;
    if (n == 0)
        m.widthCounts.erase(width);
}

void UpdateWidest(Mle& m) {
    // The largest key is the widest line. An empty table gives 0.
    m.widest = m.widthCounts.empty() ? 0 : std::max<LONG>(0, m.widthCounts.rbegin()->first);
}

void Relayout(HWND hwnd, Mle& m) {
    UpdateFontMeasure(hwnd, m.font);
    const Geometry g = Layout(hwnd);
    const bool wrap = Wraps(hwnd);
    const LONG width = g.text.xRight - g.text.xLeft;
    const GapText& t = m.edit.Bytes();
    std::vector<LineTable::Line> lines;
    size_t start = 0;
    while (start != std::string::npos)
        start = LayParagraph(m, t, start, wrap, width, lines);
    m.lines.Assign(lines, t.Size());
    m.widthCounts.clear();
    for (const LineTable::Line& l : lines)
        CountWidth(m, l.width, 1);
    UpdateWidest(m);
    // Set to -1 when not wrapping, matching LayoutCurrent's -1, so resizing an unwrapped editor
    // does not count as a width change.
    m.layoutWidth = wrap ? width : -1;
}

// After an edit of the text (`c`), lays out again only the paragraphs it touched; the display
// lines after them move by the size change. The lines must be those of the text before it.
void RelayoutChange(HWND hwnd, Mle& m, const EditText::Change& c) {
    const GapText& t = m.edit.Bytes();
    // The touched paragraphs: from the line end before the change to the one after it.
    const size_t before = t.FindBack('\n', c.at);
    // Searches the new text backwards from the change, so `from` is the start of the paragraph
    // holding the change.
    const size_t from = before == GapText::npos ? 0 : before + 1;
    const size_t endNew = t.Find('\n', c.at + c.inserted);
    // The same paragraph end in the old text, shifted back by the size change. Inserting 3 bytes
    // with the line end at 20 in the new text gives 17 in the old text.
    const size_t endOld = endNew - c.inserted + c.removed;
    const size_t a = m.lines.LowerBound(from);
    // If `from` is not a line start in the old table, the table and the text disagree, and the
    // whole text is laid out again.
    if (a == m.lines.Count() || m.lines.Start(a) != from) {
        Relayout(hwnd, m);
        return;
    }
    // The first old line starting after endOld, so lines a up to b are the old lines of the
    // touched paragraphs.
    const size_t b = m.lines.UpperBound(endOld);
    const Geometry g = Layout(hwnd);
    const bool wrap = Wraps(hwnd);
    const LONG width = g.text.xRight - g.text.xLeft;
    std::vector<LineTable::Line>& lines = m.laid;
    lines.clear();
    size_t next = from;
    // Lays out paragraphs until it passes the one ending at endNew; a change holding line ends
    // spans several paragraphs.
    do
        next = LayParagraph(m, t, next, wrap, width, lines);
    while (next != std::string::npos && next <= endNew);

    // Old widths are removed and new ones added before Replace swaps the lines and moves the later
    // starts by the size change.
    for (size_t i = a; i < b; ++i)
        CountWidth(m, m.lines.Width(i), -1);
    for (const LineTable::Line& l : lines)
        CountWidth(m, l.width, 1);
    UpdateWidest(m);
    m.lines.Replace(a, b, lines, t.Size());
}

// Whether the lines were laid out for the current font and width (a keystroke may come after a
// font change that nothing has laid out for yet).
bool LayoutCurrent(HWND hwnd, Mle& m) {
    // Copies the font key and validity before UpdateFontMeasure refreshes them, so a font change
    // shows as a difference. The call still updates m.font even when the answer is false.
    const std::string key = m.font.key;
    const bool valid = m.font.valid;
    UpdateFontMeasure(hwnd, m.font);
    const Geometry g = Layout(hwnd);
    const LONG width = Wraps(hwnd) ? g.text.xRight - g.text.xLeft : -1;
    return valid && key == m.font.key && width == m.layoutWidth && m.lines.Count() > 0;
}

// Lays the lines out again when the font or the wrapping width changed.
void EnsureLayout(HWND hwnd, Mle& m) {
    if (!LayoutCurrent(hwnd, m))
        Relayout(hwnd, m);
}

void ClampScroll(HWND hwnd, Mle& m) {
    // Keeps top within 0..LineCount − VisibleLines. hscroll is forced to 0 when wrapping;
    // otherwise it may reach widest + 1 − room, leaving space for a caret after the longest line.
    const LONG maxTop = std::max<LONG>(0, LineCount(m) - VisibleLines(hwnd, m));
    m.top = std::clamp<LONG>(m.top, 0, maxTop);
    const Geometry g = Layout(hwnd);
    const LONG room = g.text.xRight - g.text.xLeft;
    m.hscroll =
        Wraps(hwnd) ? 0 : std::clamp<LONG>(m.hscroll, 0, std::max<LONG>(0, m.widest + 1 - room));
}

void ScrollToCursor(HWND hwnd, Mle& m) {
    const LONG line = LineOf(m, m.edit.Cursor());
    const LONG visible = VisibleLines(hwnd, m);
    if (line < m.top)
        m.top = line;
    else if (line >= m.top + visible)
        m.top = line - visible + 1;
    if (!Wraps(hwnd)) {
        const Geometry g = Layout(hwnd);
        // One pixel of the room is kept back for the caret.
        const LONG room = std::max<LONG>(1, g.text.xRight - g.text.xLeft - 1);
        const LONG x = XOf(m, line, m.edit.Cursor());
        // Horizontal jumps overshoot by a quarter of the room, so typing at the edge does not
        // scroll on every character. With room 200 and hscroll 200, a cursor at x 450 gives
        // hscroll 300.
        if (x < m.hscroll)
            m.hscroll = std::max<LONG>(0, x - room / 4);
        else if (x > m.hscroll + room)
            m.hscroll = x - room + room / 4;
    }
    ClampScroll(hwnd, m);
}

void Repaint(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Whether the display lines are those of the text before the last edit.
bool LinesBeforeChange(const Mle& m) {
    // True only when the line table's text size matches the text before the change. A table for
    // 100 bytes, with 2 removed and 5 inserted, gives 100 + 5 == 103 + 2.
    const EditText::Change& c = m.edit.LastChange();
    return m.lines.TextSize() + c.inserted == m.edit.Size() + c.removed;
}

void Store(HWND hwnd, Mle& m) {
    // A text the editor answers itself needs no storing: a keystroke costs the edit and its
    // paragraph, not a copy of the whole text.
    if (m.servesText) {
        // Only the touched paragraphs are laid out again, and only when the layout is current and
        // the table predates the edit; otherwise the whole text is.
        if (LayoutCurrent(hwnd, m) && LinesBeforeChange(m))
            RelayoutChange(hwnd, m, m.edit.LastChange());
        else
            Relayout(hwnd, m);
        m.goalX = -1;
        ScrollToCursor(hwnd, m);
        Repaint(hwnd);
        return;
    }
    // Set around WinSetWindowText so that SetText ignores the text coming back.
    m.storing = true;
    WinSetWindowText(hwnd, m.edit.Text().c_str());
    // The state is looked up again after the text is set rather than trusting m; if the editor is
    // gone, nothing more is done.
    if (Mle* again = Lookup(hwnd)) {
        again->storing = false;
        Relayout(hwnd, *again);
        again->goalX = -1;
        ScrollToCursor(hwnd, *again);
        Repaint(hwnd);
    }
}

// keepGoal is true only from vertical moves, which need goalX to survive; every other move drops
// it.
void AfterMove(HWND hwnd, Mle& m, bool keepGoal = false) {
    if (!keepGoal)
        m.goalX = -1;
    ScrollToCursor(hwnd, m);
    m.caret.Wake(hwnd);
    Repaint(hwnd);
}

void Beep() {
    DosBeep(1800, 80);
}

// CR LF and a lone CR both become LF: "a\r\nb\rc" becomes "a\nb\nc".
std::string Normalise(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns true only when the text changed and must be stored. Copy and select all change nothing
// and return false.
bool Perform(HWND hwnd, Mle& m, char op) {
    switch (op) {
    case 'c':
        if (m.edit.HasSelection())
            SetClipboard(m.edit.Selected());
        return false;
    case 'x':
        if (!m.edit.HasSelection())
            return false;
        if (ReadOnly(hwnd)) {
            Beep();
            return false;
        }
        SetClipboard(m.edit.Selected());
        m.edit.DeleteSelection();
        return true;
    case 'v': {
        if (ReadOnly(hwnd)) {
            Beep();
            return false;
        }
        const std::string text = Normalise(Clipboard());
        // An empty clipboard with no selection does nothing; with a selection, pasting it deletes
        // the selection.
        if (text.empty() && !m.edit.HasSelection())
            return false;
        if (!m.edit.Replace(text))
            Beep();
        return true;
    }
    case 'z':
        // Undo is refused in a read-only editor.
        return !ReadOnly(hwnd) && m.edit.Undo();
    case 'a':
        // Select all is a cursor move, so it scrolls and repaints through AfterMove instead of
        // storing.
        m.edit.SetSel(0, m.edit.Size());
        AfterMove(hwnd, m);
        return false;
    default:
        return false;
    }
}

// Moves only the view; the cursor stays where it is.
void ScrollBy(HWND hwnd, Mle& m, LONG lines) {
    m.top += lines;
    ClampScroll(hwnd, m);
    Repaint(hwnd);
}

void MoveVertically(HWND hwnd, Mle& m, LONG lines, bool extend) {
    const LONG line = LineOf(m, m.edit.Cursor());
    // The goal column is taken from the cursor only on the first of a run of vertical moves.
    if (m.goalX < 0)
        m.goalX = XOf(m, line, m.edit.Cursor());
    const LONG target = std::clamp<LONG>(line + lines, 0, LineCount(m) - 1);
    size_t pos;
    if (line + lines < 0)
        pos = 0;
    else if (line + lines >= LineCount(m))
        pos = m.edit.Size();
    else
        pos = PosAtX(m, target, m.goalX);
    m.edit.MoveTo(pos, extend);
    AfterMove(hwnd, m, true);
}

MRESULT OnChar(HWND hwnd, Mle& m, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = MPLO(mp1);
    const USHORT ch = MPLO(mp2);
    const USHORT vk = (flags & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
    const bool up = (flags & KC_KEYUP) != 0;
    const bool shift = (flags & KC_SHIFT) != 0, ctrl = (flags & KC_CTRL) != 0;
    // A disabled editor and Alt combinations leave every key to the owner.
    if (!WinIsWindowEnabled(hwnd) || (flags & KC_ALT))
        return PassKeyToOwner(hwnd, mp1, mp2);
    // Clipboard keys are handled on key-down and swallowed on key-up.
    if (const char op = ClipboardKey(flags, ch, vk)) {
        if (!up && Perform(hwnd, m, op))
            Store(hwnd, m);
        return TRUE;
    }
    // Shared by the keys that change the text. It ignores key-up, beeps when read-only, stores
    // only when the change reports true, and wakes the caret.
    auto edit = [&](auto change) -> MRESULT {
        if (up)
            return TRUE;
        if (ReadOnly(hwnd)) {
            Beep();
            return TRUE;
        }
        if (change())
            Store(hwnd, m);
        m.caret.Wake(hwnd);
        return TRUE;
    };
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
        if (up)
            return TRUE;
        size_t pos = m.edit.Cursor();
        // Without Shift, Left or Right collapses a selection to its near end instead of moving.
        if (!shift && m.edit.HasSelection())
            pos = vk == VK_LEFT ? m.edit.SelMin() : m.edit.SelMax();
        else if (ctrl)
            pos = vk == VK_LEFT ? m.edit.WordLeft(pos) : m.edit.WordRight(pos);
        else
            pos = vk == VK_LEFT ? (pos > 0 ? pos - 1 : 0) : pos + 1;
        m.edit.MoveTo(pos, shift);
        AfterMove(hwnd, m);
        return TRUE;
    }
    case VK_HOME:
    case VK_END: {
        if (up)
            return TRUE;
        size_t pos;
        if (ctrl) {
            pos = vk == VK_HOME ? 0 : m.edit.Size();
        } else {
            const LONG line = LineOf(m, m.edit.Cursor());
            pos = vk == VK_HOME ? LineStart(m, line) : LineEnd(m, line);
            // At a wrap point the cursor would show on the next line: stop before the blank.
            const GapText& t = m.edit.Bytes();
            // A wrapped line's end equals the next line's start, so End steps back before the
            // trailing blank and the cursor stays on this line.
            if (vk == VK_END && line + 1 < LineCount(m) && pos == LineStart(m, line + 1) &&
                pos > LineStart(m, line) && (t[pos - 1] == ' ' || t[pos - 1] == '\t'))
                --pos;
        }
        m.edit.MoveTo(pos, shift);
        AfterMove(hwnd, m);
        return TRUE;
    }
    case VK_UP:
    case VK_DOWN:
        if (!up) {
            if (ctrl)
                ScrollBy(hwnd, m, vk == VK_UP ? -1 : 1);
            else
                MoveVertically(hwnd, m, vk == VK_UP ? -1 : 1, shift);
        }
        return TRUE;
    case VK_PAGEUP:
    case VK_PAGEDOWN:
        if (!up) {
            // A page is one line less than the visible lines, so one line stays for context: 20
            // visible lines page by 19. The view moves first, then the cursor by the same number
            // of lines.
            const LONG page = std::max<LONG>(1, VisibleLines(hwnd, m) - 1);
            const LONG lines = vk == VK_PAGEUP ? -page : page;
            m.top += lines;
            ClampScroll(hwnd, m);
            MoveVertically(hwnd, m, lines, shift);
        }
        return TRUE;
    case VK_INSERT:
        // Toggles overwrite; AfterMove repaints so the caret changes width.
        if (!up && !shift && !ctrl) {
            m.overwrite = !m.overwrite;
            AfterMove(hwnd, m);
        }
        return TRUE;
    case VK_DELETE:
    case VK_BACKSPACE:
        return edit([&] {
            // Ctrl+Delete or Ctrl+Backspace without a selection first selects up to the word
            // boundary, then deletes that selection.
            if (ctrl && !m.edit.HasSelection()) {
                const size_t c = m.edit.Cursor();
                m.edit.SetSel(c, vk == VK_DELETE ? m.edit.WordRight(c) : m.edit.WordLeft(c));
                return m.edit.DeleteSelection();
            }
            return vk == VK_DELETE ? m.edit.DeleteForward() : m.edit.DeleteBack();
        });
    case VK_NEWLINE:
    case VK_ENTER:
        if (ctrl)
            return PassKeyToOwner(hwnd, mp1, mp2);
        return edit([&] {
            if (m.edit.Replace("\n"))
                return true;
            Beep();
            return false;
        });
    case VK_TAB:
        // With MLS_IGNORETAB, or with Ctrl, Tab goes to the owner instead of inserting a tab.
        if (Style(hwnd) & MLS_IGNORETAB || ctrl)
            return PassKeyToOwner(hwnd, mp1, mp2);
        return edit([&] {
            if (m.edit.Replace("\t"))
                return true;
            Beep();
            return false;
        });
    default:
        break;
    }
    const unsigned char c = static_cast<unsigned char>(ch & 0xFF);
    // Types only single-byte printable characters. Control codes, DEL, characters with a high byte
    // and Ctrl combinations are left out, and BackTab and Esc are excluded even when they carry a
    // character.
    if ((flags & KC_CHAR) && !ctrl && c >= 0x20 && c != 0x7F && (ch >> 8) == 0 &&
        vk != VK_BACKTAB && vk != VK_ESC) {
        return edit([&] {
            if (m.edit.Type(static_cast<char>(c), m.overwrite, "\n"))
                return true;
            Beep();
            return false;
        });
    }
    return PassKeyToOwner(hwnd, mp1, mp2);
}

// --- scroll bars ---------------------------------------------------------------------------

struct BarGeometry {
    RECTL lessArrow{}, moreArrow{}, trough{}, thumb{};
    LONG range = 0; // positions 0..range
    LONG pos = 0;
    bool active = false;
};

// Computes arrows, trough and thumb. For a vertical trough of 100 pixels, with 50 lines and 10
// visible, the range is 40 and the thumb is 100 × 10 / 50 = 20 pixels; top 20 puts it 80 × 20 / 40
// = 40 pixels down.
BarGeometry Bar(HWND hwnd, const Mle& m, bool vertical) {
    const Geometry g = Layout(hwnd);
    BarGeometry b;
    const RECTL r = vertical ? g.vbar : g.hbar;
    if (Empty(r))
        return b;
    const LONG room = g.text.xRight - g.text.xLeft;
    LONG total, shown;
    if (vertical) {
        shown = VisibleLines(hwnd, m);
        // Total is at least the visible count, so the range is never negative.
        total = std::max(LineCount(m), shown);
        b.pos = m.top;
        b.lessArrow = RECTL{r.xLeft, r.yTop - kBar, r.xRight, r.yTop};
        b.moreArrow = RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + kBar};
        b.trough = RECTL{r.xLeft, r.yBottom + kBar, r.xRight, r.yTop - kBar};
    } else {
        shown = std::max<LONG>(1, room);
        // The horizontal bar counts pixels. When wrapping, total equals shown, so the range is 0
        // and the bar stays inactive.
        total = Wraps(hwnd) ? shown : std::max(m.widest + 1, shown);
        b.pos = m.hscroll;
        b.lessArrow = RECTL{r.xLeft, r.yBottom, r.xLeft + kBar, r.yTop};
        b.moreArrow = RECTL{r.xRight - kBar, r.yBottom, r.xRight, r.yTop};
        b.trough = RECTL{r.xLeft + kBar, r.yBottom, r.xRight - kBar, r.yTop};
    }
    b.range = total - shown;
    // A bar with nothing to scroll, or in a disabled window, is inactive: its arrows are drawn
    // dimmed and it has no thumb.
    b.active = b.range > 0 && WinIsWindowEnabled(hwnd);
    const LONG length =
        vertical ? b.trough.yTop - b.trough.yBottom : b.trough.xRight - b.trough.xLeft;
    if (length <= 0 || !b.active)
        return b;
    // The thumb is at least 8 pixels long, or the whole trough when that is shorter.
    const LONG thumb =
        std::clamp<LONG>(static_cast<LONG>(static_cast<long long>(length) * shown / total),
                         std::min<LONG>(8, length), length);
    const LONG offset = static_cast<LONG>(static_cast<long long>(length - thumb) * b.pos /
                                          std::max<LONG>(1, b.range));
    if (vertical)
        b.thumb = RECTL{b.trough.xLeft, b.trough.yTop - offset - thumb, b.trough.xRight,
                        b.trough.yTop - offset};
    else
        b.thumb = RECTL{b.trough.xLeft + offset, b.trough.yBottom, b.trough.xLeft + offset + thumb,
                        b.trough.yTop};
    return b;
}

void DrawRaised(HPS hps, const RECTL& r) {
    WinFillRect(hps, &r, 0xC0C0C0);
    const RECTL top{r.xLeft, r.yTop - 1, r.xRight, r.yTop};
    const RECTL left{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop};
    const RECTL bottom{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1};
    const RECTL right{r.xRight - 1, r.yBottom, r.xRight, r.yTop};
    WinFillRect(hps, &top, 0xFFFFFF);
    WinFillRect(hps, &left, 0xFFFFFF);
    WinFillRect(hps, &bottom, 0x808080);
    WinFillRect(hps, &right, 0x808080);
}

// A small filled triangle pointing up, down, left or right (0..3) in the middle of r.
void DrawArrow(HPS hps, const RECTL& r, int direction, LONG color) {
    const LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    for (LONG i = 0; i < 4; ++i) {
        RECTL row{};
        switch (direction) {
        case 0: // up: widest row at the bottom
            row = RECTL{cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i};
            break;
        case 1:
            row = RECTL{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i};
            break;
        case 2: // left: widest column at the right
            row = RECTL{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1};
            break;
        default:
            row = RECTL{cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1};
            break;
        }
        WinFillRect(hps, &row, color);
    }
}

void PaintBar(HWND hwnd, HPS hps, const Mle& m, bool vertical) {
    const BarGeometry b = Bar(hwnd, m, vertical);
    // A missing bar has empty rectangles and draws nothing.
    if (Empty(b.trough) && Empty(b.lessArrow))
        return;
    WinFillRect(hps, &b.trough, 0xE0E0E0);
    DrawRaised(hps, b.lessArrow);
    DrawRaised(hps, b.moreArrow);
    const LONG arrow = b.active ? 0x000000 : 0x808080;
    DrawArrow(hps, b.lessArrow, vertical ? 0 : 2, arrow);
    DrawArrow(hps, b.moreArrow, vertical ? 1 : 3, arrow);
    if (!Empty(b.thumb))
        DrawRaised(hps, b.thumb);
}

// Arrows hit even on an inactive bar; BarStep then clamps the scroll to no change.
Part HitBar(HWND hwnd, const Mle& m, bool vertical, LONG x, LONG y) {
    const BarGeometry b = Bar(hwnd, m, vertical);
    if (Inside(b.lessArrow, x, y))
        return Part::UpArrow;
    if (Inside(b.moreArrow, x, y))
        return Part::DownArrow;
    if (!b.active)
        return Part::None;
    if (Inside(b.thumb, x, y))
        return Part::Thumb;
    if (Inside(b.trough, x, y)) {
        // A press above the thumb (vertical) or left of it (horizontal) pages back.
        const bool before = vertical ? y >= b.thumb.yTop : x < b.thumb.xLeft;
        return before ? Part::PageUp : Part::PageDown;
    }
    return Part::None;
}

// One step of a pressed bar part (also each auto-repeat).
void BarStep(HWND hwnd, Mle& m) {
    // A line step is one line, or two space widths horizontally. A page is one line less than the
    // visible lines, or three quarters of the text width.
    const bool v = m.barVertical;
    const Geometry g = Layout(hwnd);
    const LONG line = v ? 1 : std::max<LONG>(1, m.font.advance[' '] * 2);
    const LONG page = v ? std::max<LONG>(1, VisibleLines(hwnd, m) - 1)
                        : std::max<LONG>(1, (g.text.xRight - g.text.xLeft) * 3 / 4);
    LONG delta = 0;
    switch (m.barPart) {
    case Part::UpArrow:
        delta = -line;
        break;
    case Part::DownArrow:
        delta = line;
        break;
    case Part::PageUp:
        delta = -page;
        break;
    case Part::PageDown:
        delta = page;
        break;
    default:
        return;
    }
    if (v)
        m.top += delta;
    else
        m.hscroll += delta;
    ClampScroll(hwnd, m);
    Repaint(hwnd);
}

// Maps the dragged thumb back to a position, rounding to the nearest. With a trough of 100, a
// thumb of 20 and a range of 40, span is 80 and offset 41 gives (41 × 40 + 40) / 80 = 21.
void TrackThumb(HWND hwnd, Mle& m, LONG x, LONG y) {
    const BarGeometry b = Bar(hwnd, m, m.barVertical);
    if (!b.active)
        return;
    LONG length, thumb, offset;
    if (m.barVertical) {
        length = b.trough.yTop - b.trough.yBottom;
        thumb = b.thumb.yTop - b.thumb.yBottom;
        offset = b.trough.yTop - (y + m.grab);
    } else {
        length = b.trough.xRight - b.trough.xLeft;
        thumb = b.thumb.xRight - b.thumb.xLeft;
        offset = x - m.grab - b.trough.xLeft;
    }
    const LONG span = std::max<LONG>(1, length - thumb);
    offset = std::clamp<LONG>(offset, 0, span);
    const LONG pos =
        static_cast<LONG>((static_cast<long long>(offset) * b.range + span / 2) / span);
    if (m.barVertical)
        m.top = pos;
    else
        m.hscroll = pos;
    ClampScroll(hwnd, m);
    Repaint(hwnd);
}

// --- painting ------------------------------------------------------------------------------

void DrawLine(HPS hps, const Mle& m, LONG line, LONG left, LONG baseline, LONG bottom, LONG top,
              const RECTL& clip, bool enabled, bool showSelection) {
    // Draws runs that share one selection state, with one GpiCharStringAt each. A tab draws no
    // glyph, only its selection band, and its width depends on x from the line start.
    const GapText& t = m.edit.Bytes();
    const size_t start = LineStart(m, line), end = LineEnd(m, line);
    std::string scratch; // a run that lies on both sides of the text's gap
    const size_t lo = m.edit.SelMin(), hi = m.edit.SelMax();
    LONG x = 0;
    size_t i = start;
    while (i < end) {
        // A run of characters with the same selection state and no tab.
        const bool selected = showSelection && i >= lo && i < hi;
        if (t[i] == '\t') {
            const LONG w = Advance(m, '\t', x);
            if (selected) {
                RECTL band{std::max(left + x, clip.xLeft), bottom,
                           std::min(left + x + w, clip.xRight), top};
                if (!Empty(band))
                    WinFillRect(hps, &band, kEditSelection);
            }
            x += w;
            ++i;
            continue;
        }
        size_t j = i;
        LONG w = 0;
        while (j < end && t[j] != '\t' && (showSelection && j >= lo && j < hi) == selected) {
            w += m.font.advance[static_cast<unsigned char>(t[j])];
            ++j;
        }
        // Runs wholly outside the clip are not drawn but still advance x.
        if (left + x < clip.xRight && left + x + w > clip.xLeft) {
            if (selected) {
                RECTL band{std::max(left + x, clip.xLeft), bottom,
                           std::min(left + x + w, clip.xRight), top};
                if (!Empty(band))
                    WinFillRect(hps, &band, kEditSelection);
            }
            GpiSetColor(hps, !enabled   ? kEditDisabledText
                             : selected ? kEditSelectedText
                                        : kEditText);
            POINTL at{left + x, baseline};
            // View answers the run in place, or through `scratch` when the run spans the gap.
            const std::string_view run = t.View(i, j - i, scratch);
            GpiCharStringAt(hps, &at, static_cast<LONG>(run.size()), run.data());
        }
        x += w;
        i = j;
    }
    // A selected line end shows as a small band after the line.
    if (showSelection && end < t.Size() && t[end] == '\n' && end >= lo && end < hi) {
        RECTL band{std::max(left + x, clip.xLeft), bottom,
                   std::min(left + x + std::max<LONG>(4, m.font.advance[' ']), clip.xRight), top};
        if (!Empty(band))
            WinFillRect(hps, &band, kEditSelection);
    }
}

void Paint(HWND hwnd, Mle& m) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    SelectControlFont(hwnd, hps);
    const Geometry g = Layout(hwnd);
    // Runs after SelectControlFont, so the measure is taken with the font that paints; lines are
    // laid out again if the font or width changed.
    EnsureLayout(hwnd, m);
    const bool enabled = WinIsWindowEnabled(hwnd) != 0;
    RECTL area = g.inner;
    if (!Empty(g.vbar))
        area.xRight = g.vbar.xLeft;
    if (!Empty(g.hbar))
        area.yBottom = g.hbar.yTop;
    WinFillRect(hps, &area, kEditBackground);
    // Text is drawn without its own background, over the fill and the selection bands.
    GpiSetBackMix(hps, BM_LEAVEALONE);

    const LONG lh = LineHeight(m);
    // Skips lines above the update rectangle. An update top 40 pixels below the text top, with
    // line height 16, starts 2 lines below `top`.
    const LONG first = std::max<LONG>(m.top, m.top + (g.text.yTop - update.yTop) / lh);
    const bool showSelection = m.caret.focused && m.edit.HasSelection();
    for (LONG line = first; line < LineCount(m); ++line) {
        const LONG top = g.text.yTop - (line - m.top) * lh;
        // Stops at the first line whose top is at or below the update bottom or the text bottom.
        if (top <= update.yBottom || top <= g.text.yBottom)
            break;
        const LONG bottom = top - lh;
        const LONG baseline = bottom + 1 + m.font.descent;
        // Clipped to the area, not the text rectangle, so a line cut at the bottom shows down to
        // the bar.
        DrawLine(hps, m, line, g.text.xLeft - m.hscroll, baseline, std::max(bottom, area.yBottom),
                 top, area, enabled, showSelection);
    }
    // The margins cover what ran past the text area; a line cut at the bottom stays visible
    // only as far as the area goes.
    const RECTL margins[] = {{area.xLeft, area.yBottom, g.text.xLeft, area.yTop},
                             {g.text.xRight, area.yBottom, area.xRight, area.yTop},
                             {area.xLeft, area.yBottom, area.xRight, g.text.yBottom},
                             {area.xLeft, g.text.yTop, area.xRight, area.yTop}};
    for (const RECTL& r : margins)
        if (!Empty(r))
            WinFillRect(hps, &r, kEditBackground);

    if (enabled && m.caret.Visible()) {
        const LONG line = LineOf(m, m.edit.Cursor());
        // The + 1 lets the caret show on a partly visible line below the last full one.
        if (line >= m.top && line < m.top + VisibleLines(hwnd, m) + 1) {
            const LONG top = g.text.yTop - (line - m.top) * lh;
            const LONG x = g.text.xLeft - m.hscroll + XOf(m, line, m.edit.Cursor());
            LONG w = 1;
            const GapText& t = m.edit.Bytes();
            // In overwrite, the caret covers the character under it and is at least 2 pixels wide;
            // at a line end or the text end it stays 1 pixel.
            if (m.overwrite && m.edit.Cursor() < t.Size() && t[m.edit.Cursor()] != '\n')
                w = std::max<LONG>(2, Advance(m, static_cast<unsigned char>(t[m.edit.Cursor()]),
                                              XOf(m, line, m.edit.Cursor())));
            // The caret may go one pixel past the text rectangle on either side, so a caret at x 0
            // or after the widest line stays visible.
            const RECTL caret{std::max(x, g.text.xLeft - 1), std::max(top - lh, g.text.yBottom),
                              std::min(x + w, g.text.xRight + 1), top};
            if (!Empty(caret))
                WinInvertRect(hps, &caret);
        }
    }
    // Bars, corner and frame are painted last, over anything the lines drew.
    PaintBar(hwnd, hps, m, true);
    PaintBar(hwnd, hps, m, false);
    if (!Empty(g.corner))
        WinFillRect(hps, &g.corner, 0xC0C0C0);
    if (Style(hwnd) & MLS_BORDER)
        DrawSunkenFrame(hps, g.all);
    WinEndPaint(hps);
}

// --- the procedure -------------------------------------------------------------------------

void SetText(HWND hwnd, std::string& text) {
    Mle* m = Lookup(hwnd);
    // Ignored before the state exists and while Store sets the text.
    if (!m || m->storing)
        return;
    text = Normalise(std::move(text));
    // A child editor keeps the only copy; a top-level one's text is its title too.
    const core::Window* w = core::Find(hwnd);
    // servesText is decided on every set, from the core window having neither a surface nor a
    // frame.
    m->servesText = w && !w->surface && !w->frame;
    if (m->servesText) {
        m->edit.Assign(std::move(text));
        text.clear();
    } else {
        m->edit.Assign(text);
    }
    // Any new text resets the selection, both scrolls and the goal column.
    m->edit.SetSel(0, 0);
    m->top = 0;
    m->hscroll = 0;
    m->goalX = -1;
    Relayout(hwnd, *m);
}

void DestroyState(HWND hwnd) {
    Editors().erase(hwnd);
}

// Answers the text as the parts before and after the gap, without joining them. Returns false when
// the editor does not serve its text.
bool QueryText(HWND hwnd, std::string_view& head, std::string_view& tail) {
    const Mle* m = Lookup(hwnd);
    if (!m || !m->servesText)
        return false;
    head = m->edit.Bytes().Head();
    tail = m->edit.Bytes().Tail();
    return true;
}

void Wheel(HWND hwnd, LONG notches) {
    // Three lines per notch; a positive count scrolls towards the top.
    if (Mle* m = Lookup(hwnd); m && WinIsWindowEnabled(hwnd))
        ScrollBy(hwnd, *m, -3 * notches);
}

void StopRepeat(HWND hwnd, Mle& m) {
    // The timer is stopped only if it was started, and the flag is cleared either way.
    if (m.repeating)
        WinStopTimer(0, hwnd, kRepeatTimer);
    m.repeating = false;
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        // Reads the creation text and sets it again now that the state exists, so SetText can take
        // it into the editor.
        Editors()[hwnd] = std::make_unique<Mle>();
        std::string text(static_cast<size_t>(std::max<LONG>(0, WinQueryWindowTextLength(hwnd))),
                         '\0');
        if (!text.empty())
            WinQueryWindowText(hwnd, static_cast<LONG>(text.size() + 1), text.data());
        WinSetWindowText(hwnd, text.c_str());
        return 0;
    }
    Mle* m = Lookup(hwnd);
    if (!m)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Messages that map positions or lines make sure the layout matches the current font and width
    // first.
    if (msg == WM_CHAR || msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK || msg == WM_MOUSEMOVE ||
        msg == MLM_SETSEL)
        EnsureLayout(hwnd, *m);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, *m);
        return 0;
    case WM_SIZE:
        // A new size can change the wrap width and the text rectangle, so everything is laid out
        // again.
        Relayout(hwnd, *m);
        ScrollToCursor(hwnd, *m);
        Repaint(hwnd);
        return 0;
    case WM_SETFOCUS:
        if (MPLO(mp2)) {
            m->caret.focused = true;
            m->caret.Wake(hwnd);
        } else {
            m->caret.focused = false;
            m->caret.Sleep(hwnd);
            // Losing focus also ends a selection drag.
            m->tracking = false;
        }
        Repaint(hwnd);
        return 0;
    case WM_TIMER:
        if (MPLO(mp1) == (kCaretTimer & 0xFFFF)) {
            if (m->caret.Tick(hwnd))
                Repaint(hwnd);
            return 0;
        }
        if (MPLO(mp1) == (kRepeatTimer & 0xFFFF)) {
            if (m->barPart == Part::None) {
                StopRepeat(hwnd, *m);
            } else {
                // Restarting with the period makes every tick after the first come kRepeatPeriod
                // apart.
                WinStartTimer(0, hwnd, kRepeatTimer, kRepeatPeriod);
                BarStep(hwnd, *m);
            }
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return TRUE;
        // Focus is set first, and the state is then looked up again rather than trusting m.
        WinSetFocus(HWND_DESKTOP, hwnd);
        if (!(m = Lookup(hwnd)))
            return TRUE;
        const LONG x = MPSLO(mp1), y = MPSHI(mp1);
        // The vertical bar is tested before the horizontal one.
        for (bool vertical : {true, false}) {
            const Part part = HitBar(hwnd, *m, vertical, x, y);
            if (part == Part::None)
                continue;
            m->barVertical = vertical;
            m->barPart = part;
            WinSetCapture(HWND_DESKTOP, hwnd);
            if (part == Part::Thumb) {
                const BarGeometry b = Bar(hwnd, *m, vertical);
                m->grab = vertical ? b.thumb.yTop - y : x - b.thumb.xLeft;
            } else {
                BarStep(hwnd, *m);
                // The first step happens at once; the timer repeats it while the button stays
                // down.
                m->repeating = WinStartTimer(0, hwnd, kRepeatTimer, kRepeatDelay) != 0;
            }
            return TRUE;
        }
        const Geometry g = Layout(hwnd);
        // A press on a bar part that hit nothing, or on the corner, does nothing.
        for (bool vertical : {true, false})
            if (Inside(vertical ? g.vbar : g.hbar, x, y) || Inside(g.corner, x, y))
                return TRUE;
        const LONG lh = LineHeight(*m);
        const LONG line =
            std::clamp<LONG>(m->top + (g.text.yTop - 1 - y) / lh, 0, LineCount(*m) - 1);
        const size_t pos = PosAtX(*m, line, x - g.text.xLeft + m->hscroll);
        // A double click selects the word. A single click moves the cursor, extends with Shift,
        // and starts a captured drag.
        if (msg == WM_BUTTON1DBLCLK) {
            const auto word = m->edit.WordAt(pos);
            m->edit.SetSel(word.first, word.second);
        } else {
            m->edit.MoveTo(pos, (MPHI(mp2) & KC_SHIFT) != 0);
            m->tracking = true;
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        AfterMove(hwnd, *m);
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        const LONG x = MPSLO(mp1), y = MPSHI(mp1);
        if (m->barPart == Part::Thumb) {
            TrackThumb(hwnd, *m, x, y);
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        if (m->tracking) {
            const Geometry g = Layout(hwnd);
            const LONG lh = LineHeight(*m);
            const LONG rel = g.text.yTop - 1 - y;
            // Above the text, the line before top is used, so dragging upwards scrolls through
            // ScrollToCursor.
            const LONG line =
                std::clamp<LONG>(m->top + (rel < 0 ? -1 : rel / lh), 0, LineCount(*m) - 1);
            const size_t pos = PosAtX(*m, line, x - g.text.xLeft + m->hscroll);
            if (pos != m->edit.Cursor()) {
                m->edit.MoveTo(pos, true);
                AfterMove(hwnd, *m);
            }
            return ShowTextPointer();
        }
        const Geometry g = Layout(hwnd);
        if (Inside(g.vbar, x, y) || Inside(g.hbar, x, y) || Inside(g.corner, x, y))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        return ShowTextPointer();
    }
    case WM_BUTTON1UP:
        // Release ends a drag or a repeat. Capture is released only if this window still holds it.
        if (m->tracking || m->barPart != Part::None) {
            m->tracking = false;
            m->barPart = Part::None;
            StopRepeat(hwnd, *m);
            if (WinQueryCapture(HWND_DESKTOP) == hwnd)
                WinSetCapture(HWND_DESKTOP, 0);
        }
        return TRUE;
    case WM_CHAR:
        return OnChar(hwnd, *m, mp1, mp2);
    case MLM_SETTEXTLIMIT: {
        const LONG limit = LONGFROMMP(mp1);
        // A limit of zero or below means no limit, and MLM_QUERYTEXTLIMIT then answers 0.
        m->edit.SetLimit(limit <= 0 ? kNoLimit : static_cast<size_t>(limit));
        return TRUE;
    }
    case MLM_QUERYTEXTLIMIT:
        return m->edit.Limit() == kNoLimit ? 0 : MPFROMLONG(static_cast<LONG>(m->edit.Limit()));
    case MLM_SETSEL: {
        // Negative positions become 0.
        const LONG anchor = std::max<LONG>(0, LONGFROMMP(mp1));
        const LONG cursor = std::max<LONG>(0, LONGFROMMP(mp2));
        m->edit.SetSel(static_cast<size_t>(anchor), static_cast<size_t>(cursor));
        m->goalX = -1;
        ScrollToCursor(hwnd, *m);
        Repaint(hwnd);
        return TRUE;
    }
    case MLM_QUERYSEL:
        switch (LONGFROMMP(mp1)) {
        case MLFQS_MINMAXSEL:
            // Both ends are packed into one result, minimum low and maximum high.
            return MP2(static_cast<ULONG>(m->edit.SelMin()), static_cast<ULONG>(m->edit.SelMax()));
        case MLFQS_MINSEL:
            return MPFROMLONG(static_cast<LONG>(m->edit.SelMin()));
        case MLFQS_MAXSEL:
            return MPFROMLONG(static_cast<LONG>(m->edit.SelMax()));
        case MLFQS_ANCHORSEL:
            return MPFROMLONG(static_cast<LONG>(m->edit.Anchor()));
        case MLFQS_CURSORSEL:
            return MPFROMLONG(static_cast<LONG>(m->edit.Cursor()));
        default:
            return 0;
        }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// Connects MleProc and the state, wheel and text callbacks to the predefined WC_MLE class.
void RegisterMleClass() {
    PredefinedClass cls;
    cls.proc = MleProc;
    cls.destroyState = DestroyState;
    cls.wheel = Wheel;
    cls.setText = SetText;
    cls.queryText = QueryText;
    RegisterPredefinedClass(PredefinedClassNumber(WC_MLE), cls);
}

} // namespace kova::pm::controls

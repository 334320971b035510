// WC_ENTRYFIELD: a one-line text field. The text itself is the window text (so the window calls
// read it); the class state keeps the editing state beside it. Sends no notifications: an entry
// field's only reports are the key messages it passes on to its owner.

#include "platform/controls/controls.h"
#include "platform/controls/edit_core.h"
#include "platform/core/classes.h"

#include <algorithm>
#include <map>
#include <memory>

namespace kova::pm::controls {
namespace {

using namespace kova::pm::controls::edit;

// Applied at WM_CREATE before the initial text is stored, so a longer initial text is cut to 32
// bytes.
constexpr size_t kDefaultLimit = 32;

// Per-window state, made on WM_CREATE and erased by DestroyState. `changed` is set by every store
// and cleared by EM_QUERYCHANGED.
struct EntryField {
    EditText edit;
    FontMeasure font;
    Caret caret;
    LONG scroll = 0; // pixels of the text scrolled off the left edge
    bool overwrite = false;
    bool readOnly = false;
    bool changed = false;
    bool storing = false;  // the field itself is storing its text as the window text
    bool tracking = false; // button 1 held: the pointer moves the cursor
};

std::map<HWND, std::unique_ptr<EntryField>>& Fields() {
    // Allocated once and never deleted. Entries are keyed by the window handle.
    static auto* fields = new std::map<HWND, std::unique_ptr<EntryField>>;
    return *fields;
}

EntryField* Lookup(HWND hwnd) {
    auto it = Fields().find(hwnd);
    // Null for a window with no state yet or none any more. Callers look up again after calls that
    // may send messages.
    return it == Fields().end() ? nullptr : it->second.get();
}

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

bool ReadOnly(HWND hwnd, const EntryField& f) {
    // Either the EM_SETREADONLY flag or the ES_READONLY style makes the field read-only.
    return f.readOnly || (Style(hwnd) & ES_READONLY);
}

// The text area inside the frame and margin.
RECTL TextArea(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // With ES_MARGIN, 3 pixels leave room for the sunken frame drawn on the outermost pixel;
    // otherwise 1.
    const LONG inset = (Style(hwnd) & ES_MARGIN) ? 3 : 1;
    r.xLeft += inset;
    r.xRight -= inset;
    r.yBottom += inset;
    r.yTop -= inset;
    // A window smaller than the insets gives an empty area rather than an inverted one.
    if (r.xRight < r.xLeft)
        r.xRight = r.xLeft;
    if (r.yTop < r.yBottom)
        r.yTop = r.yBottom;
    return r;
}

// What is drawn for the text (asterisks for an unreadable field).
std::string Shown(HWND hwnd, const EntryField& f) {
    if (Style(hwnd) & ES_UNREADABLE)
        return std::string(f.edit.Size(), '*');
    return f.edit.Text();
}

LONG WidthTo(HWND hwnd, const EntryField& f, size_t pos) {
    // Measures the shown text, so in an unreadable field positions follow the asterisk widths.
    const std::string shown = Shown(hwnd, f);
    return f.font.Width(std::string_view(shown).substr(0, pos));
}

// Left edge of the text in window coordinates.
LONG TextOrigin(HWND hwnd, const EntryField& f, const RECTL& area) {
    const LONG width = f.font.Width(Shown(hwnd, f));
    const LONG room = area.xRight - area.xLeft - 1; // one column for the caret at the end
    const ULONG style = Style(hwnd);
    // Alignment applies only while the text fits. For example, room 99 and width 40 with ES_CENTER
    // start at xLeft + 29. Overflowing text is always left-aligned and shifted by scroll.
    if (width <= room) {
        if (style & ES_CENTER)
            return area.xLeft + (room - width) / 2;
        if (style & ES_RIGHT)
            return area.xLeft + room - width;
        return area.xLeft;
    }
    return area.xLeft - f.scroll;
}

void ScrollToCursor(HWND hwnd, EntryField& f) {
    UpdateFontMeasure(hwnd, f.font);
    const RECTL area = TextArea(hwnd);
    const LONG room = std::max<LONG>(1, area.xRight - area.xLeft - 1);
    const LONG width = f.font.Width(Shown(hwnd, f));
    const LONG caret = WidthTo(hwnd, f, f.edit.Cursor());
    if (width <= room) {
        f.scroll = 0;
        return;
    }
    // The scroll moves only when the caret leaves the visible span, and then a quarter of the room
    // further. For example, with room 100, width 300, scroll 0 and the caret at 250, scroll
    // becomes 175. A caret at 50 then brings it back to 25.
    if (caret < f.scroll)
        f.scroll = std::max<LONG>(0, caret - room / 4);
    else if (caret > f.scroll + room)
        f.scroll = caret - room + room / 4;
    f.scroll = std::clamp<LONG>(f.scroll, 0, std::max<LONG>(0, width - room));
}

size_t PosFromX(HWND hwnd, EntryField& f, LONG x) {
    UpdateFontMeasure(hwnd, f.font);
    const RECTL area = TextArea(hwnd);
    const std::string shown = Shown(hwnd, f);
    LONG left = TextOrigin(hwnd, f, area);
    for (size_t i = 0; i < shown.size(); ++i) {
        const LONG w = f.font.advance[static_cast<unsigned char>(shown[i])];
        // A click lands on the nearer boundary: left of a character's middle (w 7: under left + 4)
        // goes before it. Clicks past the last character give the end.
        if (x < left + (w + 1) / 2)
            return i;
        left += w;
    }
    return shown.size();
}

void Repaint(HWND hwnd) {
    // Invalidates the whole window; FALSE leaves child windows out.
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Stores the field's text as the window text after an edit (repaints it too).
void Store(HWND hwnd, EntryField& f) {
    f.changed = true;
    // While `storing` is set, the class's SetText hook returns at once. It therefore does not
    // Assign the text back, which would move the cursor to the end and drop undo.
    f.storing = true;
    WinSetWindowText(hwnd, f.edit.Text().c_str());
    // The state is looked up again rather than reached through f, in case it was erased while the
    // window text was being set.
    if (EntryField* again = Lookup(hwnd)) {
        again->storing = false;
        ScrollToCursor(hwnd, *again);
        Repaint(hwnd);
    }
}

void AfterMove(HWND hwnd, EntryField& f) {
    ScrollToCursor(hwnd, f);
    f.caret.Wake(hwnd);
    Repaint(hwnd);
}

void Beep() {
    DosBeep(1800, 80);
}

// Clipboard and undo operations; answers whether the text changed.
bool Perform(HWND hwnd, EntryField& f, char op) {
    // An unreadable field never copies or cuts, so its hidden text stays off the clipboard;
    // pasting into it still works.
    const bool unreadable = (Style(hwnd) & ES_UNREADABLE) != 0;
    switch (op) {
    case 'c':
        if (f.edit.HasSelection() && !unreadable)
            SetClipboard(f.edit.Selected());
        return false;
    case 'x':
        if (!f.edit.HasSelection() || unreadable)
            return false;
        if (ReadOnly(hwnd, f)) {
            Beep();
            return false;
        }
        SetClipboard(f.edit.Selected());
        f.edit.DeleteSelection();
        return true;
    case 'v': {
        if (ReadOnly(hwnd, f)) {
            Beep();
            return false;
        }
        std::string text = Clipboard();
        // One line: the first line of what was copied, line ends and tabs left out.
        text = text.substr(0, text.find_first_of("\r\n"));
        std::replace(text.begin(), text.end(), '\t', ' ');
        // An empty paste with no selection does nothing; with a selection, it deletes the
        // selection.
        if (text.empty() && !f.edit.HasSelection())
            return false;
        // The beep means the limit cut the pasted text.
        if (!f.edit.Replace(text))
            Beep();
        return true;
    }
    // Only EM_CLEAR asks for this; ClipboardKey never returns 'd'.
    case 'd': // clear
        if (ReadOnly(hwnd, f) || !f.edit.HasSelection())
            return false;
        f.edit.DeleteSelection();
        return true;
    case 'z':
        if (ReadOnly(hwnd, f))
            return false;
        return f.edit.Undo();
    case 'a':
        // Select-all changes no text, so it answers false and nothing is stored.
        f.edit.SetSel(0, f.edit.Size());
        AfterMove(hwnd, f);
        return false;
    default:
        return false;
    }
}

MRESULT OnChar(HWND hwnd, EntryField& f, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = MPLO(mp1);
    const USHORT ch = MPLO(mp2);
    const USHORT vk = (flags & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
    const bool up = (flags & KC_KEYUP) != 0;
    const bool shift = (flags & KC_SHIFT) != 0, ctrl = (flags & KC_CTRL) != 0;
    // Disabled fields and Alt combinations go to the owner whole. Keys the field handles are acted
    // on at key-down, and their key-ups are answered TRUE so the owner sees neither.
    if (!WinIsWindowEnabled(hwnd) || (flags & KC_ALT))
        return PassKeyToOwner(hwnd, mp1, mp2);

    // Clipboard keys come first, so Shift+Delete cuts rather than deleting forward.
    if (const char op = ClipboardKey(flags, ch, vk)) {
        if (!up && Perform(hwnd, f, op))
            Store(hwnd, f);
        return TRUE;
    }
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: {
        if (up)
            return TRUE;
        size_t pos = f.edit.Cursor();
        // Precedence: Home/End, then collapsing a selection, then word steps with Ctrl, then one
        // byte. A step past the end is clamped by MoveTo.
        if (vk == VK_HOME)
            pos = 0;
        else if (vk == VK_END)
            pos = f.edit.Size();
        else if (!shift && f.edit.HasSelection())
            pos = vk == VK_LEFT ? f.edit.SelMin() : f.edit.SelMax(); // collapse the selection
        else if (ctrl)
            pos = vk == VK_LEFT ? f.edit.WordLeft(pos) : f.edit.WordRight(pos);
        else if (vk == VK_LEFT)
            pos = pos > 0 ? pos - 1 : 0;
        else
            pos = pos + 1;
        f.edit.MoveTo(pos, shift);
        AfterMove(hwnd, f);
        return TRUE;
    }
    case VK_INSERT:
        // Only a plain Insert toggles the mode; modified Insert was taken as a clipboard key
        // above. AfterMove repaints because the caret width depends on the mode.
        if (!up && !shift && !ctrl) {
            f.overwrite = !f.overwrite;
            AfterMove(hwnd, f);
        }
        return TRUE;
    case VK_DELETE:
    case VK_BACKSPACE: {
        if (up)
            return TRUE;
        if (ReadOnly(hwnd, f)) {
            Beep();
            return TRUE;
        }
        bool done;
        // With a selection, Ctrl+Backspace/Delete removes just the selection.
        if (ctrl && !f.edit.HasSelection()) {
            // Ctrl+Backspace/Delete: the word before or after the cursor.
            const size_t c = f.edit.Cursor();
            // The range runs from the cursor to the word boundary in either order. At the text's
            // edge the two are equal, nothing is deleted and done stays false.
            f.edit.SetSel(c, vk == VK_DELETE ? f.edit.WordRight(c) : f.edit.WordLeft(c));
            done = f.edit.DeleteSelection();
        } else {
            done = vk == VK_DELETE ? f.edit.DeleteForward() : f.edit.DeleteBack();
        }
        if (done)
            Store(hwnd, f);
        // The caret is woken even when nothing changed.
        f.caret.Wake(hwnd);
        return TRUE;
    }
    default:
        break;
    }
    // Typed characters (never control codes, never with Ctrl).
    const unsigned char c = static_cast<unsigned char>(ch & 0xFF);
    // Only single-byte printable characters are typed. Tab, Enter, Esc and the other listed keys
    // go to the owner even when they carry a character.
    if ((flags & KC_CHAR) && !ctrl && c >= 0x20 && c != 0x7F && (ch >> 8) == 0 && vk != VK_TAB &&
        vk != VK_BACKTAB && vk != VK_NEWLINE && vk != VK_ENTER && vk != VK_ESC) {
        if (up)
            return TRUE;
        if (ReadOnly(hwnd, f)) {
            Beep();
            return TRUE;
        }
        // Type fails when the limit leaves no room.
        if (f.edit.Type(static_cast<char>(c), f.overwrite))
            Store(hwnd, f);
        else
            Beep();
        f.caret.Wake(hwnd);
        return TRUE;
    }
    // Every key not handled above goes to the owner.
    return PassKeyToOwner(hwnd, mp1, mp2);
}

void Paint(HWND hwnd, EntryField& f) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    SelectControlFont(hwnd, hps);
    UpdateFontMeasure(hwnd, f.font);
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    const ULONG style = Style(hwnd);
    const bool enabled = WinIsWindowEnabled(hwnd) != 0;
    const RECTL area = TextArea(hwnd);
    WinFillRect(hps, &all, kEditBackground);

    const std::string shown = Shown(hwnd, f);
    const LONG origin = TextOrigin(hwnd, f, area);
    // Centres the line vertically. For example, an area 20 high with ascent 11 and descent 3 puts
    // the baseline at yBottom + 3 + 3.
    const LONG baseline =
        area.yBottom + (area.yTop - area.yBottom - f.font.Height()) / 2 + f.font.descent;
    const LONG lineBottom = baseline - f.font.descent, lineTop = baseline + f.font.ascent;
    // Text is drawn without filling its background, so the selection band already drawn shows
    // through.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    const size_t lo = f.edit.SelMin(), hi = f.edit.SelMax();
    // Without focus no selection is shown: the first segment covers the whole text and the others
    // are empty.
    const bool showSelection = f.caret.focused && lo != hi;
    struct Segment {
        size_t from, to;
        bool selected;
    };
    const Segment segments[] = {{0, showSelection ? lo : shown.size(), false},
                                {lo, showSelection ? hi : lo, true},
                                {showSelection ? hi : shown.size(), shown.size(), false}};
    for (const Segment& s : segments) {
        if (s.to <= s.from)
            continue;
        const LONG x = origin + f.font.Width(std::string_view(shown).substr(0, s.from));
        const LONG w = f.font.Width(std::string_view(shown).substr(s.from, s.to - s.from));
        // Segments wholly outside the area are skipped; partly visible ones are drawn and then
        // trimmed by the margins painted afterwards.
        if (x > area.xRight || x + w < area.xLeft)
            continue;
        if (s.selected) {
            const RECTL band{std::max(x, area.xLeft), std::max(lineBottom, area.yBottom),
                             std::min(x + w, area.xRight), std::min(lineTop, area.yTop)};
            WinFillRect(hps, &band, kEditSelection);
        }
        GpiSetColor(hps, !enabled ? kEditDisabledText : s.selected ? kEditSelectedText : kEditText);
        POINTL at{x, baseline};
        GpiCharStringAt(hps, &at, static_cast<LONG>(s.to - s.from), shown.data() + s.from);
    }
    // Margins and frame over whatever text ran past the area.
    const RECTL margins[] = {{all.xLeft, all.yBottom, area.xLeft, all.yTop},
                             {area.xRight, all.yBottom, all.xRight, all.yTop},
                             {area.xLeft, all.yBottom, area.xRight, area.yBottom},
                             {area.xLeft, area.yTop, area.xRight, all.yTop}};
    for (const RECTL& m : margins)
        if (m.xRight > m.xLeft && m.yTop > m.yBottom)
            WinFillRect(hps, &m, kEditBackground);
    // The frame is drawn after the margins, which would otherwise paint over it.
    if (style & ES_MARGIN)
        DrawSunkenFrame(hps, all);

    if (enabled && f.caret.Visible()) {
        const LONG x = origin + WidthTo(hwnd, f, f.edit.Cursor());
        LONG w = 1;
        // The insert caret is 1 pixel wide. The overwrite caret covers the character under the
        // cursor, at least 2 pixels wide, and is clipped to the area.
        if (f.overwrite && f.edit.Cursor() < shown.size())
            w = std::max<LONG>(2,
                               f.font.advance[static_cast<unsigned char>(shown[f.edit.Cursor()])]);
        const RECTL caret{std::max(x, area.xLeft), std::max(lineBottom, area.yBottom),
                          std::min(x + w, area.xRight), std::min(lineTop, area.yTop)};
        if (caret.xRight > caret.xLeft && caret.yTop > caret.yBottom)
            WinInvertRect(hps, &caret);
    }
    WinEndPaint(hps);
}

void SetText(HWND hwnd, std::string& text) {
    EntryField* f = Lookup(hwnd);
    // Ignored while the field stores its own text, and for windows without state.
    if (!f || f->storing)
        return;
    if (f->edit.Limit() != kNoLimit && text.size() > f->edit.Limit())
        text.resize(f->edit.Limit());
    // Assign leaves the cursor at the end with nothing selected and undo cleared.
    f->edit.Assign(text);
    f->changed = true;
    f->scroll = 0;
    ScrollToCursor(hwnd, *f);
}

void DestroyState(HWND hwnd) {
    Fields().erase(hwnd);
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto f = std::make_unique<EntryField>();
        f->edit.SetLimit(kDefaultLimit);
        // The buffer is passed with size + 1 so the terminating zero fits in the string's own
        // storage.
        std::string text(static_cast<size_t>(std::max<LONG>(0, WinQueryWindowTextLength(hwnd))),
                         '\0');
        if (!text.empty())
            WinQueryWindowText(hwnd, static_cast<LONG>(text.size() + 1), text.data());
        Fields()[hwnd] = std::move(f);
        // The initial text goes through the class's own rule (cut to the limit).
        WinSetWindowText(hwnd, text.c_str());
        if (EntryField* g = Lookup(hwnd)) {
            g->edit.SetSel(0, 0);
            g->scroll = 0;
            // The initial text does not count as a change, and the cursor starts at the beginning.
            g->changed = false;
        }
        return 0;
    }
    EntryField* f = Lookup(hwnd);
    // Messages before WM_CREATE or after the state is erased get default handling.
    if (!f)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, *f);
        return 0;
    case WM_SETFOCUS:
        // A nonzero low half of mp2 means focus was gained. Losing focus also ends a drag.
        if (MPLO(mp2)) {
            f->caret.focused = true;
            f->caret.Wake(hwnd);
        } else {
            f->caret.focused = false;
            f->caret.Sleep(hwnd);
            f->tracking = false;
        }
        Repaint(hwnd);
        return 0;
    case WM_TIMER:
        // Timer ids are compared by their low 16 bits.
        if (MPLO(mp1) == (kCaretTimer & 0xFFFF)) {
            if (f->caret.Tick(hwnd))
                Repaint(hwnd);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SIZE:
        ScrollToCursor(hwnd, *f);
        Repaint(hwnd);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return TRUE;
        WinSetFocus(HWND_DESKTOP, hwnd);
        // Taking focus sends messages, so the state is looked up again before use.
        if (!(f = Lookup(hwnd)))
            return TRUE;
        const size_t pos = PosFromX(hwnd, *f, MPSLO(mp1));
        // A double click selects the word under the pointer without dragging. A single click
        // places the cursor (Shift extends the selection) and captures the pointer, so dragging
        // outside the window keeps selecting.
        if (msg == WM_BUTTON1DBLCLK) {
            const auto word = f->edit.WordAt(pos);
            f->edit.SetSel(word.first, word.second);
            f->tracking = false;
        } else {
            f->edit.MoveTo(pos, (MPHI(mp2) & KC_SHIFT) != 0);
            f->tracking = true;
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        AfterMove(hwnd, *f);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (f->tracking) {
            const size_t pos = PosFromX(hwnd, *f, MPSLO(mp1));
            // Repaints only when the position actually changes.
            if (pos != f->edit.Cursor()) {
                f->edit.MoveTo(pos, true);
                AfterMove(hwnd, *f);
            }
        }
        return ShowTextPointer();
    case WM_BUTTON1UP:
        if (f->tracking) {
            f->tracking = false;
            // The capture is released only if this window still holds it.
            if (WinQueryCapture(HWND_DESKTOP) == hwnd)
                WinSetCapture(HWND_DESKTOP, 0);
        }
        return TRUE;
    case WM_CHAR:
        return OnChar(hwnd, *f, mp1, mp2);
    case EM_QUERYSEL:
        // The selection's start is in the low half, its end in the high half.
        return MP2(static_cast<ULONG>(f->edit.SelMin()), static_cast<ULONG>(f->edit.SelMax()));
    case EM_SETSEL:
        // Both ends come from 16-bit halves and are clamped; the window text is not touched.
        f->edit.SetSel(MPLO(mp1), MPHI(mp1));
        ScrollToCursor(hwnd, *f);
        Repaint(hwnd);
        return TRUE;
    case EM_SETTEXTLIMIT: {
        const USHORT limit = MPLO(mp1);
        // A zero limit is refused. A text longer than a new limit is cut, keeps its (clamped)
        // selection and is stored; Assign drops undo.
        if (limit == 0)
            return FALSE;
        f->edit.SetLimit(limit);
        if (f->edit.Size() > limit) {
            const size_t anchor = f->edit.Anchor(), cursor = f->edit.Cursor();
            std::string cut = f->edit.Text().substr(0, limit);
            f->edit.Assign(cut);
            f->edit.SetSel(anchor, cursor);
            Store(hwnd, *f);
        }
        return TRUE;
    }
    case EM_QUERYCHANGED: {
        const bool changed = f->changed;
        // Reporting the flag also resets it.
        f->changed = false;
        return changed ? TRUE : FALSE;
    }
    case EM_CUT:
    case EM_COPY:
    case EM_PASTE:
    case EM_CLEAR: {
        const char op = msg == EM_CUT ? 'x' : msg == EM_COPY ? 'c' : msg == EM_PASTE ? 'v' : 'd';
        if (Perform(hwnd, *f, op))
            Store(hwnd, *f);
        return TRUE;
    }
    case EM_SETREADONLY: {
        const bool was = f->readOnly;
        // Answers the previous read-only flag.
        f->readOnly = mp1 != 0;
        return was ? TRUE : FALSE;
    }
    case EM_SETINSERTMODE: {
        const bool was = !f->overwrite;
        // A nonzero mp1 asks for insert mode; the answer is the previous insert mode.
        f->overwrite = mp1 == 0;
        Repaint(hwnd);
        return was ? TRUE : FALSE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void RegisterEntryFieldClass() {
    PredefinedClass cls;
    cls.proc = EntryFieldProc;
    // destroyState drops the field's state, and setText sees every text the window is given,
    // including the field's own stores.
    cls.destroyState = DestroyState;
    cls.setText = SetText;
    RegisterPredefinedClass(PredefinedClassNumber(WC_ENTRYFIELD), cls);
}

} // namespace kova::pm::controls

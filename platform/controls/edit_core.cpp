/*
 * Implements the editing model the editors share, plus helpers for fonts, the caret, the clipboard
 * and keys. EditText keeps its bytes in a GapText with an anchor and a cursor. Every text change
 * goes through the private Edit, which saves the bytes it replaces and the old selection, so Undo
 * can swap them back and LastChange can report where to re-measure. Word movement classifies bytes
 * with CharClass. UpdateFontMeasure caches per-byte advances keyed by the font parameter, and
 * Caret counts timer ticks down to a steady caret.
 */
#include "platform/controls/edit_core.h"

#include "platform/display/backend.h"
#include "platform/fonts/ps_fonts.h"

#include <algorithm>
#include <cstring>

namespace kova::pm::controls::edit {

// Any byte with the high bit set counts as a word character, so non-ASCII letters join words.
// Whatever is neither blank nor a letter, digit or underscore is punctuation (2).
int CharClass(unsigned char c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return 0;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
        c >= 0x80)
        return 1;
    return 2;
}

void EditText::Assign(std::string text) {
    // Set before text_ is replaced, because it needs the old size: the whole old text is removed
    // at 0 and the whole new one inserted.
    last_ = Change{0, text_.Size(), text.size()};
    text_ = GapText(std::move(text));
    anchor_ = cursor_ = text_.Size();
    // The saved undo bytes describe the old text, so they cannot be applied to the new one.
    canUndo_ = false;
}

void EditText::SetSel(size_t anchor, size_t cursor) {
    // Each end is clamped on its own; the anchor may exceed the cursor, and SelMin and SelMax
    // order them.
    anchor_ = Clamp(anchor);
    cursor_ = Clamp(cursor);
}

void EditText::MoveTo(size_t pos, bool extend) {
    cursor_ = Clamp(pos);
    if (!extend)
        anchor_ = cursor_;
}

void EditText::Edit(size_t at, size_t n, std::string_view s) {
    // The undo record is taken before Replace, because CopyOut reads the very bytes about to go.
    // The saved selection is the one before the edit; callers set the new anchor and cursor after
    // Edit returns.
    undoAt_ = at;
    undoRemoved_.resize(n); // keeps its room: typing allocates nothing
    text_.CopyOut(at, n, undoRemoved_.data());
    undoInserted_ = s.size();
    undoAnchor_ = anchor_;
    undoCursor_ = cursor_;
    canUndo_ = true;
    text_.Replace(at, n, s);
    last_ = Change{at, n, s.size()};
}

bool EditText::Replace(std::string_view s) {
    const size_t lo = SelMin(), hi = SelMax();
    // Worked limit: a limit of 32 on 30 bytes with 2 selected gives kept 28, so room is at most 4.
    // Once kept reaches the limit, room is 0.
    const size_t kept = text_.Size() - (hi - lo);
    size_t room = s.size();
    if (limit_ != kNoLimit)
        room = kept >= limit_ ? 0 : std::min(room, limit_ - kept);
    // Nothing fits and nothing is selected: no edit is made and undo is kept. This reports success
    // only for an empty s. With a selection, the deletion still happens when room is 0.
    if (room == 0 && lo == hi)
        return s.empty();
    Edit(lo, hi - lo, s.substr(0, room));
    anchor_ = cursor_ = lo + room;
    return room == s.size();
}

bool EditText::Type(char c, bool overwrite, std::string_view keep) {
    // Overwrite replaces one byte and leaves the size unchanged, so it needs no limit check. At
    // the end of the text, or with a selection, typing inserts through Replace, which applies the
    // limit.
    if (overwrite && !HasSelection() && cursor_ < text_.Size() &&
        keep.find(text_[cursor_]) == std::string_view::npos) {
        Edit(cursor_, 1, std::string_view(&c, 1));
        anchor_ = ++cursor_;
        return true;
    }
    return Replace(std::string_view(&c, 1));
}

bool EditText::DeleteSelection() {
    if (!HasSelection())
        return false;
    return Replace({});
}

bool EditText::DeleteBack() {
    if (HasSelection())
        return DeleteSelection();
    if (cursor_ == 0)
        return false;
    Edit(cursor_ - 1, 1, {});
    anchor_ = --cursor_;
    return true;
}

bool EditText::DeleteForward() {
    if (HasSelection())
        return DeleteSelection();
    if (cursor_ >= text_.Size())
        return false;
    // The cursor stays put; with no selection the anchor already equals it.
    Edit(cursor_, 1, {});
    return true;
}

bool EditText::Undo() {
    if (!canUndo_)
        return false;
    // The inverse edit becomes the new undo: undoing twice restores the edit.
    std::string back = text_.Slice(undoAt_, undoInserted_);
    // The bytes inserted by the last edit give way to the bytes it removed; `back` keeps the
    // inserted ones so that the record now redoes the edit.
    text_.Replace(undoAt_, undoInserted_, undoRemoved_);
    last_ = Change{undoAt_, undoInserted_, undoRemoved_.size()};
    undoInserted_ = undoRemoved_.size();
    undoRemoved_ = std::move(back);
    std::swap(anchor_, undoAnchor_);
    std::swap(cursor_, undoCursor_);
    // The restored positions belonged to the other text, so they are clamped to the current size.
    anchor_ = Clamp(anchor_);
    cursor_ = Clamp(cursor_);
    return true;
}

// Skips blanks backwards, then the run of the class found. For example, in "foo, bar" from 5 the
// space is skipped and the comma stops the walk at 3; from 8 the result is 5.
size_t EditText::WordLeft(size_t pos) const {
    pos = Clamp(pos);
    while (pos > 0 && CharClass(static_cast<unsigned char>(text_[pos - 1])) == 0)
        --pos;
    if (pos == 0)
        return 0;
    const int cls = CharClass(static_cast<unsigned char>(text_[pos - 1]));
    while (pos > 0 && CharClass(static_cast<unsigned char>(text_[pos - 1])) == cls)
        --pos;
    return pos;
}

// Skips the run of the cursor's class unless it is blank, then blanks other than line ends. In
// "foo, bar", 0 gives 3 and 3 gives 5.
size_t EditText::WordRight(size_t pos) const {
    pos = Clamp(pos);
    const size_t start = pos;
    const size_t n = text_.Size();
    if (pos < n) {
        const int cls = CharClass(static_cast<unsigned char>(text_[pos]));
        if (cls != 0)
            while (pos < n && CharClass(static_cast<unsigned char>(text_[pos])) == cls)
                ++pos;
    }
    while (pos < n && CharClass(static_cast<unsigned char>(text_[pos])) == 0 && text_[pos] != '\n')
        ++pos;
    // A line end stops the walk; the next Ctrl+Right passes it.
    if (pos == start && pos < n && text_[pos] == '\n')
        ++pos;
    return pos;
}

std::pair<size_t, size_t> EditText::WordAt(size_t pos) const {
    const size_t n = text_.Size();
    if (n == 0)
        return {0, 0};
    // A position at the end of the text looks at the last byte instead.
    pos = std::min(Clamp(pos), n - 1);
    // On a line end (or after the last character of a line) take the word before it.
    if ((text_[pos] == '\n') && pos > 0 && text_[pos - 1] != '\n')
        --pos;
    // An empty line gives an empty range at the line end.
    if (text_[pos] == '\n')
        return {pos, pos};
    const int cls = CharClass(static_cast<unsigned char>(text_[pos]));
    size_t lo = pos, hi = pos + 1;
    // The run never crosses a line end. For example, "ab  cd" at 3 gives the blank run {2, 4}.
    while (lo > 0 && text_[lo - 1] != '\n' &&
           CharClass(static_cast<unsigned char>(text_[lo - 1])) == cls)
        --lo;
    while (hi < n && text_[hi] != '\n' && CharClass(static_cast<unsigned char>(text_[hi])) == cls)
        ++hi;
    return {lo, hi};
}

namespace {

std::string ControlFontKey(HWND hwnd) {
    char buffer[128] = {};
    // One byte of the buffer is held back so it stays zero-terminated. strnlen also bounds the key
    // by the reported count. An empty key means the system font.
    const ULONG n = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, TRUE, sizeof buffer - 1, buffer);
    return n ? std::string(buffer, strnlen(buffer, n)) : std::string();
}

} // namespace

void SelectControlFont(HWND hwnd, HPS hps) {
    const std::string key = ControlFontKey(hwnd);
    if (!key.empty())
        SelectPresParamFont(hps, key.c_str());
}

void UpdateFontMeasure(HWND hwnd, FontMeasure& m) {
    const std::string key = ControlFontKey(hwnd);
    // Measuring happens only when the font key changes. If WinGetPS fails, m stays as it was and
    // the next call tries again.
    if (m.valid && key == m.key)
        return;
    HPS hps = WinGetPS(hwnd);
    if (!hps)
        return;
    if (!key.empty())
        SelectPresParamFont(hps, key.c_str());
    FONTMETRICS fm{};
    // On failure, ascent and descent keep their earlier values (11 and 3 at first).
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        m.ascent = fm.lMaxAscender;
        m.descent = fm.lMaxDescender;
    }
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        POINTL box[TXTBOX_COUNT] = {};
        // Each byte's advance is the x of TXTBOX_CONCAT, where a following character would start;
        // it is 0 when the query fails.
        m.advance[c] = GpiQueryTextBox(hps, 1, &ch, TXTBOX_COUNT, box) ? box[TXTBOX_CONCAT].x : 0;
    }
    WinReleasePS(hps);
    m.key = key;
    m.valid = true;
}

void Caret::Wake(HWND hwnd) {
    on = true;
    // With the constants, this is 10000 / 500 = 20 toggles, about ten seconds of blinking.
    ticksLeft = kCaretBlinkFor / kCaretPeriod;
    if (focused && !running) {
        // The timer starts only with focus and only once. `running` records whether it actually
        // started.
        running = WinStartTimer(0, hwnd, kCaretTimer, kCaretPeriod) != 0;
    }
}

void Caret::Sleep(HWND hwnd) {
    on = false;
    if (running)
        WinStopTimer(0, hwnd, kCaretTimer);
    running = false;
}

bool Caret::Tick(HWND hwnd) {
    if (!focused) {
        Sleep(hwnd);
        return false;
    }
    // After an even count of toggles the caret is already on, so this usually reports no change.
    if (ticksLeft == 0) {
        // Blinking ends with the caret shown.
        WinStopTimer(0, hwnd, kCaretTimer);
        running = false;
        const bool changed = !on;
        on = true;
        return changed;
    }
    --ticksLeft;
    on = !on;
    return true;
}

void SetClipboard(const std::string& text) {
    // With no active display, setting is ignored and reading gives an empty string.
    if (display::Backend* b = display::ActiveDisplay())
        b->SetClipboardText(text);
}

std::string Clipboard() {
    display::Backend* b = display::ActiveDisplay();
    return b ? b->ClipboardText() : std::string();
}

MRESULT PassKeyToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // Answers 0 when the window has no owner.
    return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : 0;
}

MRESULT ShowTextPointer() {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
    return TRUE;
}

void DrawSunkenFrame(HPS hps, const RECTL& r) {
    // Rectangles narrower or lower than a pixel are skipped. xRight and yTop are exclusive, as the
    // one-pixel strips show.
    if (r.xRight - r.xLeft < 1 || r.yTop - r.yBottom < 1)
        return;
    const RECTL top{r.xLeft, r.yTop - 1, r.xRight, r.yTop};
    const RECTL left{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop};
    const RECTL bottom{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1};
    const RECTL right{r.xRight - 1, r.yBottom, r.xRight, r.yTop};
    WinFillRect(hps, &bottom, kBevelLight);
    WinFillRect(hps, &right, kBevelLight);
    // Dark goes on after light, so the top-right and bottom-left corner pixels end up dark.
    WinFillRect(hps, &top, kBevelDark);
    WinFillRect(hps, &left, kBevelDark);
}

char ClipboardKey(USHORT flags, USHORT ch, USHORT vk) {
    // Any Alt combination is left to the caller's other key handling.
    if (flags & KC_ALT)
        return 0;
    const bool ctrl = (flags & KC_CTRL) != 0, shift = (flags & KC_SHIFT) != 0;
    // Ctrl+Insert copies and Shift+Insert pastes. Shift+Delete below cuts.
    if ((flags & KC_VIRTUALKEY) && vk == VK_INSERT) {
        if (ctrl && !shift)
            return 'c';
        if (shift && !ctrl)
            return 'v';
        return 0;
    }
    if ((flags & KC_VIRTUALKEY) && vk == VK_DELETE)
        return shift && !ctrl ? 'x' : 0;
    if (ctrl && !shift && (flags & KC_CHAR)) {
        const char c = static_cast<char>(ch & 0xFF);
        // OR-ing 0x20 folds an upper-case letter to lower case, so Ctrl+C with Caps Lock on still
        // copies.
        switch (c | 0x20) {
        case 'c':
        case 'x':
        case 'v':
        case 'z':
        case 'a':
            return static_cast<char>(c | 0x20);
        default:
            break;
        }
    }
    return 0;
}

} // namespace kova::pm::controls::edit

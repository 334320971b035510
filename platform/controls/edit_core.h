#ifndef KOVA_PLATFORM_CONTROLS_EDIT_CORE_H
#define KOVA_PLATFORM_CONTROLS_EDIT_CORE_H

// What the entry field and the multi-line editor share: the text with its anchor, cursor and
// limit, the editing operations on it, word boundaries, one level of undo, the font measures of
// a control and the blinking caret's timing. Positions are byte offsets (code page 850).

#include "platform/controls/gap_text.h"
#include "platform/pm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kova::pm::controls::edit {

constexpr size_t kNoLimit = static_cast<size_t>(-1);

class EditText {
public:
    // The bytes as they are kept (in two pieces around the gap of the last edit).
    const GapText& Bytes() const { return text_; }
    // The whole text in one piece: a copy, for callers that need it contiguous.
    std::string Text() const { return text_.Str(); }
    size_t Size() const { return text_.Size(); }
    size_t Anchor() const { return anchor_; }
    size_t Cursor() const { return cursor_; }
    size_t SelMin() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
    size_t SelMax() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
    bool HasSelection() const { return anchor_ != cursor_; }
    std::string Selected() const { return text_.Slice(SelMin(), SelMax() - SelMin()); }

    size_t Limit() const { return limit_; }
    void SetLimit(size_t limit) { limit_ = limit; }

    // Replaces the whole text: cursor at the end, nothing selected, undo forgotten.
    void Assign(std::string text);
    // Positions clamped to the text.
    void SetSel(size_t anchor, size_t cursor);
    // Moves the cursor; without `extend` the anchor follows.
    void MoveTo(size_t pos, bool extend);

    // Replaces the selection (or inserts at the cursor) with as much of `s` as the limit allows;
    // the cursor ends after it. Answers false when something had to be left out.
    bool Replace(std::string_view s);
    // A typed character: replaces the selection, or in overwrite mode the character under the
    // cursor (`keep` are characters never overwritten, e.g. a line end). False when refused.
    bool Type(char c, bool overwrite, std::string_view keep = {});
    // Backspace and Delete: the selection, or one character. False when nothing changed.
    bool DeleteBack();
    bool DeleteForward();
    bool DeleteSelection();

    // One level of undo: Undo swaps the text and selection with those before the last edit.
    bool Undo();

    // Where the text changed last (Assign aside): at `at`, `removed` bytes made way for
    // `inserted`. The editors re-measure only there.
    struct Change {
        size_t at = 0;
        size_t removed = 0;
        size_t inserted = 0;
    };
    const Change& LastChange() const { return last_; }

    // Word boundaries: the start of the previous word, the start of the next one, and the word
    // (or run of blanks or punctuation) that contains pos.
    size_t WordLeft(size_t pos) const;
    size_t WordRight(size_t pos) const;
    std::pair<size_t, size_t> WordAt(size_t pos) const;

private:
    // Keeps what undoes replacing n bytes at `at` (the bytes themselves and the selection),
    // then replaces them with s: an edit costs its own size, not the text's.
    void Edit(size_t at, size_t n, std::string_view s);
    size_t Clamp(size_t pos) const { return pos < text_.Size() ? pos : text_.Size(); }

    GapText text_;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
    size_t limit_ = kNoLimit;
    bool canUndo_ = false;
    // Undo puts undoRemoved_ back in place of the undoInserted_ bytes at undoAt_.
    size_t undoAt_ = 0;
    std::string undoRemoved_;
    size_t undoInserted_ = 0;
    size_t undoAnchor_ = 0;
    size_t undoCursor_ = 0;
    Change last_;
};

// Character class for word movement: 0 blank (spaces, tabs, line ends), 1 word, 2 punctuation.
int CharClass(unsigned char c);

// Advances and vertical measures of the font a control draws with: its PP_FONTNAMESIZE (or the
// nearest ancestor's), else the system font.
struct FontMeasure {
    std::string key; // the presentation parameter it was made from ("" system font)
    std::array<LONG, 256> advance{};
    LONG ascent = 11;
    LONG descent = 3;
    bool valid = false;

    LONG Height() const { return ascent + descent; }
    LONG Width(std::string_view s) const {
        LONG w = 0;
        for (unsigned char c : s)
            w += advance[c];
        return w;
    }
};

// Makes the control's font current in the space (for drawing).
void SelectControlFont(HWND hwnd, HPS hps);
// Refreshes `m` when the control's font changed (or was never measured).
void UpdateFontMeasure(HWND hwnd, FontMeasure& m);

// The blinking caret: on for kCaretPeriod, off for as long, for kCaretBlinkFor after the last
// input; then it stays on and the timer stops, so an idle program has nothing left to wait for.
constexpr ULONG kCaretTimer = 0xFFF1; // low 16 bits outside the program's window-less ids
constexpr ULONG kCaretPeriod = 500;
constexpr ULONG kCaretBlinkFor = 10000;

struct Caret {
    bool focused = false;
    bool on = true;
    bool running = false;
    ULONG ticksLeft = 0;

    // Focus gained or input seen: caret on, blinking (re)started.
    void Wake(HWND hwnd);
    // Focus lost: caret off, timer stopped.
    void Sleep(HWND hwnd);
    // The timer fired: answers whether the caret changed (then repaint it).
    bool Tick(HWND hwnd);
    bool Visible() const { return focused && on; }
};

// Clipboard of the display (empty without one).
void SetClipboard(const std::string& text);
std::string Clipboard();

// Passes an unused key on to the owner (the same message) and answers the owner's result.
MRESULT PassKeyToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2);

// Shows the text pointer (answers TRUE for WM_MOUSEMOVE).
MRESULT ShowTextPointer();

// Colours of the editors.
constexpr LONG kEditBackground = 0xFFFFFF;
constexpr LONG kEditText = 0x000000;
constexpr LONG kEditDisabledText = 0x808080;
constexpr LONG kEditSelection = 0x000080;
constexpr LONG kEditSelectedText = 0xFFFFFF;
constexpr LONG kBevelDark = 0x808080;
constexpr LONG kBevelLight = 0xC0C0C0;

// A sunken 1-pixel frame on the outermost pixels of r.
void DrawSunkenFrame(HPS hps, const RECTL& r);

// Whether a key message asks for clipboard, undo or select-all work: answers the operation
// ('c' copy, 'x' cut, 'v' paste, 'z' undo, 'a' select all) or 0.
char ClipboardKey(USHORT flags, USHORT ch, USHORT vk);

} // namespace kova::pm::controls::edit

#endif

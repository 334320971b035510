#ifndef KOVA_PLATFORM_CONTROLS_GAP_TEXT_H
#define KOVA_PLATFORM_CONTROLS_GAP_TEXT_H

// The bytes of an editor's text with a gap of free room where the last edit was: an edit moves
// only the bytes between the gap and the new edit, so typing at one place costs the same in a
// short and a long text. Readers see the text through its two pieces (before and after the gap)
// or byte by byte; a contiguous copy is made only on request.

#include <cstddef>
#include <string>
#include <string_view>

namespace kova::pm::controls::edit {

class GapText {
public:
    GapText() = default;
    // Takes the bytes; the gap starts empty at the end.
    explicit GapText(std::string text)
        : buf_(std::move(text)), gapStart_(buf_.size()), gapEnd_(buf_.size()) {}

    size_t Size() const { return buf_.size() - (gapEnd_ - gapStart_); }
    bool Empty() const { return Size() == 0; }
    char operator[](size_t i) const { return buf_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }

    // The text before the gap and after it; together they are the whole text.
    std::string_view Head() const { return std::string_view(buf_).substr(0, gapStart_); }
    std::string_view Tail() const { return std::string_view(buf_).substr(gapEnd_); }

    // A copy of the bytes [at, at + n), clamped to the text.
    std::string Slice(size_t at, size_t n) const;
    // The bytes [at, at + n), clamped: a view of the storage, or of `scratch` holding a copy when
    // they lie on both sides of the gap. Valid until the next edit (or change of scratch).
    std::string_view View(size_t at, size_t n, std::string& scratch) const;
    // The whole text in one piece (a copy).
    std::string Str() const { return Slice(0, Size()); }
    // Copies at most n bytes from `at` to dest; answers how many.
    size_t CopyOut(size_t at, size_t n, char* dest) const;

    // Replaces n bytes at `at` (both clamped) with s, which must not point into this text.
    void Replace(size_t at, size_t n, std::string_view s);

    // The first position at or after `from` holding c, or Size().
    size_t Find(char c, size_t from) const;
    // The last position before `before` holding c, or npos.
    size_t FindBack(char c, size_t before) const;

    static constexpr size_t npos = std::string::npos;

private:
    void MoveGap(size_t at);
    void Grow(size_t need);

    std::string buf_;
    size_t gapStart_ = 0;
    size_t gapEnd_ = 0;
};

} // namespace kova::pm::controls::edit

#endif

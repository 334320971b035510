/*
 * Holds the text as one byte buffer with a free gap at [gapStart_, gapEnd_), so the bytes before
 * the gap are Head() and the bytes after it are Tail(). Readers address positions in the text, and
 * each one maps them past the gap, copying into a string only when a range spans both pieces.
 * Replace first moves the gap to the edit, then swallows the deleted bytes into it, widens it with
 * Grow if the new bytes do not fit, and writes them at its start.
 */
#include "platform/controls/gap_text.h"

#include <algorithm>
#include <cstring>

namespace kova::pm::controls::edit {

std::string GapText::Slice(size_t at, size_t n) const {
    // Clamped the same way as CopyOut: at 8 with n 10 in a 12-byte text gives a 4-byte string.
    std::string out(std::min(n, Size() - std::min(at, Size())), '\0');
    CopyOut(at, out.size(), out.data());
    return out;
}

std::string_view GapText::View(size_t at, size_t n, std::string& scratch) const {
    at = std::min(at, Size());
    n = std::min(n, Size() - at);
    // The range lies wholly in Head; a zero-length range at the gap also lands here.
    if (at + n <= gapStart_)
        return std::string_view(buf_).substr(at, n);
    if (at >= gapStart_)
        return std::string_view(buf_).substr(at + (gapEnd_ - gapStart_), n);
    // The range spans the gap, so it is copied; the view stays valid only while scratch is
    // unchanged.
    scratch = Slice(at, n);
    return scratch;
}

size_t GapText::CopyOut(size_t at, size_t n, char* dest) const {
    at = std::min(at, Size());
    n = std::min(n, Size() - at);
    const std::string_view head = Head(), tail = Tail();
    size_t done = 0;
    // Example: with a 5-byte head, at 3 and n 4, this copies 2 bytes from the head, then 2 from
    // tail offset 0.
    if (at < head.size()) {
        done = std::min(n, head.size() - at);
        std::memcpy(dest, head.data() + at, done);
    }
    if (done < n)
        std::memcpy(dest + done, tail.data() + (at + done - head.size()), n - done);
    return n;
}

void GapText::MoveGap(size_t at) {
    if (at < gapStart_) {
        const size_t d = gapStart_ - at;
        // The pieces can overlap when d exceeds the gap length, hence memmove. Example: gap
        // [10,20) and at 4 moves bytes [4,10) to [14,20) and leaves the gap at [4,14).
        std::memmove(buf_.data() + gapEnd_ - d, buf_.data() + at, d);
        gapStart_ -= d;
        gapEnd_ -= d;
    } else if (at > gapStart_) {
        const size_t d = at - gapStart_;
        std::memmove(buf_.data() + gapStart_, buf_.data() + gapEnd_, d);
        gapStart_ += d;
        gapEnd_ += d;
    }
}

void GapText::Grow(size_t need) {
    // Room for a quarter of the text more than asked: growing copies the whole text, so it
    // happens once per that many inserted bytes.
    const size_t gap = need + std::max<size_t>(64, Size() / 4);
    // Example: a 1000-byte text needing 10 gets a 260-byte gap; the head keeps its place and the
    // tail moves to the end.
    std::string grown(Size() + gap, '\0');
    const std::string_view head = Head(), tail = Tail();
    std::memcpy(grown.data(), head.data(), head.size());
    std::memcpy(grown.data() + head.size() + gap, tail.data(), tail.size());
    gapEnd_ = gapStart_ + gap;
    buf_ = std::move(grown);
}

void GapText::Replace(size_t at, size_t n, std::string_view s) {
    at = std::min(at, Size());
    n = std::min(n, Size() - at);
    MoveGap(at);
    // The n deleted bytes just after the gap join it.
    gapEnd_ += n;
    if (s.size() > gapEnd_ - gapStart_)
        Grow(s.size());
    if (!s.empty())
        std::memcpy(buf_.data() + gapStart_, s.data(), s.size());
    gapStart_ += s.size();
}

size_t GapText::Find(char c, size_t from) const {
    const std::string_view head = Head(), tail = Tail();
    if (from < head.size()) {
        const size_t i = head.find(c, from);
        if (i != std::string_view::npos)
            return i;
        from = head.size();
    }
    // When from is past the head, the search resumes in the tail at from minus the head size; a
    // from past the end finds nothing and answers Size().
    const size_t i = tail.find(c, std::min(from - head.size(), tail.size()));
    return i == std::string_view::npos ? Size() : head.size() + i;
}

size_t GapText::FindBack(char c, size_t before) const {
    before = std::min(before, Size());
    const std::string_view head = Head(), tail = Tail();
    if (before > head.size()) {
        // Only the tail bytes before `before` are searched, last first, before falling back to the
        // head.
        const size_t i = tail.substr(0, before - head.size()).rfind(c);
        if (i != std::string_view::npos)
            return head.size() + i;
        before = head.size();
    }
    return head.substr(0, before).rfind(c);
}

} // namespace kova::pm::controls::edit

/*
 * Keeps the start and width of each display line in a vector around a gap. Lines before the gap
 * store their absolute start, and lines after it store their distance from the end of the text.
 * Start() converts on read using textSize_. Replace moves the gap to the end of the changed run,
 * drops the old run into the gap and writes the new lines in. Lines behind the gap then follow a
 * change in text size without being touched.
 */
#include "platform/controls/line_table.h"

#include <algorithm>

namespace kova::pm::controls {

// Binary search over Start(i), which must rise with i. With starts 0, 10, 25 and pos 10, this
// answers 2 and LowerBound answers 1.
size_t LineTable::UpperBound(size_t pos) const {
    size_t lo = 0, hi = Count();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Start(mid) <= pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

size_t LineTable::LowerBound(size_t pos) const {
    size_t lo = 0, hi = Count();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Start(mid) < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void LineTable::Assign(const std::vector<Line>& lines, size_t textSize) {
    lines_ = lines;
    // Every line goes before an empty gap, so all stored starts are absolute.
    gapStart_ = gapEnd_ = lines_.size();
    textSize_ = textSize;
}

void LineTable::MoveGap(size_t at) {
    // Lines crossing the gap change between a start from the beginning and one from the end.
    while (gapStart_ > at) {
        Line l = lines_[--gapStart_];
        // The conversion start ↔ textSize_ − start goes both ways; it uses the text size from
        // before the change.
        l.start = textSize_ - l.start;
        lines_[--gapEnd_] = l;
    }
    while (gapStart_ < at) {
        Line l = lines_[gapEnd_++];
        l.start = textSize_ - l.start;
        lines_[gapStart_++] = l;
    }
}

void LineTable::Grow(size_t need) {
    const size_t gap = need + std::max<size_t>(16, Count() / 4);
    const size_t tail = lines_.size() - gapEnd_;
    std::vector<Line> grown(Count() + gap);
    std::copy(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
              grown.begin());
    // The lines after the gap keep the end of the grown vector, so their reverse starts stay
    // valid.
    std::copy(lines_.end() - static_cast<std::ptrdiff_t>(tail), lines_.end(),
              grown.end() - static_cast<std::ptrdiff_t>(tail));
    gapEnd_ = gapStart_ + gap;
    lines_ = std::move(grown);
}

void LineTable::Replace(size_t a, size_t b, const std::vector<Line>& lines, size_t textSize) {
    MoveGap(b);
    // Lines [a, b) now sit just before the gap and fall into it.
    gapStart_ = a;
    if (lines.size() > gapEnd_ - gapStart_)
        Grow(lines.size());
    std::copy(lines.begin(), lines.end(), lines_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
    gapStart_ += lines.size();
    // Set after the copy: the lines behind the gap keep their distance from the end, so they now
    // read as starts in the new text.
    textSize_ = textSize;
}

} // namespace kova::pm::controls

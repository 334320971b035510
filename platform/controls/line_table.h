#ifndef KOVA_PLATFORM_CONTROLS_LINE_TABLE_H
#define KOVA_PLATFORM_CONTROLS_LINE_TABLE_H

// The display lines of a multi-line editor: where each starts in the text and how wide it is.
// The lines are kept around a gap at the last change; those after the gap keep their start as
// a distance from the end of the text, so an edit renumbers none of them. Only the lines between
// the places of two edits move from one side of the gap to the other.

#include "platform/pm_base.h"

#include <cstddef>
#include <vector>

namespace kova::pm::controls {

class LineTable {
public:
    struct Line {
        size_t start = 0;
        LONG width = 0; // pixels
    };

    size_t Count() const { return lines_.size() - (gapEnd_ - gapStart_); }
    size_t TextSize() const { return textSize_; }
    size_t Start(size_t i) const {
        return i < gapStart_ ? lines_[i].start : textSize_ - lines_[i + gapEnd_ - gapStart_].start;
    }
    LONG Width(size_t i) const { return lines_[i < gapStart_ ? i : i + gapEnd_ - gapStart_].width; }

    // The index of the first line starting after pos, and of the first starting at or after it.
    size_t UpperBound(size_t pos) const;
    size_t LowerBound(size_t pos) const;

    // The lines of a whole text of textSize bytes (starts ascending).
    void Assign(const std::vector<Line>& lines, size_t textSize);
    // The text is now textSize bytes; lines [a, b) become `lines`, and the lines from b on keep
    // their distance from the end of the text (the change lay before them).
    void Replace(size_t a, size_t b, const std::vector<Line>& lines, size_t textSize);

private:
    void MoveGap(size_t at);
    void Grow(size_t need);

    std::vector<Line> lines_;
    size_t gapStart_ = 0;
    size_t gapEnd_ = 0;
    size_t textSize_ = 0;
};

} // namespace kova::pm::controls

#endif

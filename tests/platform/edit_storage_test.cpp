// The storage under the multi-line editor: the gapped text and the display line table, each
// driven by sequences of edits next to a plain model (a std::string, a vector of line starts) and
// compared with it through every way of reading it after each edit.

#include "platform/controls/gap_text.h"
#include "platform/controls/line_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kova::pm::controls::LineTable;
using kova::pm::controls::edit::GapText;

// One edit replaces n characters at position at with s. These are the same arguments
// GapText::Replace and std::string::replace take.
struct Edit {
    size_t at, n;
    std::string s;
};

// Every reading of the gapped text agrees with the model.
void ExpectSame(const GapText& t, const std::string& model) {
    ASSERT_EQ(t.Size(), model.size());
    EXPECT_EQ(t.Str(), model);
    EXPECT_EQ(std::string(t.Head()) + std::string(t.Tail()), model);
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(t[i], model[i]) << "at " << i;
    // Views and copies of ranges on each side of the gap and across it.
    const size_t gap = t.Head().size();
    // Positions cover the text start, two before the gap, the gap itself and the text end. Lengths
    // include 0 and one that runs 5 past the end, which every reader must cut at the end.
    for (size_t at : {size_t(0), gap > 2 ? gap - 2 : 0, gap, model.size()}) {
        for (size_t n : {size_t(0), size_t(1), size_t(4), model.size() + 5}) {
            std::string scratch;
            const std::string expected = model.substr(std::min(at, model.size()), n);
            EXPECT_EQ(t.View(at, n, scratch), expected) << at << "+" << n;
            EXPECT_EQ(t.Slice(at, n), expected) << at << "+" << n;
            // The three spare '#' bytes show that CopyOut writes exactly the count it returns and
            // nothing beyond.
            std::string out(expected.size() + 3, '#');
            EXPECT_EQ(t.CopyOut(at, n, out.data()), expected.size());
            EXPECT_EQ(out, expected + "###");
        }
    }
    // Line ends found forwards and backwards from every position.
    for (size_t from = 0; from <= model.size(); ++from) {
        const size_t next = model.find('\n', from);
        // Find reports the text size, not npos, when no newline follows. FindBack searches
        // strictly before from, so from 0 yields npos.
        ASSERT_EQ(t.Find('\n', from), next == std::string::npos ? model.size() : next);
        ASSERT_EQ(t.FindBack('\n', from),
                  from == 0 ? std::string::npos : model.rfind('\n', from - 1));
    }
}

TEST(GapTextTest, EditSequencesReadLikeAPlainString) {
    const std::string longLine(3000, 'p');
    const struct {
        const char* name;
        std::string start;
        std::vector<Edit> edits;
    } cases[] = {
        {"typing and erasing in the middle",
         "abc\ndef\nghi",
         {{5, 0, "x"}, {6, 0, "y"}, {6, 1, ""}, {5, 1, ""}}},
        {"at the start and the end",
         "one\ntwo",
         {{0, 0, "<"}, {8, 0, ">"}, {0, 1, ""}, {7, 1, ""}, {0, 0, "\n"}}},
        {"just before and just after the gap",
         "0123456789",
         {{5, 0, "A"}, {5, 0, "B"}, {7, 0, "C"}, {4, 1, ""}, {6, 1, ""}}},
        {"a deletion that spans the gap", "0123456789", {{5, 0, "xy"}, {3, 6, ""}, {3, 0, "\n\n"}}},
        {"replacing across the gap", "aaaa\nbbbb\ncccc", {{7, 0, "-"}, {2, 10, "Z\nZ"}}},
        {"moving the gap far both ways",
         "first\nsecond\nthird\nfourth",
         {{24, 0, "!"}, {0, 0, "!"}, {25, 0, "?"}, {1, 0, "?"}}},
        {"a long paste grows the room",
         "ab",
         {{1, 0, longLine}, {1500, 0, "\n" + longLine}, {0, 0, longLine}}},
        {"emptied and filled again", "text", {{0, 4, ""}, {0, 0, "new\n"}, {2, 0, "w"}}},
        {"positions past the end are clamped", "abc", {{10, 0, "d"}, {2, 99, ""}, {50, 50, "e"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GapText t(c.start);
        std::string model = c.start;
        ExpectSame(t, model);
        for (const Edit& e : c.edits) {
            t.Replace(e.at, e.n, e.s);
            // The model clamps as GapText must: at to the size, and n to what remains after at. On
            // "abc", {10, 0, "d"} appends, and then {2, 99, ""} erases from 2 to the end.
            const size_t at = std::min(e.at, model.size());
            model.replace(at, std::min(e.n, model.size() - at), e.s);
            ExpectSame(t, model);
        }
    }
}

TEST(GapTextTest, ManySeededEditsReadLikeAPlainString) {
    // A fixed seed makes every run identical, so a failing step number can be replayed.
    std::mt19937 random(1234);
    GapText t;
    std::string model;
    for (int step = 0; step < 3000; ++step) {
        const size_t at = model.empty() ? 0 : random() % (model.size() + 1);
        // About a third of steps delete up to 7 characters. Inserts are usually 0 to 2 characters,
        // and about one in five is up to 199. They are drawn from a, b, space and newline, so Find
        // and FindBack have newlines to hit.
        const size_t n = random() % 3 == 0 ? random() % 8 : 0;
        std::string s(random() % 5 == 0 ? random() % 200 : random() % 3, 'a');
        for (char& ch : s)
            ch = "ab \n"[random() % 4];
        t.Replace(at, n, s);
        model.replace(at, std::min(n, model.size() - at), s);
        // Each step compares only the whole string; the full set of readings runs once at the end.
        ASSERT_EQ(t.Str(), model) << "step " << step;
    }
    ExpectSame(t, model);
}

// The model of a line table: plain starts and widths.
struct LineModel {
    std::vector<LineTable::Line> lines;
    size_t textSize = 0;
    // Lines from b onwards move by the change in text size, and then lines [a, b) are replaced by
    // with.
    void Replace(size_t a, size_t b, const std::vector<LineTable::Line>& with, size_t size) {
        // start + size is added before textSize is subtracted, so the unsigned value never dips
        // below zero when the text shrinks. For example, start 50, size 100 and old size 101 give
        // 150 - 101 = 49.
        for (size_t i = b; i < lines.size(); ++i)
            lines[i].start = lines[i].start + size - textSize;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(a),
                    lines.begin() + static_cast<std::ptrdiff_t>(b));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(a), with.begin(), with.end());
        textSize = size;
    }
};

void ExpectSame(const LineTable& t, const LineModel& m) {
    ASSERT_EQ(t.Count(), m.lines.size());
    EXPECT_EQ(t.TextSize(), m.textSize);
    for (size_t i = 0; i < m.lines.size(); ++i) {
        ASSERT_EQ(t.Start(i), m.lines[i].start) << "line " << i;
        ASSERT_EQ(t.Width(i), m.lines[i].width) << "line " << i;
    }
    // UpperBound counts lines starting at or before pos, and LowerBound counts lines starting
    // before it. pos runs one past the text size to cover the end.
    for (size_t pos = 0; pos <= m.textSize + 1; ++pos) {
        size_t upper = 0, lower = 0;
        while (upper < m.lines.size() && m.lines[upper].start <= pos)
            ++upper;
        while (lower < m.lines.size() && m.lines[lower].start < pos)
            ++lower;
        ASSERT_EQ(t.UpperBound(pos), upper) << "pos " << pos;
        ASSERT_EQ(t.LowerBound(pos), lower) << "pos " << pos;
    }
}

TEST(LineTableTest, ChangesMoveTheLinesBehindThem) {
    // Lines every 10 bytes of a 100-byte text, widths 1..10.
    std::vector<LineTable::Line> start;
    for (LONG i = 0; i < 10; ++i)
        start.push_back({static_cast<size_t>(i) * 10, i + 1});
    const struct {
        const char* name;
        size_t a, b;
        std::vector<LineTable::Line> with;
        size_t textSize;
    } steps[] = {
        {"a line grows by one byte", 4, 5, {{40, 50}}, 101},
        {"it shrinks again", 4, 5, {{40, 5}}, 100},
        {"the first line splits", 0, 1, {{0, 3}, {4, 6}}, 100},
        {"the last line grows", 10, 11, {{90, 77}}, 120},
        {"two lines join far away", 2, 4, {{10, 9}}, 119},
        {"back near the start", 1, 2, {{4, 8}, {6, 1}, {8, 2}}, 121},
        {"all lines replaced", 0, 12, {{0, 0}}, 0},
    };
    // Line counts after the steps go 10, 10, 11, 11, 10, 12. So the last step's range 0..12 covers
    // every line and leaves a single line for an empty text.
    LineTable t;
    LineModel m{start, 100};
    t.Assign(start, 100);
    ExpectSame(t, m);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        t.Replace(s.a, s.b, s.with, s.textSize);
        m.Replace(s.a, s.b, s.with, s.textSize);
        ExpectSame(t, m);
    }
}

TEST(LineTableTest, ManySeededChangesMatchPlainStarts) {
    std::mt19937 random(99);
    std::vector<LineTable::Line> start;
    for (size_t i = 0; i < 50; ++i)
        start.push_back({i * 4, static_cast<LONG>(i)});
    LineTable t;
    LineModel m{start, 200};
    t.Assign(start, 200);
    for (int step = 0; step < 2000; ++step) {
        // Replace a few lines by lines that fit between their neighbours, growing or shrinking
        // the text by what the change did.
        const size_t a = random() % m.lines.size();
        // The range covers one to three lines from a and never runs past the line count.
        const size_t b = std::min(m.lines.size(), a + 1 + random() % 3);
        const size_t from = m.lines[a].start;
        const size_t oldEnd = b < m.lines.size() ? m.lines[b].start : m.textSize;
        // newLen is the old span plus 0..6 minus up to 3. A span therefore changes by -3..+6 and
        // never goes below zero; a 4-byte span becomes 1 to 7 bytes.
        const size_t newLen = oldEnd - from + random() % 7 - std::min<size_t>(3, oldEnd - from);
        std::vector<LineTable::Line> with{{from, static_cast<LONG>(step)}};
        // Extra lines at from + 2 and from + 4 are added only inside the new span. This keeps
        // starts increasing up to the following lines, which move to from + newLen.
        for (size_t k = 1; k < 3 && k * 2 < newLen; ++k)
            if (random() % 2)
                with.push_back({from + k * 2, static_cast<LONG>(k)});
        // The text size changes by exactly what the span did.
        const size_t size = m.textSize - (oldEnd - from) + newLen;
        t.Replace(a, b, with, size);
        m.Replace(a, b, with, size);
        ASSERT_EQ(t.Count(), m.lines.size());
        for (size_t i = 0; i < m.lines.size(); ++i)
            ASSERT_EQ(t.Start(i), m.lines[i].start) << "step " << step << " line " << i;
    }
    ExpectSame(t, m);
}

} // namespace

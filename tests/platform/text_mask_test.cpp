/*
 * Renders strings into coverage masks and checks where the ink lands in window coordinates, where
 * y grows upward while mask rows are stored top-down from mask.top. The helpers InkRows and At
 * turn mask row r into window y = top - r and column c into x = left + c, so the tests can state
 * positions against the start point. Each test realises the system face at 13 by 13 and checks the
 * baseline, glyph spacing by advance, the underscore and strikeout rows, and clipping to the
 * bounds rectangle.
 */
#include "platform/fonts/catalogue.h"
#include "platform/fonts/text_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kova::pm::fonts;

namespace {

// Spans x from -1000 to 100000 and y from -1000 to 1000, so the short strings drawn with it lie
// wholly inside and nothing is clipped.
const RECTL kWide{-1000, -1000, 100000, 1000};

// Rows (window y) that hold ink at or above the threshold.
std::pair<LONG, LONG> InkRows(const TextMask& mask) {
    // These sentinels survive when no pixel reaches 128, so an inkless mask returns low greater
    // than high.
    LONG low = 1 << 30, high = -(1 << 30);
    for (LONG r = 0; r < mask.height; ++r)
        for (LONG c = 0; c < mask.width; ++c)
            if (mask.coverage[size_t(r * mask.width + c)] >= 128) {
                // Rows count down from top, so row 2 of a mask with top 30 is window y 28.
                low = std::min(low, mask.top - r);
                high = std::max(high, mask.top - r);
            }
    return {low, high};
}

uint8_t At(const TextMask& mask, LONG x, LONG y) {
    // This inverts the row mapping: with left 10 and top 30, the point (12, 28) is column 2, row
    // 2. Points outside the mask read 0, so tests can probe past its edges.
    LONG c = x - mask.left, r = mask.top - y;
    if (c < 0 || r < 0 || c >= mask.width || r >= mask.height)
        return 0;
    return mask.coverage[size_t(r * mask.width + c)];
}

} // namespace

TEST(TextMask, CapitalsRestOnTheBaselineRowAndDescendersHangBelow) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    POINTL start{10, 20};
    TextMask caps = RenderTextMask(*font, start, "HIT", 3, false, false, kWide);
    auto [low, high] = InkRows(caps);
    // Capitals put ink on the baseline row itself, so y 20 is the lowest inked row and y 19 is the
    // first empty one.
    EXPECT_EQ(low, 20);
    EXPECT_LE(high, 20 + font->Metrics().ascender - 1);
    EXPECT_GE(caps.left, 10);

    TextMask desc = RenderTextMask(*font, start, "gjp", 3, false, false, kWide);
    EXPECT_LT(InkRows(desc).first, 20);
    // Descenders go below the baseline, but by no more than the font's descender.
    EXPECT_GE(InkRows(desc).first, 20 - font->Metrics().descender);
}

TEST(TextMask, GlyphsFollowEachOtherByTheirAdvances) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    TextMask one = RenderTextMask(*font, {0, 0}, "l", 1, false, false, kWide);
    TextMask two = RenderTextMask(*font, {0, 0}, "ll", 2, false, false, kWide);
    LONG advance = font->GlyphOf('l').advance;
    EXPECT_EQ(two.left, one.left);
    // Adding a second glyph widens the mask by exactly one advance, and both masks start at the
    // same left edge.
    EXPECT_EQ(two.width, advance + one.width);
    // Every pixel of the single-glyph mask must reappear one advance to the right in the two-glyph
    // mask.
    for (LONG y = one.top - one.height + 1; y <= one.top; ++y)
        for (LONG x = one.left; x < one.left + one.width; ++x)
            EXPECT_EQ(At(two, x + advance, y), At(one, x, y));
}

TEST(TextMask, UnderscoreAndStrikeoutAreSolidRowsOverTheWholeAdvance) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    const FontSizeMetrics& m = font->Metrics();
    POINTL start{5, 50};
    const char* text = "a b";
    LONG advance = font->Advance(text, 3);
    TextMask mask = RenderTextMask(*font, start, text, 3, true, true, kWide);
    // Tracing the rows with the baseline at 50 and an underscore position of 2 gives underRow 48.
    // The strikeout row is 50 + strikeoutPosition - 1.
    LONG underRow = start.y - m.underscorePosition;
    LONG strikeRow = start.y + m.strikeoutPosition - 1;
    for (LONG x = start.x; x < start.x + advance; ++x) {
        EXPECT_EQ(At(mask, x, underRow), 255) << x;
        EXPECT_EQ(At(mask, x, strikeRow), 255) << x;
    }
    // Both lines cover start.x up to, but not including, start.x + advance, with nothing before or
    // after.
    EXPECT_EQ(At(mask, start.x + advance, underRow), 0);
    EXPECT_EQ(At(mask, start.x - 1, underRow), 0);
}

TEST(TextMask, OnlyTheVisiblePartIsKeptEvenForHugeTexts) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    std::string text(1'000'000, 'W');
    RECTL bounds{0, 0, 64, 48};
    TextMask mask =
        RenderTextMask(*font, {-500, 10}, text.data(), text.size(), true, false, bounds);
    EXPECT_EQ(mask.left, 0);
    EXPECT_EQ(mask.width, 64);
    // The bounds end at y 48, which is exclusive, so the highest kept row is 47.
    EXPECT_LE(mask.top, 47);
    // The buffer holds only the visible rectangle, with no room for the glyphs that fall
    // off-screen.
    EXPECT_EQ(mask.coverage.size(), size_t(mask.width * mask.height));

    // A baseline at y 500 lies above the bounds, so the mask has zero width or zero height.
    TextMask outside = RenderTextMask(*font, {0, 500}, "abc", 3, false, false, bounds);
    EXPECT_EQ(outside.width * outside.height, 0);
    // Empty text gives no coverage, even when underscore and strikeout are asked for.
    EXPECT_TRUE(RenderTextMask(*font, {0, 10}, "", 0, true, true, bounds).coverage.empty());
}

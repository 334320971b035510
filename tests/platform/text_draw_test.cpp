/*
 * Checks text drawn by GpiCharStringAt pixel by pixel. RenderTextMask renders the same string into
 * a coverage mask, and Coverage and Blend turn that mask into the colour each window pixel should
 * have. Overpaint blends coverage as alpha. Other mixes switch a pixel only where coverage reaches
 * half. A background mix fills the character cells first, and a clip region cuts the result.
 * Further tests cover text continued from the current position, underscore and strikeout lines,
 * and text drawn off the window or after the window is destroyed.
 */
#include "platform/fonts/catalogue.h"
#include "platform/fonts/text_mask.h"
#include "tests/platform/font_fixture.h"

#include <cstdint>
#include <functional>

using namespace kova::pm::fonts;

namespace {

// Mixes the low three bytes separately, rounding to nearest; the top byte is dropped. Example: src
// 0x10, dst 0xFF, a 128: (16·128 + 255·127 + 127) / 255 = 34560 / 255 = 135.
uint32_t Blend(uint32_t src, uint32_t dst, uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// The mask's first row is its top line, so the row is top − y. Example: left 12, top 40, pixel
// (14, 38) gives column 2, row 2. Pixels outside the mask get 0, so they expect the untouched
// background.
uint8_t Coverage(const TextMask& mask, LONG x, LONG y) {
    LONG c = x - mask.left, r = mask.top - y;
    if (c < 0 || r < 0 || c >= mask.width || r >= mask.height)
        return 0;
    return mask.coverage[size_t(r * mask.width + c)];
}

} // namespace

class TextDraw : public FontSpaceTest {
protected:
    // Every pixel of the window against an expectation.
    void ExpectPixels(const std::function<uint32_t(LONG, LONG)>& expected, const char* what) {
        // Counts every wrong pixel but details only the first five, so one bad glyph does not
        // flood the log.
        int wrong = 0;
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                if (uint32_t(Pel(x, y)) != expected(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << Pel(x, y) << " not " << expected(x, y);
        EXPECT_EQ(wrong, 0) << what;
    }

    TextMask SystemMask(POINTL start, const char* text) {
        RealisedFont* font = Realise(SystemFace(), 13, 13);
        // The mask is clipped to the whole window, matching what the window can show.
        return RenderTextMask(*font, start, text, std::strlen(text), false, false,
                              RECTL{0, 0, kWidth, kHeight});
    }
};

TEST_F(TextDraw, OverpaintBlendsTheGlyphCoverageInTheForegroundColour) {
    ASSERT_TRUE(GpiSetColor(hps, 0x102030));
    POINTL start{12, 30};
    const char* text = "Kova \x82t\x82 gjq";
    ASSERT_EQ(GpiCharStringAt(hps, &start, LONG(std::strlen(text)), text), GPI_OK);
    TextMask mask = SystemMask(start, text);
    int inked = 0, partial = 0;
    // Full and partial coverage are counted separately. Partial pixels are the ones that make a
    // real blend check.
    for (uint8_t c : mask.coverage) {
        inked += c == 255;
        partial += c > 0 && c < 255;
    }
    EXPECT_GT(inked, 20);
    EXPECT_GT(partial, 10); // anti-aliased edges are there to be blended
    // Each pixel should be the foreground colour blended over white by that pixel's coverage.
    ExpectPixels([&](LONG x, LONG y) { return Blend(0x102030, 0xFFFFFF, Coverage(mask, x, y)); },
                 "overpaint");
}

TEST_F(TextDraw, OtherMixesThresholdCoverageSoXorTwiceRestores) {
    Clear(0x336699);
    ASSERT_TRUE(GpiSetColor(hps, 0xFFFFFF));
    ASSERT_TRUE(GpiSetMix(hps, FM_XOR));
    POINTL start{5, 40};
    const char* text = "XOR text, twice";
    ASSERT_EQ(GpiCharStringAt(hps, &start, LONG(std::strlen(text)), text), GPI_OK);
    TextMask mask = SystemMask(start, text);
    ExpectPixels(
        [&](LONG x, LONG y) {
            // XOR ignores partial coverage. A pixel flips only at coverage 128 or more, so drawing
            // the same string again flips exactly the same pixels back.
            return Coverage(mask, x, y) >= 128 ? 0x336699u ^ 0xFFFFFFu : 0x336699u;
        },
        "xor once");
    ASSERT_EQ(GpiCharStringAt(hps, &start, LONG(std::strlen(text)), text), GPI_OK);
    ExpectPixels([](LONG, LONG) { return 0x336699u; }, "xor twice");
}

TEST_F(TextDraw, BackMixOverpaintFillsTheCellsFirst) {
    ASSERT_TRUE(GpiSetColor(hps, 0x000000));
    ASSERT_TRUE(GpiSetBackColor(hps, 0xFFFF00));
    ASSERT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
    POINTL start{20, 25};
    const char* text = "Cells";
    LONG advance = Width(text);
    FONTMETRICS m = Metrics();
    ASSERT_EQ(GpiCharStringAt(hps, &start, 5, text), GPI_OK);
    TextMask mask = SystemMask(start, text);
    ExpectPixels(
        [&](LONG x, LONG y) {
            // The cell runs from the start over the string's advance, and from the descender to
            // the ascender. The low edges are inclusive and the high edges exclusive.
            bool cell = x >= start.x && x < start.x + advance && y >= start.y - m.lMaxDescender &&
                        y < start.y + m.lMaxAscender;
            uint32_t under = cell ? 0xFFFF00u : 0xFFFFFFu;
            // The glyphs are then blended over the yellow cell, not over the white page.
            return Blend(0x000000, under, Coverage(mask, x, y));
        },
        "cells");

    // Leave-alone (and the default) does not touch the cells.
    Clear(0xFFFFFF);
    ASSERT_TRUE(GpiSetBackMix(hps, BM_LEAVEALONE));
    ASSERT_EQ(GpiCharStringAt(hps, &start, 5, text), GPI_OK);
    ExpectPixels([&](LONG x, LONG y) { return Blend(0x000000, 0xFFFFFF, Coverage(mask, x, y)); },
                 "no cells");
}

TEST_F(TextDraw, TheClipRegionLimitsText) {
    ASSERT_TRUE(GpiSetColor(hps, 0x000000));
    // Only columns 30..59 may receive ink; the right edge of the region is exclusive.
    RECTL keep{30, 0, 60, kHeight};
    HRGN region = GpiCreateRegion(hps, 1, &keep);
    ASSERT_NE(region, 0u);
    HRGN old = 0;
    ASSERT_NE(GpiSetClipRegion(hps, region, &old), 0);
    POINTL start{10, 30};
    const char* text = "WWWWWWWWWW";
    ASSERT_EQ(GpiCharStringAt(hps, &start, 10, text), GPI_OK);
    // The region is taken off the presentation space again after the single draw being checked.
    ASSERT_NE(GpiSetClipRegion(hps, 0, &old), 0);
    TextMask mask = SystemMask(start, text);
    ExpectPixels(
        [&](LONG x, LONG y) {
            bool inside = x >= keep.xLeft && x < keep.xRight;
            return inside ? Blend(0, 0xFFFFFF, Coverage(mask, x, y)) : 0xFFFFFFu;
        },
        "clipped");
}

TEST_F(TextDraw, DrawingInPiecesAtTheCurrentPositionEqualsDrawingAtOnce) {
    ASSERT_TRUE(GpiSetColor(hps, 0x000000));
    POINTL start{3, 20};
    ASSERT_EQ(GpiCharStringAt(hps, &start, 11, "Hello world"), GPI_OK);
    std::vector<LONG> whole;
    // Snapshot in row-major order, the same order the comparison loop walks.
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            whole.push_back(Pel(x, y));
    Clear(0xFFFFFF);
    ASSERT_EQ(GpiCharStringAt(hps, &start, 6, "Hello "), GPI_OK);
    // GpiCharString starts where the previous call left the current position, so the two pieces
    // must match the one-piece drawing exactly.
    ASSERT_EQ(GpiCharString(hps, 5, "world"), GPI_OK);
    size_t i = 0;
    int differ = 0;
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            differ += Pel(x, y) != whole[i++];
    EXPECT_EQ(differ, 0);
}

TEST_F(TextDraw, UnderscoreAndStrikeoutFontsDrawTheirLines) {
    FATTRS attrs = Attrs("Helv", FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &attrs), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    // A FIXED value: 20.0 in 16.16 format.
    SIZEF box{20 << 16, 20 << 16};
    ASSERT_TRUE(GpiSetCharBox(hps, &box));
    ASSERT_TRUE(GpiSetColor(hps, 0x0000FF));
    FONTMETRICS m = Metrics();
    POINTL start{10, 30};
    LONG advance = Width("a  b");
    ASSERT_EQ(GpiCharStringAt(hps, &start, 4, "a  b"), GPI_OK);
    // Both lines must run under the two spaces as well, across the whole advance.
    for (LONG x = start.x; x < start.x + advance; ++x) {
        EXPECT_EQ(Pel(x, start.y - m.lUnderscorePosition), 0x0000FF) << x;
        EXPECT_EQ(Pel(x, start.y + m.lStrikeoutPosition - 1), 0x0000FF) << x;
    }
    // The lines stop exactly at the advance.
    EXPECT_EQ(Pel(start.x + advance, start.y - m.lUnderscorePosition), 0xFFFFFF);
}

TEST_F(TextDraw, TextOffTheWindowAndAfterItsDestructionChangesNothing) {
    POINTL far{-100000, 30};
    // 5000 'm' glyphs from x −100000 end left of x 0 unless one is 20 px wide or more.
    std::string longText(5000, 'm'); // ends far left of the window
    ASSERT_EQ(GpiCharStringAt(hps, &far, LONG(longText.size()), longText.c_str()), GPI_OK);
    POINTL above{10, 5000};
    ASSERT_EQ(GpiCharStringAt(hps, &above, 3, "abc"), GPI_OK);
    ExpectPixels([](LONG, LONG) { return 0xFFFFFFu; }, "outside");

    ASSERT_TRUE(WinDestroyWindow(hwnd));
    hwnd = 0;
    POINTL start{10, 30};
    // Drawing for a destroyed window still succeeds and still moves the current position on past
    // the start.
    EXPECT_EQ(GpiCharStringAt(hps, &start, 3, "abc"), GPI_OK);
    POINTL at{};
    ASSERT_TRUE(GpiQueryCurrentPosition(hps, &at));
    EXPECT_GT(at.x, start.x);
}

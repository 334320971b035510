/*
 * Checks how resolved faces are realised at pixel sizes. Realise takes a face, a width and a
 * height, and returns a font whose Metrics and GlyphOf give per-size extents and per-byte glyphs
 * with coverage, advance and placement. Most tests compare sizes, pitches and styles against one
 * another rather than against exact pixels. The exception is the system font's extents at 13
 * pixels.
 */
#include "platform/fonts/catalogue.h"
#include "platform/fonts/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace kova::pm::fonts;

TEST(FontRealisation, SystemFontAt13PixelsHasTheScaledDesignExtents) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    ASSERT_TRUE(font->Valid());
    const FontSizeMetrics& m = font->Metrics();
    // The sans face's design ascender and descender are 0.928 and 0.236 em, rounded up.
    EXPECT_EQ(m.ascender, 13);
    // Rounding up gives these values: 0.236 × 13 ≈ 3.07 becomes 4, just as 0.928 × 13 ≈ 12.06
    // becomes the ascender of 13.
    EXPECT_EQ(m.descender, 4);
    EXPECT_EQ(m.emHeight, 13);
    EXPECT_FALSE(m.fixedPitch);
    EXPECT_GT(m.averageWidth, 0);
    // maxAdvance must equal the widest advance over bytes 0x20 to 0xFF, so the high half of the
    // code page counts as well.
    int widest = 0;
    for (int c = 0x20; c <= 0xFF; ++c)
        widest = std::max(widest, font->GlyphOf(static_cast<unsigned char>(c)).advance);
    EXPECT_EQ(m.maxAdvance, widest);
    EXPECT_GE(m.underscorePosition, 1);
    EXPECT_GE(m.strikeoutPosition, 1);
}

TEST(FontRealisation, AdvancesAreWholePixelsAndTextAdvanceIsTheirSum) {
    RealisedFont* font = Realise(ResolveFace("Helv", false, false), 15, 15);
    const char* text = "Hello, World";
    long sum = 0;
    for (const char* p = text; *p; ++p)
        sum += font->GlyphOf(static_cast<unsigned char>(*p)).advance;
    // The string's advance must equal the plain sum of its glyph advances, so no kerning or
    // fractional remainder enters it.
    EXPECT_EQ(font->Advance(text, std::strlen(text)), sum);
    EXPECT_LT(font->GlyphOf('i').advance, font->GlyphOf('W').advance);

    RealisedFont* mono = Realise(ResolveFace("Courier", false, false), 15, 15);
    EXPECT_TRUE(mono->Metrics().fixedPitch);
    EXPECT_EQ(mono->GlyphOf('i').advance, mono->GlyphOf('W').advance);
    EXPECT_EQ(mono->GlyphOf(0x82).advance, mono->GlyphOf('W').advance); // e acute
}

TEST(FontRealisation, LargerBoxesGiveLargerGlyphsAndAWiderBoxOnlyWidens) {
    const ResolvedFace& face = ResolveFace("Helv", false, false);
    int small = Realise(face, 10, 10)->GlyphOf('M').height;
    int large = Realise(face, 40, 40)->GlyphOf('M').height;
    // Four times the box must give more than three times the height, which leaves room for
    // rounding at the small size.
    EXPECT_GT(large, 3 * small);
    RealisedFont* wide = Realise(face, 40, 20);
    RealisedFont* square = Realise(face, 20, 20);
    // Doubling only the width widens the advance but keeps the glyph height, so the two box
    // dimensions scale independently.
    EXPECT_GT(wide->GlyphOf('M').advance, square->GlyphOf('M').advance);
    EXPECT_EQ(wide->GlyphOf('M').height, square->GlyphOf('M').height);
}

TEST(FontRealisation, BytesWithoutAGlyphDrawTheMissingShapeAndAdvance) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    const Glyph& missing = font->GlyphOf(0x01); // a control character has no glyph
    // The missing shape has ink, with a width above zero, unlike a space, which advances but has
    // no bitmap columns.
    EXPECT_GT(missing.advance, 0);
    EXPECT_GT(missing.width, 0);
    const Glyph& space = font->GlyphOf(' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(space.width, 0);
}

TEST(FontRealisation, GlyphsSitOnTheBaselineAndDescendersGoBelow) {
    RealisedFont* font = Realise(SystemFace(), 13, 13);
    const Glyph& cap = font->GlyphOf('H');
    EXPECT_EQ(cap.top - cap.height, 0); // bottom row is the baseline row
    EXPECT_LE(cap.top, font->Metrics().ascender);
    const Glyph& p = font->GlyphOf('p');
    EXPECT_LT(p.top - p.height, 0);
    // The lowest row of "p" may go below the baseline by at most the font's descender.
    EXPECT_GE(p.top - p.height, -font->Metrics().descender);
    // Hinted stems are solid.
    EXPECT_EQ(*std::max_element(cap.coverage.begin(), cap.coverage.end()), 255);
}

TEST(FontRealisation, SynthesisedBoldIsWiderAndInkier) {
    // Ask for bold from a face resolved without its bold file.
    ResolvedFace plain = ResolveFace("Helv", false, false);
    // The copy keeps the regular file and turns on simulateBold, so any extra ink comes only from
    // emboldening.
    ResolvedFace emboldened = plain;
    emboldened.simulateBold = true;
    RealisedFont* a = Realise(plain, 20, 20);
    const Glyph& regular = a->GlyphOf('l');
    int regularInk = 0;
    for (uint8_t c : regular.coverage)
        regularInk += c;
    RealisedFont* b = Realise(emboldened, 20, 20);
    const Glyph& bold = b->GlyphOf('l');
    int boldInk = 0;
    for (uint8_t c : bold.coverage)
        boldInk += c;
    // Emboldening may keep the advance but must not shrink it, while the total coverage must grow.
    EXPECT_GE(bold.advance, regular.advance);
    EXPECT_GT(boldInk, regularInk);
}

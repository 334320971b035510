// Presentation spaces through the public calls: attributes, save and restore, colours, mixes,
// lines, boxes, arcs, areas, clipping, bitmaps, device queries and bad handles.

#include "gpi_fixture.h"

#include "platform/display/png.h"
#include "platform/gpi/ps_create.h"
#include "platform/gpi/raster.h"

#include <functional>

namespace {

// Colours are compared as 0xRRGGBB; the fixture's untouched surface reads entirely kWhite, as the
// stale-handle test's final count shows.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

} // namespace

TEST_F(GpiTest, NewSpacesStartWithTheDocumentedAttributes) {
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackColor(hps), CLR_BACKGROUND);
    EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_SOLID);
    EXPECT_EQ(GpiQueryLineWidth(hps), LINEWIDTH_NORMAL);
    // Seeded with -1 so a query that left the point unwritten would fail the checks below.
    POINTL cp{-1, -1};
    ASSERT_TRUE(GpiQueryCurrentPosition(hps, &cp));
    EXPECT_EQ(cp.x, 0);
    EXPECT_EQ(cp.y, 0);
    // Zeroed so the 1, 1 read back for lP and lQ can only come from the query.
    ARCPARAMS ap{};
    ASSERT_TRUE(GpiQueryArcParams(hps, &ap));
    EXPECT_EQ(ap.lP, 1);
    EXPECT_EQ(ap.lQ, 1);
    EXPECT_EQ(ap.lR, 0);
    EXPECT_EQ(ap.lS, 0);
    EXPECT_EQ(GpiQueryClipRegion(hps), 0u);
    // Index mode: the default foreground draws black.
    MoveTo(3, 3);
    // cp still holds the (0, 0) read earlier, so the pel lands there and not at the (3, 3) of the
    // move: GpiSetPel takes its point explicitly.
    EXPECT_EQ(GpiSetPel(hps, &cp), GPI_OK);
    EXPECT_EQ(At(0, 0), kBlack);
}

TEST_F(GpiTest, SaveAndRestoreByIdAndByLevel) {
    Rgb();
    ASSERT_TRUE(GpiSetColor(hps, 0x111111));
    // GpiSavePS returns the new stack depth, which also serves as the save's id: 1, 2 and 3 here.
    EXPECT_EQ(GpiSavePS(hps), 1);
    ASSERT_TRUE(GpiSetColor(hps, 0x222222));
    ASSERT_TRUE(GpiSetMix(hps, FM_XOR));
    MoveTo(5, 6);
    EXPECT_EQ(GpiSavePS(hps), 2);
    ASSERT_TRUE(GpiSetColor(hps, 0x333333));
    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_DOT));
    MoveTo(50, 60);
    EXPECT_EQ(GpiSavePS(hps), 3);
    ASSERT_TRUE(GpiSetColor(hps, 0x444444));

    ASSERT_TRUE(GpiRestorePS(hps, -1)); // the latest: save 3
    EXPECT_EQ(GpiQueryColor(hps), 0x333333);
    ASSERT_TRUE(GpiRestorePS(hps, 2)); // discards 2 and everything after it
    EXPECT_EQ(GpiQueryColor(hps), 0x222222);
    EXPECT_EQ(GpiQueryMix(hps), FM_XOR);
    // Solid because LINETYPE_DOT was set only after save 2 was taken; likewise the position comes
    // back as (5, 6), not (50, 60).
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_SOLID);
    POINTL cp;
    GpiQueryCurrentPosition(hps, &cp);
    EXPECT_EQ(cp.x, 5);
    EXPECT_EQ(cp.y, 6);
    EXPECT_FALSE(GpiRestorePS(hps, 2)); // gone
    EXPECT_EQ(LastError(), PMERR_INVALID_PARAMETER);
    // An id of 0 is refused, and so is -2 while only one save remains.
    EXPECT_FALSE(GpiRestorePS(hps, 0));
    EXPECT_FALSE(GpiRestorePS(hps, -2));
    EXPECT_EQ(GpiSavePS(hps), 2); // the stack depth again
    // From depth 2, -2 steps back two levels to save 1 and empties the stack, so colour and mix
    // return to 0x111111 and FM_OVERPAINT.
    ASSERT_TRUE(GpiRestorePS(hps, -2));
    EXPECT_EQ(GpiQueryColor(hps), 0x111111);
    EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
    // With the stack empty even the latest save, -1, fails.
    EXPECT_FALSE(GpiRestorePS(hps, -1));
}

TEST_F(GpiTest, ColourModesAndTheirValues) {
    // Each case: the colour mode, the value passed to GpiSetColor, whether it should be accepted,
    // and the pixel it should then draw.
    struct Case {
        bool rgb;
        LONG color;
        bool accepted;
        uint32_t drawn;
    } cases[] = {
        {false, CLR_RED, true, 0xFF0000},
        {false, CLR_PALEGRAY, true, 0xC0C0C0},
        {false, CLR_BACKGROUND, true, kWhite},
        {false, CLR_WHITE, true, kWhite},
        {false, CLR_DEFAULT, true, kBlack},
        {false, 16, false, 0},
        {false, 0x123456, false, 0},
        {true, 0x123456, true, 0x123456},
        {true, CLR_WHITE, true, kWhite},
        {true, CLR_BLACK, true, kBlack},
        {true, CLR_DEFAULT, true, kBlack},
        {true, 0x1000000, false, 0},
        {true, -4, false, 0},
    };
    // Each case resets the logical colour table to RGB or index mode and clears to 0x5A5A5A, a
    // colour no case draws, so a missing pel shows.
    for (const Case& c : cases) {
        ASSERT_TRUE(GpiCreateLogColorTable(hps, LCOL_RESET, c.rgb ? LCOLF_RGB : LCOLF_INDRGB, 0, 0,
                                           nullptr));
        Clear(0x5A5A5A);
        // In index mode 16 and 0x123456 are refused; in RGB mode 0x1000000 and -4 are refused
        // while the CLR_ names still work.
        EXPECT_EQ(GpiSetColor(hps, c.color) != 0, c.accepted) << c.color;
        if (!c.accepted) {
            EXPECT_EQ(LastError(), PMERR_INVALID_PARAMETER);
            continue;
        }
        POINTL p{7, 7};
        GpiSetPel(hps, &p);
        EXPECT_EQ(At(7, 7), c.drawn) << std::hex << c.color;
        // GpiQueryRGBColor maps the same value to the colour actually drawn, so the query and the
        // pixel agree.
        EXPECT_EQ(GpiQueryRGBColor(hps, 0, c.color), static_cast<LONG>(c.drawn));
    }
    // Loading index colours.
    const LONG table[] = {2, 0x102030};
    // The table holds index and colour pairs here: index 2 becomes 0x102030, read back below.
    ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_INDRGB, 0, 2, table));
    EXPECT_EQ(GpiQueryRGBColor(hps, 0, 2), 0x102030);
    // Format 7 is refused.
    EXPECT_FALSE(GpiCreateLogColorTable(hps, 0, 7, 0, 0, nullptr));
}

TEST_F(GpiTest, MixesAreStoredAsSetAndApplyToEveryPrimitive) {
    EXPECT_TRUE(GpiSetMix(hps, FM_DEFAULT));
    EXPECT_EQ(GpiQueryMix(hps), FM_DEFAULT);
    // Foreground mixes 15 and 32 are refused and leave the stored FM_DEFAULT unchanged.
    EXPECT_FALSE(GpiSetMix(hps, 15));
    EXPECT_FALSE(GpiSetMix(hps, 32));
    EXPECT_EQ(GpiQueryMix(hps), FM_DEFAULT);
    // FM_XOR is refused as a background mix, while BM_OVERPAINT is accepted.
    EXPECT_FALSE(GpiSetBackMix(hps, FM_XOR));
    EXPECT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
    EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);

    // Every primitive under XOR twice restores the background.
    Rgb();
    Clear(0x336699);
    ASSERT_TRUE(GpiSetColor(hps, 0xFFFF00));
    ASSERT_TRUE(GpiSetMix(hps, FM_XOR));
    // Drawing the same primitives twice under XOR toggles each touched pixel an even number of
    // times, so the sum must return to this value.
    const uint64_t before = Checksum();
    // Ellipse radii 20 and 10 for both arcs below.
    ARCPARAMS ap{20, 10, 0, 0};
    GpiSetArcParams(hps, &ap);
    for (int pass = 0; pass < 2; ++pass) {
        MoveTo(5, 5);
        LineTo(60, 30);
        POINTL poly[] = {{70, 70}, {10, 90}, {5, 5}};
        EXPECT_EQ(GpiPolyLine(hps, 3, poly), GPI_OK);
        MoveTo(30, 40);
        POINTL corner{80, 60};
        EXPECT_EQ(GpiBox(hps, DRO_OUTLINEFILL, &corner, 10, 10), GPI_OK);
        POINTL centre{50, 50};
        // The multiplier 1 << 16 is 1.0 and angles are FIXED degrees, so this sweeps 270 degrees
        // from angle 0.
        EXPECT_EQ(GpiPartialArc(hps, &centre, 1 << 16, 0, 270 << 16), GPI_OK);
        // The arc between GpiBeginArea and GpiEndArea is collected, then filled at GpiEndArea
        // without a boundary.
        GpiBeginArea(hps, BA_NOBOUNDARY);
        GpiPartialArc(hps, &centre, 1 << 16, 45 << 16, 180 << 16);
        EXPECT_EQ(GpiEndArea(hps), GPI_OK);
        POINTL pel{99, 99};
        GpiSetPel(hps, &pel);
        // Only the first pass must change the picture; without this the final equality would also
        // hold if nothing were drawn.
        if (pass == 0) {
            EXPECT_NE(Checksum(), before);
        }
    }
    EXPECT_EQ(Checksum(), before);
}

TEST_F(GpiTest, DocumentedPixelPlacementOfPointsAndBoxes) {
    // A point at the library's (0, 0) on a surface of height 100 is pixel (0, 99).
    POINTL p{0, 99};
    EXPECT_EQ(GpiSetPel(hps, &p), GPI_OK);
    // Exactly one pixel is set, so nothing else on the surface was touched.
    EXPECT_EQ(Count(kBlack), 1);
    EXPECT_EQ(At(0, 99), kBlack);

    // A rectangle (10, 20, 30, 5) filled and outlined covers columns 10..39, rows 75..79.
    Rgb();
    Clear(kWhite);
    GpiSetColor(hps, 0x0000FF);
    MoveTo(10, 75);
    // The corner is inclusive: from (10, 75) to (39, 79) is 30 columns by 5 rows, 150 pixels.
    POINTL corner{39, 79};
    EXPECT_EQ(GpiBox(hps, DRO_FILL, &corner, 0, 0), GPI_OK);
    GpiSetColor(hps, 0xFF0000);
    MoveTo(10, 75);
    EXPECT_EQ(GpiBox(hps, DRO_OUTLINE, &corner, 0, 0), GPI_OK);
    // RECTL's right and top edges are exclusive, so {10, 75, 40, 80} is exactly the box.
    EXPECT_EQ(Count(kWhite, RECTL{10, 75, 40, 80}), 0);
    EXPECT_EQ(Count(kWhite), kSize * kSize - 30 * 5);
    // The outline is the top and bottom rows of 30 plus 3 inner rows at each side, 66; the fill
    // still showing is 28 by 3, 84, and 66 + 84 = 150.
    EXPECT_EQ(Count(0xFF0000), 2 * 30 + 2 * 3);
    EXPECT_EQ(Count(0x0000FF), 28 * 3);
    POINTL cp;
    GpiQueryCurrentPosition(hps, &cp);
    EXPECT_EQ(cp.x, 10); // a box leaves the current position
    EXPECT_EQ(cp.y, 75);
}

TEST_F(GpiTest, JointsAreDrawnOnceAndMovesStartAfresh) {
    // White XOR onto black turns any pixel drawn twice back to black, so the counts reveal double
    // drawing.
    GpiSetMix(hps, FM_XOR);
    Rgb();
    GpiSetColor(hps, kWhite);
    Clear(kBlack);
    MoveTo(10, 10);
    LineTo(20, 10);
    LineTo(20, 20);
    // The last two sides continue the figure from the current position (20, 20).
    POINTL rest[] = {{10, 20}, {10, 10}};
    GpiPolyLine(hps, 2, rest);
    // A square outline of 40 pixels: every corner once; only the pixel where the figure closes
    // onto its first line is drawn twice (a joint only counts with the line just drawn).
    EXPECT_EQ(Count(kWhite), 39);
    EXPECT_EQ(At(10, 10), kBlack);
    EXPECT_EQ(At(20, 10), kWhite);
    EXPECT_EQ(At(20, 20), kWhite);
    EXPECT_EQ(At(10, 20), kWhite);

    // After a move to the same point, the next line draws its first pixel again.
    Clear(kBlack);
    MoveTo(30, 30);
    LineTo(40, 30);
    MoveTo(40, 30);
    LineTo(40, 40);
    EXPECT_EQ(At(40, 30), kBlack); // toggled twice
    // Two lines of 11 pixels are 22 drawings; (40, 30) is drawn twice and toggles back, leaving 20
    // white.
    EXPECT_EQ(Count(kWhite), 11 + 11 - 2);
}

TEST_F(GpiTest, LineTypesRunAlongConnectedLinesAndWidthsWiden) {
    Rgb();
    GpiSetColor(hps, kBlack);
    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_SHORTDASH));
    MoveTo(0, 50);
    LineTo(5, 50);  // 6 pixels: 4 on, 2 off
    LineTo(15, 50); // continues: 2 off, 4 on, 4 off
    // The 8-pixel dash pattern runs on across both lines; the shared pixel (5, 50) is drawn once,
    // so the second line adds columns 6 to 15.
    EXPECT_EQ(Picture(RECTL{0, 50, 16, 51}, kBlack),
              (std::vector<std::string>{"####....####...."}));
    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_INVISIBLE));
    MoveTo(0, 60);
    LineTo(90, 60);
    EXPECT_EQ(Count(kBlack, RECTL{0, 55, 100, 65}), 0);
    POINTL cp;
    GpiQueryCurrentPosition(hps, &cp);
    EXPECT_EQ(cp.x, 90); // invisible lines still move

    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_DEFAULT));
    // 3 << 16 is 3.0 in FIXED, a width of three pixels.
    ASSERT_TRUE(GpiSetLineWidth(hps, 3 << 16));
    MoveTo(10, 20);
    LineTo(29, 20);
    // The run from x 10 to 29 is 20 pixels over rows 19 to 21, 60, plus 2 * 3 more, 66.
    EXPECT_EQ(Count(kBlack, RECTL{0, 15, 40, 26}), 20 * 3 + 2 * 3);
    EXPECT_EQ(At(10, 21), kBlack);
    EXPECT_EQ(At(10, 19), kBlack);
    // Row 22 stays white, so the width spreads one pixel each side of y 20.
    EXPECT_EQ(At(10, 22), kWhite);
    // Line type 7 and a negative width are refused.
    EXPECT_FALSE(GpiSetLineType(hps, 7));
    EXPECT_FALSE(GpiSetLineWidth(hps, -1));
}

TEST_F(GpiTest, ArcsAsTheDrawingSurfaceCallsThem) {
    Rgb();
    GpiSetColor(hps, kBlack);
    // The ellipse of a 40x20 rectangle centred on (50, 50), from 0 over 90 degrees.
    ARCPARAMS ap{20, 10, 0, 0};
    // lP and lQ of 20 and 10 act as horizontal and vertical radii: the ellipse spans x 30 to 70
    // and y 40 to 60.
    ASSERT_TRUE(GpiSetArcParams(hps, &ap));
    POINTL centre{50, 50};
    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_INVISIBLE));
    // With the invisible line type a zero sweep draws nothing but moves the current position to
    // the arc's start, (50 + 20, 50).
    EXPECT_EQ(GpiPartialArc(hps, &centre, 1 << 16, 0, 0), GPI_OK);
    EXPECT_EQ(Count(kBlack), 0);
    POINTL cp;
    GpiQueryCurrentPosition(hps, &cp);
    EXPECT_EQ(cp.x, 70);
    EXPECT_EQ(cp.y, 50);
    ASSERT_TRUE(GpiSetLineType(hps, LINETYPE_SOLID));
    // Angles in 1/64 degree become FIXED degrees as a * 1024.
    EXPECT_EQ(GpiPartialArc(hps, &centre, 1 << 16, 0, 90 * 64 * 1024), GPI_OK);
    GpiQueryCurrentPosition(hps, &cp);
    // After 90 degrees the position is the arc's end, (50, 50 + 10).
    EXPECT_EQ(cp.x, 50);
    EXPECT_EQ(cp.y, 60);
    EXPECT_EQ(At(70, 50), kBlack); // the start pixel is drawn after the invisible move
    EXPECT_EQ(At(50, 60), kBlack);
    EXPECT_EQ(Count(kBlack, RECTL{0, 0, 50, 100}), 0); // only the first quadrant
    EXPECT_EQ(Count(kBlack, RECTL{0, 0, 100, 50}), 0);
    // More than 25 pixels, so the quarter is drawn as a curve and not just its two ends.
    EXPECT_GT(Count(kBlack), 25);

    // A full ellipse around the current position.
    Clear(kWhite);
    MoveTo(50, 50);
    // The fill reaches (70, 50) and (50, 60) but not one pixel beyond, so both radii are
    // inclusive.
    EXPECT_EQ(GpiFullArc(hps, DRO_FILL, 1 << 16), GPI_OK);
    EXPECT_EQ(At(50, 50), kBlack);
    EXPECT_EQ(At(70, 50), kBlack);
    EXPECT_EQ(At(50, 60), kBlack);
    EXPECT_EQ(At(71, 50), kWhite);
    EXPECT_EQ(At(50, 61), kWhite);
}

TEST_F(GpiTest, ChordAndWedgeAreasIncludeTheirBoundaryOnce) {
    Rgb();
    // Radii 30 and 20 about (50, 50).
    ARCPARAMS ap{30, 20, 0, 0};
    GpiSetArcParams(hps, &ap);
    POINTL centre{50, 50};
    // The outline of the chord in red on its own, for reference.
    GpiSetColor(hps, 0xFF0000);
    GpiSetLineType(hps, LINETYPE_INVISIBLE);
    // A zero sweep with the invisible line type only moves to the point at 30 degrees, recorded as
    // the chord's start.
    GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 0);
    POINTL start;
    GpiQueryCurrentPosition(hps, &start);
    GpiSetLineType(hps, LINETYPE_SOLID);
    GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 200 << 16);
    // The line back to the recorded start closes the chord: the arc over 200 degrees plus its
    // straight side.
    GpiLine(hps, &start);
    // Pixels of the outline alone, matched below against the black count after the XOR fill.
    const long outline = Count(0xFF0000);
    ASSERT_GT(outline, 60);

    // The fill under XOR onto the outline: every outline pixel is covered exactly once, so none
    // stays red, and the interior turns from white to the XOR colour.
    GpiSetMix(hps, FM_XOR);
    GpiSetColor(hps, 0xFF0000);
    GpiSetLineType(hps, LINETYPE_INVISIBLE);
    GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 0);
    ASSERT_TRUE(GpiBeginArea(hps, BA_NOBOUNDARY));
    EXPECT_FALSE(GpiBeginArea(hps, 0)); // one at a time
    GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 200 << 16);
    EXPECT_EQ(Count(0x00FFFF), 0); // nothing drawn while collecting
    EXPECT_EQ(GpiEndArea(hps), GPI_OK);
    EXPECT_EQ(Count(0xFF0000), 0);
    EXPECT_EQ(Count(kBlack), outline); // red XOR red
    EXPECT_EQ(At(40, 55), 0x00FFFFu);  // inside
    EXPECT_EQ(At(95, 5), kWhite);      // outside
    GpiQueryCurrentPosition(hps, &start);
    // A second GpiEndArea has no open area and fails.
    EXPECT_EQ(GpiEndArea(hps), GPI_ERROR);

    // A pie wedge: radius, arc, radius back to the centre.
    Clear(kWhite);
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetColor(hps, kBlack);
    GpiSetLineType(hps, LINETYPE_SOLID);
    MoveTo(50, 50);
    ASSERT_TRUE(GpiBeginArea(hps, BA_NOBOUNDARY));
    GpiPartialArc(hps, &centre, 1 << 16, 0, 90 << 16);
    GpiLine(hps, &centre);
    EXPECT_EQ(GpiEndArea(hps), GPI_OK);
    EXPECT_EQ(At(55, 55), kBlack);
    EXPECT_EQ(At(45, 55), kWhite);
    EXPECT_EQ(At(55, 45), kWhite);
    // (80, 50) and (50, 70) are the arc's ends, the centre plus 30 across and plus 20 up, so the
    // boundary is part of the fill.
    EXPECT_EQ(At(80, 50), kBlack);
    EXPECT_EQ(At(50, 70), kBlack);
}

TEST_F(GpiTest, ClipRegionsLimitDrawingAndBelongToTheirSpace) {
    Rgb();
    const RECTL rects[] = {{0, 0, 10, 10}, {20, 20, 30, 40}};
    HRGN region = GpiCreateRegion(hps, 2, rects);
    ASSERT_NE(region, 0u);
    RECTL box;
    // Two disjoint rectangles make a complex region whose box is their union, up to x 30 and y 40.
    EXPECT_EQ(GpiQueryRegionBox(hps, region, &box), RGN_COMPLEX);
    EXPECT_EQ(box.xRight, 30);
    EXPECT_EQ(box.yTop, 40);
    // Seeded with 123 so the 0 written back, meaning no previous region, is seen.
    HRGN old = 123;
    EXPECT_EQ(GpiSetClipRegion(hps, region, &old), RGN_COMPLEX);
    EXPECT_EQ(old, 0u);
    EXPECT_EQ(GpiQueryClipRegion(hps), region);
    EXPECT_FALSE(GpiDestroyRegion(hps, region)); // selected
    EXPECT_EQ(LastError(), PMERR_INVALID_REGION);

    GpiSetColor(hps, kBlack);
    MoveTo(0, 0);
    POINTL corner{99, 99};
    GpiBox(hps, DRO_FILL, &corner, 0, 0);
    // The full-surface box only reaches the region: 10 by 10 plus 10 by 20 pixels.
    EXPECT_EQ(Count(kBlack), 100 + 200);
    EXPECT_EQ(At(9, 9), kBlack);
    // Column 10 is the first rectangle's exclusive right edge.
    EXPECT_EQ(At(10, 9), kWhite);

    // Another space may not select it.
    HPS other = WinGetPS(hwnd);
    ASSERT_NE(other, 0u);
    // A region belongs to the space that created it; a second space on the same window is refused.
    EXPECT_EQ(GpiSetClipRegion(other, region, nullptr), RGN_ERROR);
    EXPECT_EQ(LastError(), PMERR_INVALID_REGION);
    WinReleasePS(other);

    // Deselecting reports RGN_RECT and hands back the region that was selected, which can then be
    // destroyed, once.
    EXPECT_EQ(GpiSetClipRegion(hps, 0, &old), RGN_RECT);
    EXPECT_EQ(old, region);
    EXPECT_TRUE(GpiDestroyRegion(hps, region));
    EXPECT_FALSE(GpiDestroyRegion(hps, region));
    EXPECT_EQ(GpiCreateRegion(hps, 0, nullptr) != 0, true); // empty region
    // A negative count is refused.
    EXPECT_EQ(GpiCreateRegion(hps, -1, rects), 0u);

    // Restoring a state whose region was destroyed since selects none.
    HRGN r2 = GpiCreateRegion(hps, 1, rects);
    GpiSetClipRegion(hps, r2, nullptr);
    // The save records r2 as the selected clip region.
    LONG id = GpiSavePS(hps);
    GpiSetClipRegion(hps, 0, nullptr);
    ASSERT_TRUE(GpiDestroyRegion(hps, r2));
    ASSERT_TRUE(GpiRestorePS(hps, id));
    EXPECT_EQ(GpiQueryClipRegion(hps), 0u);
}

TEST_F(GpiTest, RegionsDieWithTheirSpace) {
    HPS other = WinGetPS(hwnd);
    const RECTL r{0, 0, 5, 5};
    HRGN region = GpiCreateRegion(other, 1, &r);
    ASSERT_NE(region, 0u);
    GpiSetClipRegion(other, region, nullptr);
    // Releasing the space also destroys its regions, the selected one included.
    ASSERT_TRUE(WinReleasePS(other));
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(other, region, &box), RGN_ERROR);
    // Neither the released space nor a live one can use the region afterwards.
    EXPECT_EQ(GpiSetClipRegion(hps, region, nullptr), RGN_ERROR);
}

TEST_F(GpiTest, PaintClipOfAWindowSpace) {
    const RECTL clip[] = {{10, 10, 20, 20}, {15, 15, 30, 25}};
    // A window space with a paint clip of two overlapping rectangles.
    HPS paint = kova::pm::CreateWindowPS(hwnd, clip, 2);
    ASSERT_NE(paint, 0u);
    EXPECT_EQ(kova::pm::WindowOfPS(paint), hwnd);
    MoveTo(0, 0); // on the fixture's space: unaffected
    MoveTo(0, 0);
    POINTL from{0, 0}, corner{99, 99};
    GpiMove(paint, &from);
    // A box over the whole surface, drawn on the paint space.
    GpiBox(paint, DRO_FILL, &corner, 0, 0);
    // The clip rectangles are 10 by 10 and 15 by 10, overlapping in {15, 15, 20, 20}: 100 + 150 -
    // 25 = 225 pixels.
    EXPECT_EQ(Count(kBlack), 100 + 150 - 25);
    EXPECT_TRUE(kova::pm::DestroyWindowPS(paint));
    // A second destroy fails, and the space then maps to no window.
    EXPECT_FALSE(kova::pm::DestroyWindowPS(paint));
    EXPECT_EQ(kova::pm::WindowOfPS(paint), 0u);
    // An empty paint clip draws nothing.
    HPS none = kova::pm::CreateWindowPS(hwnd, clip, 0);
    GpiMove(none, &from);
    GpiBox(none, DRO_FILL, &corner, 0, 0);
    EXPECT_EQ(Count(kBlack), 100 + 150 - 25);
    kova::pm::DestroyWindowPS(none);
    // A handle that is no window gives no space.
    EXPECT_EQ(kova::pm::CreateWindowPS(0xBAD0BAD, nullptr, 0), 0u);
}

namespace {

// A BITMAPINFO2 with room for a 256-colour table.
struct Info256 {
    // The header followed directly by the colour table, as BITMAPINFO2 lays them out.
    BITMAPINFOHEADER2 header;
    RGB2 colours[256];
    const BITMAPINFO2* Get() const { return reinterpret_cast<const BITMAPINFO2*>(this); }
};
// Fails to compile unless BITMAPINFO2's colour table follows the header directly, which the cast
// in Get relies on.
static_assert(offsetof(BITMAPINFO2, argbColor) == sizeof(BITMAPINFOHEADER2));

// Fills cbFix, width, height, one plane and the bit count; the remaining fields are zeroed.
BITMAPINFOHEADER2 Header(ULONG cx, ULONG cy, USHORT bits) {
    return BITMAPINFOHEADER2{sizeof(BITMAPINFOHEADER2), cx, cy, 1, bits};
}

} // namespace

TEST_F(GpiTest, BitmapsCopyStretchAndCombine) {
    Rgb();
    // 3x2, 24 bits, rows bottom-up padded to 12 bytes: bottom row red green blue, top row
    // white black grey.
    const uint8_t bits[24] = {0,    0,    0xFF, 0, 0xFF, 0, 0xFF, 0,    0,    0, 0, 0,
                              0xFF, 0xFF, 0xFF, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0};
    BITMAPINFOHEADER2 h = Header(3, 2, 24);
    HBITMAP bmp = GpiCreateBitmap(hps, &h, CBM_INIT, bits, nullptr);
    ASSERT_NE(bmp, 0u);
    BITMAPINFOHEADER2 q{};
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(bmp, &q));
    EXPECT_EQ(q.cx, 3u);
    EXPECT_EQ(q.cy, 2u);
    EXPECT_EQ(q.cBitCount, 24);

    // Target lower-left and exclusive upper-right, then the source origin; with three points the
    // size is the source's, no stretch.
    POINTL copy[] = {{10, 10}, {13, 12}, {0, 0}};
    EXPECT_EQ(GpiWCBitBlt(hps, bmp, 3, copy, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    // The first bytes 0, 0, 0xFF draw red, so each pixel is stored blue, green, red.
    EXPECT_EQ(At(10, 10), 0xFF0000u);
    EXPECT_EQ(At(11, 10), 0x00FF00u);
    EXPECT_EQ(At(12, 10), 0x0000FFu);
    EXPECT_EQ(At(10, 11), 0xFFFFFFu);
    EXPECT_EQ(At(11, 11), 0x000000u);
    EXPECT_EQ(At(12, 11), 0x808080u);
    EXPECT_EQ(At(13, 10), kWhite); // upper-right excluded
    EXPECT_EQ(At(10, 12), kWhite);

    // Twice the size: each source pixel becomes 2x2.
    POINTL stretch[] = {{20, 20}, {26, 24}, {0, 0}, {3, 2}};
    EXPECT_EQ(GpiWCBitBlt(hps, bmp, 4, stretch, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(At(21, 21), 0xFF0000u);
    EXPECT_EQ(At(22, 20), 0x00FF00u);
    EXPECT_EQ(At(25, 23), 0x808080u);
    // The one white source pixel becomes 2x2, 4 white pixels.
    EXPECT_EQ(Count(kWhite, RECTL{20, 20, 26, 24}), 2 * 2);

    // The masked drawing: AND with a 1-bit mask (0 black = opaque, 1 white = keep), then XOR
    // with a bitmap that is black where the mask keeps.
    Clear(0x00FF00);
    Info256 info{};
    info.header = Header(2, 1, 1);
    // Table entry 0 stays zero, black; entry 1 is white.
    info.colours[1] = RGB2{0xFF, 0xFF, 0xFF, 0};
    const uint8_t maskBits[4] = {0x40, 0, 0, 0}; // pixel 0 -> 0, pixel 1 -> 1
    BITMAPINFOHEADER2 mh = Header(2, 1, 1);
    HBITMAP mask = GpiCreateBitmap(hps, &mh, CBM_INIT, maskBits, info.Get());
    ASSERT_NE(mask, 0u);
    const uint8_t spriteBits[8] = {0x00, 0x00, 0xFF, 0, 0, 0, 0, 0}; // red, black
    BITMAPINFOHEADER2 sh = Header(2, 1, 24);
    HBITMAP sprite = GpiCreateBitmap(hps, &sh, CBM_INIT, spriteBits, nullptr);
    POINTL at[] = {{40, 40}, {42, 41}, {0, 0}};
    // AND with black clears (40, 40) and AND with white keeps green at (41, 40); XOR with red then
    // gives red there, and XOR with black leaves green.
    GpiWCBitBlt(hps, mask, 3, at, ROP_SRCAND, BBO_IGNORE);
    GpiWCBitBlt(hps, sprite, 3, at, ROP_SRCINVERT, BBO_IGNORE);
    EXPECT_TRUE(GpiDeleteBitmap(mask));
    EXPECT_EQ(At(40, 40), 0xFF0000u); // the sprite's pixel
    EXPECT_EQ(At(41, 40), 0x00FF00u); // the background shows through

    // 8-bit bitmaps read their colour table.
    Info256 info8{};
    info8.header = Header(2, 1, 8);
    // RGB2 fields run blue, green, red, so this entry draws 0x102030.
    info8.colours[7] = RGB2{0x30, 0x20, 0x10, 0};
    const uint8_t bits8[4] = {7, 0, 0, 0};
    BITMAPINFOHEADER2 h8 = Header(2, 1, 8);
    HBITMAP b8 = GpiCreateBitmap(hps, &h8, CBM_INIT, bits8, info8.Get());
    POINTL at8[] = {{50, 50}, {52, 51}, {0, 0}};
    GpiWCBitBlt(hps, b8, 3, at8, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(At(50, 50), 0x102030u);
    // Index 0 reads the zeroed entry, black.
    EXPECT_EQ(At(51, 50), 0x000000u);

    // Errors.
    BITMAPINFOHEADER2 bad = Header(0, 5, 24);
    EXPECT_EQ(GpiCreateBitmap(hps, &bad, 0, nullptr, nullptr), 0u);
    // A 4-bit header with no colour info is refused.
    bad = Header(4, 4, 4);
    EXPECT_EQ(GpiCreateBitmap(hps, &bad, 0, nullptr, nullptr), 0u);
    // A size this large is refused.
    bad = Header(100000, 100000, 24);
    EXPECT_EQ(GpiCreateBitmap(hps, &bad, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(GpiCreateBitmap(hps, &h8, CBM_INIT, bits8, nullptr), 0u); // no table
    // Two points are too few for a blit, and a raster operation of 0x100 is refused.
    EXPECT_EQ(GpiWCBitBlt(hps, bmp, 2, copy, ROP_SRCCOPY, 0), GPI_ERROR);
    EXPECT_EQ(GpiWCBitBlt(hps, bmp, 3, copy, 0x100, 0), GPI_ERROR);
    EXPECT_TRUE(GpiDeleteBitmap(bmp));
    // Deleting twice fails with PMERR_INVALID_BITMAP, and the deleted handle cannot be blitted.
    EXPECT_FALSE(GpiDeleteBitmap(bmp));
    EXPECT_EQ(LastError(), PMERR_INVALID_BITMAP);
    EXPECT_EQ(GpiWCBitBlt(hps, bmp, 3, copy, ROP_SRCCOPY, 0), GPI_ERROR);
    GpiDeleteBitmap(sprite);
    GpiDeleteBitmap(b8);
}

TEST_F(GpiTest, DeviceQueries) {
    HDC hdc = GpiQueryDevice(hps);
    ASSERT_NE(hdc, 0u);
    HPS desktop = WinGetPS(HWND_DESKTOP);
    EXPECT_EQ(GpiQueryDevice(desktop), hdc); // one display device
    WinReleasePS(desktop);
    LONG v[2] = {0, 0};
    // A count of 2 reads consecutive capabilities: horizontal then vertical here, width then
    // height and colours then bits per pixel below.
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_HORIZONTAL_RESOLUTION, 2, v));
    EXPECT_EQ(v[0], 3780);
    EXPECT_EQ(v[1], 3780);
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 2, v));
    EXPECT_EQ(v[0], 96);
    EXPECT_EQ(v[1], 96);
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_WIDTH, 2, v));
    EXPECT_EQ(v[0], 640);
    EXPECT_EQ(v[1], 480);
    ASSERT_TRUE(DevQueryCaps(hdc, CAPS_COLORS, 2, v));
    EXPECT_EQ(v[0], 16777216);
    EXPECT_EQ(v[1], 24);
    // An unknown capability index succeeds and reports 0.
    ASSERT_TRUE(DevQueryCaps(hdc, 1000, 1, v));
    EXPECT_EQ(v[0], 0);
    // hdc + 1 is no device, and a null buffer is refused.
    EXPECT_FALSE(DevQueryCaps(hdc + 1, CAPS_WIDTH, 1, v));
    EXPECT_FALSE(DevQueryCaps(hdc, CAPS_WIDTH, 1, nullptr));
    EXPECT_EQ(GpiQueryDevice(0), 0u);
}

TEST_F(GpiTest, StaleForgedAndZeroSpacesFailCleanly) {
    // Taken and released at once, so its handle is stale.
    HPS stale = WinGetPS(hwnd);
    ASSERT_TRUE(WinReleasePS(stale));
    const RECTL r{0, 0, 5, 5};
    POINTL p{1, 1};
    ARCPARAMS ap{1, 1, 0, 0};
    BITMAPINFOHEADER2 h = Header(1, 1, 24);
    // Each entry names a call and reports whether it failed the way that call signals failure:
    // FALSE, 0, GPI_ERROR, GPI_ALTERROR or RGN_ERROR.
    const std::vector<std::pair<const char*, std::function<bool(HPS)>>> calls = {
        {"GpiSavePS", [](HPS s) { return GpiSavePS(s) == 0; }},
        {"GpiRestorePS", [](HPS s) { return !GpiRestorePS(s, -1); }},
        {"GpiCreateLogColorTable",
         [](HPS s) { return !GpiCreateLogColorTable(s, 0, LCOLF_RGB, 0, 0, nullptr); }},
        {"GpiSetColor", [](HPS s) { return !GpiSetColor(s, 1); }},
        {"GpiQueryColor", [](HPS s) { return GpiQueryColor(s) == GPI_ALTERROR; }},
        {"GpiSetBackColor", [](HPS s) { return !GpiSetBackColor(s, 1); }},
        {"GpiSetMix", [](HPS s) { return !GpiSetMix(s, FM_XOR); }},
        {"GpiQueryMix", [](HPS s) { return GpiQueryMix(s) == GPI_ALTERROR; }},
        {"GpiSetBackMix", [](HPS s) { return !GpiSetBackMix(s, BM_OVERPAINT); }},
        {"GpiSetLineType", [](HPS s) { return !GpiSetLineType(s, LINETYPE_DOT); }},
        {"GpiSetLineWidth", [](HPS s) { return !GpiSetLineWidth(s, 1 << 16); }},
        {"GpiMove", [&](HPS s) { return !GpiMove(s, &p); }},
        {"GpiLine", [&](HPS s) { return GpiLine(s, &p) == GPI_ERROR; }},
        {"GpiPolyLine", [&](HPS s) { return GpiPolyLine(s, 1, &p) == GPI_ERROR; }},
        {"GpiQueryCurrentPosition", [&](HPS s) { return !GpiQueryCurrentPosition(s, &p); }},
        {"GpiBox", [&](HPS s) { return GpiBox(s, DRO_FILL, &p, 0, 0) == GPI_ERROR; }},
        {"GpiSetPel", [&](HPS s) { return GpiSetPel(s, &p) == GPI_ERROR; }},
        {"GpiSetArcParams", [&](HPS s) { return !GpiSetArcParams(s, &ap); }},
        {"GpiPartialArc", [&](HPS s) { return GpiPartialArc(s, &p, 1 << 16, 0, 0) == GPI_ERROR; }},
        {"GpiBeginArea", [](HPS s) { return !GpiBeginArea(s, 0); }},
        {"GpiEndArea", [](HPS s) { return GpiEndArea(s) == GPI_ERROR; }},
        {"GpiCreateRegion", [&](HPS s) { return GpiCreateRegion(s, 1, &r) == 0; }},
        {"GpiSetClipRegion", [](HPS s) { return GpiSetClipRegion(s, 0, nullptr) == RGN_ERROR; }},
        {"GpiCreateBitmap",
         [&](HPS s) { return GpiCreateBitmap(s, &h, 0, nullptr, nullptr) == 0; }},
        {"GpiQueryDevice", [](HPS s) { return GpiQueryDevice(s) == 0; }},
    };
    // Stale, zero, forged and the desktop window handle used as a space: every call must fail with
    // PMERR_INVALID_HPS.
    for (HPS bad : {stale, HPS{0}, HPS{0x7FFFFFF0}, HPS{HWND_DESKTOP}}) {
        for (const auto& [name, fails] : calls) {
            // The pending error is read first so the check after the call sees only this call's
            // error.
            WinGetLastError(hab);
            EXPECT_TRUE(fails(bad)) << name << " with " << bad;
            EXPECT_EQ(LastError(), PMERR_INVALID_HPS) << name << " with " << bad;
        }
    }
    // The live space is untouched by all of it.
    EXPECT_EQ(Count(kWhite), kSize * kSize);
    EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
}

TEST_F(GpiTest, SpacesOutliveTheirWindowHarmlessly) {
    HWND child = WinCreateWindow(hwnd, "TestPlain", "", WS_VISIBLE, 0, 0, 10, 10, hwnd, HWND_TOP, 2,
                                 nullptr, nullptr);
    ASSERT_NE(child, 0u);
    HPS orphan = WinGetPS(child);
    ASSERT_NE(orphan, 0u);
    // The space outlives its window.
    ASSERT_TRUE(WinDestroyWindow(child));
    POINTL to{50, 50};
    // Drawing still succeeds and moves the current position, yet the final count shows nothing
    // reached the fixture's surface.
    EXPECT_EQ(GpiLine(orphan, &to), GPI_OK);
    POINTL cp;
    GpiQueryCurrentPosition(orphan, &cp);
    EXPECT_EQ(cp.x, 50);
    EXPECT_EQ(GpiBox(orphan, DRO_FILL, &to, 0, 0), GPI_OK);
    // With no surface behind it, reading a pixel returns GPI_ALTERROR.
    EXPECT_EQ(GpiQueryPel(orphan, &to), GPI_ALTERROR);
    EXPECT_TRUE(WinReleasePS(orphan));
    // A second release fails.
    EXPECT_FALSE(WinReleasePS(orphan));
    EXPECT_EQ(Count(kWhite), kSize * kSize);
}

TEST_F(GpiTest, AbsurdCoordinatesCostNothing) {
    Rgb();
    MoveTo(-2000000000, -2000000000);
    LineTo(2000000000, 2000000000);
    // The line from far lower-left to far upper-right crosses (50, 50) in the default black.
    EXPECT_EQ(At(50, 50), kBlack);
    MoveTo(-2000000000, 50);
    POINTL far{2000000000, 2000000000};
    EXPECT_EQ(GpiBox(hps, DRO_OUTLINE, &far, 0, 0), GPI_OK);
    // Radii of a thousand million still fit a LONG but lie far beyond the surface; both arc calls
    // must return GPI_OK.
    ARCPARAMS huge{1000000000, 1000000000, 0, 0};
    GpiSetArcParams(hps, &huge);
    POINTL centre{0, 0};
    EXPECT_EQ(GpiPartialArc(hps, &centre, 1 << 16, 0, 360 << 16), GPI_OK);
    MoveTo(0, 0);
    EXPECT_EQ(GpiFullArc(hps, DRO_OUTLINEFILL, 1 << 16), GPI_OK);
}

TEST_F(GpiTest, SceneChecksum) {
    // Every primitive and several mixes in one picture; a change of any pixel rule shows here.
    Rgb();
    Clear(0x203040);
    // Six mixes, one per pass.
    const LONG mixes[] = {FM_OVERPAINT, FM_XOR, FM_OR, FM_AND, FM_NOTCOPYSRC, FM_MERGESRCNOT};
    for (int i = 0; i < 6; ++i) {
        GpiSetMix(hps, mixes[i]);
        // * binds before &, so the colour is 0x102030 times i + 1 masked to 24 bits, for example
        // 0x60C120 for i = 5.
        GpiSetColor(hps, 0x102030 * (i + 1) & 0xFFFFFF);
        // Line types 1 to 5 in turn, back to 1 for i = 5.
        GpiSetLineType(hps, (i % 5) + 1);
        MoveTo(5 + 10 * i, 5);
        LineTo(95 - 7 * i, 90);
        MoveTo(10 + 12 * i, 10 + 8 * i);
        POINTL corner{40 + 9 * i, 30 + 10 * i};
        // Odd passes outline only, even passes outline and fill, with corner rounding of 3i and
        // 2i.
        GpiBox(hps, i % 2 ? DRO_OUTLINE : DRO_OUTLINEFILL, &corner, 3 * i, 2 * i);
        ARCPARAMS ap{10 + 3 * i, 6 + 2 * i, 0, 0};
        GpiSetArcParams(hps, &ap);
        POINTL centre{50 + 4 * i, 50 - 3 * i};
        GpiPartialArc(hps, &centre, 1 << 16, (30 * i) << 16, (100 + 40 * i) << 16);
    }
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetLineType(hps, LINETYPE_SOLID);
    GpiSetLineWidth(hps, 2 << 16);
    POINTL star[] = {{70, 20}, {90, 40}, {60, 40}, {85, 15}, {78, 45}};
    MoveTo(62, 12);
    // The star is filled with the winding rule and its boundary drawn at width 2.
    GpiBeginArea(hps, BA_WINDING | BA_BOUNDARY);
    GpiPolyLine(hps, 5, star);
    GpiEndArea(hps);
    const uint64_t sum = Checksum();
    EXPECT_EQ(sum, 8292476235048972942ull) << "scene checksum " << sum;
    if (sum != 8292476235048972942ull) {
        // For review: the picture as drawn, in the test's working folder.
        kova::pm::display::Picture picture;
        if (PlxCaptureWindow(hwnd, &picture))
            kova::pm::display::WritePng("gpi_scene_actual.png", picture);
    }
}

TEST_F(GpiTest, HelpersForTextAndWindowCallsClipLikeAnyDrawing) {
    const RECTL keep{10, 10, 20, 20};
    HRGN region = GpiCreateRegion(hps, 1, &keep);
    GpiSetClipRegion(hps, region, nullptr);
    // The fill over the whole surface is clipped to the 10 by 10 region, 100 pixels.
    EXPECT_TRUE(kova::pm::PSFillRect(hps, RECTL{0, 0, 100, 100}, 0x0000FF, FM_OVERPAINT));
    EXPECT_EQ(Count(0x0000FF), 100);
    // Columns 15 to 19 of the region, 5 by 10, are inverted from blue 0x0000FF to 0xFFFF00.
    EXPECT_TRUE(kova::pm::PSInvertRect(hps, RECTL{15, 0, 100, 100}));
    EXPECT_EQ(Count(0xFFFF00), 50);
    const uint8_t glyph[4] = {255, 255, 255, 255};
    // A fully covered 2x2 glyph at (9, 10), with rows 2 bytes apart.
    EXPECT_TRUE(kova::pm::PSDrawCoverage(hps, 9, 10, 2, 2, glyph, 2, 0x00FF00, FM_OVERPAINT));
    EXPECT_EQ(Count(0x00FF00), 1); // rows go down from y 10: only (10, 10) is inside
    EXPECT_EQ(At(10, 10), 0x00FF00u);
    GpiSetClipRegion(hps, 0, nullptr);

    HPS stale = WinGetPS(hwnd);
    WinReleasePS(stale);
    // A released space and zero are refused by every helper.
    EXPECT_FALSE(kova::pm::PSFillRect(stale, keep, 0, FM_OVERPAINT));
    EXPECT_FALSE(kova::pm::PSInvertRect(0, keep));
    EXPECT_FALSE(kova::pm::PSDrawCoverage(stale, 0, 0, 2, 2, glyph, 2, 0, FM_OVERPAINT));
}

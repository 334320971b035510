// The pure rasterizer: mixes, raster operations, spans, lines, boxes, arcs, areas, coverage and
// regions on a plain buffer, pixel for pixel.

#include "platform/gpi/raster.h"
#include "platform/gpi/region.h"
#include "platform/gpi/solid_rows.h"
#include "platform/pm_gpi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kova::pm;

namespace {

// A small buffer with helpers to read pixels in window coordinates (y upwards).
struct Canvas {
    // Pixels are stored top row first with a stride equal to the width, so window row y lives at
    // buffer row height-1-y. At does that flip and does no bounds check, so x and y must lie
    // inside the canvas.
    LONG width, height;
    std::vector<uint32_t> pixels;
    Canvas(LONG w, LONG h, uint32_t fill = 0xFFFFFF)
        : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    // The surface holds a pointer into the vector, so it and any target made from it must not
    // outlive this Canvas.
    WindowSurface Surface() { return WindowSurface{pixels.data(), width, height, width}; }
    // Tests may replace the target's clip list afterwards to restrict where drawing lands.
    RasterTarget Target() { return WholeSurfaceTarget(Surface()); }
    uint32_t At(LONG x, LONG y) const {
        return pixels[static_cast<size_t>((height - 1 - y) * width + x)];
    }
    // Rows from the top, '#' where the pixel equals `ink`, '.' elsewhere.
    std::vector<std::string> Picture(uint32_t ink) const {
        std::vector<std::string> rows;
        for (LONG y = height - 1; y >= 0; --y) {
            std::string row;
            for (LONG x = 0; x < width; ++x)
                row += At(x, y) == ink ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    size_t Count(uint32_t value) const {
        size_t n = 0;
        for (uint32_t p : pixels)
            n += p == value;
        return n;
    }
};

// Expands each span's inclusive x0..x1 on row s.y into (x, y) pairs. The set drops duplicates, so
// overlapping spans count each pixel once.
std::set<std::pair<LONG, LONG>> PixelsOf(const SpanSet& spans) {
    std::set<std::pair<LONG, LONG>> out;
    for (const Span& s : spans.Spans())
        for (LONG x = s.x0; x <= s.x1; ++x)
            out.insert({x, s.y});
    return out;
}

// Adds inclusive widths, so overlapping spans are counted twice; tests call Normalize before using
// it.
size_t PixelCount(const SpanSet& spans) {
    size_t n = 0;
    for (const Span& s : spans.Spans())
        n += static_cast<size_t>(s.x1 - s.x0 + 1);
    return n;
}

} // namespace

TEST(GpiRasterMix, EveryMixFollowsItsTruthTable) {
    // Bit b of the truth-table number is the result for (S, D) = (1,1), (1,0), (0,1), (0,0).
    const uint32_t S = 0xF0F0F0 & 0xFFCC00, D = 0xAAAAAA & 0xFF00F0;
    // The masked S (0xF0C000) and D (0xAA00A0) contain all four bit pairs in their high byte, so
    // every bit of the mode is exercised. For example, mode 6 sets bits 2 and 4, giving S&~D |
    // ~S&D, which is S xor D.
    for (LONG mode = 0; mode < 16; ++mode) {
        uint32_t expected = 0;
        if (mode & 1)
            expected |= S & D;
        if (mode & 2)
            expected |= S & ~D;
        if (mode & 4)
            expected |= ~S & D;
        if (mode & 8)
            expected |= ~S & ~D;
        // The ~ terms set the top byte, so the expectation is cut to 24 bits like the colours
        // ApplyMix returns.
        expected &= 0xFFFFFF;
        EXPECT_EQ(ApplyMix(FM_ZERO + mode, S, D), expected) << "mode " << mode;
    }
    // FM_DEFAULT behaves as overpaint and FM_INVERT ignores the source (0x00FF00 becomes
    // 0xFF00FF), so these are checked apart from the numbered loop.
    EXPECT_EQ(ApplyMix(FM_DEFAULT, 0x123456, 0xABCDEF), 0x123456u);
    EXPECT_EQ(ApplyMix(FM_INVERT, 0, 0x00FF00), 0xFF00FFu);
    EXPECT_EQ(ApplyMix(FM_ONE, 0, 0), 0xFFFFFFu);
}

TEST(GpiRasterMix, RasterOperationsUsedByBitmaps) {
    // Pattern, source and destination differ in every byte, so each operation gives a distinct
    // answer. For example, SRCAND gives 0x00FF33 & 0x3366FF = 0x006633.
    const uint32_t P = 0x0F0F0F, S = 0x00FF33, D = 0x3366FF;
    struct Case {
        LONG rop;
        uint32_t expected;
    } cases[] = {
        {ROP_SRCCOPY, S},
        {ROP_SRCAND, S & D},
        {ROP_SRCINVERT, S ^ D},
        {ROP_SRCPAINT, S | D},
        {ROP_NOTSRCCOPY, ~S & 0xFFFFFF},
        {ROP_DSTINVERT, ~D & 0xFFFFFF},
        {ROP_PATCOPY, P},
        {ROP_ZERO, 0},
        {ROP_ONE, 0xFFFFFF},
        {ROP_MERGECOPY, P & S},
        {ROP_PATINVERT, P ^ D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyRop(static_cast<uint32_t>(c.rop), P, S, D), c.expected) << "rop " << c.rop;
}

TEST(GpiRasterSpans, OverlapsAreCombinedOnceUnderXor) {
    Canvas canvas(8, 2, 0x000000);
    RasterTarget t = canvas.Target();
    SpanSet spans;
    // On row 0, spans 1..4 and 3..6 and the pixel at x 2 merge into one span 1..6. The pixel at
    // (7,1) is added twice and collapses to one, which leaves two spans.
    spans.AddSpan(0, 1, 4);
    spans.AddSpan(0, 3, 6);
    spans.AddPixel(2, 0);
    spans.AddPixel(7, 1);
    spans.AddPixel(7, 1);
    spans.Normalize();
    ASSERT_EQ(spans.Spans().size(), 2u);
    // On black, XOR turns each pixel white only if it is drawn exactly once. A pixel drawn twice
    // would toggle back to black, so the picture shows the merge worked.
    DrawSpans(t, spans, 0xFFFFFF, FM_XOR);
    EXPECT_EQ(canvas.Picture(0xFFFFFF), (std::vector<std::string>{".......#", ".######."}));
    // The changed rectangle is the half-open bounding box of what was drawn: x from 1 to 8 and y
    // up to 2.
    EXPECT_EQ(t.changed.xLeft, 1);
    EXPECT_EQ(t.changed.xRight, 8);
    EXPECT_EQ(t.changed.yTop, 2);
}

TEST(GpiRasterFill, HalfOpenRectanglesHonourTheClipList) {
    Canvas canvas(10, 6);
    RasterTarget t = canvas.Target();
    t.clip = {RECTL{0, 0, 3, 6}, RECTL{5, 2, 10, 4}};
    // The half-open rectangle covers x 1..6 and y 1..4. The first clip keeps x 1..2. The second
    // clip keeps x 5..6 on rows 2..3 only.
    FillRect(t, RECTL{1, 1, 7, 5}, 0x000000, FM_OVERPAINT);
    EXPECT_EQ(canvas.Picture(0), (std::vector<std::string>{
                                     "..........", // y 5
                                     ".##.......", // y 4
                                     ".##..##...", // y 3
                                     ".##..##...", // y 2
                                     ".##.......", // y 1
                                     "..........", // y 0
                                 }));
    // InvertRect is clipped too: (1,1) goes from black to white, and (0,0) goes from white to
    // black.
    InvertRect(t, RECTL{0, 0, 10, 6});
    EXPECT_EQ(canvas.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(0, 0), 0x000000u);
    EXPECT_EQ(canvas.At(4, 2), 0xFFFFFFu); // outside the clip, untouched
}

TEST(GpiRasterFill, FillRectOutsideTheBufferIsHarmless) {
    Canvas canvas(4, 4);
    RasterTarget t = canvas.Target();
    // The first rectangle lies wholly left of the buffer. The second is cut down to the single
    // pixel (3,3), so exactly one pixel turns black.
    FillRect(t, RECTL{-100, -100, -50, 1000}, 0, FM_OVERPAINT);
    FillRect(t, RECTL{3, 3, 1000000, 1000000}, 0, FM_OVERPAINT);
    EXPECT_EQ(canvas.Count(0), 1u);
    EXPECT_EQ(canvas.At(3, 3), 0u);
}

// Every store width the processor has fills exactly the asked columns of the asked rows: widths
// around one and two registers (7-9, 15-17, 31-33 pixels), at every start alignment, rows apart
// by more than their width, the pixels around them left alone.
TEST(GpiRasterFill, SolidRowsFillExactlyTheirColumnsAtEveryStoreWidth) {
    // Width 0 checks that nothing is written. The other widths sit on either side of 8, 16 and 32
    // pixels, so the head, body and tail paths of each store width are all reached.
    const LONG widths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 65};
    const LONG stride = 80, rows = 4;
    const uint32_t before = 0xABCDEF, ink = 0x123456;
    int widthsRun = 0;
    for (StoreWidth sw : {StoreWidth::Portable, StoreWidth::Vector256, StoreWidth::Vector512}) {
        std::vector<uint32_t> probe(1);
        // A one-pixel probe fill; when it returns false, this store width is skipped.
        if (!FillSolidRowsWith(sw, probe.data(), 1, 1, 1, ink))
            continue;
        ++widthsRun;
        for (LONG n : widths)
            for (LONG start = 0; start < 8; ++start) {
                // The buffer has one guard row above and one below the filled rows, and the fill
                // starts at row 1, column start. Any overrun past the rows or columns would change
                // a guard pixel.
                std::vector<uint32_t> px(static_cast<size_t>(stride * (rows + 2)), before);
                ASSERT_TRUE(
                    FillSolidRowsWith(sw, px.data() + stride + start, stride, n, rows, ink));
                for (LONG i = 0; i < static_cast<LONG>(px.size()); ++i) {
                    // Row and column are relative to the fill's origin. For example, with stride
                    // 80 and start 2, index 85 is row 0, column 3, which is inside when n > 3.
                    const LONG row = i / stride - 1, col = i % stride - start;
                    const bool inside = row >= 0 && row < rows && col >= 0 && col < n;
                    ASSERT_EQ(px[static_cast<size_t>(i)], inside ? ink : before)
                        << "width " << static_cast<int>(sw) << ", n " << n << ", start " << start
                        << ", pixel " << i;
                }
            }
    }
    EXPECT_GE(widthsRun, 1); // the portable fill is always there
}

TEST(GpiRasterLines, BresenhamCoversBothEndsInEveryOctant) {
    // One endpoint per octant, each with max(|dx|,|dy|) = 6, so every trace has 7 points.
    const POINTL ends[] = {{6, 2}, {2, 6}, {-2, 6}, {-6, 2}, {-6, -2}, {-2, -6}, {2, -6}, {6, -2}};
    for (const POINTL& e : ends) {
        std::vector<POINTL> path;
        TraceLine(POINTL{0, 0}, e, path);
        ASSERT_EQ(path.size(), 7u) << e.x << "," << e.y; // max(|dx|, |dy|) + 1
        EXPECT_EQ(path.front().x, 0);
        EXPECT_EQ(path.back().x, e.x);
        EXPECT_EQ(path.back().y, e.y);
        // Consecutive points differ by at most one step on each axis, so the line has no gaps.
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_LE(std::abs(path[i].x - path[i - 1].x), 1);
            EXPECT_LE(std::abs(path[i].y - path[i - 1].y), 1);
        }
    }
    std::vector<POINTL> path;
    TraceLine(POINTL{0, 0}, POINTL{4, 2}, path);
    std::vector<std::pair<LONG, LONG>> got;
    for (auto& p : path)
        got.push_back({p.x, p.y});
    // At x 1 and x 3 the exact y is 1/2 and 3/2. The trace takes the upper pixel each time, and
    // the reversed trace below must land on the same pixels.
    EXPECT_EQ(got, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    // Drawn the other way round, the same pixels.
    std::vector<POINTL> back;
    TraceLine(POINTL{4, 2}, POINTL{0, 0}, back);
    ASSERT_EQ(back.size(), path.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].x, path[path.size() - 1 - i].x);
        EXPECT_EQ(back[i].y, path[path.size() - 1 - i].y);
    }
}

TEST(GpiRasterLines, AbsurdLengthsAreClippedToTheAreaOfInterest) {
    RECTL bounds{0, 0, 100, 100};
    std::vector<POINTL> path;
    // The span is four billion wide, but with bounds given the trace must stay short and still
    // reach across the whole 0..99 area.
    TraceLine(POINTL{-2000000000, 50}, POINTL{2000000000, 50}, path, &bounds);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(path.size(), 200u);
    EXPECT_LE(path.front().x, 0);
    EXPECT_GE(path.back().x, 99);
    path.clear();
    // Row 500 lies outside the bounds, so nothing is traced.
    TraceLine(POINTL{-2000000000, 500}, POINTL{2000000000, 500}, path, &bounds);
    EXPECT_TRUE(path.empty());
}

TEST(GpiRasterLines, LineTypesAndWidths) {
    std::vector<POINTL> path;
    TraceLine(POINTL{0, 0}, POINTL{15, 0}, path);
    struct Case {
        LONG type;
        const char* row;
    } cases[] = {
        {LINETYPE_SOLID, "################"},     {LINETYPE_DEFAULT, "################"},
        {LINETYPE_SHORTDASH, "####....####...."}, {LINETYPE_DOT, "#.#.#.#.#.#.#.#."},
        {LINETYPE_LONGDASH, "########....####"},  {LINETYPE_DASHDOT, "######...#...###"},
        {LINETYPE_INVISIBLE, "................"},
    };
    for (const Case& c : cases) {
        SpanSet spans;
        uint32_t dash = 0;
        // Each stroke of the 16-pixel path moves the dash position on by 16, one per pixel, and
        // the check below confirms this.
        StrokePath(path, c.type, &dash, 1, spans);
        spans.Normalize();
        std::string row(16, '.');
        for (auto [x, y] : PixelsOf(spans))
            row[static_cast<size_t>(x)] = '#';
        EXPECT_EQ(row, c.row) << "line type " << c.type;
        EXPECT_EQ(dash, 16u);
    }
    // The pattern runs on from where the previous path stopped.
    SpanSet spans;
    // Starting at position 2 of the short-dash pattern "####....", the four pixels use positions 2
    // to 5. Positions 2 and 3 are on and 4 and 5 are off, so 2 pixels are drawn.
    uint32_t dash = 2;
    StrokePath(std::vector<POINTL>(path.begin(), path.begin() + 4), LINETYPE_SHORTDASH, &dash, 1,
               spans);
    spans.Normalize();
    EXPECT_EQ(PixelCount(spans), 2u);

    // A square pen three pixels wide centred on the line.
    SpanSet wide;
    // The pen puts a 3x3 square around each of (5,5) and (6,5). Together these cover x 4..7 and y
    // 4..6, which is 4 x 3 = 12 pixels.
    StrokePath(std::vector<POINTL>{{5, 5}, {6, 5}}, LINETYPE_SOLID, nullptr, 3, wide);
    wide.Normalize();
    EXPECT_EQ(PixelCount(wide), 12u);
    EXPECT_EQ(wide.Spans().front().x0, 4);
    EXPECT_EQ(wide.Spans().front().x1, 7);
    EXPECT_EQ(wide.Spans().front().y, 4);
}

TEST(GpiRasterBoxes, SquareBoxFillAndOutlineShareTheBoundary) {
    SpanSet fill;
    // The corners are given in reverse order and the corner sizes are 0. The box is inclusive: x
    // 10..39 and y 75..79 give 30 x 5 pixels.
    BoxFill(POINTL{39, 79}, POINTL{10, 75}, 0, 0, fill);
    fill.Normalize();
    EXPECT_EQ(PixelCount(fill), 30u * 5u);
    std::vector<POINTL> outline;
    BoxOutlinePath(POINTL{10, 75}, POINTL{39, 79}, 0, 0, outline);
    std::set<std::pair<LONG, LONG>> boundary;
    for (auto& p : outline)
        boundary.insert({p.x, p.y});
    EXPECT_EQ(boundary.size(), outline.size()); // each boundary pixel once
    // The top and bottom rows have 30 pixels each, and each side adds the 3 rows between them.
    EXPECT_EQ(boundary.size(), 2u * 30u + 2u * 3u);
    auto filled = PixelsOf(fill);
    for (auto& p : boundary)
        EXPECT_TRUE(filled.count(p));
    EXPECT_TRUE(boundary.count({10, 75}) && boundary.count({39, 79}));
}

TEST(GpiRasterBoxes, InscribedEllipsesTouchAllFourSides) {
    struct Case {
        LONG w, h;
        std::vector<std::string> picture;
    } cases[] = {
        {5, 5, {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {4, 4, {".##.", "####", "####", ".##."}},
        {7, 3, {"...#...", "#######", "...#..."}},
        {6, 4, {"..##..", "######", "######", "..##.."}},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.w, c.h);
        RasterTarget t = canvas.Target();
        SpanSet fill;
        // Corner sizes equal to the box's width and height make the rounding an inscribed ellipse.
        BoxFill(POINTL{0, 0}, POINTL{c.w - 1, c.h - 1}, c.w, c.h, fill);
        fill.Normalize();
        DrawSpans(t, fill, 0, FM_OVERPAINT);
        EXPECT_EQ(canvas.Picture(0), c.picture) << c.w << "x" << c.h;
    }
}

TEST(GpiRasterBoxes, RoundedOutlineIsTheBoundaryOfTheFill) {
    const POINTL a{0, 0}, b{20, 12};
    SpanSet fill;
    BoxFill(a, b, 8, 6, fill);
    fill.Normalize();
    auto inside = PixelsOf(fill);
    std::vector<POINTL> outline;
    BoxOutlinePath(a, b, 8, 6, outline);
    std::set<std::pair<LONG, LONG>> boundary;
    for (auto& p : outline)
        boundary.insert({p.x, p.y});
    EXPECT_EQ(boundary.size(), outline.size());
    for (auto& [x, y] : inside) {
        // A fill pixel is on the edge when any of its four neighbours is missing. Exactly those
        // pixels must appear in the outline.
        bool edge = !inside.count({x + 1, y}) || !inside.count({x - 1, y}) ||
                    !inside.count({x, y + 1}) || !inside.count({x, y - 1});
        EXPECT_EQ(edge, boundary.count({x, y}) == 1) << x << "," << y;
    }
    EXPECT_FALSE(inside.count({0, 0})); // the corner is cut
    EXPECT_TRUE(inside.count({10, 0}) && inside.count({0, 6}) && inside.count({20, 6}));
}

TEST(GpiRasterArcs, FullCircleIsConnectedAndRound) {
    std::vector<POINTL> ring;
    // The arguments are centre, p = 1, q = 1, two zeros and a multiplier of 20, which gives a
    // circle of radius 20 traced from angle 0 through 360 degrees.
    TraceArc(POINTL{50, 50}, 1, 1, 0, 0, 20.0, 0.0, 360.0, ring);
    ASSERT_GT(ring.size(), 100u);
    EXPECT_EQ(ring.front().x, 70);
    EXPECT_EQ(ring.front().y, 50);
    EXPECT_EQ(ring.back().x, 70);
    EXPECT_EQ(ring.back().y, 50);
    for (size_t i = 0; i < ring.size(); ++i) {
        double d = std::hypot(ring[i].x - 50.0, ring[i].y - 50.0);
        // Every point is within 0.75 of the true radius. Later points touch the previous one
        // without repeating it.
        EXPECT_NEAR(d, 20.0, 0.75);
        if (i > 0) {
            EXPECT_LE(std::abs(ring[i].x - ring[i - 1].x), 1);
            EXPECT_LE(std::abs(ring[i].y - ring[i - 1].y), 1);
            EXPECT_FALSE(ring[i].x == ring[i - 1].x && ring[i].y == ring[i - 1].y);
        }
    }
}

TEST(GpiRasterArcs, DirectionStartAndEndOfPartialArcs) {
    struct Case {
        double start, sweep;
        POINTL first, last, through;
    } cases[] = {
        {0, 90, {10, 0}, {0, 10}, {7, 7}},   // counter-clockwise, y up
        {90, -90, {0, 10}, {10, 0}, {7, 7}}, // negative sweep: clockwise
        {180, 90, {-10, 0}, {0, -10}, {-7, -7}},
        {45, 0, {7, 7}, {7, 7}, {7, 7}},      // sweep 0: just the start point
        {0, 720, {10, 0}, {10, 0}, {-10, 0}}, // beyond a full turn: one ellipse
    };
    for (const Case& c : cases) {
        std::vector<POINTL> arc;
        TraceArc(POINTL{0, 0}, 1, 1, 0, 0, 10.0, c.start, c.sweep, arc);
        EXPECT_EQ(arc.front().x, c.first.x) << c.start << " " << c.sweep;
        EXPECT_EQ(arc.front().y, c.first.y);
        EXPECT_EQ(arc.back().x, c.last.x);
        EXPECT_EQ(arc.back().y, c.last.y);
        bool through = false;
        for (auto& p : arc)
            through |= p.x == c.through.x && p.y == c.through.y;
        EXPECT_TRUE(through);
    }
    // Arc parameters stretch the circle into an ellipse: p horizontal, q vertical.
    std::vector<POINTL> ellipse;
    // With multiplier 1, p = 30 and q = 10 stretch the unit circle to a half-width of 30 and a
    // half-height of 10.
    TraceArc(POINTL{0, 0}, 30, 10, 0, 0, 1.0, 0, 360, ellipse);
    LONG maxX = 0, maxY = 0;
    for (auto& p : ellipse) {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(maxY, 10);
}

TEST(GpiRasterAreas, PolygonsIncludeTheirBoundaryAndFollowTheFillRule) {
    SpanSet square;
    FillFigures({{{2, 2}, {7, 2}, {7, 6}, {2, 6}}}, false, square);
    square.Normalize();
    SpanSet box;
    BoxFill(POINTL{2, 2}, POINTL{7, 6}, 0, 0, box);
    box.Normalize();
    // The polygon's boundary is included, so the square's outline fills the same pixels as the
    // inclusive box fill.
    EXPECT_EQ(PixelsOf(square), PixelsOf(box));

    SpanSet triangle;
    FillFigures({{{0, 0}, {8, 0}, {0, 8}}}, false, triangle);
    triangle.Normalize();
    EXPECT_EQ(PixelCount(triangle), 45u); // 9 + 8 + ... + 1
    auto t = PixelsOf(triangle);
    EXPECT_TRUE(t.count({8, 0}) && t.count({0, 8}) && t.count({4, 4}));
    // The hypotenuse is x + y = 8, and (5,4) sums to 9, so it lies outside.
    EXPECT_FALSE(t.count({5, 4}));

    // Two overlapping squares drawn the same way round: alternate leaves the overlap empty,
    // winding fills it.
    std::vector<std::vector<POINTL>> two = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                            {{5, 5}, {15, 5}, {15, 15}, {5, 15}}};
    SpanSet alternate, winding;
    FillFigures(two, false, alternate);
    FillFigures(two, true, winding);
    alternate.Normalize();
    winding.Normalize();
    // (7,7) is covered by both squares. Alternate fill counts two crossings, which is even, so the
    // point is empty. Winding fill reaches a winding number of 2, so it is filled.
    EXPECT_FALSE(PixelsOf(alternate).count({7, 7}));
    EXPECT_TRUE(PixelsOf(winding).count({7, 7}));
    EXPECT_TRUE(PixelsOf(alternate).count({2, 2}));
}

TEST(GpiRasterCoverage, OverpaintBlendsOtherMixesThreshold) {
    const uint8_t mask[2 * 3] = {255, 128, 0, 127, 64, 255};
    Canvas canvas(4, 4, 0x000000);
    RasterTarget t = canvas.Target();
    // The 3x2 mask with row stride 3 is drawn with its first row at y 3 and its second row at y 2.
    // Overpaint scales the ink by coverage over black, so 128 gives 0x808080 and 127 gives
    // 0x7F7F7F.
    DrawCoverage(t, 1, 3, 3, 2, mask, 3, 0xFFFFFF, FM_OVERPAINT);
    EXPECT_EQ(canvas.At(1, 3), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(2, 3), 0x808080u);
    EXPECT_EQ(canvas.At(3, 3), 0x000000u);
    EXPECT_EQ(canvas.At(1, 2), 0x7F7F7Fu);
    EXPECT_EQ(canvas.At(3, 2), 0xFFFFFFu);

    Canvas xorCanvas(4, 4, 0x00FF00);
    RasterTarget tx = xorCanvas.Target();
    // Any other mix uses the coverage only as a threshold at 128: 0x00FF00 xor white is 0xFF00FF
    // where coverage is at least 128, and unchanged elsewhere.
    DrawCoverage(tx, 1, 3, 3, 2, mask, 3, 0xFFFFFF, FM_XOR);
    EXPECT_EQ(xorCanvas.At(1, 3), 0xFF00FFu);
    EXPECT_EQ(xorCanvas.At(2, 3), 0xFF00FFu); // 128 counts
    EXPECT_EQ(xorCanvas.At(1, 2), 0x00FF00u); // 127 does not
    EXPECT_EQ(xorCanvas.At(2, 2), 0x00FF00u);

    // Partly outside the buffer and the clip.
    Canvas edge(2, 2, 0);
    RasterTarget te = edge.Target();
    te.clip = {RECTL{0, 0, 1, 2}};
    // With x at -1, mask column 1 lands on x 0. Row y 2 lies above the 2x2 buffer, so only mask
    // row 1 is drawn, at y 1. The clip then keeps x 0 alone.
    DrawCoverage(te, -1, 2, 3, 2, mask, 3, 0xFFFFFF, FM_OVERPAINT);
    EXPECT_EQ(edge.At(0, 1), 0x404040u); // mask row 1, column 1
    EXPECT_EQ(edge.At(1, 1), 0u);        // outside the clip
    EXPECT_EQ(edge.At(0, 0), 0u);
}

TEST(GpiRasterRegions, UnionsAreDisjointAndIntersectionsExact) {
    const RECTL rects[] = {{0, 0, 10, 10}, {5, 5, 15, 15}, {20, 0, 25, 5}, {3, 3, 3, 8}};
    // The last rectangle has zero width, so it adds nothing.
    std::vector<RECTL> region = RegionFromRects(rects, 4);
    auto area = [](const std::vector<RECTL>& rs) {
        long a = 0;
        for (auto& r : rs)
            a += long(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
        return a;
    };
    // The two 10x10 squares overlap in a 5x5 area: 100 + 100 - 25, plus the 5x5 third rectangle,
    // gives 200.
    EXPECT_EQ(area(region), 100 + 100 - 25 + 25);
    for (size_t i = 0; i < region.size(); ++i)
        for (size_t j = i + 1; j < region.size(); ++j)
            EXPECT_TRUE(RectEmpty(RectIntersect(region[i], region[j])));
    RECTL bounds = RegionBounds(region);
    EXPECT_EQ(bounds.xRight, 25);
    EXPECT_EQ(bounds.yTop, 15);
    const RECTL window[] = {{8, 8, 22, 22}};
    std::vector<RECTL> both = IntersectRegions(region, RegionFromRects(window, 1));
    // Within the window, the first square keeps 8..10 by 8..10, which is 4 pixels. The second
    // keeps 8..15 by 8..15, which is 49 pixels, minus the 4 already counted. The third rectangle
    // lies below y 8.
    EXPECT_EQ(area(both), 2 * 2 + (7 * 7 - 2 * 2));
    // A region built only from the empty rectangle is empty.
    EXPECT_TRUE(RegionFromRects(rects + 3, 1).empty());
}

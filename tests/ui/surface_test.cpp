// Drawing surfaces, pixel for pixel in the library's top-left coordinates: the conversion rule
// and each operation's own documented placement (DrawLine and ColorRectangle two rows higher,
// Invert one column and one row fewer, bitmaps one row higher), the options, text placement
// and the not-implemented polygon fill.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/reference.h"
#include "tests/base/watcher.h"
#include "tests/ui/surface_fixture.h"
#include "ui/arc.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/surface.h"

using kova_test::Reports;
using kova_test::SurfaceTest;
using Rows = std::vector<std::string>;

TEST_F(SurfaceTest, PointUsesBrushColourAtConvertedRow) {
    surface->DrawPoint(UI_Point(0, 0));
    POINTL p{0, 99};
    EXPECT_EQ(static_cast<uint32_t>(GpiQueryPel(hps, &p)) & 0xFFFFFF, kGrey);
    surface->DrawPoint(UI_Point(5, 7));
    EXPECT_EQ(At(5, 7), kGrey);
    EXPECT_EQ(Count(kGrey), 2);
    // The attributes were saved and restored.
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
}

TEST_F(SurfaceTest, RectangleCoversItsPixels) {
    surface->DrawRectangle(UI_Rectangle(10, 20, 30, 5), UI_Filled | UI_Outline);
    // Platform columns 10 .. 39 and rows 75 .. 79 of a height of 100.
    EXPECT_EQ(InkBox(), "(10, 20, 30, 5)");
    POINTL corner{39, 75};
    EXPECT_EQ(static_cast<uint32_t>(GpiQueryPel(hps, &corner)) & 0xFFFFFF, kBlack);
    EXPECT_EQ(At(20, 22), kGrey);
    EXPECT_EQ(At(10, 22), kBlack);
}

TEST_F(SurfaceTest, RectangleOptions) {
    struct Case {
        unsigned short options;
        long black, grey;
    } cases[] = {
        {0, 0, 0}, {UI_Outline, 12, 0}, {UI_Filled, 0, 16}, {UI_Filled | UI_Outline, 12, 4}};
    for (const Case& c : cases) {
        Clear();
        surface->DrawRectangle(UI_Rectangle(2, 3, 4, 4), c.options);
        EXPECT_EQ(Count(kBlack), c.black) << c.options;
        EXPECT_EQ(Count(kGrey), c.grey) << c.options;
    }
    Clear();
    surface->Brush()->SetPattern(UI_PatternHollow);
    surface->DrawRectangle(UI_Rectangle(2, 3, 4, 4), UI_Filled);
    EXPECT_EQ(InkBox(), "none");
    surface->DrawRectangle(UI_Rectangle(2, 3, 0, 4), UI_Outline);
    EXPECT_EQ(InkBox(), "none");
}

TEST_F(SurfaceTest, LineLandsTwoRowsHigher) {
    EXPECT_TRUE(surface->DrawLine(UI_Point(10, 10), UI_Point(14, 10)));
    EXPECT_EQ(InkBox(), "(10, 8, 5, 1)");
    Clear();
    surface->DrawLine(UI_Point(3, 20), UI_Point(3, 24));
    EXPECT_EQ(InkBox(), "(3, 18, 1, 5)");
    EXPECT_EQ(Count(kBlack), 5);
}

TEST_F(SurfaceTest, LineWithoutPresentationSpaceFails) {
    kova_test::SpaceSurface none(0, 10, 10);
    EXPECT_FALSE(none.DrawLine(UI_Point(0, 0), UI_Point(5, 5)));
}

TEST_F(SurfaceTest, ColorRectangleFillsTwoRowsHigher) {
    surface->ColorRectangle(UI_Rectangle(10, 20, 5, 3), UI_Color(UI_Red));
    EXPECT_EQ(InkBox(), "(10, 18, 5, 3)");
    EXPECT_EQ(Count(0xFF0000), 15);
    Clear();
    surface->ColorDrawingArea(UI_Color(UI_Blue));
    // The whole area moved up two rows: the two bottom rows stay as they were.
    EXPECT_EQ(Count(0x0000FF), kSize * (kSize - 2));
    EXPECT_EQ(At(0, 98), kWhite);
    EXPECT_EQ(At(0, 97), 0x0000FFu);
}

TEST_F(SurfaceTest, InvertCoversOneColumnAndOneRowFewer) {
    surface->Invert(UI_Rectangle(10, 20, 4, 3));
    // Columns 10 .. 12, rows 21 .. 22.
    EXPECT_EQ(InkBox(), "(10, 21, 3, 2)");
    EXPECT_EQ(Count(kBlack), 6);
    surface->Invert(UI_Rectangle(10, 20, 4, 3));
    EXPECT_EQ(InkBox(), "none");
}

TEST_F(SurfaceTest, EllipseInscribedInRectangle) {
    surface->DrawEllipse(UI_Rectangle(10, 10, 21, 11), UI_Outline);
    EXPECT_EQ(InkBox(), "(10, 10, 21, 11)");
    EXPECT_EQ(At(20, 10), kBlack); // top middle
    EXPECT_EQ(At(10, 15), kBlack); // left middle
    EXPECT_EQ(At(10, 10), kWhite); // the corner is outside
    EXPECT_EQ(At(20, 15), kWhite); // hollow
    surface->DrawEllipse(UI_Rectangle(10, 10, 21, 11), UI_Filled);
    EXPECT_EQ(At(20, 15), kGrey);
}

TEST_F(SurfaceTest, PolyLineAndPolygonOutline) {
    UI_Point pts[3] = {UI_Point(10, 10), UI_Point(20, 10), UI_Point(20, 20)};
    surface->DrawPolyLine(pts, 1);
    EXPECT_EQ(InkBox(), "none");
    surface->DrawPolyLine(pts, 3);
    EXPECT_EQ(InkBox(), "(10, 10, 11, 11)");
    Clear();
    {
        Reports reports;
        surface->FillPolygon(pts, 3, UI_Outline);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_NE(reports.Last().find("FillPolygon"), std::string::npos);
        surface->FillPolygon(pts, 1, UI_Outline);
        surface->FillPolygon(pts, 3, 0);
        EXPECT_EQ(reports.Count(), 1u);
    }
    // The two edges at their place, the closing edge two rows higher (DrawLine's placement).
    EXPECT_EQ(At(15, 10), kBlack);
    EXPECT_EQ(At(20, 15), kBlack);
    EXPECT_EQ(At(15, 13), kBlack);
    EXPECT_EQ(At(15, 15), kWhite);
    Clear();
    {
        Reports reports;
        surface->FillPolygon(pts, 3, UI_Filled);
        EXPECT_EQ(reports.Count(), 1u);
    }
    EXPECT_EQ(InkBox(), "none");
}

TEST_F(SurfaceTest, ArcsChordsAndWedges) {
    UI_Rectangle box(20, 20, 41, 41); // centre (39, 39) by the rectangle's centre rule
    surface->DrawArc(UI_Arc(box, 0, 90 * 64));
    // A quarter from the right end up to the top end; radii 20.
    EXPECT_EQ(At(59, 39), kBlack);
    EXPECT_EQ(At(39, 19), kBlack);
    EXPECT_EQ(At(19, 39), kWhite);
    EXPECT_EQ(At(39, 59), kWhite);
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_SOLID); // left in effect

    Clear();
    surface->DrawChord(UI_Chord(UI_Rectangle(20, 20, 41, 41), 0, 180 * 64), UI_Filled);
    // The upper half disc: a point above the centre is filled, one below is not.
    EXPECT_EQ(At(40, 30), kGrey);
    EXPECT_EQ(At(40, 50), kWhite);

    Clear();
    surface->DrawPieWedge(UI_PieWedge(box, 0, 90 * 64), UI_Filled | UI_Outline);
    EXPECT_EQ(At(39, 39), kBlack); // the centre is on both radii
    EXPECT_EQ(At(45, 33), kGrey);  // inside the upper-right quarter
    EXPECT_EQ(At(33, 45), kWhite); // the lower-left quarter stays
    EXPECT_EQ(At(50, 39), kBlack); // the radius towards 0 degrees
}

TEST_F(SurfaceTest, BitmapLandsOneRowHigher) {
    // A 2x2 24-bit bitmap: red and green on the top row, blue and white below (rows bottom-up).
    unsigned char bits[2][8] = {{255, 0, 0, 255, 255, 255, 0, 0}, {0, 0, 255, 0, 255, 0, 0, 0}};
    BITMAPINFOHEADER2 header{sizeof(BITMAPINFOHEADER2), 2, 2, 1, 24};
    BITMAPINFO2 info{sizeof(BITMAPINFOHEADER2), 2, 2, 1, 24, {}};
    HBITMAP bmp = GpiCreateBitmap(hps, &header, CBM_INIT, bits, &info);
    ASSERT_NE(bmp, 0u);
    UI_Bitmap bitmap(bmp);
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_TRUE(surface->DrawBitmap(bitmap, UI_Point(10, 10)));
    EXPECT_EQ(At(10, 9), 0xFF0000u);
    EXPECT_EQ(At(11, 9), 0x00FF00u);
    EXPECT_EQ(At(10, 10), 0x0000FFu);
    EXPECT_EQ(At(11, 10), kWhite);
    EXPECT_EQ(InkBox(), "(10, 9, 2, 2)");

    // Masked: a mask bit 1 keeps what is there (AND white, then XOR the bitmap's pixel).
    Clear();
    surface->ColorRectangle(UI_Rectangle(30, 32, 2, 2), UI_Color(UI_Grey)); // rows 30 .. 31
    // Rows bottom-up, padded to 4 bytes; the leftmost pixel in the top bit: bottom row "01",
    // top row "10".
    unsigned char mask[8] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    EXPECT_TRUE(surface->DrawMaskedBitmap(bitmap, mask, UI_Point(30, 31)));
    EXPECT_EQ(At(30, 30), kGrey ^ 0xFF0000u);
    EXPECT_EQ(At(31, 30), 0x00FF00u);
    EXPECT_EQ(At(30, 31), 0x0000FFu);
    EXPECT_EQ(At(31, 31), kGrey ^ kWhite);
    GpiDeleteBitmap(bmp);
}

TEST_F(SurfaceTest, TextPlacementAndAlignment) {
    const char* text = "abc";
    long width = surface->TextWidth(text);
    ASSERT_GT(width, 0);
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof(m), &m));
    long rows = m.lMaxAscender + m.lMaxDescender;

    struct Case {
        UI_TextAlignment alignment;
        long left;
    } cases[] = {
        {UI_AlignLeft, 0}, {UI_AlignRight, 100 - width}, {UI_AlignCenter, (100 - width) / 2}};
    for (const Case& c : cases) {
        Clear();
        surface->DrawText(text, UI_Rectangle(0, 20, 100, 40), c.alignment);
        std::string box = InkBox();
        ASSERT_NE(box, "none");
        // Every glyph pixel lies within the text's rows, starting at the rectangle's top.
        long x0 = 0, y0 = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(box.c_str(), "(%ld, %ld, %ld, %ld)", &x0, &y0, &w, &h), 4);
        EXPECT_GE(y0, 20);
        EXPECT_LE(y0 + h, 20 + rows);
        EXPECT_GE(x0, c.left);
        EXPECT_LE(x0 + w, c.left + width + 1);
    }
    EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);

    // Clipped to the rectangle's columns.
    Clear();
    surface->DrawText("WWWWWWWW", UI_Rectangle(10, 20, 12, 40), UI_AlignLeft);
    std::string box = InkBox();
    long x0 = 0, y0 = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "(%ld, %ld, %ld, %ld)", &x0, &y0, &w, &h), 4);
    EXPECT_GE(x0, 10);
    EXPECT_LE(x0 + w, 22);
}

TEST_F(SurfaceTest, TextIsPenColouredAndTopAligned) {
    surface->Pen()->SetColor(UI_Color(UI_Red));
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof(m), &m));
    surface->DrawText("\xdb", UI_Rectangle(0, 30, 100, 40), UI_AlignLeft); // a full block
    std::string box = InkBox();
    long x0 = 0, y0 = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "(%ld, %ld, %ld, %ld)", &x0, &y0, &w, &h), 4);
    EXPECT_GT(Count(0xFF0000), 0);
    // A full block reaches close to the ascent's top and below the baseline.
    EXPECT_GE(y0, 30);
    EXPECT_LE(y0, 30 + 3);
    EXPECT_GT(y0 + h, 30 + m.lMaxAscender);
}

TEST_F(SurfaceTest, BareSurfaceAreaIsNotImplemented) {
    class Bare : public UI_DrawingSurface {
    public:
        double HorizontalDensity() const override { return 0; }
        double VerticalDensity() const override { return 0; }
    } bare;
    Reports reports;
    EXPECT_EQ(bare.DrawingArea().AsString(), CL_String("(0, 0, 0, 0)"));
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_STREQ(bare.ClassName(), "UI_DrawingSurface");
    EXPECT_TRUE(bare.SupportsColor());
}

TEST_F(SurfaceTest, PhysicalAreaInCentimetres) {
    LONG res[2] = {0, 0};
    ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_RESOLUTION, 2, res));
    UI_Rectangle cm = surface->PhysicalDrawingArea();
    EXPECT_EQ(cm.Width(), 100 * 100 / res[0]);
    EXPECT_EQ(cm.Height(), 100 * 100 / res[1]);
}

// One scene of every figure through the surface, against a reviewed picture.
TEST_F(SurfaceTest, SceneMatchesReviewedPicture) {
    surface->ColorRectangle(UI_Rectangle(0, 2, 100, 100), UI_Color(0.9, 0.9, 1.0));
    surface->Brush()->SetColor(UI_Color(UI_Green));
    surface->DrawRectangle(UI_Rectangle(5, 5, 30, 20), UI_Filled | UI_Outline);
    surface->Pen()->SetColor(UI_Color(UI_Red));
    surface->DrawEllipse(UI_Rectangle(40, 5, 55, 25), UI_Filled | UI_Outline);
    surface->Pen()->SetStyle(UI_LineShortDash);
    surface->DrawLine(UI_Point(5, 40), UI_Point(95, 34));
    surface->Pen()->SetStyle(UI_LineSolid);
    surface->Pen()->SetColor(UI_Color(UI_Blue));
    surface->DrawArc(UI_Arc(UI_Rectangle(5, 45, 40, 40), 45 * 64, 180 * 64));
    surface->Brush()->SetColor(UI_Color(0.8, 0.4, 0.0));
    surface->DrawChord(UI_Chord(UI_Rectangle(30, 45, 36, 30), 0, 200 * 64), UI_Filled | UI_Outline);
    surface->DrawPieWedge(UI_PieWedge(UI_Rectangle(60, 55, 36, 36), 300 * 64, 120 * 64),
                          UI_Filled | UI_Outline);
    UI_Point zigzag[4] = {UI_Point(5, 95), UI_Point(15, 88), UI_Point(25, 95), UI_Point(35, 88)};
    surface->DrawPolyLine(zigzag, 4);
    surface->Invert(UI_Rectangle(70, 80, 25, 15));

    kova::pm::display::Picture picture;
    ASSERT_TRUE(PlxCaptureWindow(hwnd, &picture));
    std::string message;
    EXPECT_TRUE(kova::pm::display::MatchReferencePicture(
        picture, std::string(KOVA_REFERENCE_DIR) + "/surface_scene.png", KOVA_PICTURE_OUT_DIR,
        &message))
        << message;
}

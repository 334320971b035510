// Colours, pens and brushes: component rules and warnings, the packed platform value, the change
// protocol of colours, and what pens and brushes push into a presentation space.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/base/watcher.h"
#include "tests/ui/surface_fixture.h"
#include "ui/color.h"

using kova_test::Reports;
using kova_test::SurfaceTest;
using kova_test::Watcher;

// Values 0 to 5 pick the standard colours, and values outside that range, such as 17 and -1, give
// black.
TEST(Color, StandardColours) {
    struct Case {
        long value;
        long r, g, b;
    } cases[] = {{0, 0, 0, 0},       {1, 0, 255, 0},     {2, 0, 0, 255}, {3, 255, 0, 0},
                 {4, 255, 255, 255}, {5, 127, 127, 127}, {17, 0, 0, 0},  {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        UI_Color color(c.value);
        EXPECT_EQ(color.Red(), c.r) << c.value;
        EXPECT_EQ(color.Green(), c.g) << c.value;
        EXPECT_EQ(color.Blue(), c.b) << c.value;
    }
    // A default colour is black, whose packed value is 0.
    EXPECT_EQ(UI_Color().PlatformValue(), 0);
    EXPECT_STREQ(UI_Color().ClassName(), "UI_Color");
}

TEST(Color, ComponentsFromFractions) {
    Reports reports;
    // Each fraction is scaled by 255 and truncated, so 0.5 gives 127 from 127.5.
    UI_Color c(1.0, 0.5, 0.0);
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 127);
    EXPECT_EQ(c.Blue(), 0);
    // The packed value is red * 65536 + green * 256 + blue, here 255 * 65536 + 127 * 256 + 0 =
    // 16744192.
    EXPECT_EQ(c.PlatformValue(), 16744192);
    EXPECT_EQ(reports.Count(), 0u);
}

// Each component must lie in 0..1, and NaN fails that check. Only the first bad component is
// reported, so the first case names red though green is bad too, and the colour becomes black.
TEST(Color, FirstBadComponentWarnsAndGivesBlack) {
    struct Case {
        double r, g, b;
        const char* message;
    } cases[] = {
        {1.5, 2.0, 0.0, "UI_Color constructor: invalid red component 1.500000e+00"},
        {0.5, -0.1, 3.0, "UI_Color constructor: invalid green component -1.000000e-01"},
        {0.5, 0.5, 1.01, "UI_Color constructor: invalid blue component 1.010000e+00"},
        {std::nan(""), 0.0, 0.0, "UI_Color constructor: invalid red component nan"},
    };
    for (const Case& c : cases) {
        Reports reports;
        UI_Color color(c.r, c.g, c.b);
        ASSERT_EQ(reports.Count(), 1u) << c.message;
        EXPECT_EQ(reports.Last(), c.message);
        EXPECT_EQ(color.PlatformValue(), 0) << c.message;
    }
}

TEST(Color, SettersAssignmentAndEquality) {
    UI_Color c;
    Watcher w;
    w.Watch(c);
    // The setters skip the range check, so 2.0 scales to 510 and 0.2 to 51.
    c.SetRed(1.0);
    c.SetGreen(0.2);
    c.SetBlue(2.0); // unchecked
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 51);
    EXPECT_EQ(c.Blue(), 510);
    // Each setter counts as one change, and the assignment adds one more.
    EXPECT_EQ(w.changes, 3);
    c = UI_Color(UI_Grey);
    EXPECT_EQ(w.changes, 4);
    EXPECT_TRUE(c == UI_Color(UI_Grey));
    EXPECT_FALSE(c == UI_Color(UI_White));

    // The general assignment takes colours only; anything else changes nothing.
    CL_Object& general = c;
    // Assigning through the base reference accepts a colour but ignores a string, as the next
    // lines show.
    general = UI_Color(UI_Red);
    EXPECT_TRUE(c == UI_Color(UI_Red));
    general = CL_String("white");
    EXPECT_TRUE(c == UI_Color(UI_Red));
    EXPECT_FALSE(static_cast<const CL_Object&>(c) == CL_String("x"));

    Watcher guard;
    // Under this guard the setter and the assignment both leave the colour red.
    guard.Guard(c, false);
    c.SetRed(0.0);
    c = UI_Color(UI_Black);
    EXPECT_TRUE(c == UI_Color(UI_Red));
}

TEST(Pen, LineTypesOfStyles) {
    struct Case {
        unsigned char style;
        // Style 0 draws nothing, styles 2 and 3 give short dashes, and every other value,
        // including 200, is solid.
        long type;
    } cases[] = {{0, LINETYPE_INVISIBLE}, {1, LINETYPE_SOLID}, {2, LINETYPE_SHORTDASH},
                 {3, LINETYPE_SHORTDASH}, {4, LINETYPE_SOLID}, {200, LINETYPE_SOLID}};
    for (const Case& c : cases) {
        UI_Pen pen(nullptr, 1, UI_Color(), c.style);
        EXPECT_EQ(pen.LineType(), c.type) << int(c.style);
    }
}

TEST_F(SurfaceTest, PenAndBrushApplyToTheSpace) {
    // The pen sets the space's line type and width when it is constructed and again on every
    // setter call.
    UI_Pen pen(surface, 3, UI_Color(UI_Red), UI_LineShortDash);
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_SHORTDASH);
    // Line width is read back in 16.16 fixed point, so a width of 3 is 3 << 16.
    EXPECT_EQ(GpiQueryLineWidth(hps), 3 << 16);
    pen.SetStyle(UI_LineNone);
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_INVISIBLE);
    pen.SetWidth(1);
    EXPECT_EQ(GpiQueryLineWidth(hps), 1 << 16);

    UI_Brush brush(surface, UI_Color(UI_Blue), UI_PatternSolid);
    // The back colour is packed as 0xRRGGBB, so blue reads 0x0000FF.
    EXPECT_EQ(GpiQueryBackColor(hps), 0x0000FF);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);
    brush.SetPattern(UI_PatternHollow);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);
    brush.SetPattern(UI_PatternSolid2);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);
    // Only the two solid patterns overpaint; hollow and the unknown pattern 7 both leave the
    // background alone.
    brush.SetPattern(7);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);
    brush.SetColor(UI_Color(UI_Green));
    EXPECT_EQ(GpiQueryBackColor(hps), 0x00FF00);

    UI_Brush copy(brush);
    EXPECT_EQ(copy.Surface(), brush.Surface());
    EXPECT_TRUE(copy.Color() == brush.Color());
    EXPECT_EQ(copy.Pattern(), brush.Pattern());
    // A copy keeps the surface, colour and pattern, but its handle is 0.
    EXPECT_EQ(copy.Handle(), 0);
}

TEST_F(SurfaceTest, PenStylesDrawDashesOrNothing) {
    surface->Pen()->SetStyle(UI_LineShortDash);
    surface->DrawRectangle(UI_Rectangle(10, 10, 40, 1), UI_Outline);
    // A 40-pixel short-dash line leaves between 10 and 40 black pixels, because the gaps stay
    // unpainted.
    long dashed = Count(kBlack);
    EXPECT_GT(dashed, 10);
    EXPECT_LT(dashed, 40);
    Clear();
    surface->Pen()->SetStyle(UI_LineNone);
    surface->DrawRectangle(UI_Rectangle(10, 10, 40, 5), UI_Outline);
    // With style none, the outline leaves no ink at all.
    EXPECT_EQ(InkBox(), "none");
}

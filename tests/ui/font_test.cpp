// Fonts against the metrics the window system reports: realisation and its entry, the character
// box arithmetic, local identifiers, setters with their change protocol, descriptions and the
// list of available fonts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/pm.h"
#include "platform/testing.h"
#include "tests/base/watcher.h"
#include "tests/ui/surface_fixture.h"
#include "ui/font.h"

using kova_test::Reports;
using kova_test::SurfaceTest;
using kova_test::Watcher;

namespace {

// A session on the headless display, for fonts realised in the desktop's space.
class FontTest : public ::testing::Test {
protected:
    // Each test opens a 640 by 480 headless display, then an anchor block and a message queue. It
    // asserts at each step, so the font calls always run inside a session.
    void SetUp() override {
        ASSERT_TRUE(PlxOpenHeadless(640, 480));
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, 0u);
    }
    // Only the parts SetUp managed to create are torn down, because an assertion can stop SetUp
    // part way.
    void TearDown() override {
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
    }
    // The device's vertical font resolution in dots per inch.
    long VerticalFontResolution() {
        // DevQueryCaps fills two consecutive capabilities starting at the horizontal font
        // resolution, so res[1] holds the vertical one. The desktop presentation space is released
        // before the value is returned.
        HPS ps = WinGetPS(HWND_DESKTOP);
        LONG res[2] = {0, 0};
        DevQueryCaps(GpiQueryDevice(ps), CAPS_HORIZONTAL_FONT_RES, 2, res);
        WinReleasePS(ps);
        return res[1];
    }

    HAB hab = 0;
    HMQ hmq = 0;
};

std::string Text(const CL_Object& o) {
    return o.AsString().Text();
}

} // namespace

// A default font requests "System" at 11 points with no style and is realised at once. Its metrics
// and measures therefore come from the window system.
TEST_F(FontTest, DefaultFontAnswersForTheRealisedFont) {
    UI_Font f;
    EXPECT_EQ(std::string(f.RequestedTypeFace().Text()), "System");
    EXPECT_EQ(f.RequestedPointSize(), 11);
    EXPECT_EQ(f.RequestedStyle(), 0);
    ASSERT_NE(f.Entry(), nullptr);
    const FONTMETRICS* m = f.PlatformMetrics();
    ASSERT_NE(m, nullptr);
    long vres = VerticalFontResolution();
    // The box is trunc(11 * vres / 72.24) and the realised size is read back from the em.
    EXPECT_EQ(m->lEmHeight, static_cast<long>(std::trunc(11 * vres / 72.24)));
    // At 96 dpi the em height is trunc(11 * 96 / 72.24) = trunc(14.62) = 14. The point size read
    // back is trunc(14 * 72.24 / 96) = trunc(10.54) = 10, not the requested 11.
    EXPECT_EQ(f.PointSize(), static_cast<short>(std::trunc(m->lEmHeight * 72.24 / vres)));
    EXPECT_EQ(std::string(f.TypeFace().Text()), std::string(m->szFacename));
    EXPECT_EQ(f.Ascent(), m->lMaxAscender);
    EXPECT_EQ(f.Descent(), m->lMaxDescender);
    EXPECT_EQ(f.Height(), m->lMaxAscender + m->lMaxDescender);
    EXPECT_EQ(f.Width(), m->lAveCharWidth);
    EXPECT_GT(f.Height(), 0);
    EXPECT_TRUE(f.IsScalable());
    EXPECT_FALSE(f.IsFixedWidth());
    EXPECT_FALSE(f.IsBold());
    // Without a surface the identifier is given back to the space at once, but stays in use.
    EXPECT_EQ(f.Handle(), 0);
    EXPECT_NE(f.Entry()->LocalId(), 0);
    EXPECT_STREQ(f.ClassName(), "UI_Font");
}

TEST_F(FontTest, CharacterBoxUsesTheDivisor) {
    if (VerticalFontResolution() != 96)
        GTEST_SKIP() << "needs a 96 dpi display";
    // At 96 dpi, 12 * 96 / 72.24 = 15.95 truncates to 15, and 15 * 72.24 / 96 = 11.29 reads back
    // as 11 points.
    UI_Font f("Helv", 12, 0);
    ASSERT_NE(f.PlatformMetrics(), nullptr);
    EXPECT_EQ(f.PlatformMetrics()->lEmHeight, 15); // 16 with a divisor of 72
    EXPECT_EQ(f.PointSize(), 11);
}

TEST_F(FontTest, StylesAndFixedPitchFromTheMetrics) {
    // Bold, italic, underline and strike-out are requested as style bits. Fixed pitch is never
    // requested; it comes from the realised metrics, so Courier reports it and Helv does not.
    UI_Font courier("Courier", 10, UI_FontBold | UI_FontItalic);
    EXPECT_TRUE(courier.IsFixedWidth());
    EXPECT_TRUE(courier.IsBold());
    EXPECT_TRUE(courier.IsItalic());
    EXPECT_FALSE(courier.IsUnderlined());
    UI_Font marked("Helv", 10, UI_FontUnderline | UI_FontStrikeOut);
    EXPECT_TRUE(marked.IsUnderlined());
    EXPECT_TRUE(marked.IsStrikeOut());
    EXPECT_FALSE(marked.IsFixedWidth());
}

TEST_F(FontTest, LocalIdentifiersAreReused) {
    CL_IntegerSet& used = UI_Font::UsedFontIds();
    // Identifier 0 stays in the set at all times, so a font realised normally never receives it.
    EXPECT_TRUE(used.Includes(0));
    long first;
    {
        UI_Font a;
        first = a.Entry()->LocalId();
        EXPECT_TRUE(used.Includes(first));
    }
    // Destroying a font returns its identifier, and the next font takes the smallest free one,
    // which is the identifier just freed.
    EXPECT_FALSE(used.Includes(first));
    UI_Font b;
    EXPECT_EQ(b.Entry()->LocalId(), first);
}

TEST_F(FontTest, TooManyFontsWarnOnce) {
    std::vector<UI_Font*> fonts;
    // Fill every identifier up to 254.
    while (UI_Font::UsedFontIds().SmallestNonMember() <= 254)
        fonts.push_back(new UI_Font("Helv", 8, 0));
    {
        // Reports counts the warnings raised while it exists. With identifiers 1 to 254 taken, the
        // next font warns exactly once and falls back to identifier 0 with the default font's
        // metrics.
        Reports reports;
        UI_Font extra("Helv", 8, 0);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last(), "Font: GetFontHandle: Too many fonts requested.");
        EXPECT_EQ(extra.Entry()->LocalId(), 0);
        EXPECT_GT(extra.Height(), 0); // the default font's metrics
    }
    for (UI_Font* f : fonts)
        delete f;
    // Once every font is deleted, the smallest free identifier is 1 again, since 0 stays reserved.
    EXPECT_EQ(UI_Font::UsedFontIds().SmallestNonMember(), 1);
}

// SetTypeFace stores the name in lower case but compares the argument, as given, against the
// stored name. So "courier" matches and changes nothing, while "Courier" differs and changes
// again. Each change is approved first, which gives two approvals for two changes.
TEST_F(FontTest, TypeFaceSetterLowersAndComparesExactly) {
    UI_Font f;
    Watcher w;
    w.Guard(f, true);
    w.Watch(f);
    f.SetTypeFace("Courier");
    EXPECT_EQ(std::string(f.RequestedTypeFace().Text()), "courier");
    EXPECT_TRUE(f.IsFixedWidth());
    EXPECT_EQ(w.changes, 1);
    f.SetTypeFace("courier");
    EXPECT_EQ(w.changes, 1);
    f.SetTypeFace("Courier");
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(w.approvals, 2);
    // A null name becomes the empty string, which counts as a change. The empty name that follows
    // then matches, so the count stays at 3.
    f.SetTypeFace(nullptr);
    EXPECT_EQ(std::string(f.RequestedTypeFace().Text()), "");
    f.SetTypeFace("");
    EXPECT_EQ(w.changes, 3);
}

// Each setter asks for approval and notifies only when the value really changes, so setting bold
// on a bold font does neither.
TEST_F(FontTest, StyleSettersNotifyOnlyOnChange) {
    UI_Font f("Helv", 10, UI_FontBold);
    Watcher w;
    w.Guard(f, true);
    w.Watch(f);
    f.SetBold(true);
    EXPECT_EQ(w.approvals, 0);
    EXPECT_EQ(w.changes, 0);
    f.SetItalic(true);
    EXPECT_EQ(w.approvals, 1);
    EXPECT_EQ(w.changes, 1);
    EXPECT_TRUE(f.IsItalic());
    f.SetBold(false);
    EXPECT_FALSE(f.IsBold());
    f.SetUnderline(true);
    f.SetStrikeOut(true);
    f.SetPointSize(20);
    f.SetPointSize(20);
    // Italic, bold off, underline, strike-out and the first size of 20 make five changes. The
    // repeated size of 20 adds none.
    EXPECT_EQ(w.changes, 5);
    EXPECT_EQ(f.RequestedStyle(), UI_FontItalic | UI_FontUnderline | UI_FontStrikeOut);
    EXPECT_GT(f.Height(), UI_Font("Helv", 10, 0).Height());

    // A second watcher that refuses vetoes both changes, so the size and italic keep their values.
    Watcher refuse;
    refuse.Guard(f, false);
    f.SetPointSize(8);
    f.SetItalic(false);
    EXPECT_EQ(f.RequestedPointSize(), 20);
    EXPECT_TRUE(f.IsItalic());
}

TEST_F(FontTest, AssignmentFromDescription) {
    UI_Font f;
    Watcher w;
    w.Watch(f);
    UI_FontDesc d("Courier", 12, UI_FontBold, false);
    // Assigning a description copies face, size and style. It notifies every time, even when the
    // same description is assigned twice.
    f = d;
    EXPECT_EQ(std::string(f.RequestedTypeFace().Text()), "Courier");
    EXPECT_EQ(f.RequestedPointSize(), 12);
    EXPECT_TRUE(f.IsBold());
    f = d; // no equality shortcut
    EXPECT_EQ(w.changes, 2);
    // Assign with an object that is not a font description changes nothing and sends no
    // notification.
    f.Assign(CL_String("Helv"));
    EXPECT_EQ(w.changes, 2);
    f.Assign(UI_FontDesc("Helv", 9, 0, true));
    EXPECT_EQ(f.RequestedPointSize(), 9);
    EXPECT_EQ(w.changes, 3);
    Reports reports;
    CL_Object& general = f;
    general = d; // not this class's operation: the not-implemented warning
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(f.RequestedPointSize(), 9);
}

// A copy takes the requested face, size and style, but it realises its own entry with its own
// local identifier.
TEST_F(FontTest, CopyKeepsRequestNotHandle) {
    UI_Font f("Tms Rmn", 14, UI_FontItalic);
    UI_Font copy(f);
    EXPECT_EQ(std::string(copy.RequestedTypeFace().Text()), "Tms Rmn");
    EXPECT_EQ(copy.RequestedPointSize(), 14);
    EXPECT_EQ(copy.RequestedStyle(), UI_FontItalic);
    EXPECT_NE(copy.Entry(), f.Entry());
    EXPECT_NE(copy.Entry()->LocalId(), f.Entry()->LocalId());
}

// Without a surface, widths are measured in the desktop's space and not in the font's face. An
// 8-point font and a 30-point bold font therefore give the same width for "Hello", and the empty
// string measures 0.
TEST_F(FontTest, WidthWithoutSurfaceUsesTheDesktopSpace) {
    UI_Font small("Helv", 8, 0);
    UI_Font large("Courier", 30, UI_FontBold);
    EXPECT_GT(small.TextWidth("Hello"), 0);
    EXPECT_EQ(small.TextWidth("Hello"), large.TextWidth("Hello"));
    EXPECT_EQ(small.TextWidth(""), 0);
}

// A font built on a surface selects its handle as the surface's character set. Setting a new size
// selects the new handle again. Its TextWidth equals the surface's width narrowed to short.
TEST_F(SurfaceTest, FontOnASurfaceMeasuresAndDrawsInItsFace) {
    UI_Font f(surface);
    long plain = surface->TextWidth("Hello");
    EXPECT_NE(f.Handle(), 0);
    EXPECT_EQ(GpiQueryCharSet(hps), f.Handle());
    EXPECT_EQ(f.TextWidth("Hello"), static_cast<short>(plain));
    f.SetPointSize(30);
    EXPECT_EQ(GpiQueryCharSet(hps), f.Handle());
    EXPECT_GT(surface->TextWidth("Hello"), plain);
    EXPECT_EQ(f.TextWidth("Hello"), static_cast<short>(surface->TextWidth("Hello")));
    // Unbinds the font from the surface before the test ends.
    f.SetSurface(nullptr);
}

// A copy of a bound font is not bound. Resizing it leaves the original's selected character set
// and the surface's widths unchanged.
TEST_F(SurfaceTest, CopyOfABoundFontLeavesTheOriginalsSpace) {
    UI_Font f(surface);
    long selected = GpiQueryCharSet(hps);
    long width = surface->TextWidth("Hello");
    UI_Font copy(f);
    EXPECT_EQ(copy.Surface(), nullptr);
    copy.SetPointSize(40);
    EXPECT_EQ(GpiQueryCharSet(hps), selected);
    EXPECT_EQ(surface->TextWidth("Hello"), width);
    f.SetSurface(nullptr);
}

TEST(FontDesc, TextComparisonAndAssignment) {
    // Style 5 prints as "italic bold", and 2 | 8 prints as "underlined strikeout". A scalable
    // description prints "scalable" in place of the point size.
    UI_FontDesc d("Courier", 10, 5, false);
    EXPECT_EQ(Text(d), "'Courier' 10 points italic bold");
    UI_FontDesc s("Courier", 10, 5, true);
    EXPECT_EQ(Text(s), "'Courier' scalable italic bold");
    EXPECT_EQ(Text(UI_FontDesc("X", 1, 2 | 8, false)), "'X' 1 points underlined strikeout");
    // A fixed size orders before scalable, a smaller size before a larger one, and a larger style
    // after a smaller one. Against Helv the face name decides despite the smaller size. A plain
    // string compares as greater, which gives -1.
    EXPECT_EQ(d.Compare(s), -1);
    EXPECT_EQ(s.Compare(d), 1);
    EXPECT_EQ(d.Compare(UI_FontDesc("Courier", 11, 0, false)), -1);
    EXPECT_EQ(d.Compare(UI_FontDesc("Courier", 10, 4, false)), 1);
    EXPECT_EQ(d.Compare(CL_String("Courier")), -1);
    EXPECT_LT(d.Compare(UI_FontDesc("Helv", 1, 0, false)), 0);

    UI_FontDesc copy;
    copy = s;
    EXPECT_EQ(copy.Compare(s), 0);
    EXPECT_TRUE(copy.IsScalable());
    CL_Object& general = copy;
    // Assigning a non-description through the base reference leaves the copy unchanged.
    general = CL_String("nothing");
    EXPECT_EQ(copy.Compare(s), 0);
    EXPECT_STREQ(copy.ClassName(), "UI_FontDesc");
    // Relational operators stay identity-based.
    EXPECT_FALSE(static_cast<const CL_Object&>(copy) == s);
}

TEST_F(FontTest, AvailableFontsSortedAndRebuilt) {
    // The list is sorted and includes Helv. Asking again gives the same length, so the entries are
    // not added a second time.
    CL_Sequence<UI_FontDesc>& list = UI_Font::AvailableFonts();
    long n = list.Length();
    ASSERT_GT(n, 0);
    EXPECT_TRUE(list.IsSorted());
    bool helv = false;
    for (long i = 0; i < n; i++)
        helv = helv || std::string(list[i].TypeFace().Text()) == "Helv";
    EXPECT_TRUE(helv);
    EXPECT_EQ(UI_Font::AvailableFonts().Length(), n);
}

// The display surface of a visual object's window: its presentation space in RGB mode, the
// fresh pen and brush, the drawing modes, the owner's shape as drawing area and the owner's font
// kept selected through the change protocol.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/ui/ui_fixture.h"
#include "ui/color.h"
#include "ui/composite.h"
#include "ui/font.h"
#include "ui/surface.h"
#include "ui/vobject.h"

namespace {

class DisplaySurfaceTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (HasFatalFailure())
            return;
        window = new UI_CompositeVObject(nullptr, UI_Rectangle(40, 50, 200, 100), 1);
        app->SetMainWindow(window);
        Pump();
        ASSERT_NE(window->ViewHandle(), 0u);
        reader = WinGetPS(window->ViewHandle());
        ASSERT_NE(reader, 0u);
    }
    void TearDown() override {
        if (reader != 0)
            WinReleasePS(reader);
        UiTest::TearDown();
    }

    // The pixel at library (x, y) of the window, measured against the surface's drawing area.
    uint32_t At(UI_DrawingSurface& s, long x, long y) {
        POINTL p{static_cast<LONG>(x), static_cast<LONG>(s.DrawingArea().Height() - 1 - y)};
        return static_cast<uint32_t>(GpiQueryPel(reader, &p)) & 0xFFFFFFu;
    }

    UI_CompositeVObject* window = nullptr;
    HPS reader = 0;
};

} // namespace

TEST_F(DisplaySurfaceTest, FreshSurface) {
    UI_DrawingSurface& s = window->DrawingSurface();
    auto* d = dynamic_cast<UI_DisplaySurface*>(&s);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(s.ClassName(), "UI_DisplaySurface");
    EXPECT_EQ(d->Owner(), window);
    EXPECT_EQ(d->Mode(), 3);
    EXPECT_TRUE(s.Brush()->IsHollow());
    EXPECT_TRUE(s.Brush()->Color() == UI_Color(UI_White));
    EXPECT_TRUE(s.Pen()->Color() == UI_Color(UI_Black));
    EXPECT_EQ(s.Pen()->Width(), 1);
    EXPECT_EQ(s.Pen()->Style(), UI_LineSolid);
    EXPECT_TRUE(s.DrawingArea() == window->Shape());
    EXPECT_EQ(s.HorizontalDensity(), 0.0);
    EXPECT_EQ(&window->DrawingSurface(), &s); // made once and kept
}

TEST_F(DisplaySurfaceTest, DrawsIntoTheOwnersWindow) {
    UI_DrawingSurface& s = window->DrawingSurface();
    s.ColorDrawingArea(UI_Color(UI_White));
    // A fresh surface's brush is hollow: a fill alone draws nothing; the outline is black.
    s.DrawRectangle(UI_Rectangle(10, 20, 30, 5), UI_Filled);
    EXPECT_EQ(At(s, 20, 22), 0xFFFFFFu);
    s.DrawRectangle(UI_Rectangle(10, 20, 30, 5), UI_Filled | UI_Outline);
    EXPECT_EQ(At(s, 10, 20), 0x000000u);
    EXPECT_EQ(At(s, 39, 24), 0x000000u);
    EXPECT_EQ(At(s, 20, 22), 0xFFFFFFu);
    EXPECT_EQ(At(s, 40, 24), 0xFFFFFFu);
}

TEST_F(DisplaySurfaceTest, ModesAndInvalidModes) {
    auto& d = dynamic_cast<UI_DisplaySurface&>(window->DrawingSurface());
    d.Mode(6);
    EXPECT_EQ(d.Mode(), 6);
    EXPECT_EQ(GpiQueryMix(d.PresentationSpace()), FM_XOR);
    Warnings().clear();
    d.Mode(16);
    d.Mode(-1);
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[0], "UI_DisplaySurface::Mode: invalid parameter 16");
    EXPECT_EQ(Warnings()[1], "UI_DisplaySurface::Mode: invalid parameter -1");
    EXPECT_EQ(d.Mode(), 6);

    // XOR drawing twice leaves the window as it was.
    d.Mode(3);
    d.ColorDrawingArea(UI_Color(UI_White));
    d.Pen()->SetColor(UI_Color(UI_Red));
    d.Mode(6);
    d.DrawRectangle(UI_Rectangle(5, 5, 10, 10), UI_Outline);
    EXPECT_EQ(At(d, 5, 5), 0x00FFFFu);
    d.DrawRectangle(UI_Rectangle(5, 5, 10, 10), UI_Outline);
    EXPECT_EQ(At(d, 5, 5), 0xFFFFFFu);
}

TEST_F(DisplaySurfaceTest, OwnersFontIsSelectedAndFollowed) {
    UI_Font& f = window->Font();
    auto& d = dynamic_cast<UI_DisplaySurface&>(window->DrawingSurface());
    EXPECT_EQ(f.Surface(), &d);
    EXPECT_NE(f.Handle(), 0);
    EXPECT_EQ(GpiQueryCharSet(d.PresentationSpace()), f.Handle());
    long before = d.TextWidth("Hello");
    f.SetPointSize(30);
    EXPECT_EQ(GpiQueryCharSet(d.PresentationSpace()), f.Handle());
    EXPECT_GT(d.TextWidth("Hello"), before);
    EXPECT_EQ(d.Font(), &f);
}

TEST_F(DisplaySurfaceTest, ReleasingTheSurfaceLetsGoOfTheFont) {
    UI_Font& f = window->Font();
    window->DrawingSurface();
    EXPECT_NE(f.Surface(), nullptr);
    window->ReleaseDrawingSurface();
    EXPECT_EQ(f.Surface(), nullptr);
    f.SetPointSize(20); // no surface left to reach
    EXPECT_EQ(f.Handle(), 0);
}

// The headless display: composition of surfaces, presenting, events and the clock, selection
// from the environment.

#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gpi/ps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kova::pm;
using namespace kova::pm::display;

// A solid picture in the core's surface layout (row 0 on top).
struct Buffer {
    // pixels holds w*h values, row 0 on top. surface points into this vector with a stride of w.
    // Copying a Buffer would leave the copy's surface pointing at the original pixels.
    std::vector<uint32_t> pixels;
    WindowSurface surface;
    Buffer(LONG w, LONG h, uint32_t colour) : pixels(static_cast<size_t>(w * h), colour) {
        surface = {pixels.data(), w, h, w};
    }
    void Set(LONG x, LONG y, uint32_t colour) {
        // y counts upwards, so the row is flipped. With height 3, y 0 maps to row 2, which is
        // index 2*stride+x.
        pixels[static_cast<size_t>((surface.height - 1 - y) * surface.stride + x)] = colour;
    }
};

void PresentAll(HeadlessBackend& b, SurfaceId id, Buffer& buf) {
    // Presents the whole picture, from 0,0 up to its width and height.
    b.Present(id, buf.surface, RECTL{0, 0, buf.surface.width, buf.surface.height});
}

class HeadlessTest : public ::testing::Test {
protected:
    // The screen is 40 by 30 at 96 dpi. The true flag selects the virtual clock, as the real-clock
    // test shows with false.
    HeadlessBackend b{SIZEL{40, 30}, 96, true};

    // Each call captures the whole screen afresh and checks its size before reading one pixel.
    uint32_t ScreenAt(LONG x, LONG y) {
        Picture p;
        EXPECT_TRUE(b.CaptureScreen(p));
        EXPECT_EQ(p.width, 40);
        EXPECT_EQ(p.height, 30);
        return p.At(x, y);
    }
};

// The core composes straight into a surface's own picture and presents it without a copy.
TEST_F(HeadlessTest, OffersEachSurfacesOwnPictureToPresentInPlace) {
    // The rectangle runs from 2,3 to 12,9, so the surface picture is 10 wide and 6 high.
    const SurfaceId id = b.CreateSurface(SurfaceKind::Frame, {2, 3, 12, 9});
    b.ShowSurface(id);
    WindowSurface pic = b.SurfacePicture(id);
    ASSERT_NE(pic.pixels, nullptr);
    EXPECT_EQ(pic.width, 10);
    EXPECT_EQ(pic.height, 6);
    // (5 - y) turns the upward y into the row-0-on-top layout. Columns 0 to 4 are green and
    // columns 5 to 9 are blue.
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 10; ++x)
            pic.pixels[(5 - y) * pic.stride + x] = x < 5 ? 0x00FF00u : 0x0000FFu;
    b.Present(id, pic, RECTL{0, 0, 10, 6});
    // The surface's bottom-left pixel lands on screen 2,3. Screen 11,8 is surface pixel 9,5, which
    // is blue.
    EXPECT_EQ(ScreenAt(2, 3), 0x00FF00u);
    EXPECT_EQ(ScreenAt(11, 8), 0x0000FFu);
    b.ResizeSurface(id, 4, 4);
    // After the resize the picture is fetched again; the one fetched before describes the old
    // size.
    pic = b.SurfacePicture(id);
    EXPECT_EQ(pic.width, 4);
    EXPECT_EQ(pic.height, 4);
    const SurfaceId desk = b.CreateSurface(SurfaceKind::Desktop, {0, 0, 40, 30});
    // Desktop surfaces and unknown ids offer no picture of their own.
    EXPECT_EQ(b.SurfacePicture(desk).pixels, nullptr);
    EXPECT_EQ(b.SurfacePicture(9999).pixels, nullptr);
    EXPECT_TRUE(b.ShowsDesktop());
}

TEST_F(HeadlessTest, ComposesVisibleSurfacesInZOrder) {
    const SurfaceId a = b.CreateSurface(SurfaceKind::Frame, {0, 0, 10, 10});
    const SurfaceId c = b.CreateSurface(SurfaceKind::Frame, {5, 5, 15, 15});
    Buffer red(10, 10, 0xFF0000), blue(10, 10, 0x0000FF);
    PresentAll(b, a, red);
    PresentAll(b, c, blue);

    // Created hidden.
    EXPECT_EQ(ScreenAt(2, 2), HeadlessBackend::kBackground);
    b.ShowSurface(a);
    b.ShowSurface(c);
    EXPECT_EQ(ScreenAt(2, 2), 0xFF0000u);
    // Where a and c overlap, c shows, because it was created later and stacks on top.
    EXPECT_EQ(ScreenAt(7, 7), 0x0000FFu); // c was created later: on top
    EXPECT_EQ(ScreenAt(12, 12), 0x0000FFu);
    EXPECT_EQ(ScreenAt(20, 20), HeadlessBackend::kBackground);

    // Raising a puts it above c in the overlap, and lowering it puts it back below.
    b.RaiseSurface(a);
    EXPECT_EQ(ScreenAt(7, 7), 0xFF0000u);
    b.LowerSurface(a);
    EXPECT_EQ(ScreenAt(7, 7), 0x0000FFu);
    b.HideSurface(c);
    EXPECT_EQ(ScreenAt(7, 7), 0xFF0000u);
    b.ShowSurface(c);
    // Moving c to 30,0 takes it out of the overlap, so 7,7 shows a again.
    b.MoveSurface(c, 30, 0);
    EXPECT_EQ(ScreenAt(7, 7), 0xFF0000u);
    EXPECT_EQ(ScreenAt(30, 0), 0x0000FFu);
    EXPECT_EQ(ScreenAt(39, 9), 0x0000FFu); // partly off screen: clipped, no fault
    // Destroying a removes it from the screen and from lookup.
    b.DestroySurface(a);
    EXPECT_EQ(ScreenAt(2, 2), HeadlessBackend::kBackground);
    EXPECT_EQ(b.FindSurface(a), nullptr);
}

// The desktop surface stays at the bottom even after it is raised and the frame is lowered.
// StackingOrder lists surfaces from the bottom up.
TEST_F(HeadlessTest, DesktopSurfaceStaysBelowEverything) {
    const SurfaceId frame = b.CreateSurface(SurfaceKind::Frame, {0, 0, 10, 10});
    const SurfaceId desk = b.CreateSurface(SurfaceKind::Desktop, {0, 0, 40, 30});
    Buffer grey(40, 30, 0x808080), green(10, 10, 0x00FF00);
    PresentAll(b, desk, grey);
    PresentAll(b, frame, green);
    b.ShowSurface(desk);
    b.ShowSurface(frame);
    b.RaiseSurface(desk);
    b.LowerSurface(frame);
    EXPECT_EQ(ScreenAt(1, 1), 0x00FF00u);
    EXPECT_EQ(ScreenAt(20, 20), 0x808080u);
    EXPECT_EQ(b.StackingOrder(), (std::vector<SurfaceId>{desk, frame}));
}

TEST_F(HeadlessTest, PresentCopiesOnlyTheAreaWithYUpwards) {
    // This is a 4 by 3 surface with its bottom-left corner at screen 10,10.
    const SurfaceId s = b.CreateSurface(SurfaceKind::Unmanaged, {10, 10, 14, 13});
    b.ShowSurface(s);
    Buffer buf(4, 3, 0x111111);
    buf.Set(0, 0, 0xABCDEF); // bottom-left pixel
    buf.Set(3, 2, 0x123456); // top-right pixel
    // The area 0,0 to 1,1 copies just the bottom-left pixel. The rest of the surface is still
    // black, not the background colour.
    b.Present(s, buf.surface, {0, 0, 1, 1});
    EXPECT_EQ(ScreenAt(10, 10), 0xABCDEFu);
    EXPECT_EQ(ScreenAt(13, 12), 0u); // not presented yet: black
    // An area beyond the surface and the picture is clipped.
    b.Present(s, buf.surface, {2, 1, 100, 100});
    EXPECT_EQ(ScreenAt(13, 12), 0x123456u);
    EXPECT_EQ(ScreenAt(12, 11), 0x111111u);
    EXPECT_EQ(ScreenAt(11, 11), 0u);
    // Alpha bits of the caller's buffer never reach the screen.
    Buffer alpha(4, 3, 0xFF00FF00);
    // 0xFF00FF00 shows as 0x00FF00 because the top byte is dropped.
    b.Present(s, alpha.surface, {0, 0, 4, 3});
    EXPECT_EQ(ScreenAt(11, 11), 0x00FF00u);
    // A picture smaller than the surface, an empty area and unknown ids are harmless.
    Buffer small(1, 1, 0x0000FF);
    // A 1 by 1 picture over a 4 by 3 area copies only the pixel it has. Screen 11,10 keeps the
    // green from the previous present.
    b.Present(s, small.surface, {0, 0, 4, 3});
    EXPECT_EQ(ScreenAt(10, 10), 0x0000FFu);
    EXPECT_EQ(ScreenAt(11, 10), 0x00FF00u);
    // An inverted area copies nothing. The calls with id 999 only have to return without effect.
    b.Present(s, buf.surface, {3, 3, 1, 1});
    b.Present(999, buf.surface, {0, 0, 4, 3});
    b.MoveSurface(999, 1, 1);
    b.ResizeSurface(999, 1, 1);
    b.RaiseSurface(999);
    b.SetTitle(999, "x");
    b.DestroySurface(999);
}

// The resize to 5 by 2 keeps the pixels anchored at the bottom-left. The red corner and row 1
// survive, and the new column 4 is black. Row 2, with the green corner, is cut, so 2,2 shows the
// background.
TEST_F(HeadlessTest, ResizeKeepsTheBottomLeftPixels) {
    const SurfaceId s = b.CreateSurface(SurfaceKind::Frame, {0, 0, 3, 3});
    b.ShowSurface(s);
    Buffer buf(3, 3, 0x222222);
    buf.Set(0, 0, 0xAA0000);
    buf.Set(2, 2, 0x00AA00);
    PresentAll(b, s, buf);
    b.ResizeSurface(s, 5, 2);
    const auto* st = b.FindSurface(s);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->rect.xRight, 5);
    EXPECT_EQ(st->rect.yTop, 2);
    EXPECT_EQ(ScreenAt(0, 0), 0xAA0000u);
    EXPECT_EQ(ScreenAt(2, 1), 0x222222u);
    EXPECT_EQ(ScreenAt(4, 1), 0u);
    EXPECT_EQ(ScreenAt(2, 2), HeadlessBackend::kBackground);
    // A negative width is clamped to an empty surface, which shows nothing.
    b.ResizeSurface(s, -5, 0); // clamped to empty
    EXPECT_EQ(ScreenAt(0, 0), HeadlessBackend::kBackground);
    b.SetTitle(s, "Title");
    EXPECT_EQ(b.FindSurface(s)->title, "Title");
}

// The first event is stamped at clock 0. After the clock advances by 25, the second is stamped 25.
// Injecting the button press also sets the pointer position to 3,4.
TEST_F(HeadlessTest, EventsComeInOrderStampedWithTheClock) {
    Event e;
    e.type = EventType::ButtonPressed;
    e.pos = {3, 4};
    e.button = 2;
    b.Inject(e);
    ASSERT_TRUE(b.AdvanceClock(25));
    e.type = EventType::KeyPressed;
    e.key = 0;
    std::snprintf(e.text, sizeof e.text, "a");
    b.Inject(e);
    EXPECT_EQ(b.PointerPosition().x, 3);

    Event out;
    // A queued event is returned at once, even with no deadline.
    ASSERT_EQ(b.WaitEvent(out, kNoDeadline), WaitResult::Event);
    EXPECT_EQ(out.type, EventType::ButtonPressed);
    EXPECT_EQ(out.button, 2);
    EXPECT_EQ(out.time, 0u);
    ASSERT_TRUE(b.PollEvent(out));
    EXPECT_EQ(out.type, EventType::KeyPressed);
    EXPECT_STREQ(out.text, "a");
    EXPECT_EQ(out.time, 25u);
    EXPECT_FALSE(b.PollEvent(out));
}

// With no event and no idle hook, the virtual clock jumps straight to the deadline: 0 to 500. It
// does not wait in real time.
TEST_F(HeadlessTest, VirtualClockJumpsToTheDeadlineAndNeverHangs) {
    Event out;
    EXPECT_EQ(b.Now(), 0u);
    EXPECT_EQ(b.WaitEvent(out, 500), WaitResult::Wakeup);
    EXPECT_EQ(b.Now(), 500u);
    // A deadline already past wakes at once without moving the clock.
    EXPECT_EQ(b.WaitEvent(out, 100), WaitResult::Wakeup);
    EXPECT_EQ(b.Now(), 500u);
    // Nothing can come and nothing is due: the caller must end its loop.
    EXPECT_EQ(b.WaitEvent(out, kNoDeadline), WaitResult::Idle);
    EXPECT_EQ(b.Now(), 500u);
}

// The hook is called once per wait, with that wait's deadline. On the first call it injects an
// event, which is returned with the clock still at 0. Acted without input gives Wakeup, clock 0.
// Nothing lets the clock jump to 1000. End gives Idle, so four calls record deadlines 1000, 1000,
// 1000 and 2000.
TEST_F(HeadlessTest, IdleHookFeedsInputBeforeTheClockMoves) {
    std::vector<uint64_t> deadlines;
    int calls = 0;
    b.SetIdleHook([&](uint64_t deadline) {
        deadlines.push_back(deadline);
        ++calls;
        if (calls == 1) {
            Event e;
            e.type = EventType::PointerMoved;
            e.pos = {1, 2};
            b.Inject(e);
            return IdleAnswer::Acted;
        }
        if (calls == 2)
            return IdleAnswer::Acted; // acted without input (a check): re-examine
        if (calls == 3)
            return IdleAnswer::Nothing;
        return IdleAnswer::End;
    });
    Event out;
    EXPECT_EQ(b.WaitEvent(out, 1000), WaitResult::Event);
    EXPECT_EQ(out.type, EventType::PointerMoved);
    EXPECT_EQ(b.Now(), 0u);
    EXPECT_EQ(b.WaitEvent(out, 1000), WaitResult::Wakeup);
    EXPECT_EQ(b.Now(), 0u);
    EXPECT_EQ(b.WaitEvent(out, 1000), WaitResult::Wakeup);
    EXPECT_EQ(b.Now(), 1000u);
    EXPECT_EQ(b.WaitEvent(out, 2000), WaitResult::Idle);
    // Once ended, later waits end too, without asking the hook again; injected events still
    // come first.
    EXPECT_EQ(b.WaitEvent(out, 3000), WaitResult::Idle);
    EXPECT_EQ(calls, 4);
    b.Inject(Event{});
    EXPECT_EQ(b.WaitEvent(out, 3000), WaitResult::Event);
    EXPECT_EQ(deadlines, (std::vector<uint64_t>{1000, 1000, 1000, 2000}));
}

// With the real clock, AdvanceClock is refused and the wait actually sleeps until the deadline.
// With no deadline and no events it returns Idle instead of blocking.
TEST(HeadlessRealClock, SleepsUntilTheDeadline) {
    HeadlessBackend b(SIZEL{10, 10}, 96, false);
    EXPECT_FALSE(b.IsVirtualClock());
    EXPECT_FALSE(b.AdvanceClock(10));
    Event out;
    const uint64_t deadline = b.Now() + 20;
    EXPECT_EQ(b.WaitEvent(out, deadline), WaitResult::Wakeup);
    EXPECT_GE(b.Now(), deadline);
    EXPECT_EQ(b.WaitEvent(out, kNoDeadline), WaitResult::Idle);
}

// Each beep is logged with its frequency and duration until the log is cleared.
TEST_F(HeadlessTest, BeepsAndPointerShapeAreRecorded) {
    b.Beep(440, 110);
    b.Beep(100, 10);
    ASSERT_EQ(b.BeepLog().size(), 2u);
    EXPECT_EQ(b.BeepLog()[0].frequency, 440u);
    EXPECT_EQ(b.BeepLog()[1].duration, 10u);
    b.ClearBeepLog();
    EXPECT_TRUE(b.BeepLog().empty());
    b.SetPointerShape(3);
    EXPECT_EQ(b.PointerShape(), 3u);
    EXPECT_EQ(b.Resolution(), 96);
    EXPECT_STREQ(b.Name(), "headless");
}

// Sets environment variables for one scope and restores them afterwards.
class ScopedEnv {
public:
    // The old value is copied into a std::string because a later setenv may invalidate the pointer
    // getenv returned. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was unset before.
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty when the variable was unset before this scope.
    std::optional<std::string> old_;
};

// Each case gives the five variables, with null meaning unset, and either the options expected or
// a piece of the error text. With nothing set, the result is x11 at 1024 by 768, 96 dpi and the
// real clock. Headless with a script but no clock choice uses the virtual clock.
TEST(DisplaySelection, ReadsTheEnvironment) {
    struct Case {
        const char* display;
        const char* screen;
        const char* dpi;
        const char* clock;
        const char* script;
        bool ok;
        const char* kind;
        LONG w, h, d;
        bool virtualClock;
        const char* errorPart;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, true, "x11", 1024, 768, 96, false, ""},
        {"headless", "800x600", "120", "virtual", nullptr, true, "headless", 800, 600, 120, true,
         ""},
        {"headless", nullptr, nullptr, nullptr, "tour.txt", true, "headless", 1024, 768, 96, true,
         ""},
        {"headless", nullptr, nullptr, "real", "tour.txt", true, "headless", 1024, 768, 96, false,
         ""},
        {"wayland", nullptr, nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "KOVA_DISPLAY=headless"},
        {"headless", "800", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false, "KOVA_SCREEN"},
        {"headless", "0x600", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false, "KOVA_SCREEN"},
        {"headless", "800x600x", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "KOVA_SCREEN"},
        {"headless", nullptr, "ninety", nullptr, nullptr, false, "", 0, 0, 0, false, "KOVA_DPI"},
        {"headless", nullptr, nullptr, "fast", nullptr, false, "", 0, 0, 0, false, "KOVA_CLOCK"},
        // The bounds, and values past them: the message names the accepted range.
        {"headless", "1x1", "10", nullptr, nullptr, true, "headless", 1, 1, 10, false, ""},
        {"headless", "16384x16384", "2400", nullptr, nullptr, true, "headless", 16384, 16384, 2400,
         false, ""},
        {"headless", "0x0", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "KOVA_SCREEN=0x0 is not a screen size: write WIDTHxHEIGHT from 1x1 to 16384x16384"},
        {"headless", "16385x768", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "from 1x1 to 16384x16384"},
        {"headless", "-5x-5", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "from 1x1 to 16384x16384"},
        {"headless", "99999x99999", nullptr, nullptr, nullptr, false, "", 0, 0, 0, false,
         "from 1x1 to 16384x16384"},
        {"headless", nullptr, "9", nullptr, nullptr, false, "", 0, 0, 0, false,
         "KOVA_DPI=9 is not a resolution: write dots per inch from 10 to 2400"},
        {"headless", nullptr, "2401", nullptr, nullptr, false, "", 0, 0, 0, false,
         "from 10 to 2400"},
        {"headless", nullptr, "-1", nullptr, nullptr, false, "", 0, 0, 0, false, "from 10 to 2400"},
        {"headless", nullptr, "99999999999999", nullptr, nullptr, false, "", 0, 0, 0, false,
         "from 10 to 2400"},
    };
    // The five scoped variables are set or unset for this case and restored when the iteration
    // ends, so no case leaks into the next.
    for (const Case& c : cases) {
        ScopedEnv e1("KOVA_DISPLAY", c.display), e2("KOVA_SCREEN", c.screen), e3("KOVA_DPI", c.dpi),
            e4("KOVA_CLOCK", c.clock), e5("KOVA_SCRIPT", c.script);
        DisplayOptions o;
        std::string error;
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " + (c.screen ? c.screen : "-") +
                     " " + (c.dpi ? c.dpi : "-"));
        ASSERT_EQ(DisplayOptionsFromEnvironment(o, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.kind, c.kind);
            EXPECT_EQ(o.screen.cx, c.w);
            EXPECT_EQ(o.screen.cy, c.h);
            EXPECT_EQ(o.dpi, c.d);
            EXPECT_EQ(o.virtualClock, c.virtualClock);
        } else {
            // On failure only a substring of the message is checked.
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

// Skipped when a display is already open, since then the open display decides. Values out of the
// range 10 to 2400, or not a plain number, fall back to 96.
TEST(DisplaySelection, ResolutionBeforeADisplayIsOpenIsTheOneItWouldOpenWith) {
    if (ActiveDisplay())
        GTEST_SKIP() << "a display is open in this process";
    // A value the display refuses stands for no value.
    const std::pair<const char*, LONG> cases[] = {
        {nullptr, 96}, {"120", 120}, {"2400", 2400}, {"5000", 96}, {"120dpi", 96}, {"0", 96},
    };
    for (const auto& [dpi, expected] : cases) {
        ScopedEnv e("KOVA_DPI", dpi);
        EXPECT_EQ(DeviceDpi(), expected) << (dpi ? dpi : "unset");
    }
}

TEST(DisplaySelection, UnavailableX11NamesTheHeadlessDisplay) {
    if (ActiveDisplay())
        GTEST_SKIP() << "a display is open in this process";
    // DISPLAY is unset so that opening X11 fails.
    ScopedEnv e1("KOVA_DISPLAY", "x11"), e2("KOVA_SCRIPT", nullptr), e3("DISPLAY", nullptr);
    std::string error;
    // The hint must appear both in the returned error and in what is printed to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenDisplay(&error), nullptr);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("KOVA_DISPLAY=headless"), std::string::npos) << error;
    EXPECT_NE(printed.find("KOVA_DISPLAY=headless"), std::string::npos) << printed;
    EXPECT_EQ(ActiveDisplay(), nullptr);
}

// A second OpenDisplay returns the backend already open. CloseDisplay leaves no active display.
TEST(DisplaySelection, OpensOneHeadlessDisplayPerProcess) {
    if (ActiveDisplay())
        GTEST_SKIP() << "a display is open in this process";
    ScopedEnv e1("KOVA_DISPLAY", "headless"), e2("KOVA_SCREEN", "320x200"),
        e3("KOVA_SCRIPT", nullptr), e4("KOVA_CLOCK", "virtual");
    Backend* first = OpenDisplay();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenDisplay(), first);
    EXPECT_EQ(ActiveDisplay(), first);
    EXPECT_EQ(first->ScreenSize().cx, 320);
    EXPECT_TRUE(first->IsVirtualClock());
    CloseDisplay();
    EXPECT_EQ(ActiveDisplay(), nullptr);
}

} // namespace

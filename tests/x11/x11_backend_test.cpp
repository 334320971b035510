// The X11 backend in process, on a private Xvfb: window properties, geometry in both
// coordinate systems, presenting pixels (with and without shared memory), input through the
// server with xdotool, close requests, outside moves, the clipboard and the idle wait.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "platform/display/x11/x11_backend.h"
#include "platform/pm_win.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

// Xlib's event names collide with the layer's event types.
#undef FocusIn
#undef FocusOut

using namespace kova::pm;
using namespace kova::pm::display;
using namespace kova::x11test;

namespace {

class X11BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(dpy, nullptr);
        backend = Open(true);
        ASSERT_NE(backend, nullptr);
        errors0 = X11Backend::ErrorCount();
    }
    // The backend's requests reach the server before the test's next question.
    void Sync() {
        XSync(backend->XDisplay(), False);
        XSync(dpy, False);
    }
    unsigned long NewErrors() const { return X11Backend::ErrorCount() - errors0; }
    void TearDown() override {
        backend.reset();
        if (dpy)
            XCloseDisplay(dpy);
        server.Stop();
    }

    std::unique_ptr<X11Backend> Open(bool shm) {
        X11Options o;
        o.displayName = server.Name().c_str();
        o.sharedMemory = shm;
        std::string error;
        auto b = X11Backend::Open(o, &error);
        EXPECT_NE(b, nullptr) << error;
        return b;
    }

    // Takes events until `match` accepts one (true) or the time runs out.
    bool WaitFor(X11Backend& b, const std::function<bool(const Event&)>& match,
                 int timeoutMs = 15000, Event* got = nullptr) {
        const uint64_t until = b.Now() + static_cast<uint64_t>(timeoutMs);
        while (b.Now() < until) {
            Event e;
            if (b.WaitEvent(e, until) == WaitResult::Event && match(e)) {
                if (got)
                    *got = e;
                return true;
            }
        }
        return false;
    }

    // A shown frame surface at (x, y) (bottom-left, y upwards), exposed and so viewable.
    SurfaceId ShownFrame(LONG x, LONG y, LONG cx, LONG cy) {
        const SurfaceId id =
            backend->CreateSurface(SurfaceKind::Frame, RECTL{x, y, x + cx, y + cy});
        backend->ShowSurface(id);
        EXPECT_TRUE(WaitFor(*backend, [&](const Event& e) {
            return e.type == EventType::Exposed && e.surface == id;
        }));
        return id;
    }

    std::pair<int, int> RootPosition(unsigned long w) {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        return {x, y};
    }

    std::string Property(unsigned long w, const char* name, Atom* type = nullptr) {
        Atom t = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1024, False,
                               AnyPropertyType, &t, &format, &n, &after, &data) == Success &&
            data) {
            // Xlib hands 32-bit items over as longs.
            const size_t item = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            out.assign(reinterpret_cast<char*>(data), n * item);
            XFree(data);
        }
        if (type)
            *type = t;
        return out;
    }

    Xvfb server;
    Display* dpy = nullptr;
    std::unique_ptr<X11Backend> backend;
    unsigned long errors0 = 0;
};

TEST(X11Open, NoServerGivesTheMessageNamingHeadless) {
    X11Options o;
    o.displayName = ":189.7"; // no such display
    std::string error;
    EXPECT_EQ(X11Backend::Open(o, &error), nullptr);
    EXPECT_NE(error.find("KOVA_DISPLAY=headless"), std::string::npos) << error;
    EXPECT_NE(error.find(":189.7"), std::string::npos) << error;
}

TEST_F(X11BackendTest, WindowsCarryTitleClassAndNoDecorationRequest) {
    EXPECT_EQ(backend->ScreenSize().cx, 1024);
    EXPECT_EQ(backend->ScreenSize().cy, 768);
    const SurfaceId frame = backend->CreateSurface(SurfaceKind::Frame, RECTL{10, 20, 210, 120});
    const SurfaceId menu = backend->CreateSurface(SurfaceKind::Unmanaged, RECTL{0, 0, 50, 40});
    const SurfaceId desk = backend->CreateSurface(SurfaceKind::Desktop, RECTL{0, 0, 1024, 768});
    EXPECT_EQ(backend->XWindowOf(desk), 0u); // the root stands for the desktop
    const unsigned long fw = backend->XWindowOf(frame);
    const unsigned long mw = backend->XWindowOf(menu);
    ASSERT_NE(fw, 0u);
    ASSERT_NE(mw, 0u);
    backend->SetTitle(frame, "Caf\x82 \x9c"); // code page 850: e acute, pound sign
    Sync();
    Atom type = None;
    EXPECT_EQ(Property(fw, "_NET_WM_NAME", &type), "Caf\xc3\xa9 \xc2\xa3");
    EXPECT_EQ(type, XInternAtom(dpy, "UTF8_STRING", False));
    EXPECT_EQ(Property(fw, "WM_NAME", &type), "Caf\xe9 \xa3"); // Latin-1
    EXPECT_EQ(type, XA_STRING);
    XClassHint cls{};
    ASSERT_TRUE(XGetClassHint(dpy, fw, &cls));
    EXPECT_STREQ(cls.res_name, program_invocation_short_name);
    EXPECT_EQ(cls.res_class[0], std::toupper(program_invocation_short_name[0]));
    XFree(cls.res_name);
    XFree(cls.res_class);
    const std::string motif = Property(fw, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5 * sizeof(long));
    const long* hints = reinterpret_cast<const long*>(motif.data());
    EXPECT_EQ(hints[0], 2); // decorations given...
    EXPECT_EQ(hints[2], 0); // ...and none wanted
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(dpy, fw, &protocols, &count));
    bool deleteWindow = false;
    for (int i = 0; i < count; ++i)
        deleteWindow |= protocols[i] == XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XFree(protocols);
    EXPECT_TRUE(deleteWindow);
    XWindowAttributes fa{}, ma{};
    XGetWindowAttributes(dpy, fw, &fa);
    XGetWindowAttributes(dpy, mw, &ma);
    EXPECT_FALSE(fa.override_redirect);
    EXPECT_TRUE(ma.override_redirect);
    // Layer (10, 20)-(210, 120), y upwards, is X (10, 768 - 120) with y downwards.
    EXPECT_EQ(RootPosition(fw), (std::pair<int, int>(10, 648)));
    EXPECT_EQ(fa.width, 200);
    EXPECT_EQ(fa.height, 100);
    EXPECT_EQ(fa.map_state, IsUnmapped); // surfaces start hidden
}

TEST_F(X11BackendTest, MovesAndResizesKeepTheBottomLeftCornerWithoutEchoes) {
    const SurfaceId id = ShownFrame(100, 100, 200, 150);
    const unsigned long w = backend->XWindowOf(id);
    backend->MoveSurface(id, 150, 50);
    backend->ResizeSurface(id, 300, 250);
    Sync();
    EXPECT_EQ(RootPosition(w), (std::pair<int, int>(150, 768 - 300)));
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 250);
    // The program's own moves come back from the server but are not reported as the system's.
    EXPECT_FALSE(WaitFor(
        *backend,
        [](const Event& e) {
            return e.type == EventType::SurfaceMoved || e.type == EventType::SurfaceResized;
        },
        500));
    // A move and resize by someone else (a window manager) is reported in layer terms.
    XMoveResizeWindow(dpy, w, 40, 60, 320, 200);
    XFlush(dpy);
    Event moved, sized;
    EXPECT_TRUE(WaitFor(
        *backend, [](const Event& e) { return e.type == EventType::SurfaceMoved; }, 15000, &moved));
    EXPECT_TRUE(WaitFor(
        *backend, [](const Event& e) { return e.type == EventType::SurfaceResized; }, 15000,
        &sized));
    EXPECT_EQ(moved.surface, id);
    EXPECT_EQ(moved.pos.x, 40);
    EXPECT_EQ(moved.pos.y, 768 - (60 + 200));
    EXPECT_EQ(sized.size.cx, 320);
    EXPECT_EQ(sized.size.cy, 200);
}

// Presenting: what the server shows is the picture, whatever the path and the picture's size.
class X11PresentTest : public X11BackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11PresentTest, PresentedPixelsReadBackUnchanged) {
    backend = Open(GetParam());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->UsesSharedMemory(), GetParam()); // Xvfb offers it
    const SurfaceId id = ShownFrame(50, 60, 64, 48);
    // A larger picture (only the overlap counts), with a stride wider than its width.
    const LONG pw = 80, ph = 50, stride = 96;
    std::vector<uint32_t> pixels(static_cast<size_t>(stride * ph));
    for (LONG r = 0; r < ph; ++r)
        for (LONG c = 0; c < pw; ++c)
            pixels[static_cast<size_t>(r * stride + c)] =
                static_cast<uint32_t>((c * 3) << 16 | (r * 5) << 8 | ((c ^ r) & 0xFF));
    WindowSurface pic{pixels.data(), pw, ph, stride};
    backend->Present(id, pic, RECTL{0, 0, 64, 48});
    // A second, partial present over a changed picture: only that area changes.
    for (auto& p : pixels)
        p ^= 0x00FFFFFFu;
    backend->Present(id, pic, RECTL{10, 5, 30, 20});
    Sync();
    Picture shown;
    ASSERT_TRUE(GrabWindow(dpy, backend->XWindowOf(id), shown));
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    long wrong = 0;
    for (LONG y = 0; y < 48; ++y)
        for (LONG x = 0; x < 64; ++x) {
            // Window coordinate (x, y) is picture row ph - 1 - y (bottom-left corners meet).
            uint32_t want = pixels[static_cast<size_t>((ph - 1 - y) * stride + x)];
            const bool second = x >= 10 && x < 30 && y >= 5 && y < 20;
            if (!second)
                want ^= 0x00FFFFFFu;
            wrong += shown.At(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
    Picture viaBackend;
    ASSERT_TRUE(backend->CaptureSurface(id, viaBackend));
    EXPECT_EQ(CountDifferences(viaBackend, shown), 0);
    // Presenting to a resized surface reallocates whatever the path keeps.
    backend->ResizeSurface(id, 70, 30);
    backend->Present(id, pic, RECTL{0, 0, 70, 30});
    Sync();
    ASSERT_TRUE(GrabWindow(dpy, backend->XWindowOf(id), shown));
    EXPECT_EQ(shown.At(69, 29), pixels[static_cast<size_t>((ph - 1 - 29) * stride + 69)]);
    EXPECT_EQ(NewErrors(), 0u);
}

// The shared image is offered to compose into; a put of the whole window answers the expose the
// server made before it, so a first frame needs one put, while a later expose still arrives.
TEST_P(X11PresentTest, OwnPictureAndExposesAWholePutAlreadyAnswered) {
    backend = Open(GetParam());
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->ShowsDesktop());
    const SurfaceId id = backend->CreateSurface(SurfaceKind::Frame, RECTL{40, 50, 104, 98});
    backend->ShowSurface(id);
    std::vector<uint32_t> own(64 * 48, 0x123456);
    WindowSurface pic = backend->SurfacePicture(id);
    if (GetParam()) {
        ASSERT_NE(pic.pixels, nullptr);
        ASSERT_EQ(pic.width, 64);
        ASSERT_EQ(pic.height, 48);
        for (LONG r = 0; r < 48; ++r)
            for (LONG c = 0; c < 64; ++c)
                pic.pixels[r * pic.stride + c] = 0x123456;
    } else {
        EXPECT_EQ(pic.pixels, nullptr); // nothing shared to draw into
        pic = WindowSurface{own.data(), 64, 48, 64};
    }
    backend->Present(id, pic, RECTL{0, 0, 64, 48});
    Sync();
    EXPECT_FALSE(WaitFor(
        *backend, [&](const Event& e) { return e.type == EventType::Exposed && e.surface == id; },
        500));
    Picture shown;
    ASSERT_TRUE(GrabWindow(dpy, backend->XWindowOf(id), shown));
    EXPECT_EQ(shown.At(0, 0), 0x123456u);
    EXPECT_EQ(shown.At(63, 47), 0x123456u);
    // Shown again with no put after it: the expose reaches the program.
    backend->HideSurface(id);
    backend->ShowSurface(id);
    EXPECT_TRUE(WaitFor(
        *backend, [&](const Event& e) { return e.type == EventType::Exposed && e.surface == id; }));
    EXPECT_EQ(NewErrors(), 0u);
}

// A window whose width is a multiple of 128 pixels draws into a shared image with longer rows (so
// its rows do not share cache sets); the server shows the window's columns of each row, never the
// spare ones.
TEST_F(X11BackendTest, SharedImageWithLongerRowsShowsOnlyTheWindowsColumns) {
    backend = Open(true);
    ASSERT_NE(backend, nullptr);
    const SurfaceId id = ShownFrame(50, 60, 128, 40);
    WindowSurface pic = backend->SurfacePicture(id);
    ASSERT_NE(pic.pixels, nullptr);
    ASSERT_EQ(pic.width, 128);
    ASSERT_EQ(pic.stride, BufferStride(128));
    ASSERT_GT(pic.stride, pic.width);
    auto colour = [](LONG c, LONG r) {
        return static_cast<uint32_t>((c * 2) << 16 | (r * 6) << 8 | ((c + r) & 0xFF));
    };
    for (LONG r = 0; r < pic.height; ++r)
        for (LONG c = 0; c < pic.stride; ++c)
            pic.pixels[r * pic.stride + c] = c < pic.width ? colour(c, r) : 0xFF00FFu;
    backend->Present(id, pic, RECTL{0, 0, 128, 40});
    Sync();
    Picture shown;
    ASSERT_TRUE(GrabWindow(dpy, backend->XWindowOf(id), shown));
    ASSERT_EQ(shown.width, 128);
    long wrong = 0;
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 128; ++x)
            wrong += shown.At(x, y) != colour(x, 39 - y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(NewErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, X11PresentTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "Socket"; });

TEST_F(X11BackendTest, PointerInputThroughTheServer) {
    const SurfaceId id = ShownFrame(100, 100, 300, 200);
    const int rootY = 768 - 1 - 150; // desktop y 150
    struct Case {
        const char* xbutton;
        EventType type;
        LONG button;
        LONG wheel;
    };
    const Case cases[] = {
        {"1", EventType::ButtonPressed, 1, 0}, {"3", EventType::ButtonPressed, 2, 0}, // right
        {"2", EventType::ButtonPressed, 3, 0},                                        // middle
        {"4", EventType::Wheel, 0, 1}, // away from the user
        {"5", EventType::Wheel, 0, -1},
    };
    ASSERT_TRUE(Xdotool({"mousemove", "200", std::to_string(rootY)}));
    Event e;
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::PointerMoved; }, 15000, &e));
    EXPECT_EQ(e.pos.x, 200);
    EXPECT_EQ(e.pos.y, 150);
    EXPECT_EQ(e.surface, id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xbutton);
        ASSERT_TRUE(Xdotool({"click", c.xbutton}));
        ASSERT_TRUE(WaitFor(
            *backend,
            [](const Event& ev) {
                return ev.type == EventType::ButtonPressed || ev.type == EventType::Wheel;
            },
            15000, &e));
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.wheel, c.wheel);
        EXPECT_EQ(e.pos.x, 200);
        EXPECT_EQ(e.pos.y, 150);
        if (c.type == EventType::ButtonPressed) {
            ASSERT_TRUE(WaitFor(
                *backend, [](const Event& ev) { return ev.type == EventType::ButtonReleased; },
                15000, &e));
            EXPECT_EQ(e.button, c.button);
        }
    }
    // Modifiers held during a click.
    ASSERT_TRUE(Xdotool({"keydown", "shift", "click", "1", "keyup", "shift"}));
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::ButtonPressed; }, 15000, &e));
    EXPECT_EQ(e.modifiers, kModShift);
}

TEST_F(X11BackendTest, KeysBecomeVirtualKeysAndCodePage850Text) {
    ShownFrame(100, 100, 300, 200);
    // Keys for letters the default keymap lacks, on spare keycodes, as a national layout has.
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    KeySym* map =
        XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    std::vector<int> spare;
    for (int code = maxCode; code >= minCode && spare.size() < 2; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k)
            empty &= map[(code - minCode) * perCode + k] == NoSymbol;
        if (empty)
            spare.push_back(code);
    }
    XFree(map);
    ASSERT_EQ(spare.size(), 2u);
    KeySym eacute = XK_eacute, sterling = XK_sterling;
    XChangeKeyboardMapping(dpy, spare[0], 1, &eacute, 1);
    XChangeKeyboardMapping(dpy, spare[1], 1, &sterling, 1);
    Sync();
    ASSERT_TRUE(Xdotool({"mousemove", "200", "500"}));
    struct Case {
        const char* xkey;
        ULONG vk;
        const char* text;
        ULONG modifiers;
    };
    const Case cases[] = {
        {"a", 0, "a", 0},
        {"shift+a", 0, "A", kModShift},
        {"ctrl+c", 0, "c", kModCtrl}, // the letter, not a control code
        {"alt+x", 0, "x", kModAlt},
        {"Tab", VK_TAB, "\t", 0},
        {"shift+Tab", VK_TAB, "\t", kModShift},
        {"Return", VK_NEWLINE, "\r", 0},
        {"KP_Enter", VK_ENTER, "\r", 0},
        {"BackSpace", VK_BACKSPACE, "\b", 0},
        {"Escape", VK_ESC, "\x1b", 0},
        {"space", VK_SPACE, " ", 0},
        {"Delete", VK_DELETE, "", 0},
        {"Left", VK_LEFT, "", 0},
        {"Next", VK_PAGEDOWN, "", 0},
        {"F5", VK_F5, "", 0},
        {"alt+F4", VK_F4, "", kModAlt},
        {"eacute", 0, "\x82", 0},
        {"sterling", 0, "\x9c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xkey);
        ASSERT_TRUE(Xdotool({"key", c.xkey}));
        Event e;
        // Modifier keys arrive as key presses of their own first.
        ASSERT_TRUE(WaitFor(
            *backend,
            [](const Event& ev) {
                return ev.type == EventType::KeyPressed && ev.key != VK_SHIFT &&
                       ev.key != VK_CTRL && ev.key != VK_ALT;
            },
            15000, &e));
        EXPECT_EQ(e.key, c.vk);
        EXPECT_STREQ(e.text, c.text);
        EXPECT_EQ(e.modifiers, c.modifiers);
        EXPECT_FALSE(e.repeat);
        EXPECT_NE(e.scan, 0u);
        ASSERT_TRUE(WaitFor(
            *backend,
            [](const Event& ev) {
                return ev.type == EventType::KeyReleased && ev.key != VK_SHIFT &&
                       ev.key != VK_CTRL && ev.key != VK_ALT;
            },
            15000, &e));
        EXPECT_EQ(e.key, c.vk);
    }
    // The modifier keys themselves.
    ASSERT_TRUE(Xdotool({"key", "shift"}));
    Event e;
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::KeyPressed; }, 15000, &e));
    EXPECT_EQ(e.key, VK_SHIFT);
    EXPECT_EQ(e.modifiers, 0u); // held before this event: nothing
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::KeyReleased; }, 15000, &e));
    EXPECT_EQ(e.key, VK_SHIFT);
    EXPECT_EQ(e.modifiers, kModShift);
}

TEST_F(X11BackendTest, FrameGetsTheFocusAndCloseRequestsArrive) {
    const SurfaceId id = ShownFrame(100, 100, 300, 200);
    const unsigned long w = backend->XWindowOf(id);
    backend->RaiseSurface(id);
    Event e;
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::FocusIn; }, 15000, &e));
    EXPECT_EQ(e.surface, id);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_EQ(focus, w);
    // A second frame (a dialog) takes the keyboard; when it goes, the first one gets it back
    // rather than the root window.
    const SurfaceId dialog = ShownFrame(150, 150, 100, 80);
    backend->RaiseSurface(dialog);
    ASSERT_TRUE(WaitFor(
        *backend,
        [&](const Event& ev) { return ev.type == EventType::FocusIn && ev.surface == dialog; },
        15000, &e));
    backend->DestroySurface(dialog);
    ASSERT_TRUE(WaitFor(
        *backend,
        [&](const Event& ev) { return ev.type == EventType::FocusIn && ev.surface == id; }, 15000,
        &e));
    Sync();
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_EQ(focus, w);
    XEvent x{};
    x.xclient.type = ClientMessage;
    x.xclient.window = w;
    x.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    x.xclient.format = 32;
    x.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, w, False, NoEventMask, &x);
    XFlush(dpy);
    ASSERT_TRUE(WaitFor(
        *backend, [](const Event& ev) { return ev.type == EventType::CloseRequested; }, 15000, &e));
    EXPECT_EQ(e.surface, id);
    // Hidden windows are withdrawn; destroyed ones are gone without errors.
    backend->HideSurface(id);
    Sync();
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    EXPECT_EQ(a.map_state, IsUnmapped);
    backend->DestroySurface(id);
    backend->DestroySurface(id); // unknown ids are ignored
    backend->Present(id, WindowSurface{}, RECTL{0, 0, 1, 1});
    XSync(backend->XDisplay(), False);
    EXPECT_EQ(NewErrors(), 0u);
}

// A window destroyed by another program (xdotool windowclose, a window killer): a shown frame
// asks to be closed, as after its close box, and the dead window is never used again. A surface
// the program keeps gets a window like the old one at the next wait, drawn anew; a menu is not
// asked to close, it just comes back.
TEST_F(X11BackendTest, WindowDestroyedByAnotherProgramAsksToCloseOrComesBack) {
    struct Case {
        const char* name;
        SurfaceKind kind;
        bool asksToClose;
        bool kept; // the program refuses the close (or it is a menu)
    };
    const Case cases[] = {
        {"frame kept", SurfaceKind::Frame, true, true},
        {"frame closed", SurfaceKind::Frame, true, false},
        {"menu", SurfaceKind::Unmanaged, false, true},
    };
    const LONG w = 120, h = 90;
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    const WindowSurface pic{pixels.data(), w, h, w};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceId id = backend->CreateSurface(c.kind, RECTL{200, 300, 200 + w, 300 + h});
        backend->SetTitle(id, c.name);
        backend->ShowSurface(id);
        ASSERT_TRUE(WaitFor(*backend, [&](const Event& e) {
            return e.type == EventType::Exposed && e.surface == id;
        }));
        const unsigned long old = backend->XWindowOf(id);
        // Requests still on their way to a window destroyed meanwhile fail, whoever sends
        // them: the backend's (its focus on the map) are all done before.
        Sync();
        XDestroyWindow(dpy, old);
        XFlush(dpy);
        bool asked = false;
        if (c.asksToClose) {
            Event e;
            ASSERT_TRUE(WaitFor(
                *backend, [](const Event& ev) { return ev.type == EventType::CloseRequested; },
                15000, &e));
            EXPECT_EQ(e.surface, id);
            asked = true;
            // Until the program has answered, nothing goes to the dead window.
            EXPECT_EQ(backend->XWindowOf(id), 0u);
            backend->Present(id, pic, RECTL{0, 0, w, h});
            backend->MoveSurface(id, 210, 310);
            backend->MoveSurface(id, 200, 300);
            backend->RaiseSurface(id);
            backend->SetTitle(id, c.name);
            backend->SetPointerShape(SPTR_TEXT);
            backend->SetPointerShape(SPTR_ARROW);
            Sync();
            EXPECT_EQ(NewErrors(), 0u);
        }
        if (!c.kept) {
            backend->DestroySurface(id);
            // A wait with nothing left to take is where a kept surface would come back.
            Event e;
            while (backend->WaitEvent(e, backend->Now()) == WaitResult::Event) {
            }
            Sync();
            EXPECT_EQ(FindWindowByName(dpy, c.name, 0), 0u);
            EXPECT_EQ(NewErrors(), 0u);
            continue;
        }
        ASSERT_TRUE(WaitFor(*backend, [&](const Event& e) {
            asked |= e.type == EventType::CloseRequested;
            const unsigned long now = backend->XWindowOf(id);
            return e.type == EventType::Exposed && e.surface == id && now != 0 && now != old;
        }));
        EXPECT_EQ(asked, c.asksToClose);
        const unsigned long now = backend->XWindowOf(id);
        backend->Present(id, pic, RECTL{0, 0, w, h});
        Sync();
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(dpy, now, &a));
        EXPECT_EQ(a.map_state, IsViewable);
        EXPECT_EQ(a.override_redirect != 0, c.kind == SurfaceKind::Unmanaged);
        EXPECT_EQ(RootPosition(now), (std::pair<int, int>(200, 768 - 300 - h)));
        EXPECT_EQ(a.width, w);
        EXPECT_EQ(a.height, h);
        EXPECT_EQ(Property(now, "WM_NAME"), c.name);
        Picture shown;
        ASSERT_TRUE(GrabWindow(dpy, now, shown));
        long wrong = 0;
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                wrong += shown.At(x, y) != pixels[static_cast<size_t>((h - 1 - y) * w + x)];
        EXPECT_EQ(wrong, 0);
        backend->DestroySurface(id);
        Sync();
        EXPECT_EQ(NewErrors(), 0u);
    }
}

// Another program destroys a menu's window while the program waits (a script step run from the
// idle hook, say): the wait makes the window anew before it sleeps, so the new window's
// exposure ends that same wait, not its deadline.
TEST_F(X11BackendTest, MenuDestroyedDuringTheWaitComesBackWithinIt) {
    const SurfaceId id = backend->CreateSurface(SurfaceKind::Unmanaged, RECTL{200, 300, 320, 390});
    backend->ShowSurface(id);
    ASSERT_TRUE(WaitFor(
        *backend, [&](const Event& e) { return e.type == EventType::Exposed && e.surface == id; }));
    Event e;
    while (backend->PollEvent(e)) {
    }
    const unsigned long old = backend->XWindowOf(id);
    Sync();
    bool destroyed = false;
    backend->SetIdleHook([&](uint64_t) {
        if (!destroyed) {
            destroyed = true;
            XDestroyWindow(dpy, old);
            XSync(dpy, False);
            XSync(backend->XDisplay(), False); // a round trip reads the notice in
        }
        return IdleAnswer::Nothing;
    });
    const uint64_t deadline = backend->Now() + 20000;
    while (backend->WaitEvent(e, deadline) == WaitResult::Event &&
           !(e.type == EventType::Exposed && e.surface == id)) {
    }
    backend->SetIdleHook(nullptr);
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(e.type, EventType::Exposed);
    EXPECT_LT(backend->Now(), deadline);
    const unsigned long now = backend->XWindowOf(id);
    EXPECT_NE(now, 0u);
    EXPECT_NE(now, old);
    Sync();
    EXPECT_EQ(NewErrors(), 0u);
}

// A kept surface's new window takes its place in the program's stacking order: below a frame
// shown after it (a question about the close stays in front), unless it was raised meanwhile.
TEST_F(X11BackendTest, KeptWindowComesBackInTheProgramsStackingOrder) {
    struct Case {
        const char* name;
        bool raisedMeanwhile;
    };
    const Case cases[] = {{"left as it was", false}, {"raised meanwhile", true}};
    // Bottom to top, as the server stacks our windows.
    auto stackIndex = [&](unsigned long w) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int at = -1;
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == w)
                    at = static_cast<int>(i);
            XFree(children);
        }
        return at;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceId kept = ShownFrame(100, 100, 200, 150);
        const SurfaceId later = ShownFrame(150, 150, 200, 150);
        Sync();
        XDestroyWindow(dpy, backend->XWindowOf(kept));
        XFlush(dpy);
        ASSERT_TRUE(WaitFor(*backend, [&](const Event& e) {
            return e.type == EventType::CloseRequested && e.surface == kept;
        }));
        if (c.raisedMeanwhile)
            backend->RaiseSurface(kept);
        ASSERT_TRUE(WaitFor(*backend, [&](const Event& e) {
            return e.type == EventType::Exposed && e.surface == kept;
        }));
        Sync();
        EXPECT_EQ(stackIndex(backend->XWindowOf(kept)) > stackIndex(backend->XWindowOf(later)),
                  c.raisedMeanwhile);
        backend->DestroySurface(kept);
        backend->DestroySurface(later);
    }
    Sync();
    EXPECT_EQ(NewErrors(), 0u);
}

TEST_F(X11BackendTest, ProtocolErrorsAreCountedNotFatal) {
    XDestroyWindow(backend->XDisplay(), 0x1234567); // nobody's window
    XSync(backend->XDisplay(), False);
    EXPECT_EQ(NewErrors(), 1u);
    // Still usable afterwards.
    const SurfaceId id = ShownFrame(0, 0, 10, 10);
    EXPECT_NE(backend->XWindowOf(id), 0u);
}

// The cursor the server shows, read through the XFixes extension (its library is a dependency
// of Xvfb; loaded at run time so the build needs no development package of it).
struct CursorImage {
    short x, y;
    unsigned short width, height, xhot, yhot;
    unsigned long serial;
    unsigned long* pixels;
    Atom atom;
    const char* name;
};

class ShownCursor {
public:
    explicit ShownCursor(Display* dpy) : dpy_(dpy) {
        lib_ = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib_)
            return;
        using Version = Bool (*)(Display*, int*, int*);
        auto queryVersion = reinterpret_cast<Version>(dlsym(lib_, "XFixesQueryVersion"));
        get_ = reinterpret_cast<Get>(dlsym(lib_, "XFixesGetCursorImage"));
        int major = 4, minor = 0;
        if (!queryVersion || !get_ || !queryVersion(dpy, &major, &minor))
            get_ = nullptr;
    }
    ~ShownCursor() {
        if (lib_)
            dlclose(lib_);
    }
    bool Available() const { return get_ != nullptr; }
    // ARGB pixels of the cursor shown now, empty when unreadable.
    std::vector<unsigned long> Pixels() {
        std::vector<unsigned long> out;
        if (CursorImage* ci = get_(dpy_)) {
            out.assign(ci->pixels, ci->pixels + ci->width * ci->height);
            XFree(ci);
        }
        return out;
    }

private:
    using Get = CursorImage* (*)(Display*);
    Display* dpy_;
    void* lib_ = nullptr;
    Get get_ = nullptr;
};

TEST_F(X11BackendTest, PointerShapesShowAtOnceAndTheBellRings) {
    const SurfaceId id = ShownFrame(100, 100, 200, 200);
    ASSERT_TRUE(Xdotool({"mousemove", "200", std::to_string(768 - 1 - 200)}));
    ShownCursor cursor(dpy);
    ASSERT_TRUE(cursor.Available()) << "libXfixes.so.3 (a dependency of Xvfb) did not load";
    std::map<LONG, std::vector<unsigned long>> seen;
    for (LONG shape : {SPTR_ARROW, SPTR_TEXT, SPTR_WAIT, SPTR_MOVE, SPTR_SIZENWSE, SPTR_SIZENESW,
                       SPTR_SIZEWE, SPTR_SIZENS, LONG{0}}) {
        backend->SetPointerShape(static_cast<ULONG>(shape));
        EXPECT_EQ(backend->PointerShape(), static_cast<ULONG>(shape));
        Sync();
        seen[shape] = cursor.Pixels();
        EXPECT_FALSE(seen[shape].empty());
    }
    // Every shape looks different, the hidden pointer shows nothing, and the arrow comes back
    // as it was.
    for (const auto& [a, pa] : seen)
        for (const auto& [b, pb] : seen)
            if (a < b) {
                EXPECT_NE(pa, pb) << a << " and " << b << " look the same";
            }
    for (unsigned long p : seen[0])
        EXPECT_EQ(p >> 24, 0u);
    backend->SetPointerShape(SPTR_ARROW);
    Sync();
    EXPECT_EQ(cursor.Pixels(), seen[SPTR_ARROW]);
    backend->SetPointerShape(99); // unknown: the arrow
    Sync();
    EXPECT_EQ(cursor.Pixels(), seen[SPTR_ARROW]);
    backend->Beep(440, 100);
    Sync();
    ASSERT_EQ(backend->BeepLog().size(), 1u);
    EXPECT_EQ(backend->BeepLog()[0].frequency, 440u);
    // The bell's own settings are the server's: they are left as they were.
    XKeyboardState ks{};
    XGetKeyboardControl(dpy, &ks);
    EXPECT_NE(ks.bell_pitch, 440);
    EXPECT_NE(backend->XWindowOf(id), 0u);
    EXPECT_EQ(NewErrors(), 0u);
}

// Making the first pointer shape loads the cursor theme, which a first frame need not wait for:
// windows are made without a shape and get the current one once the program waits for input.
// The pointer over a new window then shows the arrow as if the window had been made with it.
TEST_F(X11BackendTest, ANewWindowShowsTheArrowOnceTheProgramWaits) {
    ShownCursor cursor(dpy);
    ASSERT_TRUE(cursor.Available()) << "libXfixes.so.3 (a dependency of Xvfb) did not load";
    const SurfaceId id = ShownFrame(100, 100, 200, 200);
    // The program takes what has arrived until it has to wait.
    Event e;
    while (backend->WaitEvent(e, backend->Now() + 20) == WaitResult::Event) {
    }
    Sync();
    // The pointer over the root window, then over the new one; the server's sprite follows the
    // pointer a moment after the move.
    auto shownAfterMove = [&](int x, int y, const std::vector<unsigned long>& other) {
        EXPECT_TRUE(Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
        std::vector<unsigned long> pixels;
        for (int i = 0; i < 100; ++i) {
            Sync();
            pixels = cursor.Pixels();
            if (!pixels.empty() && pixels != other)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return pixels;
    };
    const std::vector<unsigned long> root = shownAfterMove(10, 10, {});
    const std::vector<unsigned long> shown = shownAfterMove(200, 768 - 1 - 200, root);
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(shown, root) << "the window shows the root window's pointer";
    backend->SetPointerShape(SPTR_ARROW);
    Sync();
    EXPECT_EQ(cursor.Pixels(), shown);
    EXPECT_NE(backend->XWindowOf(id), 0u);
    EXPECT_EQ(NewErrors(), 0u);
}

TEST_F(X11BackendTest, ClipboardIsSharedWithOtherPrograms) {
    auto other = Open(true);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ClipboardText(), ""); // nobody owns it yet
    const std::string text = "Gr\x81\xe1"
                             "e \x9c"
                             "5\r\nzwei"; // code page 850
    backend->SetClipboardText(text);
    EXPECT_EQ(backend->ClipboardText(), text); // the owner answers itself at once
    // The owner answers requests while it waits for events (on its own thread here).
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        while (!stop) {
            Event e;
            backend->WaitEvent(e, backend->Now() + 20);
        }
    });
    const std::string got = other->ClipboardText();
    // And the other way round: the other program takes the clipboard over.
    stop = true;
    owner.join();
    EXPECT_EQ(got, text);
    other->SetClipboardText("neu \x84");
    std::atomic<bool> stop2{false};
    std::thread owner2([&] {
        while (!stop2) {
            Event e;
            other->WaitEvent(e, other->Now() + 20);
        }
    });
    const std::string back = backend->ClipboardText();
    stop2 = true;
    owner2.join();
    EXPECT_EQ(back, "neu \x84");
}

TEST_F(X11BackendTest, ClipboardTextSentInPiecesIsReadWhole) {
    // This test's own connection owns the clipboard and answers in pieces (INCR), as programs
    // do for large texts.
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom incr = XInternAtom(dpy, "INCR", False);
    const ::Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, clipboard, owner, CurrentTime);
    Sync();
    const std::vector<std::string> pieces{"caf\xc3\xa9 ", std::string(3000, 'x'), " \xc2\xa3"};
    std::string got = "unset";
    std::thread reader([&] { got = backend->ClipboardText(); });
    auto next = [&](int type, XEvent& ev) {
        for (int i = 0; i < 400; ++i) {
            while (XPending(dpy)) {
                XNextEvent(dpy, &ev);
                if (ev.type == type)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    XEvent ev{};
    bool served = next(SelectionRequest, ev);
    EXPECT_TRUE(served);
    if (served) {
        const XSelectionRequestEvent req = ev.xselectionrequest;
        EXPECT_EQ(req.target, utf8);
        XSelectInput(dpy, req.requestor, PropertyChangeMask);
        const long total = 3010;
        XChangeProperty(dpy, req.requestor, req.property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&total), 1);
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = req.requestor;
        reply.xselection.selection = req.selection;
        reply.xselection.target = req.target;
        reply.xselection.property = req.property;
        reply.xselection.time = req.time;
        XSendEvent(dpy, req.requestor, False, 0, &reply);
        XFlush(dpy);
        std::vector<std::string> sends = pieces;
        sends.emplace_back(); // the empty piece ends it
        for (const std::string& piece : sends) {
            // Each piece goes once the reader has deleted the last property.
            bool deleted = false;
            while (!deleted && next(PropertyNotify, ev))
                deleted = ev.xproperty.state == PropertyDelete && ev.xproperty.atom == req.property;
            if (!deleted) {
                ADD_FAILURE() << "the reader never took the last piece";
                break; // the reader gives up on its own; it must still be joined
            }
            XChangeProperty(dpy, req.requestor, req.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(piece.data()),
                            static_cast<int>(piece.size()));
            XFlush(dpy);
        }
    }
    reader.join();
    EXPECT_EQ(got, "caf\x82 " + std::string(3000, 'x') + " \x9c");
}

TEST_F(X11BackendTest, IdleWaitSleepsUntilTheDeadline) {
    ShownFrame(0, 0, 10, 10);
    Event e;
    while (backend->PollEvent(e)) {
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const uint64_t start = backend->Now();
    const uint64_t deadline = start + 400;
    WaitResult r = WaitResult::Event;
    while (r == WaitResult::Event)
        r = backend->WaitEvent(e, deadline);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(r, WaitResult::Wakeup);
    EXPECT_GE(backend->Now(), deadline);
    const auto cpuUs = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
               u.ru_stime.tv_usec;
    };
    // A busy wait would burn the whole 400 ms.
    EXPECT_LT(cpuUs(after) - cpuUs(before), 100000L);
    // The idle hook runs first and its events come before any wait.
    int calls = 0;
    backend->SetIdleHook([&](uint64_t) {
        ++calls;
        Event k;
        k.type = EventType::KeyPressed;
        k.key = VK_F1;
        backend->Inject(k);
        return IdleAnswer::Acted;
    });
    ASSERT_EQ(backend->WaitEvent(e, kNoDeadline), WaitResult::Event);
    EXPECT_EQ(e.key, VK_F1);
    EXPECT_EQ(calls, 1);
    backend->SetIdleHook([](uint64_t) { return IdleAnswer::End; });
    EXPECT_EQ(backend->WaitEvent(e, kNoDeadline), WaitResult::Idle);
}

// Requests made inside the wait (the idle hook's, a window made anew) may read events in from
// the connection; the wait takes those instead of sleeping on them until its deadline.
TEST_F(X11BackendTest, EventsReadInDuringTheWaitAreNotSleptOn) {
    const SurfaceId id = ShownFrame(100, 100, 200, 150);
    Event e;
    while (backend->PollEvent(e)) {
    }
    const unsigned long w = backend->XWindowOf(id);
    bool moved = false;
    backend->SetIdleHook([&](uint64_t) {
        if (!moved) {
            moved = true;
            XMoveWindow(dpy, w, 40, 60); // someone else moves the window
            XSync(dpy, False);
            XSync(backend->XDisplay(), False); // a round trip reads the move's notice in
        }
        return IdleAnswer::Nothing;
    });
    const uint64_t deadline = backend->Now() + 20000;
    while (backend->WaitEvent(e, deadline) == WaitResult::Event &&
           e.type != EventType::SurfaceMoved) {
    }
    EXPECT_EQ(e.type, EventType::SurfaceMoved);
    EXPECT_LT(backend->Now(), deadline);
}

} // namespace

// End to end through a real X server: the probe program runs on a private Xvfb, xdotool
// clicks and types through the server, and each picture of the probe's frame read back through
// X must equal, pixel for pixel, the picture the same program makes on the headless display
// after the same actions given as a script.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "platform/display/png.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using kova::pm::display::Picture;
using namespace kova::x11test;

namespace {

// Where the probe puts its frame (desktop coordinates, y upwards) and what lies inside.
constexpr int kScreenH = 768;
constexpr int kFrameX = 100, kFrameY = 200, kFrameCx = 400, kFrameCy = 300;
constexpr int kClientX = kFrameX + 4, kClientY = kFrameY + 4; // sizing border 4
// The box that a left click toggles: client (20, 20)-(120, 80); its centre on the desktop.
constexpr int kBoxX = kClientX + 70, kBoxY = kClientY + 50;
// The system-menu button: frame pixel (14, height - 10).
constexpr int kSysMenuX = kFrameX + 14, kSysMenuY = kFrameY + kFrameCy - 10;

// Desktop (y upwards) to X root coordinates for xdotool.
std::vector<std::string> MoveTo(int x, int y) {
    return {"mousemove", std::to_string(x), std::to_string(kScreenH - 1 - y)};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(dpy, nullptr);
        std::filesystem::create_directories(KOVA_PICTURE_OUT_DIR);
    }
    void TearDown() override {
        probe.Kill();
        if (dpy)
            XCloseDisplay(dpy);
        server.Stop();
    }

    void StartProbe(bool menu = false, bool keep = false) {
        ASSERT_TRUE(probe.Start({KOVA_X11_PROBE}, {{"KOVA_DISPLAY", "x11"},
                                                   {"KOVA_SCRIPT", ""},
                                                   {"KOVA_PROBE_MENU", menu ? "1" : ""},
                                                   {"KOVA_PROBE_KEEP", keep ? "1" : ""},
                                                   {"DISPLAY", server.Name()}}));
        ASSERT_TRUE(probe.WaitFor("ready")) << probe.Output();
        window = FindWindowByName(dpy, "KOVA probe");
        ASSERT_NE(window, 0u) << "the probe's frame never showed";
    }

    // The frame's picture after the same program ran `script` on the headless display.
    Picture Headless(const std::string& name, const std::string& script, bool menu = false) {
        const std::string dir = KOVA_PICTURE_OUT_DIR;
        const std::string scriptPath = dir + "/" + name + ".kvs";
        const std::string snapshot = dir + "/" + name + "_headless.png";
        std::ofstream(scriptPath) << script;
        std::filesystem::remove(snapshot);
        Child run;
        Picture pic;
        EXPECT_TRUE(run.Start({KOVA_X11_PROBE}, {{"KOVA_DISPLAY", "headless"},
                                                 {"KOVA_SCRIPT", scriptPath},
                                                 {"KOVA_PROBE_MENU", menu ? "1" : ""},
                                                 {"KOVA_PROBE_SNAPSHOT", snapshot}}));
        EXPECT_EQ(run.Wait(30000), 0) << run.Output();
        EXPECT_TRUE(kova::pm::display::ReadPng(snapshot, pic)) << snapshot;
        return pic;
    }

    // The frame's top-left corner on the X screen (y downwards).
    std::pair<int, int> FramePosition() {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        return {x, y};
    }

    void ExpectShown(const Picture& expected, const std::string& name) {
        Picture last;
        if (!WaitForPicture(dpy, window, expected, last)) {
            ADD_FAILURE() << CountDifferences(last, expected) << " pixels differ between X ("
                          << SavePicture(last, name + "_x11") << ") and headless ("
                          << SavePicture(expected, name + "_expected") << ")";
        }
    }

    Xvfb server;
    Display* dpy = nullptr;
    Child probe;
    unsigned long window = 0;
};

TEST_F(ProbeTest, FirstPictureEqualsTheHeadlessOne) {
    StartProbe();
    const Picture expected = Headless("first", "# no input: the first picture\n");
    ASSERT_EQ(expected.width, kFrameCx);
    ASSERT_EQ(expected.height, kFrameCy);
    ExpectShown(expected, "first");
    // The frame sits where the program put it: X's top-left is the layer's top edge.
    EXPECT_EQ(FramePosition(), std::make_pair(kFrameX, kScreenH - (kFrameY + kFrameCy)));
}

TEST_F(ProbeTest, ClickThroughTheServerChangesThePictureAsOnHeadless) {
    StartProbe();
    const Picture before = Headless("click_before", "# nothing\n");
    ExpectShown(before, "click_before");
    ASSERT_TRUE(Xdotool(Join(MoveTo(kBoxX, kBoxY), {"click", "1"})));
    EXPECT_TRUE(probe.WaitFor("button 1 at 70 50")) << probe.Output();
    const Picture after = Headless("click_after", "click " + std::to_string(kBoxX) + " " +
                                                      std::to_string(kBoxY) + "\n");
    EXPECT_GT(CountDifferences(before, after), 1000); // the box changed colour
    ExpectShown(after, "click_after");
}

TEST_F(ProbeTest, TypingIsEchoedAsOnHeadless) {
    StartProbe();
    ExpectShown(Headless("type_before", "# nothing\n"), "type_before");
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "Hello w0rld!"}));
    EXPECT_TRUE(probe.WaitFor("char 33")) << probe.Output(); // '!'
    ExpectShown(Headless("type_after", "type \"Hello w0rld!\"\n"), "type_after");
}

TEST_F(ProbeTest, RightButtonIsTwoAndMiddleButtonIsThree) {
    StartProbe();
    ASSERT_TRUE(Xdotool(Join(MoveTo(kClientX + 200, kClientY + 150), {"click", "3"})));
    EXPECT_TRUE(probe.WaitFor("button 2 at 200 150")) << probe.Output();
    ASSERT_TRUE(Xdotool({"click", "2"}));
    EXPECT_TRUE(probe.WaitFor("button 3 at 200 150")) << probe.Output();
}

TEST_F(ProbeTest, DoubleClickOnTheFramesSystemButtonEndsTheProgram) {
    StartProbe();
    ExpectShown(Headless("close_before", "# nothing\n"), "close_before");
    ASSERT_TRUE(Xdotool(
        Join(MoveTo(kSysMenuX, kSysMenuY), {"click", "--repeat", "2", "--delay", "60", "1"})));
    EXPECT_TRUE(probe.WaitFor("close")) << probe.Output();
    EXPECT_EQ(probe.Wait(10000), 0) << probe.Output();
}

TEST_F(ProbeTest, WindowManagerCloseRequestReachesTheClient) {
    StartProbe();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &e);
    XFlush(dpy);
    EXPECT_TRUE(probe.WaitFor("close")) << probe.Output();
    EXPECT_EQ(probe.Wait(10000), 0) << probe.Output();
}

// Another program destroys the frame's window (xdotool windowclose): the program hears a close
// as from its close box; this one refuses it, so its window comes back where it was, with the
// same picture, and takes input again.
TEST_F(ProbeTest, WindowDestroyedFromOutsideComesBackWhenTheCloseIsRefused) {
    StartProbe(false, true);
    const Picture expected = Headless("kept", "# nothing\n");
    ExpectShown(expected, "kept_before");
    const unsigned long old = window;
    ASSERT_TRUE(Xdotool({"windowclose", std::to_string(old)}));
    EXPECT_TRUE(probe.WaitFor("close")) << probe.Output();
    window = FindWindowByName(dpy, "KOVA probe");
    ASSERT_NE(window, 0u) << "the frame never came back: " << probe.Output();
    EXPECT_NE(window, old);
    ExpectShown(expected, "kept_after");
    EXPECT_EQ(FramePosition(), std::make_pair(kFrameX, kScreenH - (kFrameY + kFrameCy)));
    ASSERT_TRUE(Xdotool(Join(MoveTo(kBoxX, kBoxY), {"click", "1"})));
    EXPECT_TRUE(probe.WaitFor("button 1 at 70 50")) << probe.Output();
}

TEST_F(ProbeTest, TitleDragMovesTheWindowAndOutsideMovesAreKept) {
    StartProbe();
    ExpectShown(Headless("drag_before", "# nothing\n"), "drag_before");
    // Drag the title bar by (+50, -30) on the desktop (y upwards).
    const int tx = kFrameX + 200, ty = kFrameY + kFrameCy - 10;
    ASSERT_TRUE(Xdotool(
        Join(Join(MoveTo(tx, ty), {"mousedown", "1"}),
             Join(MoveTo(tx + 25, ty - 15), Join(MoveTo(tx + 50, ty - 30), {"mouseup", "1"})))));
    const std::pair<int, int> dragged{kFrameX + 50, kScreenH - (kFrameY + kFrameCy) + 30};
    for (int i = 0; i < 100 && FramePosition() != dragged; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FramePosition(), dragged);
    // Another client (as a window manager would) moves it: the program follows, not fights.
    XMoveWindow(dpy, window, 300, 100);
    XFlush(dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(FramePosition(), (std::pair<int, int>(300, 100)));
    // And the program still answers at the new place: a click on the box lands in the client.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(300 + 4 + 70),
                         std::to_string(100 + kFrameCy - 4 - 50 - 1), "click", "1"}));
    EXPECT_TRUE(probe.WaitFor("button 1 at 70 50")) << probe.Output();
}

TEST_F(ProbeTest, ScriptsRunOnTheX11DisplayToo) {
    const std::string script =
        "click " + std::to_string(kBoxX) + " " + std::to_string(kBoxY) + "\n" + "type \"ok\"\n";
    const Picture expected = Headless("script", script);
    const std::string dir = KOVA_PICTURE_OUT_DIR;
    std::ofstream(dir + "/script_x11.kvs") << script;
    const std::string snapshot = dir + "/script_x11_snapshot.png";
    std::filesystem::remove(snapshot);
    Child run;
    ASSERT_TRUE(run.Start({KOVA_X11_PROBE}, {{"KOVA_DISPLAY", "x11"},
                                             {"KOVA_SCRIPT", dir + "/script_x11.kvs"},
                                             {"KOVA_PROBE_SNAPSHOT", snapshot},
                                             {"DISPLAY", server.Name()}}));
    EXPECT_EQ(run.Wait(30000), 0) << run.Output();
    EXPECT_NE(run.Output().find("button 1 at 70 50"), std::string::npos) << run.Output();
    Picture got;
    ASSERT_TRUE(kova::pm::display::ReadPng(snapshot, got));
    EXPECT_EQ(CountDifferences(got, expected), 0);
}

TEST_F(ProbeTest, WithoutAServerTheMessageNamesTheHeadlessDisplay) {
    Child run;
    ASSERT_TRUE(run.Start({KOVA_X11_PROBE},
                          {{"KOVA_DISPLAY", "x11"}, {"KOVA_SCRIPT", ""}, {"DISPLAY", ":1999"}}));
    EXPECT_NE(run.Wait(10000), 0);
    EXPECT_NE(run.Output().find("KOVA_DISPLAY=headless"), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("\":1999\""), std::string::npos) << run.Output();
}

TEST_F(ProbeTest, MenuChoiceThroughPullDownWindow) {
    StartProbe(true);
    ExpectShown(Headless("menu_before", "# nothing\n", true), "menu_before");
    // "File" is the menu bar's first item, just below the title bar.
    ASSERT_TRUE(
        Xdotool(Join(MoveTo(kFrameX + 14, kFrameY + kFrameCy - 4 - 20 - 8), {"click", "1"})));
    // The pull-down is an unmanaged (override-redirect) window of its own.
    ::Window pulldown = 0;
    XWindowAttributes pa{};
    for (int i = 0; i < 100 && !pulldown; ++i) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count);
        for (unsigned k = 0; k < count; ++k) {
            XWindowAttributes a{};
            if (children[k] != window && XGetWindowAttributes(dpy, children[k], &a) &&
                a.map_state == IsViewable && a.override_redirect) {
                pulldown = children[k];
                pa = a;
            }
        }
        if (children)
            XFree(children);
        if (!pulldown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(pulldown, 0u) << "no pull-down window appeared";
    int px = 0, py = 0;
    ::Window child = 0;
    XTranslateCoordinates(dpy, pulldown, DefaultRootWindow(dpy), 0, 0, &px, &py, &child);
    // The first of its three items: "Red".
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(px + pa.width / 2),
                         std::to_string(py + pa.height / 6), "click", "1"}));
    EXPECT_TRUE(probe.WaitFor("command 201")) << probe.Output();
    ExpectShown(Headless("menu_after", "menu \"File\" \"Red\"\n", true), "menu_after");
}

} // namespace

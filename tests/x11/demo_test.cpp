// The two demonstration programs on a real X server: twinlist and rightclick run on a private
// Xvfb, xdotool clicks through the server (a list item, a menu choice, the popup menu on the
// right button), and what the server shows must equal, pixel for pixel, the screen of the same
// program on the headless display after the same input given as a script.
//
// Every top-level window of a program is an X window of its own (menus and popups unmanaged),
// so the server's root window is grabbed and each program window's rectangle is compared with
// the same rectangle of the headless screen. No tolerance is allowed: both displays show the
// pictures the library itself composes (its own rasterizer and glyphs); X only shows them.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "platform/display/png.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using kova::pm::display::Picture;
using namespace kova::x11test;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

// Points of the programs' windows where they open (root coordinates, top-left origin, as
// xdotool takes them); the headless scripts get the same points with y turned upwards.
struct Spot {
    int x, y;
};
constexpr Spot kAtlantaLeft{165, 246}; // "Atlanta", third line of the left view
constexpr Spot kActionMenu{128, 107};  // "Action" in twinlist's menu bar
constexpr Spot kSortItem{131, 190};    // "Sort" in the open "Action" menu
constexpr Spot kPopupAt{300, 267};     // inside rightclick's client area
constexpr Spot kRemoveItem{344, 301};  // "Remove" in the popup opened at kPopupAt

std::string ScriptPoint(Spot s) {
    return std::to_string(s.x) + " " + std::to_string(kScreenH - 1 - s.y);
}

std::vector<std::string> MoveTo(Spot s) {
    return {"mousemove", std::to_string(s.x), std::to_string(s.y)};
}

struct Rect {
    int x, y, w, h; // top-left origin
};

Picture Crop(const Picture& from, const Rect& r) {
    Picture out;
    out.Reset(r.w, r.h);
    for (int row = 0; row < r.h; ++row)
        for (int col = 0; col < r.w; ++col) {
            const int sx = r.x + col, sy = r.y + row;
            out.pixels[static_cast<size_t>(row) * static_cast<size_t>(r.w) +
                       static_cast<size_t>(col)] =
                sx >= 0 && sy >= 0 && sx < from.width && sy < from.height
                    ? from.pixels[static_cast<size_t>(sy) * static_cast<size_t>(from.width) +
                                  static_cast<size_t>(sx)]
                    : 0;
        }
    return out;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(KOVA_TWINLIST) || !defined(KOVA_RIGHTCLICK)
        GTEST_SKIP() << "the demonstration programs are not built";
#endif
        if (const std::string missing = MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(server.Start(&error, kScreenW, kScreenH)) << error;
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        dpy = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(dpy, nullptr);
        std::filesystem::create_directories(KOVA_PICTURE_OUT_DIR);
    }
    void TearDown() override {
        program.Kill();
        if (dpy)
            XCloseDisplay(dpy);
        server.Stop();
    }

    void Start(const std::string& path, const char* title) {
        program_ = path;
        ASSERT_TRUE(program.Start({path}, {{"KOVA_DISPLAY", "x11"},
                                           {"KOVA_SCRIPT", ""},
                                           {"KOVA_SCREEN", ""},
                                           {"DISPLAY", server.Name()}}));
        ASSERT_NE(FindWindowByName(dpy, title, 20000), 0u)
            << "the main window never showed: " << program.Output();
    }

    // The program's windows showing on the server, topmost last.
    std::vector<Rect> Windows() {
        std::vector<Rect> out;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
            return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
                a.width > 1 && a.height > 1)
                out.push_back({a.x, a.y, a.width, a.height});
        }
        if (children)
            XFree(children);
        return out;
    }

    // The headless screen after the same program ran `script` (a snapshot is added at its end).
    Picture Headless(const std::string& name, const std::string& script) {
        const std::string dir = KOVA_PICTURE_OUT_DIR;
        const std::string scriptPath = dir + "/demo_" + name + ".kvs";
        const std::string snapshot = dir + "/demo_" + name + "_headless.png";
        std::ofstream(scriptPath) << script << "snapshot \"" << snapshot << "\"\n";
        std::filesystem::remove(snapshot);
        Child run;
        Picture pic;
        EXPECT_TRUE(run.Start({program_}, {{"KOVA_DISPLAY", "headless"},
                                           {"KOVA_SCRIPT", scriptPath},
                                           {"KOVA_SCREEN", "1024x768"}}));
        EXPECT_EQ(run.Wait(60000), 0) << run.Output();
        EXPECT_TRUE(kova::pm::display::ReadPng(snapshot, pic)) << snapshot;
        return pic;
    }

    // Waits until every program window on the server shows what the headless screen shows in
    // the same place; reports the first that does not.
    void ExpectShown(const Picture& headless, const std::string& name, size_t windows) {
        Picture root;
        std::vector<Rect> shown;
        long differ = -1;
        size_t bad = 0;
        const auto start = std::chrono::steady_clock::now();
        do {
            shown = Windows();
            differ = -1;
            if (shown.size() == windows && GrabWindow(dpy, DefaultRootWindow(dpy), root)) {
                differ = 0;
                for (size_t i = 0; i < shown.size() && differ == 0; ++i) {
                    differ = CountDifferences(Crop(root, shown[i]), Crop(headless, shown[i]));
                    bad = i;
                }
                if (differ == 0)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10));
        if (shown.size() != windows) {
            ADD_FAILURE() << name << ": " << shown.size() << " windows show on X, not " << windows;
            return;
        }
        ADD_FAILURE() << name << ": " << differ << " pixels of window " << bad
                      << " differ between X (" << SavePicture(Crop(root, shown[bad]), name + "_x11")
                      << ") and headless ("
                      << SavePicture(Crop(headless, shown[bad]), name + "_headless") << ")";
    }

    Xvfb server;
    Display* dpy = nullptr;
    Child program;
    std::string program_;
};

#ifdef KOVA_TWINLIST
TEST_F(DemoTest, TwinlistFirstPictureAndAListClickAsOnHeadless) {
    Start(KOVA_TWINLIST, "KOVA Shared Model Demo");
    ExpectShown(Headless("twinlist_first", "check window \"KOVA Shared Model Demo\"\n"),
                "twinlist_first", 1);
    ASSERT_TRUE(Xdotool([] {
        auto a = MoveTo(kAtlantaLeft);
        a.insert(a.end(), {"click", "1"});
        return a;
    }()));
    // The headless run checks that the point is the item: its label echoes the selection.
    const Picture clicked = Headless("twinlist_click", "click " + ScriptPoint(kAtlantaLeft) +
                                                           "\ncheck window \"Selection: 2\"\n");
    ExpectShown(clicked, "twinlist_click", 1);
}

TEST_F(DemoTest, TwinlistSortChosenFromTheMenuAsOnHeadless) {
    Start(KOVA_TWINLIST, "KOVA Shared Model Demo");
    const Picture first = Headless("twinlist_unsorted", "");
    ExpectShown(first, "twinlist_unsorted", 1);
    ASSERT_TRUE(Xdotool([] {
        auto a = MoveTo(kActionMenu);
        a.insert(a.end(), {"click", "1"});
        return a;
    }()));
    // The pull-down is a window of its own.
    ExpectShown(Headless("twinlist_pulldown", "click " + ScriptPoint(kActionMenu) + "\n"),
                "twinlist_pulldown", 2);
    ASSERT_TRUE(Xdotool([] {
        auto a = MoveTo(kSortItem);
        a.insert(a.end(), {"click", "1"});
        return a;
    }()));
    const Picture sorted =
        Headless("twinlist_sorted",
                 "click " + ScriptPoint(kActionMenu) + "\nclick " + ScriptPoint(kSortItem) + "\n");
    EXPECT_GT(CountDifferences(first, sorted), 500); // both views changed order
    ExpectShown(sorted, "twinlist_sorted", 1);
}

// Another program destroys the main window (xdotool windowclose): twinlist ends as after its
// close box, whose status the headless run gives (`expect end` fails if it goes on).
TEST_F(DemoTest, TwinlistMainWindowDestroyedFromOutsideEndsAsAfterItsCloseBox) {
    const std::string script = std::string(KOVA_PICTURE_OUT_DIR) + "/demo_twinlist_close.kvs";
    std::ofstream(script) << "close \"KOVA Shared Model Demo\"\n"
                             "expect end\n";
    Child closeBox;
    ASSERT_TRUE(closeBox.Start(
        {KOVA_TWINLIST},
        {{"KOVA_DISPLAY", "headless"}, {"KOVA_SCRIPT", script}, {"KOVA_SCREEN", "1024x768"}}));
    const int closeBoxStatus = closeBox.Wait(60000);
    ASSERT_EQ(closeBoxStatus, 0) << closeBox.Output();

    Start(KOVA_TWINLIST, "KOVA Shared Model Demo");
    const unsigned long main = FindWindowByName(dpy, "KOVA Shared Model Demo");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Xdotool({"windowclose", std::to_string(main)}));
    EXPECT_EQ(program.Wait(20000), closeBoxStatus) << program.Output();
    EXPECT_EQ(program.Output(), closeBox.Output());
}
#endif

#ifdef KOVA_RIGHTCLICK
TEST_F(DemoTest, RightclickPopupOnTheRightButtonAndItsHighlightAsOnHeadless) {
    Start(KOVA_RIGHTCLICK, "KOVA Popup Menu Demo");
    ExpectShown(Headless("rightclick_first", ""), "rightclick_first", 1);
    // The left button opens nothing.
    ASSERT_TRUE(Xdotool([] {
        auto a = MoveTo(kPopupAt);
        a.insert(a.end(), {"click", "1"});
        return a;
    }()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Windows().size(), 1u);
    // X's button 3 is the right button.
    ASSERT_TRUE(Xdotool({"click", "3"}));
    const std::string open =
        "click " + ScriptPoint(kPopupAt) + "\nclick " + ScriptPoint(kPopupAt) + " right\n";
    ExpectShown(Headless("rightclick_popup", open), "rightclick_popup", 2);
    ASSERT_TRUE(Xdotool(MoveTo(kRemoveItem)));
    ExpectShown(Headless("rightclick_remove", open + "move " + ScriptPoint(kRemoveItem) +
                                                  "\ncheck window \"'Remove' has focus\"\n"),
                "rightclick_highlight", 2);
}
#endif

} // namespace

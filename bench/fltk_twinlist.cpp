// The reference for twinlist's start-up, written with FLTK: the same 480x400 window at (100, 100)
// with the same title, an "Action" menu bar with the same items, the heading, two lists of the
// same seventeen strings at the same places and the two selection labels. It shows its window
// and waits; the start-up benchmark ends it. A benchmark-only program (bench/CMakeLists.txt).

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>

namespace {

const char* const kStrings[] = {
    "Chicago",  "New York",      "Atlanta",     "Bangalore",  "Beijing",   "Bombay",
    "Columbia", "San Francisco", "Los Angeles", "Copenhagen", "Amsterdam", "Berlin",
    "London",   "Bonn",          "Zurich",      "Vienna",     "Brussels"};

Fl_Menu_Item kMenu[] = {
    {"&Action", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Append item", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Remove selection", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Make empty", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Sort", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"M&odify...", 0, nullptr, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Quit", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

} // namespace

int main(int argc, char** argv) {
    Fl_Double_Window window(100, 100, 480, 400, "KOVA Shared Model Demo");
    Fl_Menu_Bar bar(0, 0, 480, 25);
    bar.menu(kMenu);
    Fl_Box heading(10, 40, 400, 20, "Two StringView objects with the same model:");
    heading.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    Fl_Hold_Browser left(40, 80, 130, 160);
    Fl_Multi_Browser right(200, 80, 130, 160);
    for (const char* s : kStrings) {
        left.add(s);
        right.add(s);
    }
    Fl_Box leftLabel(40, 260, 150, 20, "");
    Fl_Box rightLabel(200, 260, 150, 20, "");
    window.end();
    window.show(argc, argv);
    return Fl::run();
}

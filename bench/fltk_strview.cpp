// The FLTK reference of the string-view benchmark: one window with two lists (a single- and a
// multiple-selection browser) over one std::vector<std::string>, as in the shared-model program.
// Each change is made to the vector and then to both lists, either as a one-row update or as a
// full rebuild of both lists, and is timed until the server has drawn it (Fl::flush, XSync).
//
//   fltk_strview N        one line per figure: "<name> <N> <median ms>"
//   fltk_strview --rss N  the lists filled with N strings and shown; prints "rss <N> <peak KB>"
//
// Needs an X server ($DISPLAY); the benchmark starts an Xvfb when none is given.

#include "bench/peak_rss.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The same texts as the KOVA side: "City" and a 7-digit number in a scrambled order.
std::vector<std::string> Texts(long n) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(n));
    char buffer[32];
    for (long i = 0; i < n; i++) {
        std::snprintf(buffer, sizeof buffer, "City %07ld", i * 7919 % 1000003);
        texts.push_back(buffer);
    }
    return texts;
}

struct Lists {
    Fl_Double_Window window{100, 100, 480, 400, "Reference"};
    Fl_Hold_Browser single{40, 80, 130, 160};
    Fl_Multi_Browser multiple{200, 80, 130, 160};
    std::vector<std::string> model;
    Fl_Browser* both[2] = {&single, &multiple};

    Lists() { window.end(); }
    void Show() {
        window.show();
        while (!window.visible())
            Fl::wait();
        Drawn();
    }
    // Until everything is drawn and the server has done it.
    void Drawn() {
        Fl::check();
        Fl::flush();
        XSync(fl_display, False);
    }
    void Rebuild() {
        for (Fl_Browser* b : both) {
            b->clear();
            for (const std::string& s : model)
                b->add(s.c_str());
        }
    }
};

template <class F> double Ms(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs `change` (timed) and `undo` (not timed) `reps` times; prints the median.
template <class C, class U> void Figure(const char* name, long n, int reps, C change, U undo) {
    std::vector<double> times;
    for (int r = 0; r < reps; r++) {
        times.push_back(Ms(change));
        undo();
    }
    std::sort(times.begin(), times.end());
    std::printf("%s %ld %.4f\n", name, n, times[times.size() / 2]);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const bool rss = argc > 2 && std::strcmp(argv[1], "--rss") == 0;
    const long n = argc > 1 ? std::atol(argv[argc - 1]) : 1000;
    if (n <= 0)
        return 2;
    Lists lists;
    lists.model = Texts(n);
    lists.Rebuild();
    lists.Show();
    if (rss) {
        std::printf("rss %ld %ld\n", n, PeakKb());
        return 0;
    }
    const int reps = n >= 1000000 ? 5 : n >= 100000 ? 11 : 31;
    auto& m = lists.model;
    const std::string madrid = "Madrid";

    Figure(
        "append", n, reps,
        [&] {
            m.push_back(madrid);
            for (Fl_Browser* b : lists.both)
                b->add(madrid.c_str());
            lists.Drawn();
        },
        [&] {
            m.pop_back();
            for (Fl_Browser* b : lists.both)
                b->remove(b->size());
            lists.Drawn();
        });
    Figure(
        "insert0", n, reps,
        [&] {
            m.insert(m.begin(), madrid);
            for (Fl_Browser* b : lists.both)
                b->insert(1, madrid.c_str());
            lists.Drawn();
        },
        [&] {
            m.erase(m.begin());
            for (Fl_Browser* b : lists.both)
                b->remove(1);
            lists.Drawn();
        });
    std::string removed;
    Figure(
        "remove", n, reps,
        [&] {
            removed = m.back();
            m.pop_back();
            for (Fl_Browser* b : lists.both)
                b->remove(b->size());
            lists.Drawn();
        },
        [&] {
            m.push_back(removed);
            for (Fl_Browser* b : lists.both)
                b->add(removed.c_str());
            lists.Drawn();
        });
    // Remove of one at a given place (1-based rows in the browsers), put back untimed.
    const auto removeAt = [&](const char* name, long at) {
        Figure(
            name, n, reps,
            [&] {
                removed = m[static_cast<size_t>(at)];
                m.erase(m.begin() + at);
                for (Fl_Browser* b : lists.both)
                    b->remove(static_cast<int>(at + 1));
                lists.Drawn();
            },
            [&] {
                m.insert(m.begin() + at, removed);
                for (Fl_Browser* b : lists.both)
                    b->insert(static_cast<int>(at + 1), removed.c_str());
                lists.Drawn();
            });
    };
    removeAt("remove0", 0);
    removeAt("removemid", n / 2);
    const long middle = n / 2;
    const std::string before = m[static_cast<size_t>(middle)];
    Figure(
        "modify", n, reps,
        [&] {
            m[static_cast<size_t>(middle)] = madrid;
            for (Fl_Browser* b : lists.both)
                b->text(static_cast<int>(middle + 1), madrid.c_str());
            lists.Drawn();
        },
        [&] {
            m[static_cast<size_t>(middle)] = before;
            for (Fl_Browser* b : lists.both)
                b->text(static_cast<int>(middle + 1), before.c_str());
            lists.Drawn();
        });
    // The full rebuild after sorting the vector: the work a one-row update avoids.
    const std::vector<std::string> unsorted = m;
    Figure(
        "sort", n, std::max(3, reps / 3),
        [&] {
            std::sort(m.begin(), m.end());
            lists.Rebuild();
            lists.Drawn();
        },
        [&] {
            m = unsorted;
            lists.Rebuild();
            lists.Drawn();
        });
    return 0;
}

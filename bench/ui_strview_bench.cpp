// Changes to a string-view model shown by two views (one single-, one multiple-selection, as in
// the shared-model program) with 1k, 10k, 100k and 1M strings: one Append, one Insert at the
// front, one Remove (of the last string), one Modify (of the middle string) and a Sort of the
// whole model; and one Remove at the front and one in the middle. Each figure is the wall time from
// the change until both lists are repainted and presented, on the headless display.
//
// The reference is bench/fltk_strview.cpp, the same window with two FLTK browsers over one
// std::vector<std::string>, which times the same changes as one-row updates (and the Sort as a
// sort with a full rebuild of both lists) until its X server has drawn them. It runs as a child
// process under $DISPLAY, or under an Xvfb this program starts (display :170 upwards). Both
// programs are also started once more per size to report their peak resident memory, KOVA on
// that X server (like the reference, its screen then lives in the server) and on the headless
// display.
//
//   build/bench/bench/bench_ui_strview_bench [--benchmark_filter=...]
//   build/bench/bench/bench_ui_strview_bench --rss N [x11]   the memory child alone

#include "base/memory.h"
#include "bench/peak_rss.h"
#include "bench/ratio.h"
#include "bench/x11_server.h"
#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/strview.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const long kSizes[] = {1000, 10000, 100000, 1000000};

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

// With KOVA_BENCH_RSS_STEPS set, the memory child prints the allocator's and the process's
// figures at each step of building the scene (on the standard error stream), so that the part
// of the peak that is transient shows.
bool gSteps = false;

void Step(const char* what) {
    if (!gSteps)
        return;
    const struct mallinfo2 m = mallinfo2();
    std::fprintf(stderr,
                 "%-14s in use %7.1f MB peak %7.1f MB | malloc arena %7.1f MB used %7.1f MB "
                 "free %7.1f MB mmap %6.1f MB | rss %7.1f MB peak %7.1f MB\n",
                 what, CurrentMemoryUsage() / 1048576.0, MaxMemoryUsed() / 1048576.0,
                 m.arena / 1048576.0, m.uordblks / 1048576.0, m.fordblks / 1048576.0,
                 m.hblkhd / 1048576.0, StatusKb("VmRSS:") / 1024.0, PeakKb() / 1024.0);
}

// The shared-model window with n strings, shown and painted. The texts are kept for the undo
// steps, except when only the memory is measured (the strings then exist only in the model).
struct Scene {
    UI_Application* app = nullptr;
    UI_StringViewModel* model = nullptr;
    std::vector<std::string> texts;
    CL_String removed; // what a remove step put aside for its undo

    // On the headless display unless onX11: then on the X server of $DISPLAY, where the screen
    // (the desktop's pixels) lives outside this process, as it does for the reference program.
    explicit Scene(long n, bool keepTexts = true, bool onX11 = false) {
        if (onX11)
            ::setenv("KOVA_DISPLAY", "x11", 1);
        else
            PlxOpenHeadless(1024, 768);
        app = new UI_Application;
        static char name[] = "ui_strview_bench";
        static char* argv[] = {name, nullptr};
        app->Init(1, argv);
        Step("display open");
        if (keepTexts) {
            texts = Texts(n);
            std::vector<const char*> list;
            for (const std::string& t : texts)
                list.push_back(t.c_str());
            list.push_back(nullptr);
            model = new UI_StringViewModel(list.data(), -1);
        } else {
            model = new UI_StringViewModel;
            char buffer[32];
            for (long i = 0; i < n; i++) {
                std::snprintf(buffer, sizeof buffer, "City %07ld", i * 7919 % 1000003);
                model->Add(buffer);
            }
        }
        Step("model built");
        auto* main = new UI_CompositeVObject(nullptr, UI_Rectangle(100, 100, 480, 400), -1);
        new UI_ExOrStringView(main, model, UI_Rectangle(40, 80, 130, 160), 200);
        new UI_OrStringView(main, model, UI_Rectangle(200, 80, 130, 160), 201);
        app->SetMainWindow(main);
        Step("views made");
        Pump();
        Step("views shown");
    }
    ~Scene() {
        delete app;
        delete model;
    }
    void Pump() { app->Controller()->PumpMessages(); }
};

// One scene at a time, kept while the benchmarks of one size run; gone before the window
// system's own statics.
std::unique_ptr<Scene> gScene;
long gSceneSize = -1;

Scene& SceneFor(long n) {
    if (gSceneSize != n) {
        gScene.reset();
        gScene = std::make_unique<Scene>(n);
        gSceneSize = n;
    }
    return *gScene;
}

// Every KOVA figure by name and size, for the flatness lines at the end.
std::map<std::string, std::map<long, double>>& Figures() {
    static std::map<std::string, std::map<long, double>> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;

// Times `change` plus the pump that repaints and presents; `undo` (and its pump) untimed. Each
// iteration is the median of `inner` changes, as the reference program reports medians: on a
// shared machine a few descheduled runs would otherwise make the mean.
template <class C, class U>
void Measure(benchmark::State& state, const char* name, C change, U undo, int inner = 9) {
    const long n = state.range(0);
    Scene& s = SceneFor(n);
    std::vector<double> medians;
    for (auto _ : state) {
        std::vector<double> times;
        for (int k = 0; k < inner; k++) {
            const auto start = Clock::now();
            change(s);
            s.Pump();
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            undo(s);
            s.Pump();
        }
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[times.size() / 2]);
        medians.push_back(times[times.size() / 2]);
    }
    std::sort(medians.begin(), medians.end());
    if (!medians.empty())
        Figures()[name][n] = medians[medians.size() / 2];
    state.counters["strings"] = static_cast<double>(n);
}

void BM_Kova_Append(benchmark::State& state) {
    Measure(
        state, "Append", [](Scene& s) { s.model->Add("Madrid"); },
        [](Scene& s) { s.model->RemoveLast(); });
}

void BM_Kova_InsertFirst(benchmark::State& state) {
    Measure(
        state, "InsertFirst", [](Scene& s) { s.model->Insert("Madrid", -1); },
        [](Scene& s) { s.model->RemoveFirst(); });
}

void BM_Kova_Remove(benchmark::State& state) {
    Measure(
        state, "Remove", [](Scene& s) { s.model->RemoveLast(); },
        [](Scene& s) { s.model->Add(s.texts.back().c_str()); });
}

// Remove of one at the front and in the middle: every string behind it moves up one place.
void BM_Kova_RemoveFirst(benchmark::State& state) {
    Measure(
        state, "RemoveFirst", [](Scene& s) { s.removed = s.model->Remove(0); },
        [](Scene& s) { s.model->Insert(s.removed, -1); });
}

void BM_Kova_RemoveMiddle(benchmark::State& state) {
    Measure(
        state, "RemoveMiddle",
        [](Scene& s) { s.removed = s.model->Remove(static_cast<long>(s.texts.size()) / 2); },
        [](Scene& s) { s.model->Insert(s.removed, static_cast<long>(s.texts.size()) / 2 - 1); });
}

void BM_Kova_Modify(benchmark::State& state) {
    Measure(
        state, "Modify", [](Scene& s) { (*s.model)[s.model->Length() / 2] = "Madrid"; },
        [](Scene& s) {
            const long middle = s.model->Length() / 2;
            (*s.model)[middle] = s.texts[static_cast<size_t>(middle)].c_str();
        });
}

const int kSortInner = 3;

void BM_Kova_Sort(benchmark::State& state) {
    Measure(
        state, "Sort", [](Scene& s) { s.model->Sort(); },
        [](Scene& s) {
            std::vector<const char*> list;
            for (const std::string& t : s.texts)
                list.push_back(t.c_str());
            *s.model = CL_StringSequence(list.data(), static_cast<long>(list.size()));
        },
        kSortInner);
}

// ---------------------------------------------------------------------------------------------
// The FLTK reference, as a child process.

std::string gSelf;

// $DISPLAY, or an Xvfb of this program's own (ended with the program); empty when none runs.
const std::string& ServerName() {
    static const std::string given = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (!given.empty())
        return given;
    static kova_bench::XvfbServer server(170);
    return server.name;
}

// Runs argv with DISPLAY set (when `x` is true); answers its standard output, empty on failure.
std::string RunChild(const std::vector<std::string>& argv, bool x) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    if (x)
        env.push_back("DISPLAY=" + ServerName());
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(got));
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            out.clear();
    }
    ::close(fds[0]);
    return out;
}

std::string FltkProgram() {
    return std::string(KOVA_FLTK_BIN_DIR) + "/fltk_strview";
}

bool HaveFltk() {
    return ::access(FltkProgram().c_str(), X_OK) == 0;
}

// The FLTK program's figures for n strings (milliseconds by name), run once per size.
const std::map<std::string, double>& FltkFigures(long n) {
    static std::map<long, std::map<std::string, double>> runs;
    auto found = runs.find(n);
    if (found != runs.end())
        return found->second;
    std::map<std::string, double>& figures = runs[n];
    if (!HaveFltk() || ServerName().empty())
        return figures;
    std::istringstream lines(RunChild({FltkProgram(), std::to_string(n)}, true));
    std::string name;
    long size = 0;
    double ms = 0;
    while (lines >> name >> size >> ms)
        figures[name] = ms;
    return figures;
}

void Reference(benchmark::State& state, const char* name) {
    const auto& figures = FltkFigures(state.range(0));
    auto it = figures.find(name);
    if (it == figures.end()) {
        state.SkipWithError(HaveFltk() ? "the FLTK program gave no figure (no X server?)"
                                       : "fltk_strview is not built (libfltk1.3-dev)");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(it->second / 1000.0);
    state.counters["strings"] = static_cast<double>(state.range(0));
}

void BM_Fltk_OneRowAppend(benchmark::State& state) {
    Reference(state, "append");
}
void BM_Fltk_OneRowInsertFirst(benchmark::State& state) {
    Reference(state, "insert0");
}
void BM_Fltk_OneRowRemove(benchmark::State& state) {
    Reference(state, "remove");
}
void BM_Fltk_OneRowRemoveFirst(benchmark::State& state) {
    Reference(state, "remove0");
}
void BM_Fltk_OneRowRemoveMiddle(benchmark::State& state) {
    Reference(state, "removemid");
}
void BM_Fltk_OneRowModify(benchmark::State& state) {
    Reference(state, "modify");
}
void BM_Fltk_SortRebuild(benchmark::State& state) {
    Reference(state, "sort");
}

// ---------------------------------------------------------------------------------------------
// Peak memory.

// The child side: the scene with n strings, one Append, and the peak resident size; on the
// X server of $DISPLAY when onX11, otherwise on the headless display.
// On the standard error stream: the bytes the library's allocator hands out per string (without
// its block records) for the model alone and for the shown views. The texts the model alone is
// made from are gone before the scene is built: the reference program holds its strings only in
// its model and its lists too.
int RssChild(long n, bool onX11) {
    gSteps = std::getenv("KOVA_BENCH_RSS_STEPS") != nullptr;
    Step("start");
    const long start = CurrentMemoryUsage();
    long model = 0;
    {
        const std::vector<std::string> texts = Texts(n);
        std::vector<const char*> list;
        for (const std::string& t : texts)
            list.push_back(t.c_str());
        list.push_back(nullptr);
        const long before = CurrentMemoryUsage();
        auto* alone = new UI_StringViewModel(list.data(), -1);
        model = CurrentMemoryUsage() - before;
        Step("alone model");
        delete alone;
    }
    Step("alone deleted");
    {
        Scene s(n, false, onX11);
        s.model->Add("Madrid");
        s.Pump();
        // The server's expose events come back a little later: let their paints run too.
        for (int i = 0; onX11 && i < 10; i++) {
            ::usleep(20000);
            s.Pump();
        }
        Step("appended");
        std::fprintf(stderr, "%ld strings: model %.1f bytes/string, all in use %.1f bytes/string\n",
                     n, static_cast<double>(model) / n,
                     static_cast<double>(CurrentMemoryUsage() - start) / n);
        std::printf("rss %ld %ld\n", n, PeakKb());
    }
    return 0;
}

long ChildPeakKb(const std::vector<std::string>& argv, bool x) {
    std::istringstream line(RunChild(argv, x));
    std::string word;
    long n = 0, kb = -1;
    line >> word >> n >> kb;
    return word == "rss" ? kb : -1;
}

// KOVA on the reference program's X server (its ratio is the one that compares like with like:
// both screens live in the server) and on the headless display, whose screen lives in the
// process (a 1024x768 desktop: its pixels and its surface, 6 MB).
void ReportPeakMemory() {
    std::printf("\npeak resident memory (VmHWM), the window shown with n strings\n");
    const bool x = !ServerName().empty();
    auto ratio = [](long a, long b) { return a > 0 && b > 0 ? static_cast<double>(a) / b : 0.0; };
    for (long n : {100000L, 1000000L}) {
        const std::string size = std::to_string(n);
        const long onX11 = x ? ChildPeakKb({gSelf, "--rss", size, "x11"}, true) : -1;
        const long headless = ChildPeakKb({gSelf, "--rss", size}, false);
        const long fltk = HaveFltk() && x ? ChildPeakKb({FltkProgram(), "--rss", size}, true) : -1;
        std::printf("%8ld strings: KOVA %8.1f MB   FLTK %8.1f MB   ratio %6.2fx   "
                    "(KOVA headless %8.1f MB, ratio %6.2fx)\n",
                    n, onX11 / 1024.0, fltk / 1024.0, ratio(onX11, fltk), headless / 1024.0,
                    ratio(headless, fltk));
    }
}

void ReportFlatness() {
    std::printf("\nflatness: KOVA figure at the largest size / figure at 1k strings\n");
    for (const auto& [name, bySize] : Figures()) {
        auto small = bySize.find(1000);
        if (small == bySize.end() || small->second <= 0 || bySize.size() < 2)
            continue;
        const auto& [largest, t] = *bySize.rbegin();
        std::printf("%-12s %8ld: %8.3f ms / %8.3f ms = %6.2fx\n", name.c_str(), largest, t * 1000,
                    small->second * 1000, t / small->second);
    }
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--rss") == 0)
        return RssChild(std::atol(argv[2]), argc == 4 && std::strcmp(argv[3], "x11") == 0);
    char self[4096];
    const ssize_t got = ::readlink("/proc/self/exe", self, sizeof self - 1);
    gSelf = got > 0 ? std::string(self, static_cast<size_t>(got)) : std::string(argv[0]);
    ::signal(SIGPIPE, SIG_IGN);

    // Size by size, so each scene is built once for all the changes made to it.
    struct Op {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Op ops[] = {{"BM_Kova_Append", BM_Kova_Append},
                      {"BM_Fltk_OneRowAppend", BM_Fltk_OneRowAppend},
                      {"BM_Kova_InsertFirst", BM_Kova_InsertFirst},
                      {"BM_Fltk_OneRowInsertFirst", BM_Fltk_OneRowInsertFirst},
                      {"BM_Kova_Remove", BM_Kova_Remove},
                      {"BM_Fltk_OneRowRemove", BM_Fltk_OneRowRemove},
                      {"BM_Kova_RemoveFirst", BM_Kova_RemoveFirst},
                      {"BM_Fltk_OneRowRemoveFirst", BM_Fltk_OneRowRemoveFirst},
                      {"BM_Kova_RemoveMiddle", BM_Kova_RemoveMiddle},
                      {"BM_Fltk_OneRowRemoveMiddle", BM_Fltk_OneRowRemoveMiddle},
                      {"BM_Kova_Modify", BM_Kova_Modify},
                      {"BM_Fltk_OneRowModify", BM_Fltk_OneRowModify},
                      {"BM_Kova_Sort", BM_Kova_Sort},
                      {"BM_Fltk_SortRebuild", BM_Fltk_SortRebuild}};
    for (long n : kSizes)
        for (const Op& op : ops) {
            auto* b = benchmark::RegisterBenchmark(op.name, op.run)
                          ->Arg(n)
                          ->UseManualTime()
                          ->Unit(benchmark::kMillisecond);
            if (std::strstr(op.name, "Sort") != nullptr || n >= 1000000)
                b->MinTime(0.05);
            else
                b->MinTime(0.2);
        }
    const int rc = RunWithRatios(argc, argv,
                                 {{"BM_Kova_Append", "BM_Fltk_OneRowAppend"},
                                  {"BM_Kova_InsertFirst", "BM_Fltk_OneRowInsertFirst"},
                                  {"BM_Kova_Remove", "BM_Fltk_OneRowRemove"},
                                  {"BM_Kova_RemoveFirst", "BM_Fltk_OneRowRemoveFirst"},
                                  {"BM_Kova_RemoveMiddle", "BM_Fltk_OneRowRemoveMiddle"},
                                  {"BM_Kova_Modify", "BM_Fltk_OneRowModify"},
                                  {"BM_Kova_Sort", "BM_Fltk_SortRebuild"}});
    gScene.reset();
    ReportFlatness();
    if (!std::getenv("KOVA_BENCH_NO_RSS"))
        ReportPeakMemory();
    return rc;
}

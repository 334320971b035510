// Start-up on X11, seen from the screen: from the exec of a program to the last screen update
// of its first frame, watched through the X Damage extension on the root window of an Xvfb of
// this benchmark's own (display :170 upwards, or $KOVA_BENCH_DISPLAY). The first frame is done
// when the screen has stayed quiet for the settle time after a damage event; the time of that
// last event counts, so the settle time is not part of the figure. For the same starts: the
// peak resident set (wait4's ru_maxrss) and the anonymous memory (RssAnon of /proc/PID/status,
// read once the first frame has settled, before the program is ended).
//
// Three programs, measured in interleaved rounds so the machine's noise falls on all of them:
//   twinlist      the demonstration program, on the X11 display
//   bare Xlib     this program again with --bare-window: one window of twinlist's size, mapped,
//                 one image put into it (the floor of any start-up)
//   FLTK          bench/fltk_twinlist, the same window written with FLTK (skipped when absent)
// Each benchmark replays its samples as iteration times; the summary after the benchmark
// output gives the medians and the ratios of twinlist to the others.
//
// With KOVA_STARTUP_BASELINE=path another build of twinlist runs beside them (before and after).
// The summary also splits each program's resident set after the first frame into file-backed,
// shared-memory and anonymous pages; with KOVA_STARTUP_SMAPS=1 it lists where twinlist's
// resident kilobytes are (/proc/PID/smaps by mapping, from its last start).
//
//   build/bench/bench/bench_x11_startup_bench    (KOVA_STARTUP_RUNS=N rounds, default 7)

#include "x11_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 480, kHeight = 400; // twinlist's frame
constexpr int kSettleMs = 300;
constexpr int kFirstDamageTimeoutMs = 10000;
constexpr int kFrameLimitMs = 5000; // a program that never stays quiet is cut off here

std::string gSelf;

struct Sample {
    double ms = 0;      // exec to the last damage of the first frame
    double rssMb = 0;   // peak resident set
    double anonMb = 0;  // anonymous memory after the first frame
    double fileMb = 0;  // file-backed resident pages after the first frame
    double shmMb = 0;   // shared memory (System V segments, tmpfs) after the first frame
    double damages = 0; // damage rectangles reported for the first frame
};

struct Program {
    const char* label;
    const char* benchmark;
    std::vector<std::string> argv;
    std::string missing; // why it cannot run, empty when it can
    std::vector<Sample> samples;
    std::string error;
    std::string smaps; // resident kilobytes by mapping, from the last start
};

std::vector<Program>& Programs();

// The watcher: a connection with damage reports for everything drawn on the screen.
struct Watcher {
    Display* dpy = nullptr;
    int damageEvent = 0;
    Damage damage = 0;

    bool Open(const std::string& name, std::string& error) {
        dpy = XOpenDisplay(name.c_str());
        if (!dpy) {
            error = "cannot open " + name;
            return false;
        }
        int errorBase = 0;
        if (!XDamageQueryExtension(dpy, &damageEvent, &errorBase)) {
            error = "the server has no Damage extension";
            return false;
        }
        damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
        XSync(dpy, False);
        return true;
    }

    // Reads what has arrived; answers the number of damage events among it.
    int Drain() {
        int n = 0;
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damageEvent + XDamageNotify)
                ++n;
        }
        return n;
    }

    ~Watcher() {
        if (dpy)
            XCloseDisplay(dpy);
    }
};

// A field of /proc/PID/status in kilobytes, -1 when missing.
long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// The resident kilobytes of each mapping (by file name, or [heap], [anon], ...), largest first.
std::string ResidentByMapping(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> kb;
    std::string line, name;
    while (std::getline(in, line)) {
        const size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 &&
            std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(':') > dash + 1) {
            // A mapping's header: address range, permissions, offset, device, inode, name.
            size_t at = 0;
            for (int field = 0; field < 5 && at != std::string::npos; ++field)
                at = line.find_first_not_of(' ', line.find(' ', at));
            name = at == std::string::npos ? "[anon]" : line.substr(at);
        } else if (line.rfind("Rss:", 0) == 0) {
            kb[name] += std::atol(line.c_str() + 4);
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [mapping, k] : kb)
        if (k > 0)
            sorted.emplace_back(k, mapping);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string out;
    for (const auto& [k, mapping] : sorted)
        out += "  " + std::to_string(k) + " kB  " + mapping + "\n";
    return out;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool StartOnce(Watcher& watcher, const std::string& display, Program& p, Sample& out,
               std::string& error) {
    XSync(watcher.dpy, False);
    watcher.Drain();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KOVA_", 5) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("KOVA_DISPLAY=x11");
    std::vector<char*> cargv, cenv;
    for (const std::string& a : p.argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + p.argv[0];
        return false;
    }
    double last = -1;
    int damages = 0;
    const int fd = ConnectionNumber(watcher.dpy);
    for (;;) {
        const double now = Since(start);
        int wait = last < 0 ? static_cast<int>(kFirstDamageTimeoutMs - now)
                            : static_cast<int>(last + kSettleMs - now) + 1;
        if (now > kFrameLimitMs && last >= 0)
            break;
        if (wait <= 0)
            break;
        if (XPending(watcher.dpy) == 0) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, wait) <= 0)
                continue;
        }
        const int n = watcher.Drain();
        if (n > 0) {
            damages += n;
            last = Since(start);
        }
    }
    const long anon = StatusKb(pid, "RssAnon");
    const long file = StatusKb(pid, "RssFile");
    const long shm = StatusKb(pid, "RssShmem");
    if (&p == &Programs()[0] && std::getenv("KOVA_STARTUP_SMAPS"))
        p.smaps = ResidentByMapping(pid);
    int status = 0;
    const bool alive = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGTERM);
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // Let the server repaint what the window covered before the next start watches.
    ::usleep(100000);
    XSync(watcher.dpy, False);
    watcher.Drain();
    if (last < 0 || !alive || anon < 0) {
        error = p.argv[0] + (last < 0 ? std::string(" drew nothing") : " ended by itself");
        return false;
    }
    out.ms = last;
    out.rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    out.anonMb = static_cast<double>(anon) / 1024.0;
    out.fileMb = static_cast<double>(file) / 1024.0;
    out.shmMb = static_cast<double>(shm) / 1024.0;
    out.damages = damages;
    return true;
}

std::vector<Program>& Programs() {
    static std::vector<Program> programs = [] {
        std::vector<Program> ps;
#ifdef KOVA_TWINLIST
        ps.push_back({"twinlist", "BM_Kova_TwinlistFirstFrame", {KOVA_TWINLIST}, "", {}, "", ""});
#else
        ps.push_back(
            {"twinlist", "BM_Kova_TwinlistFirstFrame", {}, "twinlist is not built", {}, "", ""});
#endif
        ps.push_back({"bare Xlib",
                      "BM_Xlib_BareWindowFirstFrame",
                      {gSelf, "--bare-window"},
                      "",
                      {},
                      "",
                      ""});
        // Another build of twinlist (an earlier commit) for a before-and-after in one run.
        if (const char* other = std::getenv("KOVA_STARTUP_BASELINE"); other && *other)
            ps.push_back({"baseline", "BM_Kova_BaselineFirstFrame", {other}, "", {}, "", ""});
        const std::string fltk = std::string(KOVA_FLTK_BIN_DIR) + "/fltk_twinlist";
        ps.push_back({"FLTK", "BM_Fltk_TwinlistFirstFrame", {fltk}, "", {}, "", ""});
        if (::access(fltk.c_str(), X_OK) != 0)
            ps.back().missing = "FLTK reference not built (install libfltk1.3-dev): " + fltk;
        return ps;
    }();
    return programs;
}

int Runs() {
    const char* v = std::getenv("KOVA_STARTUP_RUNS");
    const int n = v ? std::atoi(v) : 7;
    return n > 0 ? n : 7;
}

// All rounds, once: every program started once per round.
void MeasureAll() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static kova_bench::XvfbServer server(170);
    std::vector<Program>& ps = Programs();
    Watcher watcher;
    std::string error;
    if (server.name.empty() || !watcher.Open(server.name, error)) {
        for (Program& p : ps)
            if (p.missing.empty())
                p.missing = server.name.empty() ? "no X server: install Xvfb" : error;
        return;
    }
    for (int round = 0; round < Runs(); ++round)
        for (Program& p : ps) {
            if (!p.missing.empty() || !p.error.empty())
                continue;
            Sample s;
            if (StartOnce(watcher, server.name, p, s, p.error))
                p.samples.push_back(s);
        }
}

double Median(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples)
        v.push_back(s.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Replay(benchmark::State& state, size_t index) {
    MeasureAll();
    Program& p = Programs()[index];
    if (!p.missing.empty() || !p.error.empty()) {
        state.SkipWithError((p.missing.empty() ? p.error : p.missing).c_str());
        for (auto _ : state) {
        }
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(p.samples[i++ % p.samples.size()].ms / 1000.0);
    state.counters["peak_rss_MB"] = Median(p.samples, &Sample::rssMb);
    state.counters["anon_MB"] = Median(p.samples, &Sample::anonMb);
    state.counters["damages"] = Median(p.samples, &Sample::damages);
}

void PrintSummary() {
    const std::vector<Program>& ps = Programs();
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("\nfirst frame on X11, medians of %d rounds (settle %d ms not counted), load %s\n",
                Runs(), kSettleMs, load.c_str());
    std::printf("%-10s %10s %13s %10s %9s %9s %9s\n", "program", "time ms", "peak RSS MB",
                "anon MB", "file MB", "shm MB", "damages");
    for (const Program& p : ps) {
        if (p.samples.empty()) {
            std::printf("%-10s skipped: %s\n", p.label,
                        (p.missing.empty() ? p.error : p.missing).c_str());
            continue;
        }
        std::printf("%-10s %10.1f %13.1f %10.2f %9.2f %9.2f %9.0f\n", p.label,
                    Median(p.samples, &Sample::ms), Median(p.samples, &Sample::rssMb),
                    Median(p.samples, &Sample::anonMb), Median(p.samples, &Sample::fileMb),
                    Median(p.samples, &Sample::shmMb), Median(p.samples, &Sample::damages));
    }
    if (ps[0].samples.empty())
        return;
    for (size_t i = 1; i < ps.size(); ++i) {
        if (ps[i].samples.empty())
            continue;
        auto ratio = [&](double Sample::*f) {
            const double ref = Median(ps[i].samples, f);
            return ref > 0 ? Median(ps[0].samples, f) / ref : 0.0;
        };
        std::printf("twinlist / %-9s time %5.2fx  peak RSS %5.2fx  anon %5.2fx\n", ps[i].label,
                    ratio(&Sample::ms), ratio(&Sample::rssMb), ratio(&Sample::anonMb));
    }
    if (!ps[0].smaps.empty())
        std::printf("\ntwinlist's resident set after its first frame, by mapping:\n%s",
                    ps[0].smaps.c_str());
}

// The floor: one window of twinlist's size, mapped, one image put once it is exposed; then it
// waits to be ended.
int BareWindow() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 3;
    const int screen = DefaultScreen(dpy);
    ::Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 100, 100, kWidth, kHeight, 0, 0,
                                     WhitePixel(dpy, screen));
    XStoreName(dpy, w, "Bare Window");
    XSelectInput(dpy, w, ExposureMask);
    XMapWindow(dpy, w);
    XEvent e;
    XWindowEvent(dpy, w, ExposureMask, &e);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xD4D0C8);
    XImage* image = XCreateImage(
        dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)), ZPixmap,
        0, reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, kWidth * 4);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XPutImage(dpy, w, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    XSync(dpy, False);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    gSelf = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    ::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    const std::vector<Program>& ps = Programs();
    for (size_t i = 0; i < ps.size(); ++i)
        benchmark::RegisterBenchmark(ps[i].benchmark,
                                     [i](benchmark::State& state) { Replay(state, i); })
            ->UseManualTime()
            ->Iterations(Runs())
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}

// Start-up of twinlist to its first painted frame on the headless display, against two
// references measured the same way in the same run: a bare window-system program that makes one
// frame of the same size with a menu bar and a few texts and paints it (this program, started
// again with --reference-frame), and the exec of a trivial program (/bin/true) to its end.
//
// The first painted frame is the moment the program first waits for input with everything
// painted and presented: the script runner's first step starts there, and with
// KOVA_TRACE=script it writes a line to the standard error stream, which this program reads
// through a pipe. The clock runs from just before the program is spawned to that line.
//
//   KOVA_DISPLAY=headless build/bench/bench/bench_demo_startup_bench

#include <benchmark/benchmark.h>

#include "platform/pm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string gSelf; // this program, for the reference child

// Writes a one-step script naming the window that must show; answers its path.
std::string ScriptFor(const std::string& name, const std::string& title) {
    const std::string path =
        "/tmp/kova_startup_" + std::to_string(::getpid()) + "_" + name + ".kvs";
    std::ofstream(path) << "check window \"" << title << "\"\n";
    return path;
}

// Spawns argv with the headless display, the script and the script trace; answers the seconds
// until the first script line arrived (negative on failure), then lets the program end.
double TimeToFirstFrame(const std::vector<std::string>& argv, const std::string& script,
                        std::string& error) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KOVA_", 5) != 0)
            env.emplace_back(*e);
    env.push_back("KOVA_DISPLAY=headless");
    env.push_back("KOVA_TRACE=script");
    env.push_back("KOVA_SCREEN=1024x768");
    if (!script.empty())
        env.push_back("KOVA_SCRIPT=" + script);
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        error = std::string("cannot start ") + argv[0];
        return -1;
    }
    double seconds = -1;
    std::string seen;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
        if (script.empty() || seen.find("[script]") != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    // Drain and reap (not timed).
    while (::read(fds[0], buffer, sizeof buffer) > 0) {
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (script.empty() && seconds < 0)
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < 0)
        error = argv[0] + std::string(" never reached its first frame: ") + seen.substr(0, 300);
    if (seconds >= 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        error = argv[0] + std::string(" ended badly: ") + seen.substr(0, 300);
        seconds = -1;
    }
    return seconds;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv,
             const std::string& script) {
    for (auto _ : state) {
        std::string error;
        const double seconds = TimeToFirstFrame(argv, script, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (!script.empty())
        std::remove(script.c_str());
}

void BM_Kova_TwinlistFirstFrame(benchmark::State& state) {
#ifdef KOVA_TWINLIST
    Measure(state, {KOVA_TWINLIST}, ScriptFor("twinlist", "KOVA Shared Model Demo"));
#else
    state.SkipWithError("twinlist is not built");
#endif
}
BENCHMARK(BM_Kova_TwinlistFirstFrame)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_Ref_BareFrameFirstFrame(benchmark::State& state) {
    Measure(state, {gSelf, "--reference-frame"}, ScriptFor("reference", "Reference Frame"));
}
BENCHMARK(BM_Ref_BareFrameFirstFrame)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_Ref_ExecTrue(benchmark::State& state) {
    Measure(state, {"/bin/true"}, "");
}
BENCHMARK(BM_Ref_ExecTrue)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference program: one frame like twinlist's (480x400, a menu bar, texts in the client),
// painted once; the script ends its loop.
MRESULT ReferenceClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        RECTL all{};
        WinQueryWindowRect(hwnd, &all);
        WinFillRect(hps, &all, CLR_WHITE);
        GpiSetColor(hps, CLR_BLACK);
        const char* lines[] = {"Two lists of seventeen strings", "Chicago", "New York", "Atlanta"};
        LONG y = 300;
        for (const char* line : lines) {
            POINTL at{40, y};
            GpiCharStringAt(hps, &at, static_cast<LONG>(std::strlen(line)), line);
            y -= 20;
        }
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int ReferenceFrame() {
    HAB hab = WinInitialize(0);
    if (!hab)
        return 3;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "ReferenceClient", ReferenceClient, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ReferenceClient", "Reference Frame",
                                    0, 0, 1, &client);
    if (!frame)
        return 3;
    HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame,
                               HWND_TOP, FID_MENU, nullptr, nullptr);
    MENUITEM mi{MIT_END, MIS_TEXT, 0, 10, 0, 0};
    WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Action"));
    WinSendMsg(frame, WM_UPDATEFRAME, 0, 0);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 480, 400,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    QMSG m{};
    while (WinGetMsg(hab, &m, 0, 0, 0))
        WinDispatchMsg(hab, &m);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--reference-frame") == 0)
        return ReferenceFrame();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    gSelf = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    ::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

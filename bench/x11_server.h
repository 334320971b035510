#ifndef KOVA_BENCH_X11_SERVER_H
#define KOVA_BENCH_X11_SERVER_H

// An Xvfb of the benchmark's own (1024x768x24) on the first free display number from `first`
// upwards, or the display named by $KOVA_BENCH_DISPLAY; `name` stays empty when none started.
// Header-only: each X11 benchmark is one source file.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace kova_bench {

// Whether display `num`'s socket (or its abstract twin) is still bound by some server.
inline bool DisplayBound(const std::string& num) {
    const std::string path = "/tmp/.X11-unix/X" + num + "\n";
    std::FILE* f = std::fopen("/proc/net/unix", "r");
    if (!f)
        return false;
    char line[512];
    bool bound = false;
    while (!bound && std::fgets(line, sizeof line, f))
        bound = std::strstr(line, path.c_str()) != nullptr;
    std::fclose(f);
    return bound;
}

struct XvfbServer {
    pid_t pid = -1;
    std::string name;

    explicit XvfbServer(int first) {
        if (const char* given = std::getenv("KOVA_BENCH_DISPLAY"); given && *given) {
            name = given;
            return;
        }
        for (int n = first; n < first + 100 && name.empty(); ++n) {
            const std::string num = std::to_string(n);
            struct stat st {};
            if (::stat(("/tmp/.X11-unix/X" + num).c_str(), &st) == 0 ||
                ::stat(("/tmp/.X" + num + "-lock").c_str(), &st) == 0 || DisplayBound(num))
                continue;
            const std::string display = ":" + num;
            pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                const int null = ::open("/dev/null", O_RDWR);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp", "-noreset", nullptr);
                ::_exit(127);
            }
            for (int i = 0; i < 200; ++i) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                if (Display* d = XOpenDisplay(display.c_str())) {
                    XCloseDisplay(d);
                    name = display;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~XvfbServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
};

} // namespace kova_bench

#endif

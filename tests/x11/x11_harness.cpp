/*
 * Helpers for the X11 tests: they start a private Xvfb on a free display number, run and end child
 * processes with timeouts, collect a child's output until a text appears, find a viewable
 * top-level window by its title, and grab a window's pixels to compare with an expected picture.
 * Xvfb::Start picks a number by checking the socket, the lock file and /proc/net/unix, then reads
 * the lock file to confirm that its own server won that number. Child holds a pipe carrying the
 * child's stdout and stderr; WaitFor and Wait both fill output_ through ReadSome, and seen_ makes
 * each WaitFor search only after the previous match. The waits poll in short steps, so a hung
 * child or server costs at most the timeout given.
 */
#include "tests/x11/x11_harness.h"

#include "platform/display/png.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace kova::x11test {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since `since`, truncated toward zero.
int ElapsedMs(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool Exists(const std::string& path) {
    // Any kind of file counts; a stat failure of any sort counts as absent.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Whether a Unix socket of that name (or its abstract twin) is bound: a server that is shutting
// down has removed its lock file but still answers there.
bool SocketBound(const std::string& path) {
    std::FILE* f = std::fopen("/proc/net/unix", "r");
    if (!f)
        return false;
    char line[512];
    bool bound = false;
    while (!bound && std::fgets(line, sizeof line, f)) {
        const char* at = std::strstr(line, path.c_str());
        // The match must end the line, so looking for X9 does not match a listed X90, whose next
        // character is '0'; an abstract socket's leading '@' sits before the match and is
        // accepted.
        bound = at && (at[path.size()] == '\n' || at[path.size()] == '\0');
    }
    std::fclose(f);
    return bound;
}

// The process id in an X server's lock file, -1 when unreadable.
pid_t LockOwner(const std::string& number) {
    std::FILE* f = std::fopen(("/tmp/.X" + number + "-lock").c_str(), "r");
    if (!f)
        return -1;
    long pid = -1;
    // fscanf skips the spaces Xvfb pads the number with; a file without a number gives -1, which
    // never equals a real child pid, so Start treats that number as lost.
    if (std::fscanf(f, "%ld", &pid) != 1)
        pid = -1;
    std::fclose(f);
    return static_cast<pid_t>(pid);
}

// The pointers borrow from args, which must outlive the exec call; the trailing nullptr ends the
// list as exec requires.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> v;
    for (const std::string& a : args)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Waits for a child to end, at most timeoutMs; its status or -1 (still running / signalled).
int WaitChild(pid_t pid, int timeoutMs, bool* ended) {
    const auto start = Clock::now();
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the child runs; r < 0 (for example a child already reaped) is
        // reported as ended with -1 so that callers stop waiting.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            *ended = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0) {
            *ended = true;
            return -1;
        }
        if (ElapsedMs(start) >= timeoutMs) {
            *ended = false;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// SIGTERM with up to 3 seconds to exit, then SIGKILL with 3 more; both waits reap the child so it
// leaves no zombie.
void EndChild(pid_t pid) {
    bool ended = false;
    ::kill(pid, SIGTERM);
    WaitChild(pid, 3000, &ended);
    if (!ended) {
        ::kill(pid, SIGKILL);
        WaitChild(pid, 3000, &ended);
    }
}

} // namespace

bool Installed(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= keeps the entry after the last colon; an empty entry gives a path directly under /.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string file = dirs.substr(start, end - start) + "/" + program;
        if (::access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string MissingTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!Installed(tool))
            missing += std::string(missing.empty() ? "" : " and ") + tool;
    if (missing.empty())
        return {};
    return missing + " not installed (scripts/install-deps.sh installs them): X11 test skipped";
}

bool Xvfb::Start(std::string* error, int width, int height) {
    Stop();
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Tries :90 to :189 in order, skipping a number whose socket file, lock file or bound socket
    // shows another server.
    for (int n = 90; n < 190; ++n) {
        const std::string num = std::to_string(n);
        if (Exists("/tmp/.X11-unix/X" + num) || Exists("/tmp/.X" + num + "-lock") ||
            SocketBound("/tmp/.X11-unix/X" + num))
            continue;
        const std::string name = ":" + num;
        const pid_t pid = ::fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
            // The server's own messages go to /dev/null and do not mix into the test's output.
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            // -nolisten tcp leaves only the Unix socket that SocketBound looks for; -noreset keeps
            // the server alive each time the readiness check below closes its connection.
            const std::vector<std::string> args{"Xvfb", name,        "-screen", "0",
                                                screen, "-nolisten", "tcp",     "-noreset"};
            auto argv = Argv(args);
            ::execvp("Xvfb", argv.data());
            ::_exit(127);
        }
        // Wait until it answers; a server that dies at once lost the number to another one.
        const auto start = Clock::now();
        bool died = false;
        while (ElapsedMs(start) < 15000) {
            int status = 0;
            // The child exited, so another server took the number first; it is already reaped and
            // needs no EndChild.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                died = true;
                break;
            }
            if (Display* d = XOpenDisplay(name.c_str())) {
                XCloseDisplay(d);
                // Another test may have started its server on the same number a moment
                // earlier: the lock file names the server that won.
                if (LockOwner(num) != pid)
                    break;
                pid_ = pid;
                name_ = name;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // After a timeout or a lost race this server is ended before the next number is tried.
        if (!died)
            EndChild(pid);
    }
    if (error)
        *error = "no Xvfb could be started on displays :90 to :189";
    return false;
}

void Xvfb::Stop() {
    if (pid_ > 0)
        EndChild(pid_);
    pid_ = -1;
    name_.clear();
}

int Run(const std::vector<std::string>& argv, int timeoutMs) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only stdout is discarded; stderr stays with the test so that xdotool's or xclip's
        // complaints show up.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0)
            ::dup2(null, 1);
        auto args = Argv(argv);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    bool ended = false;
    const int status = WaitChild(pid, timeoutMs, &ended);
    // A child still running at the timeout is ended and reported as -1, the same value as a
    // signalled child or one whose exec failed with 127 but ran... no: an exec failure gives 127.
    if (!ended) {
        EndChild(pid);
        return -1;
    }
    return status;
}

bool Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv) == 0;
}

bool Child::Start(const std::vector<std::string>& argv,
                  const std::vector<std::pair<std::string, std::string>>& env) {
    // Ending any previous child first keeps its process and pipe from leaking.
    Kill();
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        // The variables are set only in the child, overwriting inherited ones; execv does not
        // search PATH, so argv[0] must be a path.
        for (const auto& [k, v] : env)
            ::setenv(k.c_str(), v.c_str(), 1);
        auto args = Argv(argv);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The write end was closed in the parent, so read returns 0 once the child closes its copies;
    // without that close out_ would never reach -1.
    out_ = fds[0];
    pid_ = pid;
    output_.clear();
    seen_ = 0;
    return true;
}

void Child::ReadSome(int timeoutMs) {
    if (out_ < 0)
        return;
    pollfd p{out_, POLLIN, 0};
    // A poll timeout or error leaves output_ unchanged; each call reads at most once, up to 4096
    // bytes.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    // End of file or a read error closes the pipe, after which WaitFor and Wait stop reading.
    if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
    } else {
        ::close(out_);
        out_ = -1;
    }
}

bool Child::WaitFor(const std::string& text, int timeoutMs) {
    const auto start = Clock::now();
    for (;;) {
        const size_t at = output_.find(text, seen_);
        if (at != std::string::npos) {
            // Moving seen_ past the match means one printed "close" satisfies only the first
            // WaitFor("close"); text before seen_ is never searched again.
            seen_ = at + text.size();
            return true;
        }
        const int left = timeoutMs - ElapsedMs(start);
        // Once the pipe is closed and the text is absent, this returns at once instead of waiting
        // out the timeout.
        if (left <= 0 || out_ < 0)
            return false;
        ReadSome(std::min(left, 100));
    }
}

int Child::Wait(int timeoutMs) {
    if (pid_ <= 0)
        return -1;
    const auto start = Clock::now();
    // Draining to end of file first lets a child blocked on a full pipe finish; the remaining time
    // goes to waitpid, e.g. timeout 30000 with EOF after 1200 ms leaves 28800.
    while (out_ >= 0 && ElapsedMs(start) < timeoutMs)
        ReadSome(50);
    bool ended = false;
    const int status = WaitChild(pid_, std::max(0, timeoutMs - ElapsedMs(start)), &ended);
    // On a timeout pid_ is kept, so a later Kill still ends the child.
    if (ended)
        pid_ = -1;
    return ended ? status : -1;
}

void Child::Kill() {
    if (pid_ > 0)
        EndChild(pid_);
    pid_ = -1;
    if (out_ >= 0)
        ::close(out_);
    out_ = -1;
}

unsigned long FindWindowByName(Display* dpy, const char* name, int timeoutMs) {
    const auto start = Clock::now();
    // do-while: at least one search happens even with a zero timeout.
    do {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        // Only direct children of the root are searched; a failed XQueryTree counts as not found
        // this round.
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* title = nullptr;
                if (XFetchName(dpy, children[i], &title) && title) {
                    if (std::strcmp(title, name) == 0) {
                        XWindowAttributes a{};
                        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                            found = children[i];
                    }
                    XFree(title);
                }
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (ElapsedMs(start) < timeoutMs);
    return 0;
}

bool GrabWindow(Display* dpy, unsigned long window, pm::display::Picture& picture) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable)
        return false;
    // The grab covers the whole window from (0, 0); keeping the low 24 bits stops a padding byte
    // in each pixel from counting as a difference.
    XImage* img = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img)
        return false;
    picture.Reset(img->width, img->height);
    for (int r = 0; r < img->height; ++r)
        for (int c = 0; c < img->width; ++c)
            picture.pixels[static_cast<size_t>(r) * static_cast<size_t>(img->width) +
                           static_cast<size_t>(c)] =
                static_cast<uint32_t>(XGetPixel(img, c, r) & 0xFFFFFFu);
    XDestroyImage(img);
    return true;
}

bool WaitForPicture(Display* dpy, unsigned long window, const pm::display::Picture& expected,
                    pm::display::Picture& last, int timeoutMs) {
    const auto start = Clock::now();
    do {
        // Grabs until an exact match; `last` holds the latest grab for the failure message, or is
        // left as it was if the window was never viewable.
        if (GrabWindow(dpy, window, last) && CountDifferences(last, expected) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (ElapsedMs(start) < timeoutMs);
    return false;
}

long CountDifferences(const pm::display::Picture& a, const pm::display::Picture& b) {
    // Different sizes count every pixel of the larger picture, e.g. 400x300 against 200x100 gives
    // 120000.
    if (a.width != b.width || a.height != b.height)
        return static_cast<long>(std::max(a.pixels.size(), b.pixels.size()));
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

std::string SavePicture(const pm::display::Picture& picture, const std::string& name) {
    std::error_code ec;
    // A directory error goes into ec instead of throwing; the path is returned so the failure
    // message can name the file.
    std::filesystem::create_directories(KOVA_PICTURE_OUT_DIR, ec);
    const std::string path = std::string(KOVA_PICTURE_OUT_DIR) + "/" + name + ".png";
    pm::display::WritePng(path, picture);
    return path;
}

} // namespace kova::x11test

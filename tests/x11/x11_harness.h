#ifndef KOVA_TESTS_X11_X11_HARNESS_H
#define KOVA_TESTS_X11_X11_HARNESS_H

// What the X11 tests share: a private Xvfb server, child processes with readable output,
// xdotool, and pictures of X windows read back through the server.

#include "platform/display/picture.h"

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace kova::x11test {

// True when `program` is found on PATH.
bool Installed(const char* program);
// Empty when Xvfb and xdotool are both there, else the message a skipped test gives.
std::string MissingTools();

// An Xvfb of its own: the first free display number from :90 upwards (no socket, no lock
// file), started and waited for until it answers; stopped by Stop or the destructor, and ended
// by the kernel if this process dies first.
class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb() { Stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool Start(std::string* error, int width = 1024, int height = 768);
    void Stop();
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Runs a program to its end (at most timeoutMs); answers its exit status, -1 on failure.
int Run(const std::vector<std::string>& argv, int timeoutMs = 15000);
// xdotool with these arguments on the display of $DISPLAY; true on exit status 0.
bool Xdotool(const std::vector<std::string>& args);

// A program started with extra environment settings, its standard output and error captured.
class Child {
public:
    Child() = default;
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Start(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env);
    // Reads output until a line containing `text` arrives (true) or the time runs out.
    bool WaitFor(const std::string& text, int timeoutMs = 10000);
    // Waits for the program to end; its exit status, or -1 on time-out or a signal.
    int Wait(int timeoutMs = 10000);
    void Kill();
    const std::string& Output() const { return output_; }

private:
    void ReadSome(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    size_t seen_ = 0; // output before this was already matched
};

// A top-level window whose WM_NAME is `name`, waiting up to timeoutMs; 0 when none.
unsigned long FindWindowByName(_XDisplay* dpy, const char* name, int timeoutMs = 10000);
// The pixels of a viewable window as the server shows them (row 0 at the top).
bool GrabWindow(_XDisplay* dpy, unsigned long window, pm::display::Picture& picture);
// Grabs until the picture equals `expected` (true) or timeoutMs passes; `last` gets the last
// grab either way.
bool WaitForPicture(_XDisplay* dpy, unsigned long window, const pm::display::Picture& expected,
                    pm::display::Picture& last, int timeoutMs = 5000);
// Pixels that differ (size mismatch counts every pixel).
long CountDifferences(const pm::display::Picture& a, const pm::display::Picture& b);
// Writes a picture under the build tree's picture folder; answers the path.
std::string SavePicture(const pm::display::Picture& picture, const std::string& name);

} // namespace kova::x11test

#endif

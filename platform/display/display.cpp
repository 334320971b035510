/*
 * Picks, opens and owns the one display backend the process uses at a time.
 * DisplayOptionsFromEnvironment turns KOVA_DISPLAY, KOVA_SCREEN, KOVA_DPI and KOVA_CLOCK into
 * DisplayOptions. OpenDisplayWith destroys any current backend and builds a headless or X11 one
 * from those options. OpenDisplay joins the two on its first call, prints failures to stderr and
 * attaches the KOVA_SCRIPT script. All of these share the slot returned by Current, which
 * ActiveDisplay reads and CloseDisplay empties after detaching the script.
 */
#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/script/runner.h"
#ifdef KOVA_HAVE_X11
#include "platform/display/x11/x11_backend.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kova::pm::display {

namespace {

// The accepted settings; the messages for a value outside them name these bounds.
constexpr LONG kMaxScreenSide = 16384;
constexpr LONG kMinDpi = 10;
constexpr LONG kMaxDpi = 2400;

// A function-local static, so the slot exists on first use; every open, lookup and close in this
// file goes through it.
std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> current;
    return current;
}

// On success, out gets the value and *end points just past the digits, so the caller can check
// what follows. On failure both are left untouched. errno is cleared first so that ERANGE can only
// come from this strtol. strtol also skips leading spaces and takes a sign, so " +96" passes.
bool ParseLong(const char* text, LONG low, LONG high, LONG& out, const char** end) {
    char* stop = nullptr;
    errno = 0;
    const long v = std::strtol(text, &stop, 10);
    if (stop == text || errno != 0 || v < low || v > high)
        return false;
    out = static_cast<LONG>(v);
    *end = stop;
    return true;
}

void Report(const std::string& message, std::string* error) {
    std::fprintf(stderr, "%s\n", message.c_str());
    if (error)
        *error = message;
}

} // namespace

// An unset or empty KOVA_DPI succeeds and leaves dpi as the caller set it. The whole value must be
// the number: "96dpi" fails because parsing stops at 'd'.
bool DpiFromEnvironment(LONG& dpi, std::string* error) {
    const char* text = std::getenv("KOVA_DPI");
    if (!text || !*text)
        return true;
    const char* p = text;
    LONG v = 0;
    if (!ParseLong(p, kMinDpi, kMaxDpi, v, &p) || *p != '\0') {
        if (error)
            *error = std::string("KOVA_DPI=") + text +
                     " is not a resolution: write dots per inch from " + std::to_string(kMinDpi) +
                     " to " + std::to_string(kMaxDpi) + ", e.g. 96";
        return false;
    }
    dpi = v;
    return true;
}

bool DisplayOptionsFromEnvironment(DisplayOptions& options, std::string* error) {
    // Defaults are an X11 display and a real clock; each later step overwrites only the settings
    // whose variable is set. On failure, options may hold the settings read so far.
    options = DisplayOptions{};
    options.kind = "x11";
    options.virtualClock = false;
    if (const char* kind = std::getenv("KOVA_DISPLAY"); kind && *kind) {
        if (std::strcmp(kind, "headless") != 0 && std::strcmp(kind, "x11") != 0) {
            if (error)
                *error = std::string("KOVA_DISPLAY=") + kind +
                         " names no display: use KOVA_DISPLAY=headless or KOVA_DISPLAY=x11";
            return false;
        }
        options.kind = kind;
    }
    if (const char* screen = std::getenv("KOVA_SCREEN"); screen && *screen) {
        const char* p = screen;
        LONG w = 0, h = 0;
        // For "1024x768" the first parse stops at 'x', p then skips it, and the second parse must
        // reach the end. "1024x" fails because the second parse finds no digits.
        bool ok = ParseLong(p, 1, kMaxScreenSide, w, &p) && (*p == 'x' || *p == 'X');
        if (ok) {
            ++p;
            ok = ParseLong(p, 1, kMaxScreenSide, h, &p) && *p == '\0';
        }
        if (!ok) {
            if (error) {
                const std::string side = std::to_string(kMaxScreenSide);
                *error = std::string("KOVA_SCREEN=") + screen +
                         " is not a screen size: write WIDTHxHEIGHT from 1x1 to " + side + "x" +
                         side + ", e.g. 1024x768";
            }
            return false;
        }
        options.screen = {w, h};
    }
    if (!DpiFromEnvironment(options.dpi, error))
        return false;
    // An explicit KOVA_CLOCK takes precedence over the virtual clock that a script would otherwise
    // imply.
    if (const char* clock = std::getenv("KOVA_CLOCK"); clock && *clock) {
        if (std::strcmp(clock, "virtual") == 0)
            options.virtualClock = true;
        else if (std::strcmp(clock, "real") == 0)
            options.virtualClock = false;
        else {
            if (error)
                *error = std::string("KOVA_CLOCK=") + clock +
                         " names no clock: use KOVA_CLOCK=virtual or KOVA_CLOCK=real";
            return false;
        }
    } else if (const char* script = std::getenv("KOVA_SCRIPT"); script && *script) {
        // A script must not depend on the machine's speed.
        options.virtualClock = true;
    }
    return true;
}

Backend* OpenDisplayWith(const DisplayOptions& options, std::string* error) {
    // The script is attached to the old backend, so it is detached before that backend is
    // destroyed. The slot is then emptied before a new backend is built, so two never coexist and
    // the slot stays empty if opening fails.
    script::DetachScript();
    Current().reset();
    if (options.kind == "headless") {
        Current() =
            std::make_unique<HeadlessBackend>(options.screen, options.dpi, options.virtualClock);
        return Current().get();
    }
    if (options.kind == "x11") {
#ifdef KOVA_HAVE_X11
        X11Options x11;
        x11.dpi = options.dpi;
        x11.virtualClock = options.virtualClock;
        // Only the exact value "0" turns shared memory off.
        if (const char* shm = std::getenv("KOVA_X11_SHM"); shm && std::strcmp(shm, "0") == 0)
            x11.sharedMemory = false;
        std::string x11Error;
        if (auto backend = X11Backend::Open(x11, &x11Error)) {
            Current() = std::move(backend);
            return Current().get();
        }
        if (error)
            *error = x11Error;
        return nullptr;
#endif
        // Only builds without KOVA_HAVE_X11 reach this point, so the x11 kind always fails here.
        // The message says whether DISPLAY is unset or support is missing.
        const char* name = std::getenv("DISPLAY");
        std::string message = "KOVA: cannot open the X11 display";
        if (!name || !*name)
            message += " (DISPLAY is not set)";
        else
            message += std::string(" \"") + name + "\" (this build has no X11 display support)";
        message += "; set KOVA_DISPLAY=headless to run without a display";
        if (error)
            *error = message;
        return nullptr;
    }
    // Options passed in by a caller can carry a kind that the environment parser would have
    // rejected.
    if (error)
        *error = "KOVA_DISPLAY=" + options.kind +
                 " names no display: use KOVA_DISPLAY=headless or KOVA_DISPLAY=x11";
    return nullptr;
}

Backend* OpenDisplay(std::string* error) {
    // Once a backend is open, the environment is not read again until CloseDisplay empties the
    // slot.
    if (Current())
        return Current().get();
    DisplayOptions options;
    std::string message;
    if (!DisplayOptionsFromEnvironment(options, &message)) {
        // Option errors get the "KOVA: " prefix here; messages from OpenDisplayWith already read
        // as complete and are passed on unchanged.
        Report("KOVA: " + message, error);
        return nullptr;
    }
    Backend* backend = OpenDisplayWith(options, &message);
    if (!backend) {
        Report(message, error);
        return nullptr;
    }
    if (const char* script = std::getenv("KOVA_SCRIPT"); script && *script) {
        if (!script::AttachScriptFile(*backend, script, &message)) {
            // A script that cannot run would leave the program waiting for input forever.
            std::fprintf(stderr, "%s\n", message.c_str());
            // Exit status 2 ends the process without returning the opened backend.
            std::exit(2);
        }
    }
    return backend;
}

Backend* ActiveDisplay() {
    return Current().get();
}

void CloseDisplay() {
    // Same order as OpenDisplayWith: the script is detached before its backend goes away.
    script::DetachScript();
    Current().reset();
}

} // namespace kova::pm::display

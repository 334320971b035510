// The X11 display: presenting a full 1024x768 frame through the backend against the same
// XPutImage / XShmPutImage done by hand, each followed by XSync so the server's work counts;
// and the CPU the event wait uses while idle (getrusage around a wait with nothing to do),
// against a plain sleep of the same length.
//
// Runs on $KOVA_BENCH_DISPLAY when set, else on an Xvfb of its own (display :150 upwards).

#include "platform/display/x11/x11_backend.h"
#include "x11_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kova::pm;
using namespace kova::pm::display;

namespace {

// One full frame is 1024 × 768 = 786,432 pixels at 4 bytes each, i.e. 3,145,728 bytes; that figure
// is what each iteration reports through SetBytesProcessed.
constexpr LONG kW = 1024, kH = 768;

// The function-local static starts the server on first use (through Ready) and shares it across
// every benchmark; its destructor ends the forked Xvfb when the process exits.
kova_bench::XvfbServer& TheServer() {
    static kova_bench::XvfbServer server(150);
    return server;
}

struct Frame {
    std::vector<uint32_t> pixels;
    Frame() : pixels(static_cast<size_t>(kW * kH)) {
        // Each pixel packs x's low byte as red, y's low byte as green and (x+y)'s low byte as
        // blue; e.g. x=300, y=2 gives 0x2C, 0x02, 0x2E, i.e. 0x2C022E.
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x)
                pixels[static_cast<size_t>(y * kW + x)] =
                    static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
    }
    // The surface borrows the vector's storage, so it is valid only while this Frame lives and the
    // vector is not resized.
    WindowSurface Surface() { return {pixels.data(), kW, kH, kW}; }
};

// A backend with one shown full-screen frame surface.
struct Shown {
    std::unique_ptr<X11Backend> backend;
    SurfaceId id = 0;
    explicit Shown(bool shm) {
        X11Options o;
        o.displayName = TheServer().name.c_str();
        o.sharedMemory = shm;
        // When opening fails, backend stays null and id stays 0; every caller checks backend
        // before use.
        backend = X11Backend::Open(o, nullptr);
        if (!backend)
            return;
        id = backend->CreateSurface(SurfaceKind::Frame, RECTL{0, 0, kW, kH});
        backend->ShowSurface(id);
        Event e;
        // Waits at most 3000 Now() units for the first Exposed event so timing starts with the
        // window on screen; other events are dropped, and on timeout the constructor returns
        // without complaint.
        const uint64_t until = backend->Now() + 3000;
        while (backend->Now() < until)
            if (backend->WaitEvent(e, until) == WaitResult::Event && e.type == EventType::Exposed)
                break;
    }
};

bool Ready(benchmark::State& state) {
    if (TheServer().name.empty()) {
        state.SkipWithError("no X server: install Xvfb or set KOVA_BENCH_DISPLAY");
        return false;
    }
    return true;
}

void BM_Kova_PresentFullFrame(benchmark::State& state) {
    if (!Ready(state))
        return;
    const bool shm = state.range(0) != 0;
    Shown s(shm);
    // The backend can come up without shared memory when it was asked for it; skipping keeps an
    // XPutImage result from being labelled XShmPutImage.
    if (!s.backend || s.backend->UsesSharedMemory() != shm) {
        state.SkipWithError("backend not available with this path");
        return;
    }
    Frame frame;
    const WindowSurface pic = frame.Surface();
    Display* dpy = s.backend->XDisplay();
    for (auto _ : state) {
        s.backend->Present(s.id, pic, RECTL{0, 0, kW, kH});
        // XSync makes the loop wait until the server has handled the request, so the server's
        // drawing time is inside the measured iteration.
        XSync(dpy, False);
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
    state.SetLabel(shm ? "XShmPutImage" : "XPutImage");
}
BENCHMARK(BM_Kova_PresentFullFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same pixels put by hand into a plain window: XPutImage straight from the buffer, or a
// copy into a shared segment and XShmPutImage.
void BM_Xlib_PutFullFrameByHand(benchmark::State& state) {
    if (!Ready(state))
        return;
    const bool shm = state.range(0) != 0;
    Display* dpy = XOpenDisplay(TheServer().name.c_str());
    if (!dpy) {
        state.SkipWithError("cannot open the display");
        return;
    }
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes a{};
    // Override-redirect keeps a window manager from reparenting or moving the window.
    a.override_redirect = True;
    a.event_mask = ExposureMask;
    Window w = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, kW, kH, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    XMapWindow(dpy, w);
    XEvent ev;
    // Blocks until the first Expose, so the window is viewable before anything is timed.
    XWindowEvent(dpy, w, ExposureMask, &ev);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    Frame frame;
    Visual* visual = DefaultVisual(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    if (shm) {
        XShmSegmentInfo info{};
        XImage* img = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                      &info, kW, kH);
        // The segment is sized from the image's bytes_per_line, which may be padded beyond kW*4.
        info.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line * kH), IPC_CREAT | 0600);
        info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        XShmAttach(dpy, &info);
        XSync(dpy, False);
        // The segment is marked for removal once both sides have attached; it then disappears at
        // the last detach, even if the process dies early.
        shmctl(info.shmid, IPC_RMID, nullptr);
        for (auto _ : state) {
            // Copies row by row because the shared image's row stride can differ from the frame's
            // 4096 bytes.
            for (LONG r = 0; r < kH; ++r)
                std::memcpy(img->data +
                                static_cast<size_t>(r) * static_cast<size_t>(img->bytes_per_line),
                            frame.pixels.data() + r * kW, kW * 4);
            XShmPutImage(dpy, w, gc, img, 0, 0, 0, 0, kW, kH, False);
            XSync(dpy, False);
        }
        XShmDetach(dpy, &info);
        XSync(dpy, False);
        shmdt(info.shmaddr);
        // XDestroyImage frees data, which here is either the shared segment or the vector's
        // storage, so it is cleared first.
        img->data = nullptr;
        XDestroyImage(img);
    } else {
        XImage* img =
            XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char*>(frame.pixels.data()), kW, kH, 32, kW * 4);
        for (auto _ : state) {
            XPutImage(dpy, w, gc, img, 0, 0, 0, 0, kW, kH);
            XSync(dpy, False);
        }
        img->data = nullptr;
        XDestroyImage(img);
    }
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
    state.SetLabel(shm ? "XShmPutImage" : "XPutImage");
}
BENCHMARK(BM_Xlib_PutFullFrameByHand)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Sums user and system CPU time of the whole process in microseconds, so the backend's own threads
// are counted as well.
long CpuMicroseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
           u.ru_stime.tv_usec;
}

// An idle wait of 2 s with a shown window and nothing happening: CPU per second of waiting.
void BM_Kova_IdleWait(benchmark::State& state) {
    if (!Ready(state))
        return;
    Shown s(true);
    if (!s.backend) {
        state.SkipWithError("backend not available");
        return;
    }
    Event e;
    // Drains queued events so the timed wait starts with nothing pending.
    while (s.backend->PollEvent(e)) {
    }
    long cpu = 0;
    for (auto _ : state) {
        const long before = CpuMicroseconds();
        const uint64_t deadline = s.backend->Now() + 2000;
        // Each arriving event ends one WaitEvent call; looping until any other result keeps every
        // iteration spanning the full 2 s deadline.
        while (s.backend->WaitEvent(e, deadline) == WaitResult::Event) {
        }
        cpu += CpuMicroseconds() - before;
    }
    // Microseconds to milliseconds, divided by 2 s per iteration; e.g. 800 µs over 2 iterations
    // gives 0.8 / 4 = 0.2 ms per second.
    state.counters["cpu_ms_per_s"] =
        static_cast<double>(cpu) / 1000.0 / (2.0 * static_cast<double>(state.iterations()));
}
// Two fixed 2 s iterations; real time is reported because the thread is mostly asleep.
BENCHMARK(BM_Kova_IdleWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Std_IdleSleep(benchmark::State& state) {
    long cpu = 0;
    for (auto _ : state) {
        const long before = CpuMicroseconds();
        // The same 2 s spent in a plain sleep gives the CPU floor to compare the event wait
        // against.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += CpuMicroseconds() - before;
    }
    state.counters["cpu_ms_per_s"] =
        static_cast<double>(cpu) / 1000.0 / (2.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Std_IdleSleep)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

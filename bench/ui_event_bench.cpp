// Event delivery: a queued key message taken from the queue and delivered to a visual object's
// handler through the library (window procedure, translation, routing), per event, next to the
// same message dispatched to a bare window procedure, a plain virtual call and a std::function.

#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/vobject.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Sum of the character codes Target's handler receives; 'a' adds 97 per event.
long delivered = 0;

bool QuietHook(const char*) {
    return true;
}

class Target : public UI_VisualObject {
public:
    Target(UI_VisualObject* parent)
        : UI_VisualObject(parent, UI_Rectangle(10, 10, 100, 100), 1,
                          static_cast<long>(WS_VISIBLE)) {}
    CLASS WindowClass() override { return UI_WindowClassName; }
    // Adding to a global gives the handler an effect that cannot be optimised away.
    bool KeyTyped(char c) override {
        delivered += c;
        return true;
    }
};

// One session, application and window for the whole program.
struct Scene {
    // The headless display is opened before the application exists, and the quiet hooks are
    // installed before Init.
    Scene() {
        PlxOpenHeadless(800, 600);
        app = new UI_Application;
        SetWarningHook(QuietHook);
        SetFatalHook(QuietHook);
        static char name[] = "ui_event_bench";
        static char* argv[] = {name, nullptr};
        app->Init(1, argv);
        main = new UI_CompositeVObject(nullptr, UI_Rectangle(20, 20, 400, 300), 0);
        target = new Target(main);
        app->SetMainWindow(main);
        // Pumps the initial messages, so they are not counted in the first timed pass.
        app->Controller()->PumpMessages();
    }
    UI_Application* app;
    UI_CompositeVObject* main;
    Target* target;
};

// Built on the first call by either window benchmark and shared by both, so both post into the
// same queue.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Kova_QueuedKeyToHandler(benchmark::State& state) {
    Scene& s = TheScene();
    UI_Controller& c = *s.app->Controller();
    const HWND h = s.target->ViewHandle();
    const HAB hab = c.AnchorBlock();
    QMSG m;
    for (auto _ : state) {
        // KC_CHAR goes in the low word of mp1 and the character in the low word of mp2, the word
        // BareProc reads with MPLO.
        WinPostMsg(h, WM_CHAR, MP2(KC_CHAR, 0), MP2('a', 0));
        // Drains every waiting message, so whatever the dispatch posts in turn is timed too;
        // AfterMessage follows each dispatch here as well.
        while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) {
            WinDispatchMsg(hab, &m);
            c.AfterMessage(m);
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_Kova_QueuedKeyToHandler);

long bareCount = 0;
MRESULT BareProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) {
        bareCount += MPLO(mp2);
        return 1;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_Platform_QueuedKeyToWindowProc(benchmark::State& state) {
    Scene& s = TheScene();
    const HAB hab = s.app->Controller()->AnchorBlock();
    // Static, so the class is registered and the window created once, however many times the
    // benchmark runs.
    static HWND bare = 0;
    if (bare == 0) {
        WinRegisterClass(hab, "BareBench", BareProc, 0, 0);
        bare = WinCreateWindow(HWND_DESKTOP, "BareBench", "", WS_VISIBLE, 500, 10, 50, 50, 0,
                               HWND_BOTTOM, 0, nullptr, nullptr);
    }
    QMSG m;
    for (auto _ : state) {
        WinPostMsg(bare, WM_CHAR, MP2(KC_CHAR, 0), MP2('a', 0));
        // No AfterMessage here: the bare path is the platform's dispatch alone.
        while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &m);
    }
    benchmark::DoNotOptimize(bareCount);
}
BENCHMARK(BM_Platform_QueuedKeyToWindowProc);

struct Handler {
    virtual ~Handler() = default;
    virtual bool KeyTyped(char c) = 0;
};
struct Counter : Handler {
    long n = 0;
    bool KeyTyped(char c) override {
        n += c;
        return true;
    }
};

void BM_Std_VirtualCall(benchmark::State& state) {
    Counter counter;
    Handler* h = &counter;
    // Hiding the pointer keeps the compiler from seeing the Counter behind it and turning the call
    // into a direct one.
    benchmark::DoNotOptimize(h);
    for (auto _ : state) {
        benchmark::DoNotOptimize(h->KeyTyped('a'));
    }
    benchmark::DoNotOptimize(counter.n);
}
BENCHMARK(BM_Std_VirtualCall);

void BM_Std_FunctionDispatch(benchmark::State& state) {
    long n = 0;
    std::function<bool(char)> f = [&n](char c) {
        n += c;
        return true;
    };
    // The same for the std::function, so its indirect call stays in the loop.
    benchmark::DoNotOptimize(f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f('a'));
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Std_FunctionDispatch);

} // namespace

BENCHMARK_MAIN();

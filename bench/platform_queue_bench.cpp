// The message loop's round trip: post, get and dispatch one message, against the same work done
// with a plain std::deque and a direct call through a function pointer.

#include "platform/pm.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <deque>

namespace {

// Running sum of the mp1 values CountProc receives with WM_USER. All four figures share it and it
// is never reset, so the dispatched call always has work that changes state.
ULONG handled = 0;

// Window procedure for both the real window and the two direct-call references. WM_USER touches
// only the counter and never the handle, so the references can pass a made-up handle.
MRESULT CountProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        handled += static_cast<ULONG>(mp1);
        return 1;
    }
    if (msg == WM_PAINT) {
        // Validating the window answers the paint request; every other message goes to the default
        // procedure.
        WinValidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Session {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwnd = 0;
    Session() {
        PlxOpenHeadless(640, 480);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Bench", CountProc, 0, 0);
        hwnd = WinCreateWindow(HWND_DESKTOP, "Bench", "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP,
                               0, nullptr, nullptr);
        // Messages produced while the visible window is created are handled here, before any
        // timing starts.
        PlxPumpUntilIdle(1000, nullptr);
        WinValidateRect(HWND_DESKTOP, nullptr, TRUE);
    }
    ~Session() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

void BM_Kova_PostGetDispatch(benchmark::State& state) {
    Session s;
    QMSG m{};
    // Each iteration posts one message and takes it straight back, so the queue never holds more
    // than the one message posted just before.
    for (auto _ : state) {
        WinPostMsg(s.hwnd, WM_USER, 1, 0);
        WinGetMsg(s.hab, &m, 0, 0, 0);
        benchmark::DoNotOptimize(WinDispatchMsg(s.hab, &m));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kova_PostGetDispatch);

void BM_Std_DequeCallRoundTrip(benchmark::State& state) {
    std::deque<QMSG> queue;
    PFNWP proc = CountProc;
    // DoNotOptimize on the pointer hides which function it holds, so the call stays indirect, as
    // it is in dispatch.
    benchmark::DoNotOptimize(proc);
    for (auto _ : state) {
        // Handle 1 is not a real window; CountProc never reads it for WM_USER.
        queue.push_back(QMSG{1, WM_USER, 1, 0, 0, {0, 0}, 0});
        QMSG m = queue.front();
        queue.pop_front();
        benchmark::DoNotOptimize(proc(m.hwnd, m.msg, m.mp1, m.mp2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Std_DequeCallRoundTrip);

void BM_Kova_SendMsg(benchmark::State& state) {
    Session s;
    for (auto _ : state)
        benchmark::DoNotOptimize(WinSendMsg(s.hwnd, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kova_SendMsg);

void BM_Std_DirectCall(benchmark::State& state) {
    PFNWP proc = CountProc;
    benchmark::DoNotOptimize(proc);
    for (auto _ : state)
        benchmark::DoNotOptimize(proc(1, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Std_DirectCall);

} // namespace

// This program prints only the library's console report, with no ratios.
BENCHMARK_MAIN();

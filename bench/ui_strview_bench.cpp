// One Append to a string-view model shown by two views (one single-, one multiple-selection,
// as in the shared-model program), with 1k, 10k and 100k strings already in the model: the
// model's change protocol, both list boxes refilled, both selections read back and the frame
// painted. The reference fills two bare list boxes of the same styles with the same number of
// strings through the platform calls and paints them: the least any refill can cost.

#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/strview.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

void BM_Kova_StringViewAppend(benchmark::State& state) {
    const long n = state.range(0);
    PlxOpenHeadless(1024, 768);
    auto* app = new UI_Application;
    static char name[] = "ui_strview_bench";
    static char* argv[] = {name, nullptr};
    app->Init(1, argv);
    const std::vector<std::string> texts = Texts(n);
    std::vector<const char*> list;
    for (const std::string& t : texts)
        list.push_back(t.c_str());
    list.push_back(nullptr);
    auto* model = new UI_StringViewModel(list.data(), -1);
    auto* main = new UI_CompositeVObject(nullptr, UI_Rectangle(100, 100, 480, 400), -1);
    new UI_ExOrStringView(main, model, UI_Rectangle(40, 80, 130, 160), 200);
    new UI_OrStringView(main, model, UI_Rectangle(200, 80, 130, 160), 201);
    app->SetMainWindow(main);
    app->Controller()->PumpMessages();
    for (auto _ : state) {
        model->Add("Madrid");
        app->Controller()->PumpMessages();
        state.PauseTiming();
        model->RemoveLast();
        app->Controller()->PumpMessages();
        state.ResumeTiming();
    }
    state.counters["strings"] = static_cast<double>(n);
    delete app;
    delete model;
}
BENCHMARK(BM_Kova_StringViewAppend)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_Platform_TwoListBoxesRefill(benchmark::State& state) {
    const long n = state.range(0);
    PlxOpenHeadless(1024, 768);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BareMain", WinDefWindowProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BareMain", "Bare", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 480, 400,
                    SWP_ACTIVATE | SWP_SHOW | SWP_MOVE | SWP_SIZE);
    const ULONG single = WS_VISIBLE | LS_HORZSCROLL;
    const ULONG multiple = single | LS_MULTIPLESEL | LS_EXTENDEDSEL;
    HWND boxes[2] = {WinCreateWindow(client, WC_LISTBOX, nullptr, single, 40, 160, 130, 160, client,
                                     HWND_BOTTOM, 200, nullptr, nullptr),
                     WinCreateWindow(client, WC_LISTBOX, nullptr, multiple, 200, 160, 130, 160,
                                     client, HWND_BOTTOM, 201, nullptr, nullptr)};
    std::vector<std::string> texts = Texts(n);
    texts.push_back("Madrid");
    for (auto _ : state) {
        for (HWND box : boxes) {
            WinSendMsg(box, LM_DELETEALL, 0, 0);
            for (const std::string& t : texts)
                WinSendMsg(box, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(t.c_str()));
            WinSendMsg(box, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0);
        }
        PlxPumpUntilIdle(100000, nullptr);
    }
    state.counters["strings"] = static_cast<double>(n);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_Platform_TwoListBoxesRefill)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// List boxes: filling 10k and 100k items (insert at the end, then paint) against filling a
// vector of the same strings; refilling after LM_DELETEALL; painting and scrolling a full list,
// whose cost must not grow with the number of items.

#include "platform/pm.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Owner() {
    static HWND owner = [] {
        PlxOpenHeadless(800, 600);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "ListBench", OwnerProc, 0, 0);
        return WinCreateWindow(HWND_DESKTOP, "ListBench", "", WS_VISIBLE, 0, 0, 800, 600, 0,
                               HWND_TOP, 1, nullptr, nullptr);
    }();
    return owner;
}

HWND MakeList(ULONG style) {
    return WinCreateWindow(Owner(), WC_LISTBOX, "", WS_VISIBLE | style, 10, 10, 300, 400, Owner(),
                           HWND_TOP, 10, nullptr, nullptr);
}

const std::vector<std::string>& Texts(size_t n) {
    static std::vector<std::string> texts;
    while (texts.size() < n)
        texts.push_back("List item number " + std::to_string(texts.size()));
    return texts;
}

void Fill(HWND lb, size_t n) {
    const auto& texts = Texts(n);
    for (size_t i = 0; i < n; ++i)
        WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(texts[i].c_str()));
}

// A new list box filled and painted, each iteration.
void BM_Kova_ListBoxFill(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    Texts(n);
    for (auto _ : state) {
        const HWND lb = MakeList(LS_HORZSCROLL);
        Fill(lb, n);
        WinUpdateWindow(lb);
        state.PauseTiming();
        WinDestroyWindow(lb);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Kova_ListBoxFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Std_VectorFill(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const auto& texts = Texts(n);
    for (auto _ : state) {
        std::vector<std::string> v;
        for (size_t i = 0; i < n; ++i)
            v.emplace_back(texts[i].c_str());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Std_VectorFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same list emptied with LM_DELETEALL and filled again.
void BM_Kova_ListBoxRefill(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const HWND lb = MakeList(LS_MULTIPLESEL | LS_EXTENDEDSEL);
    Fill(lb, n);
    for (auto _ : state) {
        WinSendMsg(lb, LM_DELETEALL, 0, 0);
        Fill(lb, n);
        WinUpdateWindow(lb);
    }
    WinDestroyWindow(lb);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Kova_ListBoxRefill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Repainting the whole box and scrolling it a page: only the visible rows are drawn.
void BM_Kova_ListBoxPaintAndScroll(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const HWND lb = MakeList(0);
    Fill(lb, n);
    WinUpdateWindow(lb);
    LONG top = 0;
    for (auto _ : state) {
        WinInvalidateRect(lb, nullptr, FALSE);
        WinUpdateWindow(lb);
        top = (top + 7) % static_cast<LONG>(n);
        WinSendMsg(lb, LM_SETTOPINDEX, MPFROMLONG(top), 0);
        WinUpdateWindow(lb);
    }
    WinDestroyWindow(lb);
}
BENCHMARK(BM_Kova_ListBoxPaintAndScroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Typing into the editors: the cost of one typed character (and its erasure) in a multi-line
// editor that already holds a text of 10 KB, 100 KB or 1 MB, next to inserting and erasing one
// character in a std::string of that size. A keystroke moves only the bytes between the gap and
// the cursor, renumbers no display line and lays out only its own paragraph, so the editor's
// figure stays flat while the string's grows with the bytes it moves. A typed line end (which
// adds a display line and takes it away again) must stay as flat.

#include "platform/pm.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include "ratio.h"

#include <string>

namespace {

struct Session {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND top = 0;
    Session() {
        PlxOpenHeadless(800, 600);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "EditBenchTop", WinDefWindowProc, 0, 0);
        top = WinCreateWindow(HWND_DESKTOP, "EditBenchTop", "", WS_VISIBLE, 0, 0, 600, 400, 0,
                              HWND_TOP, 1, nullptr, nullptr);
    }
    ~Session() {
        WinDestroyWindow(top);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

std::string Lines(size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += "The quick brown fox jumps over the lazy dog, line after line.\n";
    text.resize(bytes);
    return text;
}

// Types `typed` at the middle of the text and erases it with Backspace, once per iteration.
void TypeInto(benchmark::State& state, CLASS cls, ULONG style, MPARAM typed = MP2('x', 0),
              USHORT flags = KC_CHAR) {
    Session s;
    const std::string text = Lines(static_cast<size_t>(state.range(0)));
    HWND h = WinCreateWindow(s.top, cls, text.c_str(), WS_VISIBLE | style, 0, 0, 400, 300, s.top,
                             HWND_TOP, 5, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, h);
    WinSendMsg(h, MLM_SETSEL, MPFROMLONG(static_cast<LONG>(text.size() / 2)),
               MPFROMLONG(static_cast<LONG>(text.size() / 2)));
    const MPARAM press = flags | (MPARAM(1) << 16);
    const MPARAM back = KC_CHAR | KC_VIRTUALKEY | (MPARAM(1) << 16);
    // The keys must type and erase, or the figure measures nothing.
    const LONG size = static_cast<LONG>(text.size());
    WinSendMsg(h, WM_CHAR, press, typed);
    const bool types = WinQueryWindowTextLength(h) == size + 1;
    WinSendMsg(h, WM_CHAR, back, MP2(8, VK_BACKSPACE));
    if (!types || WinQueryWindowTextLength(h) != size)
        state.SkipWithError("the key did not type, or Backspace did not erase it");
    for (auto _ : state) {
        WinSendMsg(h, WM_CHAR, press, typed);
        WinSendMsg(h, WM_CHAR, back, MP2(8, VK_BACKSPACE));
    }
    PlxPumpUntilIdle(100000, nullptr);
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Kova_MleTypeAndErase(benchmark::State& state) {
    TypeInto(state, WC_MLE, MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL);
}
BENCHMARK(BM_Kova_MleTypeAndErase)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_Kova_MleWrappedTypeAndErase(benchmark::State& state) {
    TypeInto(state, WC_MLE, MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL);
}
BENCHMARK(BM_Kova_MleWrappedTypeAndErase)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_Kova_MleNewlineAndErase(benchmark::State& state) {
    TypeInto(state, WC_MLE, MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL, MP2('\r', VK_NEWLINE),
             KC_CHAR | KC_VIRTUALKEY);
}
BENCHMARK(BM_Kova_MleNewlineAndErase)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_Std_StringInsertAndErase(benchmark::State& state) {
    std::string text = Lines(static_cast<size_t>(state.range(0)));
    const size_t middle = text.size() / 2;
    for (auto _ : state) {
        text.insert(middle, 1, 'x');
        text.erase(middle, 1);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Std_StringInsertAndErase)->Arg(10000)->Arg(100000)->Arg(1000000);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_MleTypeAndErase", "BM_Std_StringInsertAndErase"},
                          {"BM_Kova_MleWrappedTypeAndErase", "BM_Std_StringInsertAndErase"},
                          {"BM_Kova_MleNewlineAndErase", "BM_Std_StringInsertAndErase"}});
}

// The rasterizer: solid fills against memset of the same bytes (box fills also against memset
// of the same rows at the window's stride), lines and arcs through a
// presentation space against a bare pixel loop drawing the same pixels without clipping, mixes
// or attributes.

#include "platform/gpi/raster.h"
#include "platform/pm.h"
#include "platform/testing.h"
#include "ratio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr LONG kWidth = 1024;
constexpr LONG kHeight = 768;

MRESULT BenchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One headless session and one window of the screen's size for the whole run.
HPS Space() {
    static HPS hps = [] {
        PlxOpenHeadless(kWidth, kHeight);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "GpiBench", BenchProc, 0, 0);
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, "GpiBench", "", WS_VISIBLE, 0, 0, kWidth, kHeight,
                                    0, HWND_TOP, 1, nullptr, nullptr);
        HPS ps = WinGetPS(hwnd);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        return ps;
    }();
    return hps;
}

// ---- Solid fill rate ------------------------------------------------------------------------

void BM_Kova_FillRect(benchmark::State& state) {
    const LONG side = static_cast<LONG>(state.range(0));
    std::vector<uint32_t> pixels(static_cast<size_t>(side * side));
    kova::pm::RasterTarget target =
        kova::pm::WholeSurfaceTarget(kova::pm::WindowSurface{pixels.data(), side, side, side});
    uint32_t colour = 0;
    for (auto _ : state) {
        target.changed = RECTL{0, 0, 0, 0};
        kova::pm::FillRect(target, RECTL{0, 0, side, side}, ++colour & 0xFFFFFF, FM_OVERPAINT);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_Kova_FillRect)->Arg(64)->Arg(256)->Arg(768);

void BM_Kova_GpiBoxFill(benchmark::State& state) {
    const LONG side = static_cast<LONG>(state.range(0));
    HPS hps = Space();
    LONG colour = 0;
    const POINTL origin{0, 0}, corner{side - 1, side - 1};
    for (auto _ : state) {
        GpiSetColor(hps, ++colour & 0xFFFFFF);
        GpiMove(hps, &origin);
        GpiBox(hps, DRO_FILL, &corner, 0, 0);
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_Kova_GpiBoxFill)->Arg(64)->Arg(256)->Arg(768);

void BM_Std_Memset(benchmark::State& state) {
    const LONG side = static_cast<LONG>(state.range(0));
    std::vector<uint32_t> pixels(static_cast<size_t>(side * side));
    int value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value & 0xFF, pixels.size() * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_Std_Memset)->Arg(64)->Arg(256)->Arg(768);

// The fair reference for GpiBoxFill: the same rows of the same place in a buffer of the
// window's size, one memset per row at the window's stride.
void BM_Std_MemsetRows(benchmark::State& state) {
    const LONG side = static_cast<LONG>(state.range(0));
    const LONG stride = kova::pm::BufferStride(kWidth);
    std::vector<uint32_t> pixels(static_cast<size_t>(stride * kHeight));
    int value = 0;
    for (auto _ : state) {
        ++value;
        // The box's rows: the window's bottom rows, row 0 of the buffer at the top.
        for (LONG y = kHeight - side; y < kHeight; ++y)
            std::memset(pixels.data() + static_cast<size_t>(y * stride), value & 0xFF,
                        static_cast<size_t>(side) * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_Std_MemsetRows)->Arg(64)->Arg(256)->Arg(768);

// ---- Lines ------------------------------------------------------------------------------------

// Endpoints of lines of about `length` pixels in every direction, inside the window.
std::vector<POINTL> LineEnds(LONG length) {
    std::vector<POINTL> ends;
    for (int i = 0; i < 64; ++i) {
        double t = i * std::numbers::pi / 32;
        POINTL a{400 + (i * 37) % 200, 300 + (i * 53) % 200};
        POINTL b{a.x + static_cast<LONG>(length * std::cos(t)),
                 a.y + static_cast<LONG>(length * std::sin(t))};
        ends.push_back(a);
        ends.push_back(b);
    }
    return ends;
}

void BM_Kova_GpiLine(benchmark::State& state) {
    HPS hps = Space();
    GpiSetColor(hps, 0x123456);
    auto ends = LineEnds(static_cast<LONG>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        GpiMove(hps, &ends[i]);
        GpiLine(hps, &ends[i + 1]);
        i = (i + 2) % ends.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kova_GpiLine)->Arg(10)->Arg(100);

// The same lines plotted by a bare Bresenham loop straight into a buffer.
void BM_Std_PlotLine(benchmark::State& state) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    auto ends = LineEnds(static_cast<LONG>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        POINTL a = ends[i], b = ends[i + 1];
        LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
        for (;;) {
            pixels[static_cast<size_t>((kHeight - 1 - a.y) * kWidth + a.x)] = 0x123456;
            if (a.x == b.x && a.y == b.y)
                break;
            LONG e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                a.y += sy;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
        i = (i + 2) % ends.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Std_PlotLine)->Arg(10)->Arg(100);

// ---- Arcs -------------------------------------------------------------------------------------

void BM_Kova_GpiFullCircle(benchmark::State& state) {
    HPS hps = Space();
    const LONG r = static_cast<LONG>(state.range(0));
    ARCPARAMS ap{r, r, 0, 0};
    GpiSetArcParams(hps, &ap);
    GpiSetLineType(hps, LINETYPE_SOLID);
    const POINTL centre{512, 384};
    for (auto _ : state) {
        GpiMove(hps, &centre);
        GpiFullArc(hps, DRO_OUTLINE, 1 << 16);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kova_GpiFullCircle)->Arg(10)->Arg(100);

void BM_Kova_GpiPartialArc(benchmark::State& state) {
    HPS hps = Space();
    const LONG r = static_cast<LONG>(state.range(0));
    ARCPARAMS ap{r, r / 2, 0, 0};
    GpiSetArcParams(hps, &ap);
    const POINTL centre{512, 384};
    for (auto _ : state) {
        // As the drawing surface draws an arc: an invisible move to the start, then the arc.
        GpiSetLineType(hps, LINETYPE_INVISIBLE);
        GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 0);
        GpiSetLineType(hps, LINETYPE_SOLID);
        GpiPartialArc(hps, &centre, 1 << 16, 30 << 16, 120 << 16);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kova_GpiPartialArc)->Arg(10)->Arg(100);

// A bare midpoint circle loop drawing a circle of the same radius straight into a buffer.
void BM_Std_PlotCircle(benchmark::State& state) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    const LONG r = static_cast<LONG>(state.range(0));
    auto plot = [&](LONG x, LONG y) {
        pixels[static_cast<size_t>((kHeight - 1 - (384 + y)) * kWidth + 512 + x)] = 0x123456;
    };
    for (auto _ : state) {
        LONG x = r, y = 0, err = 1 - r;
        while (x >= y) {
            plot(x, y), plot(y, x), plot(-y, x), plot(-x, y);
            plot(-x, -y), plot(-y, -x), plot(y, -x), plot(x, -y);
            ++y;
            if (err < 0) {
                err += 2 * y + 1;
            } else {
                --x;
                err += 2 * (y - x) + 1;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Std_PlotCircle)->Arg(10)->Arg(100);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_FillRect", "BM_Std_Memset"},
                          {"BM_Kova_GpiBoxFill", "BM_Std_Memset"},
                          {"BM_Kova_GpiBoxFill", "BM_Std_MemsetRows"},
                          {"BM_Kova_GpiLine", "BM_Std_PlotLine"},
                          {"BM_Kova_GpiFullCircle", "BM_Std_PlotCircle"},
                          {"BM_Kova_GpiPartialArc", "BM_Std_PlotCircle"}});
}

// A full repaint of a composite of 100 children: every child is invalidated and
// painted, the library way (window procedure, paint event, delivery to the
// object's Paint, drawing through its display surface) against the same windows
// painted with bare platform calls (a plain window procedure drawing through a
// presentation space kept per window).

#include "platform/pm.h"
#include "platform/testing.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/surface.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// A 10 by 10 grid of 100 cells, each in a 30 by 20 slot.
constexpr int Columns = 10;
constexpr int Rows = 10;
constexpr int CellWidth = 30;
constexpr int CellHeight = 20;

// Incremented by every cell paint in both benchmarks, and reset just before each timed loop.
long painted = 0;

class Cell : public UI_VisualObject {
public:
    Cell(UI_VisualObject* parent, const UI_Rectangle& r, long id)
        : UI_VisualObject(parent, r, id, static_cast<long>(WS_VISIBLE)) {}
    CLASS WindowClass() override { return UI_WindowClassName; }
    bool Paint() override {
        UI_DrawingSurface& s = DrawingSurface();
        // Drawn in the cell's own coordinates, from 0,0 to its shape's width and height.
        s.DrawRectangle(UI_Rectangle(0, 0, shape.Width(), shape.Height()), UI_Outline | UI_Filled);
        painted++;
        return true;
    }
};

void BM_Kova_CompositeRepaint100(benchmark::State& state) {
    PlxOpenHeadless(640, 480);
    auto* app = new UI_Application;
    static char name[] = "ui_composite_bench";
    static char* argv[] = {name, nullptr};
    // argv lives in static storage, so the pointers Init receives stay valid after this function
    // returns.
    app->Init(1, argv);
    // 10 * 30 + 20 by 10 * 20 + 20, that is 320 by 220: the grid plus a 10-pixel margin on each
    // side.
    auto* main = new UI_CompositeVObject(
        nullptr, UI_Rectangle(10, 30, Columns * CellWidth + 20, Rows * CellHeight + 20), 1);
    // Cell i sits at column i % 10 and row i / 10, shrunk by 2 pixels to leave a gap. For example,
    // i = 23 gives x = 100, y = 50, a 28 by 18 box and id 123.
    for (int i = 0; i < Columns * Rows; i++)
        new Cell(main,
                 UI_Rectangle(10 + (i % Columns) * CellWidth, 10 + (i / Columns) * CellHeight,
                              CellWidth - 2, CellHeight - 2),
                 100 + i);
    app->SetMainWindow(main);
    // The first show and paint run here, untimed, and the next line wipes their paints from the
    // count.
    app->Controller()->PumpMessages();
    painted = 0;
    for (auto _ : state)
        main->Repaint();
    // The average number of cells painted per Repaint: 100 when every child repainted each time.
    state.counters["cells_per_repaint"] =
        static_cast<double>(painted) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    delete app;
}
BENCHMARK(BM_Kova_CompositeRepaint100);

// The bare version: a frame with a client, 100 child windows, each painting
// white in its window procedure (as the library's does) and then its box
// through a kept presentation space.
std::map<HWND, HPS>& Spaces() {
    static std::map<HWND, HPS> spaces;
    return spaces;
}

MRESULT BareProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        // The update region is filled white and the paint ended first; the box is then drawn
        // through the kept space, outside the begin/end pair.
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        // The client has this class too but no kept space, so it only gets the white fill and is
        // not counted.
        auto it = Spaces().find(hwnd);
        if (it != Spaces().end()) {
            HPS ps = it->second;
            RECTL w;
            WinQueryWindowRect(hwnd, &w);
            // Saving and restoring keeps the colour and current position from lingering in the
            // kept space between paints.
            const LONG saved = GpiSavePS(ps);
            GpiSetColor(ps, 0x0000FF);
            POINTL p{0, 0};
            GpiMove(ps, &p);
            // The window rectangle is exclusive at its right and top, so the box's far corner is
            // one pixel in: 27,17 for a 28 by 18 cell.
            p = POINTL{w.xRight - 1, w.yTop - 1};
            GpiBox(ps, DRO_OUTLINEFILL, &p, 0, 0);
            GpiRestorePS(ps, saved);
            painted++;
        }
        return 0;
    }
    if (msg == WM_ERASEBACKGROUND)
        return 1;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_Bare_CompositeRepaint100(benchmark::State& state) {
    PlxOpenHeadless(640, 480);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BareCell", BareProc, CS_SYNCPAINT | CS_SIZEREDRAW | CS_MOVENOTIFY, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BareCell", "Bare", 0, 0, 1, &client);
    // 300 + 40 by 200 + 60, that is 340 by 260.
    WinSetWindowPos(frame, HWND_TOP, 10, 100, Columns * CellWidth + 40, Rows * CellHeight + 60,
                    SWP_ACTIVATE | SWP_SHOW | SWP_MOVE | SWP_SIZE);
    for (int i = 0; i < Columns * Rows; i++) {
        HWND h =
            WinCreateWindow(client, "BareCell", nullptr, WS_VISIBLE, 10 + (i % Columns) * CellWidth,
                            10 + (i / Columns) * CellHeight, CellWidth - 2, CellHeight - 2, client,
                            HWND_BOTTOM, static_cast<ULONG>(100 + i), nullptr, nullptr);
        // Each cell gets its presentation space once here; the space is kept for the whole run and
        // released after timing.
        Spaces()[h] = WinGetPS(h);
    }
    PlxPumpUntilIdle(100000, nullptr);
    painted = 0;
    for (auto _ : state) {
        RECTL r;
        WinQueryWindowRect(client, &r);
        // TRUE includes the children in the invalidation, and WinUpdateWindow paints them now
        // rather than later from the queue.
        WinInvalidateRect(client, &r, TRUE);
        WinUpdateWindow(client);
    }
    state.counters["cells_per_repaint"] =
        static_cast<double>(painted) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    // Every kept space is released and the map emptied, so a later run of this benchmark starts
    // with no stale handles.
    for (auto& [h, ps] : Spaces())
        WinReleasePS(ps);
    Spaces().clear();
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_Bare_CompositeRepaint100);

} // namespace

BENCHMARK_MAIN();

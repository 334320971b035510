// Text drawing and measuring: the layer's cached, hinted glyphs against FreeType rendering the
// same characters itself each time (what a layer without a glyph cache would pay), and the text
// cells against a memset of the same bytes.

#include "platform/fonts/catalogue.h"
#include "platform/pm.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

namespace {

// Window size, and also the row stride and extent of the pixel buffer in BM_Std_MemsetCells.
constexpr LONG kWidth = 640;
constexpr LONG kHeight = 120;
const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789.";
// sizeof counts the terminating NUL, so kLength is the 56 visible characters; every figure credits
// 56 items per pass.
constexpr LONG kLength = sizeof kLine - 1;

MRESULT BenchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One headless session and window for the whole run.
HPS Space() {
    // A function-local static initialised by a lambda: the session, window and space are built on
    // the first call and shared by every later benchmark. Any benchmark that changes the space's
    // state therefore puts it back afterwards.
    static HPS hps = [] {
        PlxOpenHeadless(1024, 768);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "TextBench", BenchProc, 0, 0);
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, "TextBench", "", WS_VISIBLE, 0, 0, kWidth,
                                    kHeight, 0, HWND_TOP, 1, nullptr, nullptr);
        HPS ps = WinGetPS(hwnd);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        FATTRS attrs{};
        attrs.usRecordLength = sizeof attrs;
        attrs.usCodePage = 850;
        std::strcpy(attrs.szFacename, "Helv");
        // The logical font is created under local id 1, and GpiSetCharSet selects it by that same
        // id.
        GpiCreateLogFont(ps, nullptr, 1, &attrs);
        GpiSetCharSet(ps, 1);
        // SIZEF is 16.16 fixed point: 15 << 16 is a 15 by 15 box, the size the FreeType references
        // set with 15 * 64.
        SIZEF box{15 << 16, 15 << 16};
        GpiSetCharBox(ps, &box);
        return ps;
    }();
    return hps;
}

void BM_Kova_CharStringAt(benchmark::State& state) {
    HPS hps = Space();
    GpiSetMix(hps, static_cast<LONG>(state.range(0)));
    POINTL start{4, 40};
    for (auto _ : state)
        benchmark::DoNotOptimize(GpiCharStringAt(hps, &start, kLength, kLine));
    // Restores overpaint on the shared space, so later benchmarks do not draw in XOR mode.
    GpiSetMix(hps, FM_OVERPAINT);
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_Kova_CharStringAt)->Arg(FM_OVERPAINT)->Arg(FM_XOR);

// The reference: FreeType loads, hints and renders every character at the same size.
void BM_FreeType_RenderString(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kova::pm::fonts::ResolveFace("Helv", false, false).file.c_str(), 0, &face);
    // 26.6 fixed point: 15 * 64 is 15 points, and at 72 dpi a point is one pixel, matching the
    // 15-pixel character box.
    FT_Set_Char_Size(face, 15 * 64, 15 * 64, 72, 72);
    for (auto _ : state) {
        for (LONG i = 0; i < kLength; ++i) {
            // FT_LOAD_RENDER loads, hints and rasterizes the glyph again on every call; nothing is
            // kept between characters or passes.
            FT_Load_Char(face, static_cast<unsigned char>(kLine[i]), FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLength);
    // The face is released before the library it was opened with.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeType_RenderString);

void BM_Kova_QueryTextBox(benchmark::State& state) {
    HPS hps = Space();
    POINTL box[TXTBOX_COUNT];
    for (auto _ : state)
        benchmark::DoNotOptimize(GpiQueryTextBox(hps, kLength, kLine, TXTBOX_COUNT, box));
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_Kova_QueryTextBox);

void BM_FreeType_Advances(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kova::pm::fonts::ResolveFace("Helv", false, false).file.c_str(), 0, &face);
    FT_Set_Char_Size(face, 15 * 64, 15 * 64, 72, 72);
    for (auto _ : state) {
        long total = 0;
        for (LONG i = 0; i < kLength; ++i) {
            // No rendering, only the metrics: the counterpart of GpiQueryTextBox.
            FT_Load_Char(face, static_cast<unsigned char>(kLine[i]), FT_LOAD_DEFAULT);
            // advance.x is 26.6 fixed point; adding 32 and shifting by 6 rounds to whole pixels.
            // For example, 520 (8.125 px) gives 8 and 544 (8.5 px) gives 9.
            total += (face->glyph->advance.x + 32) >> 6;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLength);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeType_Advances);

// Text with its cells filled (back mix overpaint) against memset of the cells' bytes.
void BM_Kova_CharStringAtCells(benchmark::State& state) {
    HPS hps = Space();
    GpiSetBackMix(hps, BM_OVERPAINT);
    POINTL start{4, 40};
    for (auto _ : state)
        benchmark::DoNotOptimize(GpiCharStringAt(hps, &start, kLength, kLine));
    // Puts the back mix of the shared space back to leave-alone.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_Kova_CharStringAtCells);

void BM_Std_MemsetCells(benchmark::State& state) {
    HPS hps = Space();
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, kLength, kLine, TXTBOX_COUNT, box);
    // The cell block takes its height from the text box's top-left and bottom-left corners, and
    // its width up to the concatenation point where a following string would start.
    size_t rows = size_t(box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y);
    size_t width = size_t(box[TXTBOX_CONCAT].x);
    std::vector<uint32_t> pixels(size_t(kWidth) * size_t(kHeight));
    for (auto _ : state) {
        for (size_t r = 0; r < rows; ++r)
            std::memset(&pixels[r * size_t(kWidth)], 0xC0, width * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    // Credited per character, like the drawing figures, so the rates compare directly.
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_Std_MemsetCells);

} // namespace

BENCHMARK_MAIN();

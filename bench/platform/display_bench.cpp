// The picture the SDL window shows is composed 30 times a second; a full-screen fill is what
// a page's background costs.
#include <benchmark/benchmark.h>

#include "minigui.h"
#include "pf_display.h"

static void BM_ComposeScreen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PF_ComposeScreen());
}
BENCHMARK(BM_ComposeScreen);

static void BM_FillScreen(benchmark::State& state) {
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    for (auto _ : state) FillBox(HDC_SCREEN, 0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
}
BENCHMARK(BM_FillScreen);

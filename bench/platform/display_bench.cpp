// The picture the SDL window shows is composed 30 times a second, beside a plain copy of the
// GUI plane (what a screen that is all GUI has to cost at least); a full-screen fill is what a
// page's background costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "minigui.h"
#include "pf_display.h"
#include "side_by_side.h"

namespace {

using Screen = std::array<std::uint32_t, PF_SCREEN_PIXELS>;

// Composition beside the copy, with every attribute byte `attr`.
void ComposeBesideCopy(benchmark::State& state, std::uint8_t attr) {
    std::fill(PF_AttrPlane().begin(), PF_AttrPlane().end(), attr);
    const auto composed = std::make_unique<Screen>(), copied = std::make_unique<Screen>();
    PF_ComposeScreen(*composed);  // the thread's first composition sets up what it keeps
    SideBySide(
        state,
        [&] {
            PF_ComposeScreen(*composed);
            benchmark::DoNotOptimize(composed->data());
        },
        [&] {
            std::copy(PF_GuiPlane().begin(), PF_GuiPlane().end(), copied->begin());
            benchmark::DoNotOptimize(copied->data());
        });
    std::fill(PF_AttrPlane().begin(), PF_AttrPlane().end(), PF_BLEND_OPAQUE * 0x11);
}

// Every pixel blended, the two of each byte at different levels.
void BM_ComposeBlendedBesideCopy(benchmark::State& state) {
    ComposeBesideCopy(state, 0x35);
}
BENCHMARK(BM_ComposeBlendedBesideCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// All GUI, as whenever no video shows.
void BM_ComposeOpaqueBesideCopy(benchmark::State& state) {
    ComposeBesideCopy(state, PF_BLEND_OPAQUE * 0x11);
}
BENCHMARK(BM_ComposeOpaqueBesideCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FillScreen(benchmark::State& state) {
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    for (auto _ : state) FillBox(HDC_SCREEN, 0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
}
BENCHMARK(BM_FillScreen);

}  // namespace

// The picture the SDL window shows is composed 30 times a second, beside a copy of the bytes it
// reads (what a screen has to cost at least); a full-screen fill is what a page's background
// costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "minigui.h"
#include "pf_display.h"
#include "side_by_side.h"

namespace {

using Screen = std::array<std::uint32_t, PF_SCREEN_PIXELS>;

// A rectangle of the screen and what its attribute bytes ask.
struct Area {
    int left, top, right, bottom;  // left and right even
    std::uint8_t attr;
};

// The call screen: full-screen video under the title bar and the status bar, one caption
// blended over it.
constexpr Area kCallScreen[] = {
    {0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, 0x00},
    {0, 0, PF_SCREEN_WIDTH, 60, PF_BLEND_OPAQUE * 0x11},
    {0, 420, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, PF_BLEND_OPAQUE * 0x11},
    {250, 360, 550, 400, 0x55},
};
constexpr Area kAllGuiScreen[] = {{0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, PF_BLEND_OPAQUE * 0x11}};
// Every pixel blended, the two of each byte at different levels.
constexpr Area kBlendedScreen[] = {{0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, 0x35}};

// Composition of a screen beside a copy of the bytes it reads: the GUI under opaque pixels, the
// video under transparent ones, both under blended ones (the video into a buffer aside).
void ComposeScreenBesideCopy(benchmark::State& state, std::span<const Area> screen) {
    auto attr = PF_AttrPlane();
    for (const Area& a : screen)
        for (int y = a.top; y < a.bottom; ++y)
            std::fill_n(attr.begin() + y * PF_ATTR_LINE_BYTES + a.left / 2, (a.right - a.left) / 2, a.attr);
    PF_AttrPlaneChanged();
    // The runs of pixels that read the same, by the same areas (later ones lie over earlier ones).
    std::vector<std::uint8_t> reads(PF_SCREEN_PIXELS);
    for (const Area& a : screen)
        for (int y = a.top; y < a.bottom; ++y)
            std::fill_n(reads.begin() + y * PF_SCREEN_WIDTH + a.left, a.right - a.left, a.attr);
    struct Run {
        int first, pixels;
        std::uint8_t attr;
    };
    std::vector<Run> runs;
    for (int p = 0; p < PF_SCREEN_PIXELS;) {
        int e = p + 1;
        while (e < PF_SCREEN_PIXELS &&
               reads[static_cast<std::size_t>(e)] == reads[static_cast<std::size_t>(p)])
            ++e;
        runs.push_back({p, e - p, reads[static_cast<std::size_t>(p)]});
        p = e;
    }
    const auto composed = std::make_unique<Screen>(), copied = std::make_unique<Screen>(),
               aside = std::make_unique<Screen>();
    PF_ComposeScreen(*composed);
    const auto gui = PF_GuiPlane(), video = PF_VideoPlane();
    SideBySide(
        state,
        [&] {
            PF_ComposeScreen(*composed);
            benchmark::DoNotOptimize(composed->data());
        },
        [&] {
            for (const Run& r : runs) {
                const auto n = static_cast<std::size_t>(r.pixels) * sizeof(std::uint32_t);
                if (r.attr == 0x00) {
                    std::memcpy(copied->data() + r.first, video.data() + r.first, n);
                } else {
                    std::memcpy(copied->data() + r.first, gui.data() + r.first, n);
                    if (r.attr != PF_BLEND_OPAQUE * 0x11)
                        std::memcpy(aside->data() + r.first, video.data() + r.first, n);
                }
            }
            benchmark::DoNotOptimize(copied->data());
            benchmark::DoNotOptimize(aside->data());
        });
    std::fill(attr.begin(), attr.end(), PF_BLEND_OPAQUE * 0x11);
    PF_AttrPlaneChanged();
}

// The call screen (0), a screen all GUI (1), as whenever no video shows, and one all blended (2).
void BM_ComposeScreenBesideCopy(benchmark::State& state) {
    const std::span<const Area> screens[] = {kCallScreen, kAllGuiScreen, kBlendedScreen};
    ComposeScreenBesideCopy(state, screens[state.range(0)]);
}
BENCHMARK(BM_ComposeScreenBesideCopy)
    ->ArgName("screen")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FillScreen(benchmark::State& state) {
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    for (auto _ : state) FillBox(HDC_SCREEN, 0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
}
BENCHMARK(BM_FillScreen);

}  // namespace

// What a label costs through the right-to-left path: a two-line Arabic label as stored (every
// character measured on each draw), a logical-order name shaped on each draw, and a Latin label
// of the same size, which goes straight to the layer, as the floor.
#include <benchmark/benchmark.h>

#include "bidi.h"
#include "minigui.h"

namespace {

// "Ring Tone Volume:" as an Arabic table stores it; two lines in the label below.
constexpr const char* kStoredLabel =
    ":\uFEE6\uFEF4\uFEE7\uFEAE\uFEDF\uFE8D \uFE94\uFEE4\uFED0\uFEE7 \uFE95\uFEEE\uFEBB "
    "\uFEEF\uFEEE\uFE98\uFEB4\uFEE3";
// "Kitchen light 2" as the home-automation file gives it, in logical order.
constexpr const char* kLogicalName = "\u0625\u0636\u0627\u0621\u0629 \u0627\u0644\u0645\u0637\u0628\u062E 2";
constexpr const char* kLatinLabel = "Ring Tone Volume: high";

void DrawLabel(benchmark::State& state, const char* text) {
    const HDC hdc = CreateCompatibleDCEx(HDC_SCREEN, 160, 90);
    PLOGFONT font = CreateLogFont("ttf", "qor14", "UTF-8", 'r', 'r', 'n', 'c', 'n', 'n', 22, 0);
    SelectFont(hdc, font);
    SetBkMode(hdc, BM_TRANSPARENT);
    for (auto _ : state) {
        RECT rc{0, 0, 160, 90};
        benchmark::DoNotOptimize(DrawTextBidi(hdc, text, -1, &rc, DT_RIGHT | DT_VCENTER | DT_WORDBREAK));
    }
    SelectFont(hdc, nullptr);
    DestroyLogFont(font);
    DeleteMemDC(hdc);
}

void BM_DrawTwoLineArabicLabel(benchmark::State& state) {
    DrawLabel(state, kStoredLabel);
}
BENCHMARK(BM_DrawTwoLineArabicLabel);

void BM_DrawLogicalArabicName(benchmark::State& state) {
    DrawLabel(state, kLogicalName);
}
BENCHMARK(BM_DrawLogicalArabicName);

void BM_DrawTwoLineLatinLabel(benchmark::State& state) {
    DrawLabel(state, kLatinLabel);
}
BENCHMARK(BM_DrawTwoLineLatinLabel);

}  // namespace

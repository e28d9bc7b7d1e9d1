// What the pages spend on drawing: text with cached glyphs, a full-screen background picture
// and a stretched copy, each beside a plain memcpy of the same pixels as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "minigui.h"
#include "pf_display.h"

namespace {
constexpr int kW = PF_SCREEN_WIDTH;
constexpr int kH = PF_SCREEN_HEIGHT;

// A full-screen picture taken from a memory DC with some content.
BITMAP ScreenPicture() {
    // Drawn off screen, so the GUI plane stays untouched. The caller owns the returned bitmap and
    // must release it with UnloadBitmap.
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, kW, kH);
    // Sixteen bars of 50 pixels cover the 800-pixel width. The red level rises by 16 a bar and
    // ends at 15 * 16 = 240, which still fits a Uint8.
    for (int i = 0; i < 16; ++i) {
        SetBrushColor(mem, RGB2Pixel(mem, static_cast<Uint8>(i * 16), 40, 90));
        FillBox(mem, i * 50, 0, 50, kH);
    }
    BITMAP bmp{};
    // The pixels have to be taken before the DC that holds them is deleted.
    GetBitmapFromDC(mem, 0, 0, kW, kH, &bmp);
    DeleteMemDC(mem);
    return bmp;
}

void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<std::uint32_t> from(kW * kH, 0xFF0E1632), to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
    // Counts each pixel once, as 4 bytes written, so the rate compares directly with those of the
    // drawing benchmarks below.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(from.size()) * 4);
}
BENCHMARK(BM_MemcpyScreen);

void BM_FillBoxWithBitmapFullScreen(benchmark::State& state) {
    BITMAP bmp = ScreenPicture();
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, kW, kH);
    for (auto _ : state) FillBoxWithBitmap(mem, 0, 0, kW, kH, &bmp);
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
    DeleteMemDC(mem);
    UnloadBitmap(&bmp);
}
BENCHMARK(BM_FillBoxWithBitmapFullScreen);

void BM_StretchBltHalfToFull(benchmark::State& state) {
    const HDC src = CreateCompatibleDCEx(HDC_SCREEN, kW / 2, kH / 2);
    const HDC dst = CreateCompatibleDCEx(HDC_SCREEN, kW, kH);
    // The source comes first in this call. Both sides double, so each source pixel covers four of
    // the destination.
    for (auto _ : state) StretchBlt(src, 0, 0, kW / 2, kH / 2, dst, 0, 0, kW, kH, 0);
    // Only destination bytes count; the source is a quarter of that.
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
    DeleteMemDC(src);
    DeleteMemDC(dst);
}
BENCHMARK(BM_StretchBltHalfToFull);

void BM_TextCachedGlyphs(benchmark::State& state) {
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, kW, 40);
    PLOGFONT font = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 18, 0);
    SelectFont(mem, font);
    SetBkMode(mem, BM_TRANSPARENT);
    const char* line = "Please add the intercom list in setting menu.";
    // The line is plain ASCII, so its byte count, 45 with the spaces, is also its character count.
    const auto glyphs = static_cast<long>(std::strlen(line));
    TextOut(mem, 0, 0, line);  // fills the cache
    for (auto _ : state) TextOut(mem, 0, 0, line);
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * glyphs), benchmark::Counter::kIsRate);
    // The DC goes first, since the font is still selected into it.
    DeleteMemDC(mem);
    DestroyLogFont(font);
}
BENCHMARK(BM_TextCachedGlyphs);
}  // namespace

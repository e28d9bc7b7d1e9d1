// What a label costs through the right-to-left path: a two-line Arabic label as stored (every
// character measured on each draw), a logical-order name shaped on each draw, and a Latin label
// of the same size, which goes straight to the layer, as the floor. Then what wrapping costs
// where a word must be hyphenated, and the first wrap in a language, which loads its patterns.
#include <benchmark/benchmark.h>
#include <hyphen.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_root.h"
#include "bidi.h"
#include "minigui.h"
#include "text_breaks.h"

namespace {

// "Ring Tone Volume:" as an Arabic table stores it; two lines in the label below.
constexpr const char* kStoredLabel =
    ":\uFEE6\uFEF4\uFEE7\uFEAE\uFEDF\uFE8D \uFE94\uFEE4\uFED0\uFEE7 \uFE95\uFEEE\uFEBB "
    "\uFEEF\uFEEE\uFE98\uFEB4\uFEE3";
// "Kitchen light 2" as the home-automation file gives it, in logical order.
constexpr const char* kLogicalName = "\u0625\u0636\u0627\u0621\u0629 \u0627\u0644\u0645\u0637\u0628\u062E 2";
constexpr const char* kLatinLabel = "Ring Tone Volume: high";

void DrawLabel(benchmark::State& state, const char* text, int width = 160,
               UINT format = DT_RIGHT | DT_VCENTER | DT_WORDBREAK) {
    const HDC hdc = CreateCompatibleDCEx(HDC_SCREEN, 160, 90);
    PLOGFONT font = CreateLogFont("ttf", "qor14", "UTF-8", 'r', 'r', 'n', 'c', 'n', 'n', 22, 0);
    SelectFont(hdc, font);
    SetBkMode(hdc, BM_TRANSPARENT);
    for (auto _ : state) {
        RECT rc{0, 0, width, 90};
        benchmark::DoNotOptimize(DrawTextBidi(hdc, text, -1, &rc, format));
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

// A device root whose application folder holds the build's hyphenation patterns.
class PatternsRoot {
public:
    PatternsRoot() {
        std::filesystem::create_directories(root_.path() + "/usr/app");
        std::filesystem::create_directory_symlink(VALLORN_HYPHEN_DIR, root_.path() + "/usr/app/hyphen");
    }

private:
    BenchRoot root_;
};

// A label of one word too wide for its box, in its language: split at a hyphenation point.
struct Hyphenated {
    const char* language;
    const char* text;
};
constexpr Hyphenated kHyphenated[] = {
    {"de", "Tastenbeleuchtung"},
    {"ru", "\u0410\u0443\u0434\u0438\u043E\u0441\u043E\u043E\u0431\u0449\u0435\u043D\u0438\u0435 (1)"},
    {"el", "\u03A0\u03B1\u03C1\u03B1\u03BA\u03BF\u03BB\u03BF\u03CD\u03B8\u03B7\u03C3\u03B7"},
};
const char* g_language = "";

void BM_WrapHyphenatedLabel(benchmark::State& state) {
    const PatternsRoot root;
    const Hyphenated& label = kHyphenated[state.range(0)];
    g_language = label.language;
    TB_SetLanguageSource([] { return g_language; });
    TB_HyphenationPoints("", label.language);  // the patterns load before the timing
    DrawLabel(state, label.text, 120, DT_CENTER | DT_WORDBREAK);
    state.SetLabel(label.language);
    TB_SetLanguageSource(nullptr);
}
BENCHMARK(BM_WrapHyphenatedLabel)->DenseRange(0, std::size(kHyphenated) - 1);

// One word of n letters, far wider than its lines, broken and then judged as drawn: every line
// ends at a hyphenation point or, where none fits, is cut. The time grows with n alone.
void BM_BreakLongWord(benchmark::State& state) {
    const PatternsRoot root;
    std::string word;
    while (word.size() < static_cast<std::size_t>(state.range(0))) word += "Hausautomation";
    word.resize(static_cast<std::size_t>(state.range(0)));
    const std::vector<int> advance(word.size(), 10);
    const TB_Room room{200, 200, 10, true};
    TB_HyphenationPoints("", "de");  // the patterns load before the timing
    for (auto _ : state) {
        const std::vector<TB_Line> lines = TB_BreakLines(word, advance, room, "de");
        std::vector<std::string> drawn;
        for (const TB_Line& l : lines)
            drawn.push_back(word.substr(l.start, l.end - l.start) + (l.hyphen ? "-" : ""));
        benchmark::DoNotOptimize(TB_LinesEndAtBreaks(word, drawn, "de", false));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BreakLongWord)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The first text wrapped in a language loads its patterns.
void BM_LoadHyphenationPatterns(benchmark::State& state, const std::string& tag) {
    const std::string file = std::string(VALLORN_HYPHEN_DIR) + "/hyph_" + tag + ".dic";
    for (auto _ : state) {
        HyphenDict* patterns = hnj_hyphen_load(file.c_str());
        if (patterns == nullptr) {
            state.SkipWithError(("cannot load " + file).c_str());
            break;
        }
        hnj_hyphen_free(patterns);
    }
}
BENCHMARK_CAPTURE(BM_LoadHyphenationPatterns, de, std::string("de"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadHyphenationPatterns, no, std::string("no"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadHyphenationPatterns, ru, std::string("ru"))->Unit(benchmark::kMillisecond);

}  // namespace

// Skin lookups over the shipped control-skin file: the start-up reads some two thousand keys.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "etcfile.h"
#include "inifile.h"

namespace {

const std::string kSkins = std::string(VALLORN_SOURCE_DIR) + "/config/default.cfg";

// One key near the end of the file, read as the skin loaders read it.
void BM_SkinKeyLookup(benchmark::State& state) {
    char value[256];
    for (auto _ : state) {
        const int rc =
            GetValueFromEtcFile(kSkins.c_str(), "WIGHT_GOODS", "wg_captionhigh2", value, sizeof value);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_SkinKeyLookup);

// Parsing the whole file: what every lookup would cost without the kept parse.
void BM_SkinFileParse(benchmark::State& state) {
    std::ifstream in(kSkins);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string skins = text.str();
    for (auto _ : state) {
        CONFIG_TABLE table;
        IniParse(table, skins);
        benchmark::DoNotOptimize(table.sections.size());
    }
}
BENCHMARK(BM_SkinFileParse);

}  // namespace

// Loading the security dictionary from a file that grew: its entries, then garbage appended.
// The store reads no further than its largest file, so time and memory stay those of an intact
// load whatever was appended. `peak_rss_mib` is the process's peak resident memory by the end of
// the run (the runs go from the least appended to the most).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DictionaryCfg.h"
#include "bench_root.h"
#include "quiet_stdout.h"

namespace {

long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The dictionary file with one entry and `appended` zero bytes behind it, sparse on the disk.
void WriteGrownDictionary(const std::string& path, long appended) {
    std::string bytes("HC\x05\xC0\x01\x00\x08\x00", 8);
    bytes += std::string(sizeof(DICT_ENTRY), '\x01');
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (truncate(path.c_str(), static_cast<off_t>(bytes.size()) + appended) != 0) std::abort();
}

void BM_DictionaryLoadWithBytesAppended(benchmark::State& state) {
    const BenchRoot root;
    const std::string folder = root.path() + "/usr/mnt/userdata/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + DICT_FILE_NAME;
    const long appended = state.range(0) << 20;
    {
        const QuietStdout quiet;  // the store logs each file it keeps aside
        for (auto _ : state) {
            state.PauseTiming();
            WriteGrownDictionary(path, appended);
            state.ResumeTiming();
            benchmark::DoNotOptimize(DictionaryCfgInit());
        }
    }
    state.counters["entries"] = DictionaryCfgGetCount();
    state.counters["peak_rss_mib"] = static_cast<double>(PeakRssKib()) / 1024;
    DictionaryCfgDeInit();
}
BENCHMARK(BM_DictionaryLoadWithBytesAppended)
    ->ArgName("appended_mib")
    ->Arg(0)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);

}  // namespace

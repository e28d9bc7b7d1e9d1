// The tracked allocator against the plain heap, with a table that already holds some blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "osa_mem.h"

namespace {

// Keeps `live` tracked blocks for the duration of a run, so that the table scan has work.
struct LiveBlocks {
    explicit LiveBlocks(int live) {
        for (int i = 0; i < live; ++i) blocks.push_back(MemMalloc(32));
    }
    ~LiveBlocks() {
        for (void* p : blocks) MemFree(p);
    }
    std::vector<void*> blocks;
};

void BM_MemMallocFree(benchmark::State& state) {
    LiveBlocks live(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        void* p = MemMalloc(64);
        benchmark::DoNotOptimize(p);
        MemFree(p);
    }
}
BENCHMARK(BM_MemMallocFree)->Arg(0)->Arg(256)->Arg(2000);

void BM_MallocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = std::malloc(64);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree);

}  // namespace

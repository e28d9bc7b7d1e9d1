// The tracked allocator beside the plain heap, with a table that already holds some blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "osa_mem.h"
#include "side_by_side.h"

namespace {

// Keeps `live` tracked blocks for the duration of a run, so that the table has work.
struct LiveBlocks {
    explicit LiveBlocks(int live) {
        for (int i = 0; i < live; ++i) blocks.push_back(MemMalloc(32));
    }
    ~LiveBlocks() {
        for (void* p : blocks) MemFree(p);
    }
    std::vector<void*> blocks;
};

// A thousand calls a side per iteration, so that reading the clock costs little beside them.
constexpr int kCallsPerRound = 1000;

void BM_MemMallocFreeBesideMalloc(benchmark::State& state) {
    LiveBlocks live(static_cast<int>(state.range(0)));
    SideBySide(
        state,
        [] {
            for (int i = 0; i < kCallsPerRound; ++i) {
                void* p = MemMalloc(64);
                benchmark::DoNotOptimize(p);
                MemFree(p);
            }
        },
        [] {
            for (int i = 0; i < kCallsPerRound; ++i) {
                void* p = std::malloc(64);
                benchmark::DoNotOptimize(p);
                std::free(p);
            }
        });
}
BENCHMARK(BM_MemMallocFreeBesideMalloc)->Arg(0)->Arg(256)->Arg(2000)->UseManualTime();

}  // namespace

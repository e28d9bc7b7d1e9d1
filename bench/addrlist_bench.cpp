// The monitor list's factory reset over a full list: every entry loses its name and is shown
// again, and the file is replaced.
#include <benchmark/benchmark.h>

#include "bench_root.h"
#include "monitor.h"

namespace {

class FullMonitorList {
public:
    FullMonitorList() {
        MonitorInit();
        for (std::uint32_t station = 1; station <= 18 && MonitorGetTotal() < 171; ++station)
            for (std::uint32_t camera = 1; camera <= 10 && MonitorGetTotal() < 171; ++camera)
                Monitor_AddRecord(station << 8 | camera, 0, "a named camera");
    }
    ~FullMonitorList() { MonitorDeInit(); }

private:
    const BenchRoot root_;  // made before the list opens its file, removed after it closes it
};

void BM_MonitorResetAllRecords(benchmark::State& state) {
    const FullMonitorList list;
    for (auto _ : state) {
        Monitor_ModifyRecord(0, "renamed");
        benchmark::DoNotOptimize(Monitor_ResetAllRecords());
    }
    state.counters["entries"] = MonitorGetTotal();
}
BENCHMARK(BM_MonitorResetAllRecords)->Unit(benchmark::kMillisecond);

}  // namespace

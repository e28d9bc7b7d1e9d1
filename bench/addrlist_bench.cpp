// The monitor list's factory reset over a full list: every entry loses its name and is shown
// again, and the file is replaced.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "monitor.h"

namespace {

class FullMonitorList {
public:
    FullMonitorList() {
        char dir[] = "/tmp/vallorn-bench-XXXXXX";
        root_ = mkdtemp(dir);
        setenv("VALLORN_ROOT", root_.c_str(), 1);
        MonitorInit();
        for (std::uint32_t station = 1; station <= 18 && MonitorGetTotal() < 171; ++station)
            for (std::uint32_t camera = 1; camera <= 10 && MonitorGetTotal() < 171; ++camera)
                Monitor_AddRecord(station << 8 | camera, 0, "a named camera");
    }
    ~FullMonitorList() {
        MonitorDeInit();
        std::filesystem::remove_all(root_);
    }

private:
    std::string root_;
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

// The home-automation link: cutting a byte stream into frames, and a module frame's round trip
// to the station's acknowledgement byte on a pseudo-terminal (beside the bus link's in
// bus_bench.cpp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_root.h"
#include "sim_home_module.h"
#include "uart0.h"
#include "vorn_frame.h"

namespace {

void BM_HomeAssemble(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 100; ++i) {
        std::vector<std::uint8_t> payload(1 + rng() % 60);
        for (auto& b : payload) b = static_cast<std::uint8_t>(rng());
        const auto f = BuildVORNFrame(VORNControlByte(3, i & 7, 1), payload);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    VornFrameAssembler machine(false);
    const auto now = VornFrameAssembler::Clock::now();
    for (auto _ : state)
        machine.Feed(stream, now,
                     [](const VornFrameAssembler::Event& e) { benchmark::DoNotOptimize(e.bytes); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_HomeAssemble);

void BM_HomeAckRoundTrip(benchmark::State& state) {
    const BenchRoot root;
    std::filesystem::create_directories(root.path() + "/dev");
    UseOwnPortsUnlessGiven();
    std::fflush(stdout);  // the frame log would dominate: it goes to /dev/null while this runs
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    {
        SimHomeModule module;
        InitUart0();
        const auto frame = SimHomeModule::SystemFrame({0x30});
        std::size_t acks = 0;
        for (auto _ : state) {
            module.send(frame);
            ++acks;
            module.waitFor([acks](const auto&, const auto& a) { return a.size() >= acks; },
                           std::chrono::seconds(2));
        }
        DeInitUart0();
    }
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
}
BENCHMARK(BM_HomeAckRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

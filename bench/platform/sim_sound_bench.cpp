// The simulated loudspeaker's cost per block: the microphone loop moves sound in 5 ms blocks of
// 80 bytes, and each write reads the mixer's state file, so the write and that small read must
// stay well below 5 ms however slow the machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/soundcard.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_root.h"
#include "pf_atomic_file.h"
#include "pf_dev.h"

namespace {

// A state file of a simulated chip: a few words.
void BM_SmallStateFileRead(benchmark::State& state) {
    const BenchRoot root;
    const std::string path = root.path() + "/mixer";
    std::ofstream(path) << "volume 66 66\nrecsrc 64\nigain 50 50\n";
    std::string bytes;
    for (auto _ : state) {
        if (PF_ReadStoredFile(path, std::string::npos, bytes) != PF_StoredRead::Read) {
            state.SkipWithError("the state file cannot be read");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_SmallStateFileRead);

// One 80-byte block of 8 kHz mono to the loudspeaker, its queue emptied first so that the write
// never waits for the played time.
void BM_SpeakerBlockWrite(benchmark::State& state) {
    const BenchRoot root;
    // The device node and the mixer's levels, as the station's root has them.
    std::filesystem::create_directories(root.path() + "/dev");
    std::filesystem::create_directories(root.path() + "/sim");
    std::ofstream(root.path() + "/dev/dsp").flush();
    std::ofstream(root.path() + "/sim/mixer") << "volume 66 66\nrecsrc 64\nigain 50 50\n";
    const int dsp = PF_DevOpen("/dev/dsp", O_WRONLY);
    int channels = 1, rate = 8000;
    if (dsp < 0 || PF_DevIoctl(dsp, SNDCTL_DSP_CHANNELS, &channels) != 0 ||
        PF_DevIoctl(dsp, SNDCTL_DSP_SPEED, &rate) != 0) {
        state.SkipWithError("no simulated loudspeaker");
        return;
    }
    const std::array<std::uint8_t, 80> block{};
    for (auto _ : state) {
        PF_DevIoctl(dsp, SNDCTL_DSP_RESET, nullptr);
        benchmark::DoNotOptimize(PF_DevWrite(dsp, block.data(), block.size()));
    }
    PF_DevClose(dsp);
}
BENCHMARK(BM_SpeakerBlockWrite);

}  // namespace

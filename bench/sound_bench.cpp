// The sound path's hot spots: G.711 companding, MP3 decoding, and mixing the two decoder
// channels for one 20 ms block.
#include <benchmark/benchmark.h>

#include <vector>

#include "g711.h"
#include "sound.h"
#include "sound_files.h"

namespace {

// 20 ms of the recording format: 8 kHz, two interleaved channels.
constexpr std::size_t kBlockSamples = 320;

void BM_G711Encode(benchmark::State& state) {
    const auto pcm = SineSamples({8000, 2, 0.02, 1000, 0.5});
    std::vector<std::uint8_t> codes(pcm.size());
    for (auto _ : state) {
        G711_Encode(ISPEECH1_PCM_COMPAND_ALAW, pcm, codes);
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pcm.size() * 2));
}
BENCHMARK(BM_G711Encode);

void BM_G711Decode(benchmark::State& state) {
    const std::string bytes = G711Bytes({8000, 2, 0.02, 1000, 0.5});
    const std::vector<std::uint8_t> codes(bytes.begin(), bytes.end());
    std::vector<std::int16_t> pcm(codes.size());
    for (auto _ : state) {
        G711_Decode(ISPEECH1_PCM_COMPAND_ALAW, codes, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(BM_G711Decode);

// One second of 128 kbit/s stereo decoded frame by frame, as the audio engine feeds it.
void BM_Mp3Decode(benchmark::State& state) {
    const std::string mp3 = Mp3Bytes({44100, 2, 1.0, 1000, 0.5}, 128);
    for (auto _ : state) benchmark::DoNotOptimize(Mp3DecodeAll(mp3));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mp3.size()));
}
BENCHMARK(BM_Mp3Decode)->Unit(benchmark::kMillisecond);

void BM_MixBlock(benchmark::State& state) {
    const auto ring = SineSamples({8000, 2, 0.02, 1000, 0.5});
    const auto voice = SineSamples({8000, 2, 0.02, 300, 0.5});
    std::vector<std::int16_t> out(kBlockSamples);
    for (auto _ : state) {
        std::copy(voice.begin(), voice.end(), out.begin());
        Audio_MixBlock(ring, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBlock);

}  // namespace

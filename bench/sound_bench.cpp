// The sound path's hot spots: G.711 companding, MP3 decoding, and mixing the two decoder
// channels for one 20 ms block.
#include <benchmark/benchmark.h>

#include <vector>

#include "g711.h"
#include "mp3dec.h"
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
    Engine_Handle engine = Engine_open(kEngineServerName, nullptr, nullptr);
    const AUDDEC1_Params params{sizeof(AUDDEC1_Params), 16, IAUDIO_INTERLEAVED, XDM_LE_16};
    std::vector<std::uint8_t> out(4608);
    for (auto _ : state) {
        AUDDEC1_Handle dec = AUDDEC1_create(engine, "mp3dec", &params);
        std::vector<std::uint8_t> store(mp3.begin(), mp3.end());
        while (!store.empty()) {
            const auto n = static_cast<std::int32_t>(std::min<std::size_t>(store.size(), 2048));
            XDM1_BufDesc in{1, {{store.data(), n}}};
            XDM1_BufDesc o{1, {{out.data(), static_cast<std::int32_t>(out.size())}}};
            const AUDDEC1_InArgs inArgs{sizeof(AUDDEC1_InArgs), n, 1, 0};
            AUDDEC1_OutArgs outArgs{};
            if (AUDDEC1_process(dec, &in, &o, &inArgs, &outArgs) != XDM_EOK || outArgs.bytesConsumed == 0)
                break;
            store.erase(store.begin(), store.begin() + outArgs.bytesConsumed);
        }
        AUDDEC1_delete(dec);
    }
    Engine_close(engine);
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

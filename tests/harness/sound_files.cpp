// tests/harness/sound_files.cpp
#include "sound_files.h"

#include <lame/lame.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "g711.h"
#include "mp3dec.h"
#include "wait_bound.h"

// Frames are counted per channel, so half a second at 16000 Hz gives 8000 frames, and a stereo
// tone has 16000 samples. A fraction of a frame is cut off.
std::vector<std::int16_t> SineSamples(const ToneSpec& tone) {
    const auto frames = static_cast<std::size_t>(tone.seconds * tone.sampleRate);
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(tone.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // An amplitude of 1 peaks at 32767, so the rounded value still fits 16 bits. Each channel
        // gets this same value.
        const double v =
            tone.amplitude * 32767 * std::sin(2 * std::numbers::pi * tone.frequency * i / tone.sampleRate);
        for (int c = 0; c < tone.channels; ++c)
            out[i * tone.channels + c] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

std::string WavBytes(const ToneSpec& tone) {
    const auto samples = SineSamples(tone);
    // The header comes before the samples, so it is given their length in bytes: two for each
    // 16-bit sample.
    const auto header = WavMakeHeader(
        WavFormat{static_cast<std::uint32_t>(tone.sampleRate), static_cast<std::uint16_t>(tone.channels), 16},
        static_cast<std::uint32_t>(samples.size() * 2));
    std::string bytes(header.begin(), header.end());
    for (std::int16_t s : samples) {
        // WAV data is little-endian. Writing the bytes one by one keeps that order on any host: -2
        // (0xFFFE) becomes FE FF.
        bytes.push_back(static_cast<char>(s & 0xFF));
        bytes.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return bytes;
}

std::string Mp3Bytes(const ToneSpec& tone, int kbps) {
    // Closes the encoder on every way out, the throws below included.
    struct Closer {
        void operator()(lame_global_flags* l) const { lame_close(l); }
    };
    std::unique_ptr<lame_global_flags, Closer> lame(lame_init());
    lame_set_in_samplerate(lame.get(), tone.sampleRate);
    // Left unset, the output rate is LAME's own choice, and the stream could then differ from the
    // rate the tone asks for.
    lame_set_out_samplerate(lame.get(), tone.sampleRate);
    lame_set_num_channels(lame.get(), tone.channels);
    lame_set_mode(lame.get(), tone.channels == 1 ? MONO : STEREO);
    lame_set_brate(lame.get(), kbps);
    // LAME would otherwise put an information frame before the sound.
    lame_set_bWriteVbrTag(lame.get(), 0);
    // The settings above take effect here, so they must all come before this call.
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("lame_init_params failed");
    auto samples = SineSamples(tone);
    const int frames = static_cast<int>(samples.size()) / tone.channels;
    // LAME's worst case for one encode call, 1.25 bytes per frame plus 7200, with 16384 more for
    // the flush: 8000 frames give 33584 bytes.
    std::vector<unsigned char> mp3(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 16384);
    // A mono tone passes the same samples as left and right. The interleaved call reads two
    // samples per frame and so suits only stereo.
    int n = tone.channels == 1 ? lame_encode_buffer(lame.get(), samples.data(), samples.data(), frames,
                                                    mp3.data(), static_cast<int>(mp3.size()))
                               : lame_encode_buffer_interleaved(lame.get(), samples.data(), frames,
                                                                mp3.data(), static_cast<int>(mp3.size()));
    if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
    // The encoder holds back sound until a frame is full. The flush writes that rest straight
    // after the first n bytes; without it the end of the tone would be missing.
    const int tail = lame_encode_flush(lame.get(), mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (tail < 0) throw std::runtime_error("lame_encode_flush failed");
    return std::string(mp3.begin(), mp3.begin() + n + tail);
}

std::string G711Bytes(const ToneSpec& tone) {
    const auto samples = SineSamples(tone);
    std::string bytes;
    bytes.reserve(samples.size());
    for (std::int16_t s : samples) bytes.push_back(static_cast<char>(G711_LinearToAlaw(s)));
    return bytes;
}

std::vector<std::int16_t> Mp3DecodeAll(const std::string& mp3, int* calls) {
    Engine_Handle engine = Engine_open(kEngineServerName, nullptr, nullptr);
    const AUDDEC1_Params params{sizeof(AUDDEC1_Params), 16, IAUDIO_INTERLEAVED, XDM_LE_16};
    AUDDEC1_Handle dec = AUDDEC1_create(engine, "mp3dec", &params);
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> store(mp3.begin(), mp3.end());
    std::vector<std::uint8_t> out(4608);
    // Without a decoder the loop is skipped and the result is empty.
    while (dec != nullptr && !store.empty()) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(store.size(), 2048));
        XDM1_BufDesc in{1, {{store.data(), n}}};
        XDM1_BufDesc o{1, {{out.data(), static_cast<std::int32_t>(out.size())}}};
        const AUDDEC1_InArgs inArgs{sizeof(AUDDEC1_InArgs), n, 1, 0};
        AUDDEC1_OutArgs outArgs{};
        // A decode that consumes nothing must end the loop, since the store would never shrink.
        // What was decoded before stays in the result.
        if (AUDDEC1_process(dec, &in, &o, &inArgs, &outArgs) != XDM_EOK || outArgs.bytesConsumed == 0) break;
        if (calls != nullptr) ++*calls;
        const auto* s = reinterpret_cast<const std::int16_t*>(out.data());
        // numSamples counts per channel and the output is interleaved stereo, hence twice as many
        // values.
        pcm.insert(pcm.end(), s, s + outArgs.numSamples * 2);
        // Bytes not consumed move to the front and are offered again: of 5000 bytes, a decode that
        // takes 288 leaves 4712.
        store.erase(store.begin(), store.begin() + outArgs.bytesConsumed);
    }
    AUDDEC1_delete(dec);
    Engine_close(engine);
    return pcm;
}

double PlayedSound::Seconds() const {
    if (format.sampleRate == 0 || format.channels == 0) return 0;
    return static_cast<double>(samples.size()) / format.channels / format.sampleRate;
}

// A full sine of amplitude 0.5 gives about 0.35, its peak divided by the square root of 2.
double PlayedSound::Rms() const {
    if (samples.empty()) return 0;
    double sum = 0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size()) / 32768.0;
}

double PlayedSound::Frequency() const {
    // Crossings with hysteresis, so that the quiet noise of a codec's lead-in does not count,
    // timed from the first to the last.
    constexpr int kThreshold = 1000;
    const std::size_t step = format.channels;
    int sign = 0;
    int flips = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < samples.size(); i += step) {
        // Between the thresholds the last sign is kept, so the sign stays 0 until the first loud
        // sample, and that one counts as no flip.
        const int now = samples[i] > kThreshold ? 1 : samples[i] < -kThreshold ? -1 : sign;
        if (now != sign && sign != 0) {
            if (flips++ == 0) first = i / step;
            last = i / step;
        }
        sign = now;
    }
    if (flips < 2 || format.sampleRate == 0) return 0;
    // Flips are half a period apart. Three flips spanning 160 frames at 16000 Hz are one period in
    // 0.01 s, so 100 Hz.
    return (flips - 1) / 2.0 / (static_cast<double>(last - first) / format.sampleRate);
}

PlayedSound ReadPlayedSound(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    PlayedSound played;
    const auto info = WavParse(file);
    // What does not parse as WAV comes back without samples and not valid.
    if (!info) return played;
    played.format = info->format;
    played.valid = info->dataOffset + info->dataBytes == file.size() && info->format.bitsPerSample == 16;
    // The header may announce more data than the file holds, so only bytes that are there are
    // read. An odd last byte is dropped by the division below.
    const std::size_t bytes = std::min<std::size_t>(info->dataBytes, file.size() - info->dataOffset);
    played.samples.resize(bytes / 2);
    for (std::size_t i = 0; i < played.samples.size(); ++i)
        played.samples[i] = static_cast<std::int16_t>(file[info->dataOffset + 2 * i] |
                                                      (file[info->dataOffset + 2 * i + 1] << 8));
    return played;
}

// The file is read whole on each try, the first time before the clock is looked at. After a
// timeout the result may still fail `enough`, so callers check it themselves.
PlayedSound WaitPlayedSound(const std::string& hostPath,
                            const std::function<bool(const PlayedSound&)>& enough,
                            std::chrono::milliseconds timeout) {
    const auto until = DeadlineAfter(timeout);
    PlayedSound played = ReadPlayedSound(hostPath);
    while (!enough(played) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        played = ReadPlayedSound(hostPath);
    }
    return played;
}

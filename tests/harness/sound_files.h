// tests/harness/sound_files.h — sound files that tests play and check: sine tones as WAV,
// MP3 (encoded with LAME) or G.711, and the samples of a WAV file that was played.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wav.h"

struct ToneSpec {
    int sampleRate = 16000;
    int channels = 1;
    double seconds = 0.5;
    double frequency = 440.0;
    double amplitude = 0.5;  // of full scale
};

std::vector<std::int16_t> SineSamples(const ToneSpec& tone);  // interleaved
std::string WavBytes(const ToneSpec& tone);
std::string Mp3Bytes(const ToneSpec& tone, int kbps);  // constant bit rate, no tag
std::string G711Bytes(const ToneSpec& tone);           // A-law, one code per sample

// Decodes an MP3 stream with the codec engine's "mp3dec" the way the audio engine feeds it:
// blocks of up to 2048 bytes, the bytes consumed removed. The stereo samples; `calls` counts
// the decodes.
std::vector<std::int16_t> Mp3DecodeAll(const std::string& mp3, int* calls = nullptr);

struct PlayedSound {
    WavFormat format{};
    std::vector<std::int16_t> samples;  // interleaved
    bool valid = false;                 // a WAV file whose header matches its length

    double Seconds() const;
    double Rms() const;        // of all samples, in full-scale units
    double Frequency() const;  // of a pure tone on the first channel, from its zero crossings, in Hz
};
PlayedSound ReadPlayedSound(const std::string& hostPath);
// Reads the played sound again until `enough` holds for it (the device writes it in its own
// time) or `timeout` has passed; the last one read.
PlayedSound WaitPlayedSound(const std::string& hostPath,
                            const std::function<bool(const PlayedSound&)>& enough,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

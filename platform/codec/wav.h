// platform/codec/wav.h — the RIFF/WAVE container of PCM sound files.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct WavFormat {
    std::uint32_t sampleRate;
    std::uint16_t channels;
    std::uint16_t bitsPerSample;
};

struct WavInfo {
    WavFormat format;
    std::uint32_t dataOffset;  // first byte of the samples
    std::uint32_t dataBytes;   // sample bytes the header declares (a cut file holds fewer)
};

constexpr std::size_t kWavHeaderBytes = 44;

// The canonical 44-byte header for PCM samples of `dataBytes` bytes.
std::array<std::uint8_t, kWavHeaderBytes> WavMakeHeader(const WavFormat& format, std::uint32_t dataBytes);

// Reads the header of a WAV file from its first bytes (the whole file, or at least up to the
// "data" chunk): uncompressed PCM only, 1 or 2 channels, 8 or 16 bits. Nothing when the
// bytes are not such a file.
std::optional<WavInfo> WavParse(std::span<const std::uint8_t> file);

struct WavChunk {
    std::uint32_t offset;  // first byte of the chunk's contents
    std::uint32_t bytes;   // what the chunk declares (a cut file holds fewer)
};

// Where the samples of a RIFF/WAVE file of any format lie, from its first bytes (up to the
// "data" chunk); nothing when no "data" chunk is found.
std::optional<WavChunk> WavFindData(std::span<const std::uint8_t> file);

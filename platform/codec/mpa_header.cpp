// platform/codec/mpa_header.cpp
#include "mpa_header.h"

#include <array>

namespace {

// kbit/s by bitrate index; columns MPEG 1 layer I, II, III, MPEG 2/2.5 layer I, II and III.
constexpr std::array<std::array<int, 15>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};

// Hz by sampling-rate index (rows) and version index (columns).
constexpr std::array<std::array<int, 3>, 3> kSampleRates = {{
    {44100, 22050, 11025},
    {48000, 24000, 12000},
    {32000, 16000, 8000},
}};

}  // namespace

std::optional<MpaHeader> MpaParseHeader(std::span<const std::uint8_t> bytes) {
    // The sync is eleven set bits: all of byte 0 and the top three of byte 1. The size test stands
    // first so that no byte is read from a span shorter than the header.
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    static constexpr std::array<int, 4> kVersion = {2, -1, 1, 0};  // by the two version bits
    static constexpr std::array<int, 4> kLayer = {-1, 2, 1, 0};    // by the two layer bits
    MpaHeader h{};
    h.versionIndex = kVersion[(bytes[1] >> 3) & 3];
    h.layerIndex = kLayer[(bytes[1] >> 1) & 3];
    const int bitrateIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    const int padding = (bytes[2] >> 1) & 1;
    // The tables mark reserved codes with -1, and this test must come before the lookups below,
    // which would otherwise index outside their arrays.
    if (h.versionIndex < 0 || h.layerIndex < 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    const bool mpeg1 = h.versionIndex == 0;
    h.bitrateKbps = kBitrates[mpeg1 ? h.layerIndex : 3 + (h.layerIndex == 0 ? 0 : 1)][bitrateIndex];
    h.sampleRate = kSampleRates[rateIndex][h.versionIndex];
    h.channelMode = bytes[3] >> 6;
    const bool mono = h.channelMode == 3;
    h.samplesPerFrame = h.layerIndex == 0 ? 384 : (h.layerIndex == 2 && !mpeg1 ? 576 : 1152);
    h.sideInfoBytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (h.bitrateKbps != 0) {
        if (h.layerIndex == 0)
            h.frameBytes = (12 * h.bitrateKbps * 1000 / h.sampleRate + padding) * 4;
        else
            h.frameBytes = h.samplesPerFrame / 8 * h.bitrateKbps * 1000 / h.sampleRate + padding;
    }
    return h;
}

// platform/codec/mpa_header.h — the four-byte header of an MPEG-1/2/2.5 audio frame.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

struct MpaHeader {
    int versionIndex;     // 0 MPEG 1, 1 MPEG 2, 2 MPEG 2.5
    int layerIndex;       // 0 layer I, 1 layer II, 2 layer III
    int bitrateKbps;      // 0 for free format
    int sampleRate;       // Hz
    int channelMode;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int samplesPerFrame;  // per channel
    int sideInfoBytes;    // layer III side information after the header
    int frameBytes;       // whole frame with header and padding; 0 for free format
};

// Decodes the header at the start of `bytes`; nothing without a frame sync or with a reserved
// version, layer, bitrate (15) or sampling rate. Free format (bitrate index 0) is accepted
// with bitrateKbps and frameBytes 0: callers that need a length refuse it.
std::optional<MpaHeader> MpaParseHeader(std::span<const std::uint8_t> bytes);

// media/mediainterface_playtime.cpp — play times of sound files from their size and, for
// MP3, from the first frame's header, without decoding.
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "mpa_header.h"
#include "pf_root.h"

namespace {

// Works out how long a sound file plays, in milliseconds, without decoding it. CheckFilePlayTime
// picks the kind from the file name and gets the size from GetFileLen; WAV and G.711 sizes are
// divided by a fixed byte rate, while MP3 goes on to GetMp3FilePlayTime, which reads the first
// frame's header. Failures come back as -1 throughout.
constexpr std::size_t kTagHeader = 10;
constexpr std::size_t kVbrProbe = 20;
constexpr int kWavShift = 5;   // 32,000 bytes a second
constexpr int kG711Shift = 4;  // 16,000 bytes a second

// Reads exactly `n` bytes at `offset`; false when fewer are there.
bool ReadAt(std::FILE* f, long offset, std::uint8_t* out, std::size_t n) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    // The first byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

// Counts the bytes by reading to the end; an empty file gives 0.
int GetFileLen(const char* path) {
    if (path == nullptr) return -1;
    const File f(std::fopen(PF_Path(path).c_str(), "rb"));
    if (!f) return -1;
    std::array<char, 2048> piece{};
    long total = 0;
    for (std::size_t n; (n = std::fread(piece.data(), 1, piece.size(), f.get())) > 0;)
        total += static_cast<long>(n);
    return static_cast<int>(total);
}

int GetMp3FilePlayTime(const char* path, int size) {
    if (path == nullptr) return -1;
    const File f(std::fopen(PF_Path(path).c_str(), "rb"));
    if (!f) return -1;
    long tagOffset = 0;
    std::array<std::uint8_t, kTagHeader> head{};
    if (!ReadAt(f.get(), tagOffset, head.data(), head.size())) return -1;
    // Steps over ID3 tags, several in a row if need be. The size holds 7 bits a byte and leaves
    // out the tag's own 10-byte header: bytes 0, 0, 2, 1 mean 257, so the next read is 267 bytes
    // further on.
    while (std::memcmp(head.data(), "ID3", 3) == 0) {
        const long tagSize =
            (head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F);
        tagOffset += tagSize + static_cast<long>(kTagHeader);
        if (!ReadAt(f.get(), tagOffset, head.data(), head.size())) return -1;
    }
    const auto frame = MpaParseHeader(head);
    if (!frame) return -1;
    std::array<std::uint8_t, kVbrProbe> vbr{};
    // The VBR header sits behind the 4-byte frame header and the side information, whose length
    // depends on the frame.
    if (!ReadAt(f.get(), tagOffset + 4 + frame->sideInfoBytes, vbr.data(), vbr.size())) return -1;
    if (std::memcmp(vbr.data(), "Xing", 4) == 0) {
        if ((vbr[7] & 1) == 0) return -1;  // no frame count
        const std::uint64_t frames = BigEndian32(&vbr[8]);
        // 1000 frames of 1152 samples at 44,100 Hz give 26,122 ms; 64 bits hold the product for
        // any 32-bit frame count.
        const std::uint64_t ms = frames * static_cast<std::uint64_t>(frame->samplesPerFrame) * 1000 /
                                 static_cast<std::uint64_t>(frame->sampleRate);
        // A frame count beyond any file's (a damaged header) gives no play time.
        return ms <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(ms) : -1;
    }
    if (frame->bitrateKbps == 0) return -1;
    // Bits divided by kilobits a second give milliseconds: 160,000 bytes at 128 kbps last 10,000
    // ms. The tags in front are taken off first.
    return static_cast<int>((static_cast<long long>(size) - tagOffset) * 8 / frame->bitrateKbps);
}

int CheckFilePlayTime(const char* path) {
    if (path == nullptr) return -1;
    const std::string_view name(path);
    // The endings match anywhere in the name and in lower case only, with .mp3 winning over the
    // others.
    const bool mp3 = name.find(".mp3") != std::string_view::npos;
    const bool wav = !mp3 && name.find(".wav") != std::string_view::npos;
    const bool g711 = !mp3 && !wav && name.find(".g711") != std::string_view::npos;
    if (!mp3 && !wav && !g711) return -1;
    const int size = GetFileLen(path);
    if (size < 0) return -1;
    if (mp3) return GetMp3FilePlayTime(path, size);
    // 32 or 16 bytes make a millisecond, so a 64,000-byte WAV file gives 2000; its header is
    // counted as sound.
    return size >> (wav ? kWavShift : kG711Shift);
}

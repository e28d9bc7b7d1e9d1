// platform/codec/wav.cpp
#include "wav.h"

#include <cstring>

namespace {

// Builds and reads the headers of RIFF/WAVE sound, whose numbers are little-endian. WavMakeHeader
// fills a fixed array through the Put helpers. WavParse and WavFindData check the leading tags,
// then hand ForEachChunk a lambda that picks out the chunks it wants and returns false to end the
// walk. Nothing is kept between calls, and the offsets handed back count from the start of the
// span.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    // The top byte is widened before its shift, since as a promoted int it could reach the sign
    // bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> WavMakeHeader(const WavFormat& format, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    // Bytes per sample frame: 16-bit stereo gives 2 * (16 / 8) = 4, so 44100 Hz makes a byte rate
    // of 176400.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(format.channels * (format.bitsPerSample / 8));
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
    // samples.
    Put32(&h[4], 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], kFormatPcm);
    Put16(&h[22], format.channels);
    Put32(&h[24], format.sampleRate);
    Put32(&h[28], format.sampleRate * blockAlign);
    Put16(&h[32], blockAlign);
    Put16(&h[34], format.bitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataBytes);
    return h;
}

namespace {

bool IsRiffWave(std::span<const std::uint8_t> file) {
    return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 &&
           std::memcmp(file.data() + 8, "WAVE", 4) == 0;
}

// Calls `each(id, body, size)` for the chunks in order (body: the offset of the chunk's
// contents), until it returns false or the chunks run out of bytes.
template <typename Each>
void ForEachChunk(std::span<const std::uint8_t> file, Each each) {
    std::size_t pos = 12;
    // The unsigned subtraction cannot wrap: IsRiffWave has ensured 12 bytes, and pos only moves to
    // offsets within the file.
    while (file.size() - pos >= 8) {
        const std::uint8_t* chunk = file.data() + pos;
        const std::uint32_t size = Get32(chunk + 4);
        const std::size_t body = pos + 8;
        if (!each(chunk, body, size)) return;
        // Chunks are padded to an even length.
        const std::size_t next = body + size + (size & 1U);
        // A chunk running past the end stops the walk only after `each` has seen it, so a cut
        // "data" chunk is still reported. The first test catches a sum that wrapped where size_t
        // has 32 bits.
        if (next <= pos || next > file.size()) return;
        pos = next;
    }
}

}  // namespace

std::optional<WavInfo> WavParse(std::span<const std::uint8_t> file) {
    if (!IsRiffWave(file)) return std::nullopt;
    std::optional<WavFormat> format;
    std::optional<WavInfo> info;
    ForEachChunk(file, [&](const std::uint8_t* id, std::size_t body, std::uint32_t size) {
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 bytes read
            // below.
            if (size < 16 || file.size() - body < 16) return false;
            const std::uint8_t* f = file.data() + body;
            const WavFormat w{Get32(f + 4), Get16(f + 2), Get16(f + 14)};
            if (Get16(f) != kFormatPcm || (w.channels != 1 && w.channels != 2) || w.sampleRate == 0 ||
                (w.bitsPerSample != 8 && w.bitsPerSample != 16))
                return false;
            format = w;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Samples that come before any "fmt " chunk leave the result empty. The declared size
            // is passed on without clipping it to the file.
            if (format) info = WavInfo{*format, static_cast<std::uint32_t>(body), size};
            return false;
        }
        return true;
    });
    return info;
}

std::optional<WavChunk> WavFindData(std::span<const std::uint8_t> file) {
    if (!IsRiffWave(file)) return std::nullopt;
    std::optional<WavChunk> data;
    ForEachChunk(file, [&](const std::uint8_t* id, std::size_t body, std::uint32_t size) {
        if (std::memcmp(id, "data", 4) != 0) return true;
        data = WavChunk{static_cast<std::uint32_t>(body), size};
        return false;
    });
    return data;
}

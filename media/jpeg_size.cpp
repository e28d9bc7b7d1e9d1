// media/jpeg_size.cpp — the frame size of a JPEG file, read from its header (pictures come
// from the SD card: any bytes must give an answer or "no size").
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "mediainterface.h"
#include "mediainterface_priv.h"
#include "pf_root.h"

namespace {

// Reads a JPEG's bytes in order, from a file or from memory.
class FileSource {
public:
    explicit FileSource(std::FILE* f) : f_(f) {}
    bool Read(std::uint8_t* out, std::size_t n) { return std::fread(out, 1, n, f_) == n; }
    bool Skip(std::size_t n) { return std::fseek(f_, static_cast<long>(n), SEEK_CUR) == 0; }

private:
    std::FILE* f_;
};

class MemorySource {
public:
    MemorySource(const unsigned char* data, std::size_t len) : data_(data), len_(len) {}
    bool Read(std::uint8_t* out, std::size_t n) {
        if (len_ - pos_ < n) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool Skip(std::size_t n) {
        pos_ += std::min(n, len_ - pos_);
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t len_;
    std::size_t pos_ = 0;
};

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSof0 = 0xC0, kSof2 = 0xC2;
constexpr std::size_t kSegmentMax = 1024;
constexpr std::size_t kSofFields = 8;  // precision, height, width, count, first id, its sampling

bool SupportedSampling(std::uint8_t s) {
    return s == 0x11 || s == 0x21 || s == 0x22;
}

int Be16(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

// Walks the markers to the first baseline frame header of a supported sampling. Lengths below
// 2 and frame headers too short for their fields end the walk: no size.
template <class Source>
int WalkJpeg(Source& src, int* width, int* height) {
    std::array<std::uint8_t, 2> two{};
    if (!src.Read(two.data(), 2) || two[0] != kMarker || two[1] != kSoi) return 0;
    std::array<std::uint8_t, kSegmentMax> segment{};
    for (;;) {
        if (!src.Read(two.data(), 2)) return 0;
        if (two[0] == kMarker && (two[1] == kEoi || two[1] == kSof2)) return 0;
        const std::uint8_t code = two[0] == kMarker ? two[1] : 0;
        if (!src.Read(two.data(), 2)) return 0;
        const int length = Be16(two.data());
        if (length < 2) return 0;
        const auto body = static_cast<std::size_t>(length - 2);
        if (code != kSof0) {
            if (!src.Skip(body)) return 0;
            continue;
        }
        if (body > segment.size() || body < kSofFields || !src.Read(segment.data(), body)) return 0;
        if (!SupportedSampling(segment[7])) continue;
        *height = Be16(&segment[1]);
        *width = Be16(&segment[3]);
        return 1;
    }
}

}  // namespace

int GetJPEGSize(const char* path, int* width, int* height) {
    if (path == nullptr || width == nullptr || height == nullptr || path[0] == '\0') return 0;
    *width = 0;
    *height = 0;
    const File f(std::fopen(PF_Path(path).c_str(), "rb"));
    if (f == nullptr) return 0;
    FileSource src(f.get());
    return WalkJpeg(src, width, height);
}

int GetJPEGSizeFromMemory(const unsigned char* data, int len, int* width, int* height) {
    if ((data == nullptr && len != 0) || len < 0 || width == nullptr || height == nullptr) return 0;
    *width = 0;
    *height = 0;
    MemorySource src(data, static_cast<std::size_t>(len));
    return WalkJpeg(src, width, height);
}

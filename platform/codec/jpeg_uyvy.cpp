// platform/codec/jpeg_uyvy.cpp
#include "jpeg_uyvy.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjBufferDeleter {
    void operator()(unsigned char* p) const { tjFree(p); }
};

// A picture as three planes of the JPEG's sampling.
struct Planes {
    std::array<std::vector<std::uint8_t>, 3> data;
    std::array<int, 3> width{}, height{};

    bool Size(int w, int h, int subsamp) {
        for (int c = 0; c < 3; ++c) {
            width[c] = tjPlaneWidth(c, w, subsamp);
            height[c] = tjPlaneHeight(c, h, subsamp);
            if (width[c] <= 0 || height[c] <= 0) return false;
            data[c].resize(static_cast<std::size_t>(width[c]) * static_cast<std::size_t>(height[c]));
        }
        return true;
    }
};

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

Bytes16 Load16(const std::uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store16(std::uint8_t* p, Bytes16 v) {
    std::memcpy(p, &v, sizeof v);
}
// The first (Low) or last (High) eight bytes of a and b, interleaved a0 b0 a1 b1 ...
Bytes16 ZipLow(Bytes16 a, Bytes16 b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Bytes16 ZipHigh(Bytes16 a, Bytes16 b) {
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

// The even (Even) or odd (Odd) bytes of a, then those of b.
Bytes16 EvenBytes(Bytes16 a, Bytes16 b) {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}
Bytes16 OddBytes(Bytes16 a, Bytes16 b) {
    return __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
}

// One line of `width` pixels from the planes into UYVY; an odd width gains a copy of its last
// column. Chroma planes hold a sample per pixel pair, or per pixel with `fullChroma` (then the
// pair takes the rounded mean of its two).
void InterleaveUyvyRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int width,
                       bool fullChroma, std::uint8_t* out) {
    const int pairs = (width + 1) / 2, last = width - 1;
    int p = 0;
    // Sixteen whole pairs at a time: U and V zipped into UV, then UV zipped with Y.
    for (; !fullChroma && 2 * p + 32 <= width; p += 16) {
        const Bytes16 uvLow = ZipLow(Load16(u + p), Load16(v + p));
        const Bytes16 uvHigh = ZipHigh(Load16(u + p), Load16(v + p));
        const Bytes16 yLow = Load16(y + 2 * p), yHigh = Load16(y + 2 * p + 16);
        std::uint8_t* o = out + 4 * p;
        Store16(o, ZipLow(uvLow, yLow));
        Store16(o + 16, ZipHigh(uvLow, yLow));
        Store16(o + 32, ZipLow(uvHigh, yHigh));
        Store16(o + 48, ZipHigh(uvHigh, yHigh));
    }
    for (; p < pairs; ++p) {
        const int x0 = 2 * p, x1 = std::min(2 * p + 1, last);
        if (fullChroma) {
            out[4 * p] = static_cast<std::uint8_t>((u[x0] + u[x1] + 1) / 2);
            out[4 * p + 2] = static_cast<std::uint8_t>((v[x0] + v[x1] + 1) / 2);
        } else {
            out[4 * p] = u[p];
            out[4 * p + 2] = v[p];
        }
        out[4 * p + 1] = y[x0];
        out[4 * p + 3] = y[x1];
    }
}

// The Y, U and V of `pairs` UYVY pixel pairs, each to its plane: sixteen pairs at a time, the
// even bytes (U V U V ...) and the odd ones (Y) unzipped, then the even ones once more.
void SplitUyvyRow(const std::uint8_t* in, int pairs, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v) {
    int p = 0;
    for (; p + 16 <= pairs; p += 16) {
        const std::uint8_t* i = in + 4 * p;
        const Bytes16 a = Load16(i), b = Load16(i + 16), c = Load16(i + 32), d = Load16(i + 48);
        const Bytes16 uvLow = EvenBytes(a, b), uvHigh = EvenBytes(c, d);
        Store16(y + 2 * p, OddBytes(a, b));
        Store16(y + 2 * p + 16, OddBytes(c, d));
        Store16(u + p, EvenBytes(uvLow, uvHigh));
        Store16(v + p, OddBytes(uvLow, uvHigh));
    }
    for (; p < pairs; ++p) {
        u[p] = in[4 * p];
        y[2 * p] = in[4 * p + 1];
        v[p] = in[4 * p + 2];
        y[2 * p + 1] = in[4 * p + 3];
    }
}

struct OptionScale {
    int option;
    JpegScale scale;
};
constexpr OptionScale kOptionScales[] = {{3, {1, 8}}, {6, {3, 4}}};

}  // namespace

JpegScale JpegResizeOptionScale(int option) {
    for (const OptionScale& o : kOptionScales)
        if (o.option == option) return o.scale;
    return {1, 1};
}

std::size_t JpegMaxEncodedBytes(int width, int height) {
    const unsigned long n = tjBufSize(width, height, TJSAMP_422);
    return n == static_cast<unsigned long>(-1) ? 0 : n;
}

struct JpegUyvyEncoder::State {
    TjHandle handle{tjInitCompress()};
    std::unique_ptr<unsigned char, TjBufferDeleter> buffer;
    unsigned long capacity = 0;
    Planes planes;
};

JpegUyvyEncoder::JpegUyvyEncoder() : state_(std::make_unique<State>()) {}
JpegUyvyEncoder::~JpegUyvyEncoder() = default;

std::size_t JpegUyvyEncoder::encode(const std::uint8_t* uyvy, int width, int height, int pitch, int quality,
                                    std::span<std::uint8_t> out) {
    State& s = *state_;
    if (s.handle == nullptr || uyvy == nullptr || width < 2 || width % 2 != 0 || height < 1 ||
        pitch < 2 * width || quality < 1 || quality > 100 || !s.planes.Size(width, height, TJSAMP_422))
        return 0;
    const int pairs = width / 2;
    for (int r = 0; r < height; ++r)
        SplitUyvyRow(uyvy + static_cast<std::ptrdiff_t>(r) * pitch, pairs,
                     s.planes.data[0].data() + static_cast<std::ptrdiff_t>(r) * width,
                     s.planes.data[1].data() + static_cast<std::ptrdiff_t>(r) * pairs,
                     s.planes.data[2].data() + static_cast<std::ptrdiff_t>(r) * pairs);
    std::array<const unsigned char*, 3> planes = {s.planes.data[0].data(), s.planes.data[1].data(),
                                                  s.planes.data[2].data()};
    const std::array<int, 3> strides = {width, pairs, pairs};
    // A caller's buffer that takes the largest JPEG is written directly; a smaller one gets a copy
    // of what the encoder's own buffer holds, when it fits.
    const std::size_t largest = JpegMaxEncodedBytes(width, height);
    const bool direct = largest > 0 && out.size() >= largest;
    unsigned char* buf = direct ? out.data() : s.buffer.release();
    unsigned long size = direct ? static_cast<unsigned long>(out.size()) : s.capacity;
    const int rc = tjCompressFromYUVPlanes(s.handle.get(), planes.data(), width, strides.data(), height,
                                           TJSAMP_422, &buf, &size, quality, direct ? TJFLAG_NOREALLOC : 0);
    if (direct) return rc == 0 ? size : 0;
    // TurboJPEG may have grown the buffer; it stays ours for the next picture either way.
    s.buffer.reset(buf);
    if (rc != 0) {
        s.capacity = 0;
        s.buffer.reset();
        return 0;
    }
    s.capacity = std::max(s.capacity, size);
    if (size > out.size()) return 0;
    std::memcpy(out.data(), buf, size);
    return size;
}

struct JpegUyvyDecoder::State {
    TjHandle handle{tjInitDecompress()};
    Planes planes;
};

JpegUyvyDecoder::JpegUyvyDecoder() : state_(std::make_unique<State>()) {}
JpegUyvyDecoder::~JpegUyvyDecoder() = default;

std::optional<JpegDecoded> JpegUyvyDecoder::decode(std::span<const std::uint8_t> jpeg, JpegScale scale,
                                                   std::span<std::uint8_t> out) {
    State& s = *state_;
    if (s.handle == nullptr || jpeg.empty() || scale.num <= 0 || scale.denom <= 0) return std::nullopt;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(s.handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                            &subsamp, &colorspace) != 0) {
        // TurboJPEG leaves its decompressor in the middle of the header it refused, and then
        // refuses every picture that follows: the next one starts afresh.
        s.handle.reset(tjInitDecompress());
        return std::nullopt;
    }
    if (subsamp != TJSAMP_420 && subsamp != TJSAMP_422 && subsamp != TJSAMP_444) return std::nullopt;
    const tjscalingfactor factor{scale.num, scale.denom};
    const int sw = TJSCALED(w, factor), sh = TJSCALED(h, factor);
    const int outW = (sw + 1) & ~1;
    // Refuse before allocating anything for a picture that cannot fit.
    if (sw <= 0 || sh <= 0 ||
        static_cast<std::uint64_t>(outW) * 2 * static_cast<std::uint64_t>(sh) > out.size() ||
        !s.planes.Size(sw, sh, subsamp))
        return std::nullopt;
    std::array<unsigned char*, 3> planes = {s.planes.data[0].data(), s.planes.data[1].data(),
                                            s.planes.data[2].data()};
    if (tjDecompressToYUVPlanes(s.handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                planes.data(), sw, s.planes.width.data(), sh, TJFLAG_LIMITSCANS) != 0)
        return std::nullopt;
    const bool fullChroma = subsamp == TJSAMP_444;
    const int chromaRowShift = subsamp == TJSAMP_420 ? 1 : 0;
    for (int r = 0; r < sh; ++r) {
        const std::ptrdiff_t cr = static_cast<std::ptrdiff_t>(r >> chromaRowShift);
        InterleaveUyvyRow(planes[0] + static_cast<std::ptrdiff_t>(r) * s.planes.width[0],
                          planes[1] + cr * s.planes.width[1], planes[2] + cr * s.planes.width[2], sw,
                          fullChroma, out.data() + static_cast<std::ptrdiff_t>(r) * outW * 2);
    }
    const JpegChroma chroma = subsamp == TJSAMP_420   ? JpegChroma::k420
                              : subsamp == TJSAMP_422 ? JpegChroma::k422
                                                      : JpegChroma::k444;
    return JpegDecoded{outW, sh, chroma};
}

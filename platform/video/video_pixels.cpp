// platform/video/video_pixels.cpp
#include "video_pixels.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Bilinear taps along one axis: for each output sample the two input samples and the weight
// of the second one (0..256).
struct Taps {
    std::vector<int> first, second;
    std::vector<std::uint32_t> weight;
};

Taps MakeTaps(int srcN, int dstN) {
    Taps t;
    t.first.resize(static_cast<std::size_t>(dstN));
    t.second.resize(static_cast<std::size_t>(dstN));
    t.weight.resize(static_cast<std::size_t>(dstN));
    const std::int64_t last = static_cast<std::int64_t>(srcN - 1) << 16;
    for (int i = 0; i < dstN; ++i) {
        // Centre of output sample i in input coordinates, 16.16 fixed point.
        std::int64_t pos = ((2 * static_cast<std::int64_t>(i) + 1) * srcN << 16) / (2 * dstN) - (1 << 15);
        pos = std::clamp<std::int64_t>(pos, 0, last);
        const int at = static_cast<int>(pos >> 16);
        t.first[static_cast<std::size_t>(i)] = at;
        t.second[static_cast<std::size_t>(i)] = std::min(at + 1, srcN - 1);
        t.weight[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((pos >> 8) & 0xFF);
    }
    return t;
}

// 5 x 7 glyphs, one byte per row, bit 4 the leftmost pixel.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};
constexpr int kGlyphScale = 4;                // each glyph pixel is 4 x 4 picture pixels
constexpr int kAdvance = 6 * kGlyphScale;     // 5 columns and a gap
constexpr int kLineHeight = 9 * kGlyphScale;  // 7 rows and a gap

const Glyph* FindGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

// A canvas of UYVY pixel pairs; every x is rounded down to a pair.
struct Canvas {
    std::uint8_t* base;
    int width, height, pitch;

    std::uint8_t* Row(int y) const { return base + static_cast<std::ptrdiff_t>(y) * pitch; }

    // The first row's pairs one by one, the rows below it as copies of it.
    void Fill(int x, int y, int w, int h, std::uint32_t pair) const {
        const int x0 = std::clamp(x & ~1, 0, width), x1 = std::clamp((x + w) & ~1, 0, width);
        const int y0 = std::clamp(y, 0, height), y1 = std::clamp(y + h, 0, height);
        if (x0 >= x1 || y0 >= y1) return;
        std::uint8_t* first = Row(y0) + 2 * x0;
        for (int c = 0; c < x1 - x0; c += 2) std::memcpy(first + 2 * c, &pair, 4);
        for (int r = y0 + 1; r < y1; ++r)
            std::memcpy(Row(r) + 2 * x0, first, static_cast<std::size_t>(x1 - x0) * 2);
    }

    void Text(int x, int y, std::string_view text, std::uint32_t pair) const {
        for (char c : text) {
            if (const Glyph* g = FindGlyph(c)) {
                for (int r = 0; r < 7; ++r)
                    for (int col = 0; col < 5; ++col)
                        if (g->rows[static_cast<std::size_t>(r)] & (0x10 >> col))
                            Fill(x + col * kGlyphScale, y + r * kGlyphScale, kGlyphScale, kGlyphScale, pair);
            }
            x += kAdvance;
        }
    }
};

// One component's samples along a row: the first sample's byte, the bytes between samples and
// how many there are.
struct RowComp {
    std::ptrdiff_t offset;
    int stride, width;
    bool operator==(const RowComp&) const = default;
};
struct CompScale {
    RowComp src, dst;
    bool operator==(const CompScale&) const = default;
};

// What the bytes of an output row get: for the byte at `to`, the two source bytes it mixes
// (offsets in the source row) and the weight of the second (0..256).
struct RowTaps {
    std::vector<std::uint32_t> to, first, second, weight;
    bool contiguous = true;  // the bytes from to[0] on, one after the other
};

RowTaps MakeRowTaps(std::span<const CompScale> comps) {
    struct Tap {
        std::uint32_t to, first, second, weight;
    };
    std::vector<Tap> taps;
    for (const CompScale& c : comps) {
        const Taps across = MakeTaps(c.src.width, c.dst.width);
        const auto at = [](const RowComp& r, int i) {
            return static_cast<std::uint32_t>(r.offset + static_cast<std::ptrdiff_t>(i) * r.stride);
        };
        for (int x = 0; x < c.dst.width; ++x) {
            const auto i = static_cast<std::size_t>(x);
            taps.push_back(
                {at(c.dst, x), at(c.src, across.first[i]), at(c.src, across.second[i]), across.weight[i]});
        }
    }
    std::sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.to < b.to; });
    RowTaps r;
    for (const Tap& t : taps) {
        r.contiguous = r.contiguous && t.to == taps.front().to + r.to.size();
        r.to.push_back(t.to);
        r.first.push_back(t.first);
        r.second.push_back(t.second);
        r.weight.push_back(t.weight);
    }
    return r;
}

// Taps that take every byte from the same place in a stretch of the row: it is not scaled
// across.
bool SameBytes(const RowTaps& taps) {
    if (!taps.contiguous) return false;
    for (std::size_t k = 0; k < taps.to.size(); ++k)
        if (taps.first[k] != taps.to[k] || taps.weight[k] != 0) return false;
    return true;
}

// The loader picks a clone before the thread sanitizer's runtime is up, and its instrumented
// picker then crashes: thread-sanitizer builds keep one version.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WIDEST_VECTORS
#endif
#endif
#ifndef WIDEST_VECTORS
#define WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#endif

// Two source rows mixed down, with 8 fraction bits.
WIDEST_VECTORS void MixDown(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                            std::uint32_t wb, std::uint32_t* __restrict mixed, std::uint32_t bytes) {
    const std::uint32_t wa = 256 - wb;
    for (std::uint32_t k = 0; k < bytes; ++k) mixed[k] = a[k] * wa + b[k] * wb;
}

// A mixed row's samples mixed across into the output bytes, rounded from 16 fraction bits.
WIDEST_VECTORS void MixAcross(const std::uint32_t* __restrict mixed, const RowTaps& taps,
                              std::uint8_t* __restrict out) {
    const std::uint32_t* __restrict first = taps.first.data();
    const std::uint32_t* __restrict second = taps.second.data();
    const std::uint32_t* __restrict weight = taps.weight.data();
    const auto n = static_cast<std::uint32_t>(taps.to.size());
    const auto mix = [&](std::uint32_t k) {
        return static_cast<std::uint8_t>(
            (mixed[first[k]] * (256 - weight[k]) + mixed[second[k]] * weight[k] + (1u << 15)) >> 16);
    };
    if (taps.contiguous) {
        std::uint8_t* __restrict row = out + taps.to[0];
        for (std::uint32_t k = 0; k < n; ++k) row[k] = mix(k);
    } else {
        for (std::uint32_t k = 0; k < n; ++k) out[taps.to[k]] = mix(k);
    }
}

// What scaling a layout from one size to another takes besides the pixels.
struct ScalePlan {
    std::vector<CompScale> comps;
    int srcH = 0, dstH = 0;
    RowTaps across;
    Taps down;
    bool scalesAcross = false;
    std::vector<std::uint32_t> mixed;  // a source row mixed down, from its first byte to the last one read
};

// The plan of a scale, made again only when the layout or a size differs from the thread's
// last one: a video thread scales the same way frame after frame.
ScalePlan& PlanFor(std::span<const CompScale> comps, int srcH, int dstH) {
    thread_local ScalePlan plan;
    if (plan.srcH == srcH && plan.dstH == dstH && std::ranges::equal(plan.comps, comps)) return plan;
    plan.comps.assign(comps.begin(), comps.end());
    plan.srcH = srcH;
    plan.dstH = dstH;
    plan.across = MakeRowTaps(comps);
    plan.down = MakeTaps(srcH, dstH);
    plan.scalesAcross = !SameBytes(plan.across);
    std::uint32_t srcBytes = 0;
    for (std::size_t k = 0; k < plan.across.to.size(); ++k)
        srcBytes = std::max({srcBytes, plan.across.first[k] + 1, plan.across.second[k] + 1});
    plan.mixed.assign(srcBytes, 0);
    return plan;
}

// Scales the components that share the rows of a picture, row by row: an output row mixes two
// source rows, then each output byte two samples of that mix. A row not scaled across is
// copied, or mixed down alone.
void ScaleRows(const std::uint8_t* src, int srcPitch, int srcH, std::uint8_t* dst, int dstPitch, int dstH,
               std::span<const CompScale> comps) {
    if (srcH <= 0 || dstH <= 0) return;
    for (const CompScale& c : comps)
        if (c.src.width <= 0 || c.dst.width <= 0) return;
    ScalePlan& plan = PlanFor(comps, srcH, dstH);
    const RowTaps& taps = plan.across;
    const Taps& down = plan.down;
    const auto srcBytes = static_cast<std::uint32_t>(plan.mixed.size());
    std::uint32_t* mixed = plan.mixed.data();
    const std::uint32_t begin = taps.to.front(), bytes = static_cast<std::uint32_t>(taps.to.size());
    for (int y = 0; y < dstH; ++y) {
        const auto i = static_cast<std::size_t>(y);
        const std::uint8_t* a = src + static_cast<std::ptrdiff_t>(down.first[i]) * srcPitch;
        const std::uint8_t* b = src + static_cast<std::ptrdiff_t>(down.second[i]) * srcPitch;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        const std::uint32_t wb = down.weight[i];
        if (!plan.scalesAcross && wb == 0) {
            std::memcpy(out + begin, a + begin, bytes);
            continue;
        }
        MixDown(a, b, wb, mixed, srcBytes);
        if (plan.scalesAcross) {
            MixAcross(mixed, taps, out);
        } else {
            for (std::uint32_t k = begin; k < begin + bytes; ++k)
                out[k] = static_cast<std::uint8_t>((mixed[k] + 128) >> 8);
        }
    }
}

// UYVY's components along a row of `width` pixels: U and V every fourth byte from 0 and 2,
// luma at the odd bytes.
std::array<RowComp, 3> UyvyRow(int width) {
    return {RowComp{0, 4, width / 2}, RowComp{2, 4, width / 2}, RowComp{1, 2, width}};
}

}  // namespace

void PixScaleComp(const PixComp& src, const PixCompOut& dst) {
    const CompScale comp{{0, src.stride, src.width}, {0, dst.stride, dst.width}};
    ScaleRows(src.base, src.pitch, src.height, dst.base, dst.pitch, dst.height, {&comp, 1});
}

void PixScaleUyvy(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst, int dstW,
                  int dstH, int dstPitch) {
    const auto from = UyvyRow(srcW), to = UyvyRow(dstW);
    const CompScale comps[] = {{from[0], to[0]}, {from[1], to[1]}, {from[2], to[2]}};
    ScaleRows(src, srcPitch, srcH, dst, dstPitch, dstH, comps);
}

void PixScaleUyvyToNv12(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst,
                        int dstW, int dstH, int dstPitch) {
    const auto from = UyvyRow(srcW);
    const CompScale luma{from[2], {0, 1, dstW}};
    ScaleRows(src, srcPitch, srcH, dst, dstPitch, dstH, {&luma, 1});
    // Cb and Cr interleaved, on half the lines.
    const CompScale chroma[] = {{from[0], {0, 2, dstW / 2}}, {from[1], {1, 2, dstW / 2}}};
    ScaleRows(src, srcPitch, srcH, dst + static_cast<std::ptrdiff_t>(dstPitch) * dstH, dstPitch, dstH / 2,
              chroma);
}

namespace {

// One UYVY pair into two XRGB pixels (video range, BT.601, 8 fraction bits).
void PairToXrgb(const std::uint8_t* s, std::uint32_t* d) {
    std::uint32_t word;
    std::memcpy(&word, s, 4);
    const int u = static_cast<int>(word & 0xFF) - 128, v = static_cast<int>(word >> 16 & 0xFF) - 128;
    const int rv = 409 * v + 128, gv = -100 * u - 208 * v + 128, bv = 516 * u + 128;
    const int c0 = 298 * (static_cast<int>(word >> 8 & 0xFF) - 16);
    const int c1 = 298 * (static_cast<int>(word >> 24) - 16);
    d[0] = static_cast<std::uint32_t>(std::clamp((c0 + rv) >> 8, 0, 255) << 16 |
                                      std::clamp((c0 + gv) >> 8, 0, 255) << 8 |
                                      std::clamp((c0 + bv) >> 8, 0, 255));
    d[1] = static_cast<std::uint32_t>(std::clamp((c1 + rv) >> 8, 0, 255) << 16 |
                                      std::clamp((c1 + gv) >> 8, 0, 255) << 8 |
                                      std::clamp((c1 + bv) >> 8, 0, 255));
}

// Two pairs' colour sums as PairToXrgb makes them, in 32-bit lanes (one pixel each): the
// samples less their offsets in 16-bit lanes U, Y0, V, Y1, arranged per pixel and multiplied
// in pairs.
struct Sums {
    __m128i r, g, b;
};
Sums PairSums(__m128i samples) {
    const __m128i x = _mm_sub_epi16(samples, _mm_set_epi16(16, 128, 16, 128, 16, 128, 16, 128));
    const auto perPixel = [](__m128i v, int order) {
        switch (order) {
            case 0:  // Y, V of each pixel
                return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 2, 1)),
                                           _MM_SHUFFLE(2, 3, 2, 1));
            case 1:  // Y, U
                return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 3, 0, 1)),
                                           _MM_SHUFFLE(0, 3, 0, 1));
            default:  // V, V
                return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 2, 2, 2)),
                                           _MM_SHUFFLE(2, 2, 2, 2));
        }
    };
    const __m128i yv = perPixel(x, 0), yu = perPixel(x, 1), vv = perPixel(x, 2);
    const __m128i round = _mm_set1_epi32(128);
    const auto scaled = [&](__m128i sum) { return _mm_srai_epi32(_mm_add_epi32(sum, round), 8); };
    return {
        scaled(_mm_madd_epi16(yv, _mm_set_epi16(409, 298, 409, 298, 409, 298, 409, 298))),
        scaled(_mm_add_epi32(_mm_madd_epi16(yu, _mm_set_epi16(-100, 298, -100, 298, -100, 298, -100, 298)),
                             _mm_madd_epi16(vv, _mm_set_epi16(0, -208, 0, -208, 0, -208, 0, -208)))),
        scaled(_mm_madd_epi16(yu, _mm_set_epi16(516, 298, 516, 298, 516, 298, 516, 298)))};
}

// Eight pixels (16 bytes of UYVY) at a time, exactly as PairToXrgb: the packs clamp to 0..255.
void EightToXrgb(const std::uint8_t* s, std::uint32_t* d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const Sums lo = PairSums(_mm_unpacklo_epi8(in, zero)), hi = PairSums(_mm_unpackhi_epi8(in, zero));
    const __m128i bg = _mm_packus_epi16(_mm_packs_epi32(lo.b, hi.b), _mm_packs_epi32(lo.g, hi.g));
    const __m128i r = _mm_packus_epi16(_mm_packs_epi32(lo.r, hi.r), zero);
    const __m128i bgPixels = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
    const __m128i r0Pixels = _mm_unpacklo_epi8(r, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bgPixels, r0Pixels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpackhi_epi16(bgPixels, r0Pixels));
}

}  // namespace

void PixUyvyToXrgb(const std::uint8_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int width,
                   int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        int x = 0;
        for (; x + 8 <= width; x += 8) EightToXrgb(s + 2 * x, d + x);
        for (; x + 2 <= width; x += 2) PairToXrgb(s + 2 * x, d + x);
    }
}

void PixCopyRect(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int bytesPerLine,
                 int lines) {
    if (bytesPerLine <= 0) return;
    for (int i = 0; i < lines; ++i)
        std::memmove(dst + static_cast<std::ptrdiff_t>(i) * dstPitch,
                     src + static_cast<std::ptrdiff_t>(i) * srcPitch, static_cast<std::size_t>(bytesPerLine));
}

std::uint32_t PixRgbToUyvyPair(int r, int g, int b) {
    const std::uint32_t y = static_cast<std::uint32_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    const std::uint32_t u = static_cast<std::uint32_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    const std::uint32_t v = static_cast<std::uint32_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    return u | y << 8 | v << 16 | y << 24;  // little-endian: bytes U, Y, V, Y
}

void PixDrawTestPicture(std::uint8_t* uyvy, int width, int height, int pitch, unsigned frame,
                        std::string_view label) {
    static const std::array<std::uint32_t, 8> kBars = {
        PixRgbToUyvyPair(191, 191, 191), PixRgbToUyvyPair(191, 191, 0), PixRgbToUyvyPair(0, 191, 191),
        PixRgbToUyvyPair(0, 191, 0),     PixRgbToUyvyPair(191, 0, 191), PixRgbToUyvyPair(191, 0, 0),
        PixRgbToUyvyPair(0, 0, 191),     PixRgbToUyvyPair(0, 0, 0)};
    if (width < 2 || height < 1) return;
    const Canvas canvas{uyvy, width, height, pitch};
    // Bars that scroll sideways by 4 pixels a frame: one row drawn, the others copies of it.
    const int shift = static_cast<int>((frame * 4u) % static_cast<unsigned>(width));
    for (int x = 0; x + 1 < width; x += 2) {
        const std::uint32_t pair = kBars[static_cast<std::size_t>((x + shift) % width * 8 / width)];
        std::memcpy(uyvy + 2 * x, &pair, 4);
    }
    for (int y = 1; y < height; ++y)
        std::memcpy(canvas.Row(y), uyvy, static_cast<std::size_t>(width / 2) * 4);
    // A white square running along the top.
    const int side = std::max(2, height / 12);
    canvas.Fill(static_cast<int>((frame * 6u) % static_cast<unsigned>(std::max(1, width - side))),
                height / 10, side, side, PixRgbToUyvyPair(255, 255, 255));
    // The label and the frame number in a black box at the bottom.
    char number[16];
    std::snprintf(number, sizeof number, "#%u", frame);
    const int boxH = 2 * kLineHeight + 2 * kGlyphScale;
    const int boxY = height - boxH - height / 16;
    canvas.Fill(0, boxY, width, boxH, PixRgbToUyvyPair(0, 0, 0));
    const std::uint32_t white = PixRgbToUyvyPair(255, 255, 255);
    // Inside the title-safe area: the capture's crop window and the display cut the picture's edges.
    const int textX = width / 10;
    canvas.Text(textX, boxY + 2 * kGlyphScale, label, white);
    canvas.Text(textX, boxY + 2 * kGlyphScale + kLineHeight, number, white);
}

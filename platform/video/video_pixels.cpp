// platform/video/video_pixels.cpp
#include "video_pixels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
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

    void Fill(int x, int y, int w, int h, std::uint32_t pair) const {
        const int x0 = std::clamp(x & ~1, 0, width), x1 = std::clamp((x + w) & ~1, 0, width);
        const int y0 = std::clamp(y, 0, height), y1 = std::clamp(y + h, 0, height);
        for (int r = y0; r < y1; ++r) {
            std::uint8_t* row = base + static_cast<std::ptrdiff_t>(r) * pitch;
            for (int c = x0; c < x1; c += 2) std::memcpy(row + 2 * c, &pair, 4);
        }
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

}  // namespace

void PixScaleComp(const PixComp& src, const PixCompOut& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    const Taps across = MakeTaps(src.width, dst.width);
    const Taps down = MakeTaps(src.height, dst.height);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(src.width));
    for (int y = 0; y < dst.height; ++y) {
        const std::uint8_t* a = src.base + static_cast<std::ptrdiff_t>(down.first[y]) * src.pitch;
        const std::uint8_t* b = src.base + static_cast<std::ptrdiff_t>(down.second[y]) * src.pitch;
        const std::uint32_t wb = down.weight[static_cast<std::size_t>(y)], wa = 256 - wb;
        // The vertical pass: one blended input row with 8 fraction bits.
        for (int i = 0; i < src.width; ++i) row[i] = a[i * src.stride] * wa + b[i * src.stride] * wb;
        std::uint8_t* out = dst.base + static_cast<std::ptrdiff_t>(y) * dst.pitch;
        for (int x = 0; x < dst.width; ++x) {
            const std::uint32_t w2 = across.weight[static_cast<std::size_t>(x)], w1 = 256 - w2;
            const std::uint32_t v = row[static_cast<std::size_t>(across.first[x])] * w1 +
                                    row[static_cast<std::size_t>(across.second[x])] * w2;
            out[x * dst.stride] = static_cast<std::uint8_t>((v + (1u << 15)) >> 16);
        }
    }
}

namespace {

// Where a component lies: its first byte, the bytes between its samples, and how many
// pixels share one sample across and down.
struct Layout {
    std::ptrdiff_t offset;
    int stride, across, down;
};
// UYVY: luma at odd bytes, U and V every fourth byte from 0 and 2.
constexpr Layout kUyvy[] = {{1, 2, 1, 1}, {0, 4, 2, 1}, {2, 4, 2, 1}};

void ScaleLayouts(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst, int dstW,
                  int dstH, int dstPitch, const Layout (&to)[3]) {
    for (int c = 0; c < 3; ++c) {
        const Layout& s = kUyvy[c];
        const Layout& d = to[c];
        PixScaleComp({src + s.offset, srcW / s.across, srcH / s.down, s.stride, srcPitch},
                     {dst + d.offset, dstW / d.across, dstH / d.down, d.stride, dstPitch});
    }
}

}  // namespace

void PixScaleUyvy(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst, int dstW,
                  int dstH, int dstPitch) {
    ScaleLayouts(src, srcW, srcH, srcPitch, dst, dstW, dstH, dstPitch, kUyvy);
}

void PixScaleUyvyToNv12(const std::uint8_t* src, int srcW, int srcH, int srcPitch, std::uint8_t* dst,
                        int dstW, int dstH, int dstPitch) {
    const std::ptrdiff_t chroma = static_cast<std::ptrdiff_t>(dstPitch) * dstH;
    const Layout nv12[3] = {{0, 1, 1, 1}, {chroma, 2, 2, 2}, {chroma + 1, 2, 2, 2}};
    ScaleLayouts(src, srcW, srcH, srcPitch, dst, dstW, dstH, dstPitch, nv12);
}

void PixUyvyToXrgb(const std::uint8_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int width,
                   int height) {
    const int pairs = width / 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* __restrict s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint32_t* __restrict d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        // Branch-free 32-bit arithmetic over whole pairs, so that the compiler vectorises the row.
        for (int p = 0; p < pairs; ++p) {
            std::uint32_t word;
            std::memcpy(&word, s + 4 * p, 4);
            const int u = static_cast<int>(word & 0xFF) - 128, v = static_cast<int>(word >> 16 & 0xFF) - 128;
            const int rv = 409 * v + 128, gv = -100 * u - 208 * v + 128, bv = 516 * u + 128;
            const int c0 = 298 * (static_cast<int>(word >> 8 & 0xFF) - 16);
            const int c1 = 298 * (static_cast<int>(word >> 24) - 16);
            d[2 * p] = static_cast<std::uint32_t>(std::clamp((c0 + rv) >> 8, 0, 255) << 16 |
                                                  std::clamp((c0 + gv) >> 8, 0, 255) << 8 |
                                                  std::clamp((c0 + bv) >> 8, 0, 255));
            d[2 * p + 1] = static_cast<std::uint32_t>(std::clamp((c1 + rv) >> 8, 0, 255) << 16 |
                                                      std::clamp((c1 + gv) >> 8, 0, 255) << 8 |
                                                      std::clamp((c1 + bv) >> 8, 0, 255));
        }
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
    // Bars that scroll sideways by 4 pixels a frame.
    const int shift = static_cast<int>((frame * 4u) % static_cast<unsigned>(width));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = uyvy + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x + 1 < width; x += 2) {
            const std::uint32_t pair = kBars[static_cast<std::size_t>((x + shift) % width * 8 / width)];
            std::memcpy(row + 2 * x, &pair, 4);
        }
    }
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
    canvas.Text(2 * kGlyphScale, boxY + 2 * kGlyphScale, label, white);
    canvas.Text(2 * kGlyphScale, boxY + 2 * kGlyphScale + kLineHeight, number, white);
}

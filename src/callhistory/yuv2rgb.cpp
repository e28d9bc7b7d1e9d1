// src/callhistory/yuv2rgb.cpp — the tables are built from their rules by the compiler, so the
// per-pixel work stays table reads, additions and shifts.
#include "yuv2rgb.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "osa_mem.h"

namespace {

// Converts UYVY, YUYV and 4:4:4 pixels to RGB888, RGB565 or four-byte bitmap pixels. Table-based
// converters go through TableRgb565, which adds chroma table entries to Y and uses the sums as
// indexes into the component tables; the others compute with integers in place of tables.
// YUV422ToBitmap chains two steps over a temporary buffer: unpack to 4:4:4, then table conversion
// into the bitmap. The converters keep no state between calls and work through the frame as one
// run of pixels or pixel pairs.
constexpr int kChromaOffset = 300;

// floor(x + 0.5), usable at compile time.
constexpr int RoundHalfUp(double x) {
    // The cast cuts toward zero, so a negative value needs one step down: -180.16 becomes -179.66,
    // is cut to -179 and returned as -180.
    const double shifted = x + 0.5;
    const int truncated = static_cast<int>(shifted);
    return truncated > shifted ? truncated - 1 : truncated;
}

constexpr int Clamp255(int x) {
    return x < 0 ? 0 : (x > 255 ? 255 : x);
}

// Entry i holds the rounded chroma term plus the offset: with factor 1.4075 and offset 300, entry
// 0 is -180 + 300 = 120 and entry 255 is 179 + 300 = 479.
constexpr std::array<std::int16_t, 256> ChromaTable(double factor, int offset) {
    std::array<std::int16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::int16_t>(RoundHalfUp((i - 128) * factor) + offset);
    return table;
}

// The component's top `bits` bits placed at `shift` in an RGB565 word.
constexpr std::array<std::uint16_t, 800> ComponentTable(int bits, int shift) {
    std::array<std::uint16_t, 800> table{};
    // Index 300 stands for component value 0, so indexes below it clamp to 0 and those above 555
    // to 255. For red, index 500 gives 200, cut to 25 by the shift and placed as 25 << 11.
    for (int i = 0; i < 800; ++i)
        table[i] = static_cast<std::uint16_t>((Clamp255(i - kChromaOffset) >> (8 - bits)) << shift);
    return table;
}

// A zero or negative side counts as no pixels, so the loops built on this do nothing; two negative
// sides would otherwise multiply to a positive count.
int PixelCount(short width, short height) {
    return width > 0 && height > 0 ? width * height : 0;
}

// The RGB565 word of one pixel through the tables.
std::uint16_t TableRgb565(int y, int u, int v) {
    return static_cast<std::uint16_t>(Table_R[y + Table_CR[v]] + Table_G[y - Table_CGV[v] - Table_CGU[u]] +
                                      Table_B[y + Table_CB[u]]);
}

void PutRgb565(unsigned char* out, std::uint16_t word) {
    out[0] = static_cast<unsigned char>(word & 0xFF);
    out[1] = static_cast<unsigned char>(word >> 8);
}

// One pixel of packed 4:4:4 to RGB888 by the integer rule; the blue term differs between the
// line-by-line and the interleaved forms.
using BlueTerm = int (*)(int u);
void IntegerRgb(const unsigned char* yuv, unsigned char* rgb, BlueTerm blue) {
    // The constants are the factors times 128, for instance 13184 = 103 * 128, so U = V = 128 adds
    // nothing and grey stays grey. The red and blue factors above 1 are split into a whole (v -
    // 128) or (u - 128) plus a fraction in 256ths.
    const int y = yuv[0], u = yuv[1], v = yuv[2];
    rgb[0] = static_cast<unsigned char>(Clamp255(y + (v - 128) + ((103 * v - 13184) >> 8)));
    rgb[1] = static_cast<unsigned char>(Clamp255(y - ((88 * u - 11264) >> 8) - ((183 * v - 23424) >> 8)));
    rgb[2] = static_cast<unsigned char>(Clamp255(y + (u - 128) + blue(u)));
}

int LineBlue(int u) {
    return (198 * u - 25344) >> 8;
}

// Gives the same value as LineBlue for each u, because 25344 / 256 is exactly 99 and can be taken
// off after the shift.
int InterleavedBlue(int u) {
    return ((99 * u) >> 7) - 99;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; without them a
// constexpr table would be private to this source file.
constexpr ChromaTableT Table_CR = ChromaTable(1.4075, kChromaOffset);
constexpr ChromaTableT Table_CB = ChromaTable(1.779, kChromaOffset);
constexpr ChromaTableT Table_CGU = ChromaTable(0.3455, 0);
// The green index subtracts this table, so the offset of -300 turns into +300 there. Only one of
// the two green tables may carry it, which is why Table_CGU has 0.
constexpr ChromaTableT Table_CGV = ChromaTable(0.7169, -kChromaOffset);
constexpr ComponentTableT Table_R = ComponentTable(5, 11);
constexpr ComponentTableT Table_G = ComponentTable(6, 5);
constexpr ComponentTableT Table_B = ComponentTable(5, 0);

int YUV422ToBitmap(const unsigned char* yuvsrc, short width, short high, BITMAP* picture) {
    if (yuvsrc == nullptr || picture == nullptr || width < 0 || high < 0 || width > YUV_FRAME_MAX_SIDE ||
        high > YUV_FRAME_MAX_SIDE)
        return 0;
    if (picture->bmBits != nullptr) UnloadBitmap(picture);
    if (!AllocBitmapPixels(picture, width, high)) return 0;
    const int pixels = width * high;
    // The extra byte keeps the request above zero when a side is 0.
    auto* work = static_cast<unsigned char*>(MemMalloc(pixels * 3 + 1));
    if (work == nullptr) {
        UnloadBitmap(picture);
        return 0;
    }
    // Unpacking writes whole pairs only, so with an odd pixel count the last pixel keeps these
    // zeros.
    std::memset(work, 0, static_cast<std::size_t>(pixels) * 3);
    YUV422UYVYTo444_Packed(yuvsrc, width, high, work);
    YUV444ToRGB888_Table(work, width, high, picture->bmBits);
    MemFree(work);
    return 1;
}

void YUV422UYVYTo444_Packed(const unsigned char* uyvy, short width, short height, unsigned char* out) {
    // Each four input bytes become two pixels sharing one U and V. Pairs are counted over the
    // whole frame, not per row, so an odd width lets a pair span two rows.
    for (int pair = 0; pair < PixelCount(width, height) / 2; ++pair, uyvy += 4, out += 6) {
        const unsigned char u = uyvy[0], y0 = uyvy[1], v = uyvy[2], y1 = uyvy[3];
        const unsigned char packed[6] = {y0, u, v, y1, u, v};
        std::memcpy(out, packed, sizeof packed);
    }
}

void YUV422YUYVTo444_Packed(const unsigned char* yuyv, short width, short height, unsigned char* out) {
    for (int pair = 0; pair < PixelCount(width, height) / 2; ++pair, yuyv += 4, out += 6) {
        const unsigned char y0 = yuyv[0], u = yuyv[1], y1 = yuyv[2], v = yuyv[3];
        const unsigned char packed[6] = {y0, u, v, y1, u, v};
        std::memcpy(out, packed, sizeof packed);
    }
}

unsigned char* YUV422UYVYTo444_YUV(const unsigned char* uyvy, short width, short height, unsigned char** y,
                                   unsigned char** u, unsigned char** v) {
    const auto plane = static_cast<std::size_t>(PixelCount(width, height));
    unsigned char** planes[3] = {y, u, v};
    for (auto* p : planes) {
        *p = static_cast<unsigned char*>(std::calloc(plane + 1, 1));
        // Pointers after the failing one are not written, so a caller that frees all three must
        // set them to null beforehand.
        if (*p == nullptr) return nullptr;
    }
    for (std::size_t pair = 0; pair < plane / 2; ++pair, uyvy += 4) {
        (*u)[2 * pair] = (*u)[2 * pair + 1] = uyvy[0];
        (*y)[2 * pair] = uyvy[1];
        (*v)[2 * pair] = (*v)[2 * pair + 1] = uyvy[2];
        (*y)[2 * pair + 1] = uyvy[3];
    }
    return *y;
}

void YUV444ToRGB888_Table(const unsigned char* yuv444, short width, short height, unsigned char* out) {
    for (int i = 0; i < PixelCount(width, height); ++i, yuv444 += 3, out += 4) {
        const std::uint16_t word = TableRgb565(yuv444[0], yuv444[1], yuv444[2]);
        // Each field is shifted back to the top of its byte with zero low bits, so white (255,
        // 128, 128) comes out as 248, 252, 248 rather than 255.
        out[0] = static_cast<unsigned char>((word & 0x1F) << 3);
        out[1] = static_cast<unsigned char>(((word >> 5) & 0x3F) << 2);
        out[2] = static_cast<unsigned char>((word >> 11) << 3);
        out[3] = 7;
    }
}

void YUV444ToRGB888_LineByLine_INT(const unsigned char* yuv444, short width, short height,
                                   unsigned char* out) {
    for (int i = 0; i < PixelCount(width, height); ++i) IntegerRgb(yuv444 + 3 * i, out + 3 * i, LineBlue);
}

void YUV444ToRGB888_LineByLine_NearINT(const unsigned char* yuv444, short width, short height,
                                       unsigned char* out) {
    for (int i = 0; i < PixelCount(width, height); ++i, yuv444 += 3, out += 3) {
        const int y = yuv444[0], u = yuv444[1], v = yuv444[2];
        out[0] = static_cast<unsigned char>(Clamp255(y + ((45 * v) >> 5) - 179));
        out[1] = static_cast<unsigned char>(Clamp255(y - ((11 * u + 23 * v) >> 5) + 125));
        out[2] = static_cast<unsigned char>(Clamp255(y + ((7 * u) >> 2) - 227));
    }
}

void YUV444ToRGB888_Interleaved_INT(const unsigned char* yuv444, short width, short height,
                                    unsigned char* out) {
    if (PixelCount(width, height) == 0) return;
    const int row = 3 * width;
    for (int line = 0; line < height; ++line) {
        const int half = height / 2;
        const int target = line < half ? 2 * line : 2 * (line - half) + 1;
        if (target >= height) continue;
        for (int x = 0; x < width; ++x)
            IntegerRgb(yuv444 + line * row + 3 * x, out + target * row + 3 * x, InterleavedBlue);
    }
}

void RGB888ToRGB565(const unsigned char* rgb, short width, short height, unsigned char* out) {
    // Input is red first: 200, 100, 50 gives fields 25, 25, 6 and the word 0xCB26, stored as 26
    // CB.
    for (int i = 0; i < PixelCount(width, height); ++i, rgb += 3, out += 2)
        PutRgb565(out, static_cast<std::uint16_t>((rgb[0] / 8) << 11 | (rgb[1] / 4) << 5 | rgb[2] >> 3));
}

void YUV444PackedToRGB565_Table(const unsigned char* yuv444, short width, short height, unsigned char* out) {
    for (int i = 0; i < PixelCount(width, height); ++i, yuv444 += 3, out += 2)
        PutRgb565(out, TableRgb565(yuv444[0], yuv444[1], yuv444[2]));
}

void YUV444_ToRGB565_Table(const unsigned char* y, const unsigned char* u, const unsigned char* v,
                           short width, short height, unsigned char* out) {
    for (int i = 0; i < PixelCount(width, height); ++i, out += 2)
        PutRgb565(out, TableRgb565(y[i], u[i], v[i]));
}

void YUV422uyuvToRGB565(const unsigned char* uyvy, short width, short height, unsigned char* out) {
    // Input and output advance equally, yet must not be the same buffer: the first word written
    // would replace the U that the second pixel still needs.
    for (int pair = 0; pair < PixelCount(width, height) / 2; ++pair, uyvy += 4, out += 4) {
        PutRgb565(out, TableRgb565(uyvy[1], uyvy[0], uyvy[2]));
        PutRgb565(out + 2, TableRgb565(uyvy[3], uyvy[0], uyvy[2]));
    }
}

// The snapshot conversion: its tables, the bitmap the history pages show and the other
// converters.
#include "yuv2rgb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "osa_mem.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes BitmapBytes(const BITMAP& bmp) {
    // Whole rows are copied by pitch, not by width, so padding at the end of a row would show up
    // in the comparisons.
    return Bytes(bmp.bmBits, bmp.bmBits + bmp.bmPitch * bmp.bmHeight);
}

// A frame of width x height pixels of one colour.
Bytes UniformUyvy(int width, int height, unsigned char y, unsigned char u, unsigned char v) {
    Bytes frame;
    // Each group of four bytes holds two pixels, so a 2 x 1 frame is one group. An odd width times
    // height would be rounded down and lose its last pixel.
    for (int pair = 0; pair < width * height / 2; ++pair) frame.insert(frame.end(), {u, y, v, y});
    return frame;
}

class Yuv2Rgb : public testing::Test {
protected:
    void SetUp() override { InitMemManage(); }
    void TearDown() override {
        // The pixels are released while the memory manager is still up; after DeInitMemManage it
        // would be too late.
        UnloadBitmap(&bmp_);
        DeInitMemManage();
    }
    BITMAP bmp_{};
};

// The tables carry an offset of 300 so that sums below zero stay valid indices. With neutral V,
// Table_CR gives 300, so Y 8 lands on Table_R[308], which is 8 >> 3 = 1 in the red field, 0x800.
TEST(YuvTables, FollowTheirRulesAtTheCheckedSpots) {
    EXPECT_EQ(Table_CR[0], 120);
    EXPECT_EQ(Table_CR[128], 300);
    EXPECT_EQ(Table_CR[255], 479);
    EXPECT_EQ(Table_CB[0], 72);
    EXPECT_EQ(Table_CB[255], 526);
    EXPECT_EQ(Table_CGU[0], -44);
    EXPECT_EQ(Table_CGU[255], 44);
    EXPECT_EQ(Table_CGV[0], -392);
    EXPECT_EQ(Table_CGV[255], -209);
    EXPECT_EQ(Table_R[308], 0x800);
    EXPECT_EQ(Table_G[304], 0x20);
    EXPECT_EQ(Table_B[308], 1);
    // Indices under 300 stand for negative colour values and clamp to black.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Table_R[i], 0) << i;
        ASSERT_EQ(Table_G[i], 0) << i;
        ASSERT_EQ(Table_B[i], 0) << i;
    }
    // 300 + 255 = 555 is the first full value, and everything above clamps. The largest blue sum,
    // 255 + Table_CB[255] = 781, still falls inside the checked range.
    for (int i = 555; i < 800; ++i) {
        ASSERT_EQ(Table_R[i], 0xF800) << i;
        ASSERT_EQ(Table_G[i], 0x7E0) << i;
        ASSERT_EQ(Table_B[i], 0x1F) << i;
    }
}

TEST(YuvTables, ChromaTablesRiseStepByStep) {
    const ChromaTableT* tables[] = {&Table_CR, &Table_CB, &Table_CGU, &Table_CGV};
    for (const auto* table : tables)
        for (int i = 1; i < 256; ++i) {
            // A step of 0 is needed because Table_CGU spreads a rise of 88 over 255 steps; a step
            // of 2 because Table_CB rises by 454.
            const int step = (*table)[i] - (*table)[i - 1];
            ASSERT_TRUE(step >= 0 && step <= 2) << i;
        }
}

TEST_F(Yuv2Rgb, PixelsFollowTheColourRule) {
    struct Case {
        unsigned char y, u, v;
        std::array<unsigned char, 4> want;  // B, G, R, 7
    };
    // Channels lose their low bits as in 5/6/5: 255 becomes 248 in red and blue but 252 in green.
    // Strong red is 479 - 300 = 179, cut to 176.
    const Case cases[] = {
        {0, 128, 128, {0, 0, 0, 7}},          // black
        {255, 128, 128, {248, 252, 248, 7}},  // white
        {0, 0, 255, {0, 0, 176, 7}},          // strong red, blue below zero
        {128, 255, 128, {248, 84, 128, 7}},   // strong blue: green 128 - 44
    };
    for (const auto& c : cases) {
        const Bytes frame = UniformUyvy(2, 1, c.y, c.u, c.v);
        ASSERT_EQ(YUV422ToBitmap(frame.data(), 2, 1, &bmp_), 1);
        const Bytes want = {c.want[0], c.want[1], c.want[2], c.want[3],
                            c.want[0], c.want[1], c.want[2], c.want[3]};
        EXPECT_EQ(BitmapBytes(bmp_), want) << int(c.y) << ' ' << int(c.u) << ' ' << int(c.v);
        EXPECT_EQ(bmp_.bmPitch, 8u);
        EXPECT_EQ(bmp_.bmBitsPerPixel, 32);
    }
}

TEST_F(Yuv2Rgb, BothPixelsOfAPairShareTheirChroma) {
    // Y 16 stays 16 and Y 235 is only cut to 232, so luma is not stretched from video range to
    // full range.
    const Bytes frame = {0x80, 0x10, 0x80, 0xEB};
    ASSERT_EQ(YUV422ToBitmap(frame.data(), 2, 1, &bmp_), 1);
    EXPECT_EQ(BitmapBytes(bmp_), (Bytes{16, 16, 16, 7, 232, 232, 232, 7}));
}

TEST_F(Yuv2Rgb, SidesOutOfRangeLeaveTheBitmapAsItWas) {
    const Bytes frame = UniformUyvy(2, 1, 255, 128, 128);
    ASSERT_EQ(YUV422ToBitmap(frame.data(), 2, 1, &bmp_), 1);
    const Bytes before = BitmapBytes(bmp_);
    const Uint8* bits = bmp_.bmBits;
    // The frame holds just one pair, so a side of 721 has to be refused before any pixel is read.
    const short sides[][2] = {{721, 1}, {2, 721}, {-2, 1}, {2, -1}};
    for (const auto& s : sides) {
        EXPECT_EQ(YUV422ToBitmap(frame.data(), s[0], s[1], &bmp_), 0) << s[0] << 'x' << s[1];
        // The same pointer and the same bytes together show that a refused call neither
        // reallocates nor overwrites the bitmap.
        EXPECT_EQ(bmp_.bmBits, bits);
        EXPECT_EQ(BitmapBytes(bmp_), before);
    }
    EXPECT_EQ(YUV422ToBitmap(nullptr, 2, 1, &bmp_), 0);
    EXPECT_EQ(bmp_.bmBits, bits);
}

TEST_F(Yuv2Rgb, LargestFrameIsAcceptedAndReplacesTheOldPixels) {
    const Bytes small = UniformUyvy(2, 1, 0, 128, 128);
    ASSERT_EQ(YUV422ToBitmap(small.data(), 2, 1, &bmp_), 1);
    // 720 is the largest side taken, one below the 721 refused above.
    const Bytes frame = UniformUyvy(720, 720, 255, 128, 128);
    ASSERT_EQ(YUV422ToBitmap(frame.data(), 720, 720, &bmp_), 1);
    EXPECT_EQ(bmp_.bmWidth, 720u);
    EXPECT_EQ(bmp_.bmHeight, 720u);
    const Bytes bytes = BitmapBytes(bmp_);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{248, 252, 248, 7}));
    // The bitmap draws: the layer owns its pixels.
    EXPECT_EQ(GetPixelInBitmap(&bmp_, 719, 719) & 0xFFFFFF, 0xF8FCF8u);
}

TEST(YuvPacking, PairsSpreadTheirChromaOverBothPixels) {
    const Bytes uyvy = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes packed(12);
    YUV422UYVYTo444_Packed(uyvy.data(), 4, 1, packed.data());
    // Packed output is Y, U, V per pixel: the group 1 2 3 4 has U 1 and V 3, giving 2 1 3 and 4 1
    // 3.
    EXPECT_EQ(packed, (Bytes{2, 1, 3, 4, 1, 3, 6, 5, 7, 8, 5, 7}));
    YUV422YUYVTo444_Packed(uyvy.data(), 4, 1, packed.data());
    // The same bytes read as YUYV put Y first, so U is 2 and V is 4 for the first pair.
    EXPECT_EQ(packed, (Bytes{1, 2, 4, 3, 2, 4, 5, 6, 8, 7, 6, 8}));

    // The converter allocates the three planes and the caller frees each one.
    unsigned char *y = nullptr, *u = nullptr, *v = nullptr;
    ASSERT_NE(YUV422UYVYTo444_YUV(uyvy.data(), 4, 1, &y, &u, &v), nullptr);
    EXPECT_EQ(Bytes(y, y + 4), (Bytes{2, 4, 6, 8}));
    EXPECT_EQ(Bytes(u, u + 4), (Bytes{1, 1, 5, 5}));
    EXPECT_EQ(Bytes(v, v + 4), (Bytes{3, 3, 7, 7}));
    std::free(y);
    std::free(u);
    std::free(v);
}

TEST(YuvToRgb565, TablePathsAgreeAndMatchTheRgbCut) {
    // Three pairs: extreme chroma that clamps, neutral grey levels, and a mixed colour.
    const Bytes uyvy = {0, 0, 255, 255, 128, 255, 128, 128, 60, 90, 200, 30};
    Bytes packed(18);
    YUV422UYVYTo444_Packed(uyvy.data(), 6, 1, packed.data());
    Bytes fromPacked(12), fromPlanes(12), fromUyvy(12);
    YUV444PackedToRGB565_Table(packed.data(), 6, 1, fromPacked.data());
    unsigned char *y = nullptr, *u = nullptr, *v = nullptr;
    ASSERT_NE(YUV422UYVYTo444_YUV(uyvy.data(), 6, 1, &y, &u, &v), nullptr);
    YUV444_ToRGB565_Table(y, u, v, 6, 1, fromPlanes.data());
    std::free(y);
    std::free(u);
    std::free(v);
    YUV422uyuvToRGB565(uyvy.data(), 6, 1, fromUyvy.data());
    EXPECT_EQ(fromPacked, fromPlanes);
    EXPECT_EQ(fromPacked, fromUyvy);
    // Y 0, U 0, V 255: red 176 (0xB0 >> 3 = 22), no green or blue.
    EXPECT_EQ(fromPacked[0] | fromPacked[1] << 8, 22 << 11);

    const Bytes rgb = {255, 255, 255, 176, 84, 8};
    Bytes words(4);
    RGB888ToRGB565(rgb.data(), 2, 1, words.data());
    // Words are stored low byte first: 176, 84, 8 gives 22 << 11 | 21 << 5 | 1 = 0xB2A1.
    EXPECT_EQ(words, (Bytes{0xFF, 0xFF, 0xA1, 0xB2}));
}

TEST(YuvToRgb888, IntegerRulesOnKnownPixels) {
    struct Case {
        Bytes yuv;
        Bytes lineInt, nearInt;
    };
    // Output order is R, G, B. The NearINT variant is coarser: it turns black into 1 0 0 and
    // strays by up to 12 here, as in green 42 against 54.
    const Case cases[] = {
        {{0, 128, 128}, {0, 0, 0}, {1, 0, 0}},
        {{255, 128, 128}, {255, 255, 255}, {255, 244, 252}},
        {{100, 0, 255}, {255, 54, 0}, {255, 42, 0}},
        {{100, 200, 50}, {0, 132, 227}, {0, 121, 223}},
    };
    for (const auto& c : cases) {
        Bytes out(3);
        YUV444ToRGB888_LineByLine_INT(c.yuv.data(), 1, 1, out.data());
        EXPECT_EQ(out, c.lineInt) << testing::PrintToString(c.yuv);
        YUV444ToRGB888_LineByLine_NearINT(c.yuv.data(), 1, 1, out.data());
        EXPECT_EQ(out, c.nearInt) << testing::PrintToString(c.yuv);
    }
}

TEST(YuvToRgb888, InterleavedWeavesTheTwoFields) {
    // Four rows of one pixel: greys 10, 20 (top field) and 30, 40 (bottom field).
    const Bytes yuv = {10, 128, 128, 20, 128, 128, 30, 128, 128, 40, 128, 128};
    Bytes out(12);
    YUV444ToRGB888_Interleaved_INT(yuv.data(), 1, 4, out.data());
    // Output row 2k comes from input row k and row 2k + 1 from input row height / 2 + k, so 30
    // moves up to second place. Neutral chroma keeps each grey equal to its Y.
    EXPECT_EQ(out, (Bytes{10, 10, 10, 30, 30, 30, 20, 20, 20, 40, 40, 40}));
}

}  // namespace

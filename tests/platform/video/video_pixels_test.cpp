// The pixel work of the simulated video hardware.
#include "video_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A pair is four bytes, U Y V Y, and covers two pixels, so w * h must be even: otherwise the last
// memcpy would run past the buffer.
std::vector<std::uint8_t> UyvyFilled(int w, int h, std::uint32_t pair) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 2);
    for (std::size_t i = 0; i < v.size(); i += 4) std::memcpy(&v[i], &pair, 4);
    return v;
}

// The fixed seed gives the same bytes on each run, so a mismatch can be reproduced.
std::vector<std::uint8_t> Noise(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> v(bytes);
    for (auto& b : v) b = static_cast<std::uint8_t>(random());
    return v;
}

// Bilinear scaling of one component as plainly as it can be said: each output sample's centre
// in input coordinates (16 fraction bits), the two input samples around it each way, their
// weights in 8 bits, the sum rounded from 16 fraction bits.
void PlainScale(const PixComp& src, const PixCompOut& dst) {
    struct Tap {
        int first, second;
        std::int64_t weight;
    };
    const auto tap = [](int i, int srcN, int dstN) {
        // The centre of output sample i lies at (2i + 1) * srcN / (2 * dstN) - 1/2. From 4 samples
        // to 2, i = 0 gives 65536 - 32768 = 32768, that is 0.5: halfway between samples 0 and 1.
        // The product is taken before the shift, and in 64 bits, because sizes such as 800
        // overflow 32 bits here.
        std::int64_t pos = ((2 * std::int64_t{i} + 1) * srcN << 16) / (2 * dstN) - (1 << 15);
        // When enlarging, the outer centres fall outside the input: from 2 samples to 4, i = 0
        // gives -0.25. Clamping makes such outputs repeat the edge sample.
        pos = std::clamp<std::int64_t>(pos, 0, std::int64_t{srcN - 1} << 16);
        const int at = static_cast<int>(pos >> 16);
        // At the last input sample the second tap is held on that same sample, so nothing past the
        // row or column is read. The weight is the upper 8 of the 16 fraction bits, cut and not
        // rounded: 0.5 becomes 128.
        return Tap{at, std::min(at + 1, srcN - 1), (pos >> 8) & 0xFF};
    };
    const auto sample = [&](int x, int y) { return std::int64_t{src.base[y * src.pitch + x * src.stride]}; };
    for (int y = 0; y < dst.height; ++y) {
        const Tap down = tap(y, src.height, dst.height);
        for (int x = 0; x < dst.width; ++x) {
            const Tap across = tap(x, src.width, dst.width);
            const auto column = [&](int sx) {
                // The two weights add up to 256, so a column's sum carries 8 fraction bits; the
                // mix across adds 8 more.
                return sample(sx, down.first) * (256 - down.weight) + sample(sx, down.second) * down.weight;
            };
            const std::int64_t v =
                column(across.first) * (256 - across.weight) + column(across.second) * across.weight;
            // Adding half of 65536 rounds to the nearest value. The largest sum, 255 * 65536,
            // still gives 255, so the cast loses nothing.
            dst.base[y * dst.pitch + x * dst.stride] = static_cast<std::uint8_t>((v + (1 << 15)) >> 16);
        }
    }
}

}  // namespace

TEST(PixScale, AnEvenColourStaysEvenAtEverySize) {
    const std::uint32_t pair = PixRgbToUyvyPair(30, 160, 220);
    struct Case {
        int sw, sh, dw, dh;
    };
    // The extremes matter most: 2x1 holds a single chroma pair that has to fill 800x480, and the
    // reverse leaves just one pair of the whole picture.
    const Case cases[] = {{688, 464, 800, 600}, {688, 232, 640, 480}, {64, 64, 4, 4},
                          {16, 16, 128, 128},   {2, 1, 800, 480},     {800, 480, 2, 1}};
    for (const Case& c : cases) {
        const auto src = UyvyFilled(c.sw, c.sh, pair);
        std::vector<std::uint8_t> dst(static_cast<std::size_t>(c.dw) * c.dh * 2, 0);
        PixScaleUyvy(src.data(), c.sw, c.sh, c.sw * 2, dst.data(), c.dw, c.dh, c.dw * 2);
        EXPECT_EQ(dst, UyvyFilled(c.dw, c.dh, pair)) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(PixScale, SameSizeIsACopyAndHalvingAveragesPairs) {
    std::vector<std::uint8_t> src(64 * 8 * 2);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> same(src.size());
    PixScaleUyvy(src.data(), 64, 8, 128, same.data(), 64, 8, 128);
    EXPECT_EQ(same, src);

    const std::uint8_t row[] = {0, 200, 40, 60};
    std::uint8_t out[2] = {};
    // The fields are base, width, height, stride and pitch. Each output centre falls midway
    // between two inputs: (0 + 200) / 2 = 100 and (40 + 60) / 2 = 50.
    PixScaleComp({row, 4, 1, 1, 4}, {out, 2, 1, 1, 2});
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 50);
}

// Noise scaled by a factor of 1 both ways, one way and none, up and down, into UYVY and NV12
// and as single components: every output byte is the plain bilinear mix.
TEST(PixScale, EveryByteIsThePlainBilinearMix) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{688, 464, 688, 464}, {688, 464, 800, 600}, {688, 464, 688, 600},
                          {688, 464, 800, 464}, {720, 480, 640, 480}, {64, 48, 18, 10},
                          {6, 2, 30, 7}};
    for (const Case& c : cases) {
        const std::string sizes = std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " +
                                  std::to_string(c.dw) + "x" + std::to_string(c.dh);
        // Both pitches exceed their line's bytes, by 6 and by 10, so a scaler that took the width
        // for the pitch would drift from line to line.
        const int srcPitch = c.sw * 2 + 6, dstPitch = c.dw * 2 + 10;
        const auto src = Noise(static_cast<std::size_t>(srcPitch) * c.sh, static_cast<unsigned>(c.dw));
        // UYVY: U, V and luma at their byte offsets and strides.
        std::vector<std::uint8_t> got(static_cast<std::size_t>(dstPitch) * c.dh, 0xAB), want = got;
        PixScaleUyvy(src.data(), c.sw, c.sh, srcPitch, got.data(), c.dw, c.dh, dstPitch);
        // The third number is how many pixels share one sample: U and V serve two pixels each, so
        // their widths are halved, while luma has one per pixel.
        for (const auto [offset, stride, across] :
             {std::array{0, 4, 2}, std::array{2, 4, 2}, std::array{1, 2, 1}})
            PlainScale({src.data() + offset, c.sw / across, c.sh, stride, srcPitch},
                       {want.data() + offset, c.dw / across, c.dh, stride, dstPitch});
        // Whole buffers are compared, so the 10 padding bytes of each line must still hold 0xAB
        // too.
        EXPECT_EQ(got, want) << "UYVY " << sizes;
        // NV12: the luma plane, then Cb and Cr interleaved on half the lines.
        const int nv12Pitch = c.dw + 4;
        const std::size_t lumaBytes = static_cast<std::size_t>(nv12Pitch) * c.dh;
        // Half the lines is rounded down: the 30x7 case has 3 chroma lines under its 7 luma lines.
        got.assign(lumaBytes + static_cast<std::size_t>(nv12Pitch) * (c.dh / 2), 0xAB);
        want = got;
        PixScaleUyvyToNv12(src.data(), c.sw, c.sh, srcPitch, got.data(), c.dw, c.dh, nv12Pitch);
        PlainScale({src.data() + 1, c.sw, c.sh, 2, srcPitch}, {want.data(), c.dw, c.dh, 1, nv12Pitch});
        // Chroma goes from the full input height to half the output height in a single step.
        // Scaling to the full height first and then averaging lines would round differently.
        for (int chroma = 0; chroma < 2; ++chroma)
            PlainScale({src.data() + 2 * chroma, c.sw / 2, c.sh, 4, srcPitch},
                       {want.data() + lumaBytes + chroma, c.dw / 2, c.dh / 2, 2, nv12Pitch});
        EXPECT_EQ(got, want) << "NV12 " << sizes;
        // Luma alone into every second byte.
        got.assign(static_cast<std::size_t>(dstPitch) * c.dh, 0xAB);
        want = got;
        // The even bytes stay 0xAB in both buffers, which shows that a stride of 2 leaves the
        // chroma places untouched.
        PixScaleComp({src.data() + 1, c.sw, c.sh, 2, srcPitch}, {got.data() + 1, c.dw, c.dh, 2, dstPitch});
        PlainScale({src.data() + 1, c.sw, c.sh, 2, srcPitch}, {want.data() + 1, c.dw, c.dh, 2, dstPitch});
        EXPECT_EQ(got, want) << "luma " << sizes;
    }
}

TEST(PixScale, TheDestinationPitchLeavesTheRestOfTheLineAlone) {
    const auto src = UyvyFilled(8, 4, PixRgbToUyvyPair(255, 255, 255));
    std::vector<std::uint8_t> dst(32 * 8 * 2, 0xAB);
    // 16 pixels fill 32 bytes of each 64-byte line.
    PixScaleUyvy(src.data(), 8, 4, 16, dst.data(), 16, 8, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t b = dst[static_cast<std::size_t>(y * 64 + x)];
            // White in video range has luma near 235 and chroma near 128, so a written byte can't
            // be mistaken for the 0xAB fill (171).
            if (x < 32)
                EXPECT_NE(b, 0xAB);
            else
                EXPECT_EQ(b, 0xAB);
        }
}

TEST(PixColour, VideoRangeUyvyBecomesTheRgbItCameFrom) {
    struct Case {
        int r, g, b;
    };
    const Case cases[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 200}};
    for (const Case& c : cases) {
        const auto src = UyvyFilled(4, 1, PixRgbToUyvyPair(c.r, c.g, c.b));
        std::uint32_t out[4] = {};
        // The input pitch counts bytes, the output pitch counts pixels: 8 and 4 for the same four
        // pixels.
        PixUyvyToXrgb(src.data(), 8, out, 4, 4, 1);
        for (std::uint32_t px : out) {
            // Video range and 8-bit rounding lose a little each way, hence the tolerance of 4
            // levels.
            EXPECT_NEAR(static_cast<int>(px >> 16 & 0xFF), c.r, 4);
            EXPECT_NEAR(static_cast<int>(px >> 8 & 0xFF), c.g, 4);
            EXPECT_NEAR(static_cast<int>(px & 0xFF), c.b, 4);
        }
    }
    // The black fill of the media layer is black on the screen.
    const std::uint8_t black[] = {0x80, 0x10, 0x80, 0x10};
    // Starting from 1 proves that the zeros below were written by the conversion.
    std::uint32_t out[2] = {1, 1};
    PixUyvyToXrgb(black, 4, out, 2, 2, 1);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0u);
}

// Rows long enough to be converted several pixels at a time, with pairs left over: each pixel
// is what its pair gives converted alone.
TEST(PixColour, AWholeRowIsWhatEachPairGivesAlone) {
    // 46 is even, as pairs require, but no multiple of 4, 8 or 16, so a row converted in such
    // groups leaves a remainder.
    constexpr int kW = 46, kH = 40;
    const auto src = Noise(kW * kH * 2, 7);
    std::vector<std::uint32_t> row(kW * kH);
    PixUyvyToXrgb(src.data(), kW * 2, row.data(), kW, kW, kH);
    int wrong = 0;
    // The rows have no padding, so pair p of the whole picture starts at byte 4p and yields pixels
    // 2p and 2p + 1.
    for (int p = 0; p < kW * kH / 2; ++p) {
        std::uint32_t pair[2] = {};
        PixUyvyToXrgb(src.data() + 4 * p, 4, pair, 2, 2, 1);
        wrong += pair[0] != row[2 * static_cast<std::size_t>(p)];
        wrong += pair[1] != row[2 * static_cast<std::size_t>(p) + 1];
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PixCopy, OnlyTheRectangleMoves) {
    std::vector<std::uint8_t> src(16 * 4, 1), dst(32 * 8, 0);
    PixCopyRect(src.data(), 16, dst.data() + 2 * 32 + 4, 32, 10, 3);
    int copied = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = y >= 2 && y < 5 && x >= 4 && x < 14;
            EXPECT_EQ(dst[static_cast<std::size_t>(y * 32 + x)], inside ? 1 : 0);
            copied += inside;
        }
    EXPECT_EQ(copied, 30);
}

TEST(PixTestPicture, ShowsTheLabelAndMovesFromFrameToFrame) {
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{720, 480}, Size{720, 576}, Size{688, 464}, Size{64, 48}, Size{2, 1}}) {
        std::vector<std::uint8_t> a(static_cast<std::size_t>(s.w) * s.h * 2), b(a.size()), c(a.size());
        PixDrawTestPicture(a.data(), s.w, s.h, s.w * 2, 1, "DOOR 1 CAM 2");
        PixDrawTestPicture(b.data(), s.w, s.h, s.w * 2, 2, "DOOR 1 CAM 2");
        // The same frame number as the first picture with another label, so a difference between
        // them can come from the label alone; the second picture changes just the number.
        PixDrawTestPicture(c.data(), s.w, s.h, s.w * 2, 1, "GATE 1 CAM 2");
        // The 2x1 picture is drawn but not compared, as it has too few pixels to promise a visible
        // difference.
        if (s.w < 64) continue;
        EXPECT_NE(a, b) << "the picture moves";
        EXPECT_NE(a, c) << "the label is drawn";
    }
}

// The pixel work of the simulated video hardware.
#include "video_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> UyvyFilled(int w, int h, std::uint32_t pair) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 2);
    for (std::size_t i = 0; i < v.size(); i += 4) std::memcpy(&v[i], &pair, 4);
    return v;
}

}  // namespace

TEST(PixScale, AnEvenColourStaysEvenAtEverySize) {
    const std::uint32_t pair = PixRgbToUyvyPair(30, 160, 220);
    struct Case {
        int sw, sh, dw, dh;
    };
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
    PixScaleComp({row, 4, 1, 1, 4}, {out, 2, 1, 1, 2});
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 50);
}

TEST(PixScale, TheDestinationPitchLeavesTheRestOfTheLineAlone) {
    const auto src = UyvyFilled(8, 4, PixRgbToUyvyPair(255, 255, 255));
    std::vector<std::uint8_t> dst(32 * 8 * 2, 0xAB);
    PixScaleUyvy(src.data(), 8, 4, 16, dst.data(), 16, 8, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t b = dst[static_cast<std::size_t>(y * 64 + x)];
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
        PixUyvyToXrgb(src.data(), 8, out, 4, 4, 1);
        for (std::uint32_t px : out) {
            EXPECT_NEAR(static_cast<int>(px >> 16 & 0xFF), c.r, 4);
            EXPECT_NEAR(static_cast<int>(px >> 8 & 0xFF), c.g, 4);
            EXPECT_NEAR(static_cast<int>(px & 0xFF), c.b, 4);
        }
    }
    // The black fill of the media layer is black on the screen.
    const std::uint8_t black[] = {0x80, 0x10, 0x80, 0x10};
    std::uint32_t out[2] = {1, 1};
    PixUyvyToXrgb(black, 4, out, 2, 2, 1);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0u);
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
        PixDrawTestPicture(c.data(), s.w, s.h, s.w * 2, 1, "GATE 1 CAM 2");
        if (s.w < 64) continue;
        EXPECT_NE(a, b) << "the picture moves";
        EXPECT_NE(a, c) << "the label is drawn";
    }
}

// The display's planes and the picture they compose.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pf_display.h"

namespace {
void SetLevel(int x, int y, int level) {
    auto attr = PF_AttrPlane();
    std::uint8_t& byte = attr[y * PF_ATTR_LINE_BYTES + x / 2];
    byte = (x % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | (level << 4))
                        : static_cast<std::uint8_t>((byte & 0xF0) | level);
    PF_AttrPlaneChanged();
}
// A composed pixel's colour: its top byte means nothing.
std::uint32_t Rgb(std::uint32_t px) {
    return px & 0xFFFFFF;
}
}  // namespace

TEST(DisplayPlanes, BlendLevelsMixGuiOverVideo) {
    std::fill(PF_GuiPlane().begin(), PF_GuiPlane().end(), 0xFFE0E0E0);  // the top byte never shows
    std::fill(PF_VideoPlane().begin(), PF_VideoPlane().end(), 0x00000070);
    struct Case {
        int level;
        std::uint32_t want;
    };
    const Case cases[] = {
        {0, 0x000070},   // video only
        {7, 0xE0E0E0},   // GUI only
        {3, 0x6060A0},   // 3/7 GUI: 0xE0 * 3 / 7 = 0x60; (0xE0 * 3 + 0x70 * 4) / 7 = 0xA0
        {15, 0xE0E0E0},  // above 7 counts as opaque
    };
    for (const auto& c : cases) {
        SetLevel(11, 5, c.level);
        const auto screen = PF_ComposeScreen();
        EXPECT_EQ(Rgb(screen[5 * PF_SCREEN_WIDTH + 11]), c.want) << c.level;
        EXPECT_EQ(Rgb(screen[5 * PF_SCREEN_WIDTH + 10]), 0xE0E0E0u)
            << "the other pixel of the byte keeps its level";
        EXPECT_EQ(PF_AttrLevel(11, 5), std::min(c.level, 7));
    }
    EXPECT_EQ(PF_AttrLevel(-1, 0), PF_BLEND_OPAQUE);
    EXPECT_EQ(PF_AttrLevel(800, 0), PF_BLEND_OPAQUE);
}

// Screens of runs of every kind (opaque, transparent, blended, pairs at two levels, nibbles
// above 7) at every offset and length, on random pixels whose top bytes are set: each
// composed pixel is the formula's, whatever the runs around it.
TEST(DisplayPlanes, EveryComposedPixelIsTheMixOfItsLevel) {
    std::mt19937 random(20240611);
    const std::uint8_t kinds[] = {0x77, 0x00, 0x33, 0x35, 0x70, 0x07, 0x9F, 0xF0, 0x16};
    auto gui = PF_GuiPlane(), video = PF_VideoPlane();
    auto attr = PF_AttrPlane();
    for (int round = 0; round < 4; ++round) {
        for (std::uint32_t& px : gui) px = random();
        for (std::uint32_t& px : video) px = random();
        for (std::size_t b = 0; b < attr.size();) {
            const std::uint8_t byte =
                round == 3 ? static_cast<std::uint8_t>(random()) : kinds[random() % std::size(kinds)];
            const std::size_t run = std::min<std::size_t>(1 + random() % 90, attr.size() - b);
            std::fill_n(attr.begin() + static_cast<std::ptrdiff_t>(b), run, byte);
            b += run;
        }
        PF_AttrPlaneChanged();
        const auto screen = PF_ComposeScreen();
        int wrong = 0;
        for (int y = 0; y < PF_SCREEN_HEIGHT; ++y)
            for (int x = 0; x < PF_SCREEN_WIDTH; ++x) {
                const int i = y * PF_SCREEN_WIDTH + x, level = PF_AttrLevel(x, y);
                std::uint32_t want = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                    want |=
                        (((gui[i] >> shift & 0xFF) * level + (video[i] >> shift & 0xFF) * (7 - level)) / 7)
                        << shift;
                if (Rgb(screen[static_cast<std::size_t>(i)]) != want && ++wrong <= 5)
                    ADD_FAILURE() << "round " << round << " at " << x << "," << y << ": " << std::hex
                                  << screen[static_cast<std::size_t>(i)] << " not " << want;
            }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
    std::fill(attr.begin(), attr.end(), PF_BLEND_OPAQUE * 0x11);
    PF_AttrPlaneChanged();
}

TEST(DisplayPlanes, PngOfThePictureRefusesBadSizes) {
    const std::vector<std::uint32_t> pixels(4, 0x123456);
    EXPECT_FALSE(PF_EncodePng(pixels, 2, 2).empty());
    EXPECT_TRUE(PF_EncodePng(pixels, 3, 2).empty());
    EXPECT_TRUE(PF_EncodePng(pixels, 0, 0).empty());
    EXPECT_FALSE(PF_WriteScreenPng("/nonexistent-folder/screen.png"));
}

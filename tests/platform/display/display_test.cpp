// The display's planes and the picture they compose.
#include <gtest/gtest.h>

#include <algorithm>

#include "pf_display.h"

namespace {
void SetLevel(int x, int y, int level) {
    auto attr = PF_AttrPlane();
    std::uint8_t& byte = attr[y * PF_ATTR_LINE_BYTES + x / 2];
    byte = (x % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | (level << 4))
                        : static_cast<std::uint8_t>((byte & 0xF0) | level);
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
        EXPECT_EQ(screen[5 * PF_SCREEN_WIDTH + 11], c.want) << c.level;
        EXPECT_EQ(screen[5 * PF_SCREEN_WIDTH + 10], 0xE0E0E0u)
            << "the other pixel of the byte keeps its level";
        EXPECT_EQ(PF_AttrLevel(11, 5), std::min(c.level, 7));
    }
    EXPECT_EQ(PF_AttrLevel(-1, 0), PF_BLEND_OPAQUE);
    EXPECT_EQ(PF_AttrLevel(800, 0), PF_BLEND_OPAQUE);
}

TEST(DisplayPlanes, PngOfThePictureRefusesBadSizes) {
    const std::vector<std::uint32_t> pixels(4, 0x123456);
    EXPECT_FALSE(PF_EncodePng(pixels, 2, 2).empty());
    EXPECT_TRUE(PF_EncodePng(pixels, 3, 2).empty());
    EXPECT_TRUE(PF_EncodePng(pixels, 0, 0).empty());
    EXPECT_FALSE(PF_WriteScreenPng("/nonexistent-folder/screen.png"));
}

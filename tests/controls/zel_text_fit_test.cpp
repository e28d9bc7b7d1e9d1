// The controls' text measure breaks lines by the rules the layer draws them by: a word too wide
// for its box fits where a hyphenation point of the language leaves each line in the room, and
// only a word that would have to be cut elsewhere makes the font step down.
#include <climits>

#include "controls_fixture.h"
#include "text_breaks.h"
#include "zel_control.h"

using namespace controlstest;

namespace {

class TextFit : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TB_SetLanguageSource([] { return "de"; });
        hdc = GetClientDC(page);
        SelectFont(hdc, font);
    }
    void TearDown() override {
        ReleaseDC(hdc);
        TB_SetLanguageSource(nullptr);
        ControlTest::TearDown();
    }
    int LineHeight() const { return font->height; }

    HDC hdc = 0;
};

}  // namespace

TEST_F(TextFit, AWordTooWideForTheBoxFitsWhereAHyphenationPointLeavesEachLineInIt) {
    const int width = TextWidth(font, "Tastenbeleuch-");
    EXPECT_TRUE(ZEL_WordsFit(hdc, "Tastenbeleuchtung", width));
    EXPECT_EQ(ZEL_WrappedHeight(hdc, "Tastenbeleuchtung", width), 2 * LineHeight()) << "Tastenbeleuch-, tung";
    EXPECT_TRUE(ZEL_WordsFit(hdc, "Taste 1 lauter", TextWidth(font, "lauter"))) << "at its spaces";
    const char* chinese = "\u8BBE\u7F6E\u94C3\u58F0\u97F3\u91CF";  // "ring tone volume"
    EXPECT_TRUE(ZEL_WordsFit(hdc, chinese, TextWidth(font, "\u8BBE\u7F6E\u94C3"))) << "between ideographs";
}

TEST_F(TextFit, AWordNoHyphenationPointFitsDoesNotFit) {
    const int width = TextWidth(font, "Hau-");  // "Haus-" is the first point
    EXPECT_FALSE(ZEL_WordsFit(hdc, "Hausautomation", width));
    EXPECT_EQ(ZEL_WrappedHeight(hdc, "Hausautomation", width), INT_MAX);
}

TEST_F(TextFit, TheFontStepsDownOnlyUntilAHyphenationPointFits) {
    PLOGFONT floor = PageFont(ZEL_SMALLEST_WRAPPED_FONT);
    const int width = TextWidth(floor, "Haus-");  // at the page's 20 px no point fits
    ASSERT_FALSE(ZEL_WordsFit(hdc, "Hausautomation", width));
    {
        const ZEL_FittedFont fitted(hdc, "Hausautomation", width, 10 * LineHeight());
        const int size = GetCurFont(hdc)->size;
        EXPECT_LT(size, font->size);
        EXPECT_GE(size, ZEL_SMALLEST_WRAPPED_FONT);
        EXPECT_TRUE(ZEL_WordsFit(hdc, "Hausautomation", width)) << "at " << size << " px";
        PLOGFONT larger = PageFont(size + 1);
        SelectFont(hdc, larger);
        EXPECT_FALSE(ZEL_WordsFit(hdc, "Hausautomation", width)) << "the largest size that fits";
        SelectFont(hdc, nullptr);
        DestroyLogFont(larger);
    }
    EXPECT_EQ(GetCurFont(hdc), font) << "the DC's own font comes back";
    DestroyLogFont(floor);
}

// The screen's watcher is woken by drawings that change the screen, not by a page drawn again the
// same (the screen saver's clock, a tile repainted with its old state).
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "minigui.h"
#include "pf_screen_share.h"
#include "temp_root.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

class ScreenDrawnAgain : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        watch_ = PF_ScreenWatch::Create(root_.path("sim/screen.share"), error);
        ASSERT_TRUE(watch_) << error;
        ASSERT_TRUE(PF_ShareScreenStart());
        watch_->SetLooking(true);
        ASSERT_TRUE(Published(WaitBound(10s)));
    }
    void TearDown() override { PF_ShareScreenStop(); }

    // A frame published after the last one seen, within `bound`.
    bool Published(std::chrono::milliseconds bound) {
        return watch_->WaitFrame(frame_.seq, frame_, std::span<std::uint32_t, PF_SCREEN_PIXELS>(pixels_),
                                 bound);
    }

    TempRoot root_;
    std::unique_ptr<PF_ScreenWatch> watch_;
    PF_SharedFrame frame_;
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(PF_SCREEN_PIXELS);
};

TEST_F(ScreenDrawnAgain, AFillOrABlitOfThePixelsThereWakesNoWatcher) {
    const HDC picture = CreateCompatibleDCEx(HDC_SCREEN, 220, 60);
    SetBrushColor(picture, RGB2Pixel(picture, 200, 120, 30));
    FillBox(picture, 0, 0, 220, 60);
    SetBrushColor(picture, RGB2Pixel(picture, 14, 22, 50));
    FillBox(picture, 10, 10, 100, 20);
    struct Case {
        const char* drawing;
        std::function<void(int)> draw;  // with a colour or a place of its own
    };
    const Case cases[] = {
        {"a fill",
         [](int v) {
             SetBrushColor(HDC_SCREEN, RGB2Pixel(HDC_SCREEN, 40, static_cast<Uint8>(v), 90));
             FillBox(HDC_SCREEN, 100, 100, 300, 200);
         }},
        {"a blit", [&](int v) { BitBlt(picture, 0, 0, 220, 60, HDC_SCREEN, 397 + v, 294, 0); }},
        {"a stretched blit",
         [&](int v) { StretchBlt(picture, 0, 0, 220, 60, HDC_SCREEN, 10, 10 + v, 330, 90, 0); }},
    };
    for (const auto& c : cases) {
        c.draw(1);
        EXPECT_TRUE(Published(WaitBound(10s))) << c.drawing << " that changes the screen";
        c.draw(1);
        EXPECT_FALSE(Published(300ms)) << c.drawing << " of the pixels already there";
        c.draw(2);
        EXPECT_TRUE(Published(WaitBound(10s))) << c.drawing << " elsewhere or in another colour";
    }
    DeleteMemDC(picture);
}

}  // namespace

// The dialogs' sliders under the station's own input engine, which reports the lift where the pen
// went down: a dragged slider keeps the value it was dragged to and sends that one.
#include <gtest/gtest.h>

#include "custom_minigui.h"
#include "dialog_tiles_kit.h"
#include "screensaver.h"
#include "vorn_hue_dialog.h"
#include "vorn_sonos_dialog.h"

using namespace controlstest;

namespace dialog_sliders_test {

class StationEngineSliders : public DialogTileTest {
protected:
    void SetUp() override {
        SetCustomInputEngine(InitCustomInput, TermCustomInput);
        DialogTileTest::SetUp();
        SetScreenSleep(0);  // a lit screen: the engine passes the touches on
    }
    void TearDown() override {
        DialogTileTest::TearDown();
        SetCustomInputEngine(nullptr, nullptr);
    }
};

// The screen x of a slider's value: the colour dialog's brightness slider lies at x 50 + 115 of
// the screen and is 530 wide, the media dialog's volume at 100 + 140 and 430 wide.
int SliderX(int left, int width, int value) {
    return left + ZEL_SLIDER_MARGIN + (value * (width - ZEL_SLIDER_HANDLE_W) + 99) / 100;
}

TEST_F(StationEngineSliders, ADraggedSliderKeepsWhereItWasLeftAndATapSetsWhereItTapped) {
    struct Case {
        bool media;    // the media zone's volume, else the colour light's brightness
        int from, to;  // pressed at `from`, dragged to `to` (a tap when they are equal)
    };
    const Case cases[] = {
        {false, 99, 50}, {false, 20, 80}, {false, 60, 60}, {true, 30, 70}, {true, 90, 10}, {true, 40, 40},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.media ? "volume " : "brightness ") + std::to_string(c.from) +
                                  " to " + std::to_string(c.to);
        TileCalls().clear();
        const HWND tile = c.media ? Sonos() : Hue([&](ZEL_HUEINI& i) { i.brightness = c.from; });
        if (c.media) SetSONOSVolume(tile, c.from);
        const int left = c.media ? 100 + 140 : 50 + 115, width = c.media ? 430 : 530;
        const int y = c.media ? 67 + 123 : VORN_HUE_DIALOGRECT.top + 150,
                  id = c.media ? IDC_SONOS_VOLUME : IDC_HUE_BRIGHTNESS;
        int shown = -1;
        std::vector<SimHomeModule::Bytes> sent;
        InDialog(c.media ? IDW_MEDIA : IDW_HUE, [&] {
            Queued();
            Down(SliderX(left, width, c.from), y);
            if (c.to != c.from) {
                Move(SliderX(left, width, c.to), y);
                Hold(300);  // the held finger is followed
            }
            Up();
            Hold(600);  // the value goes half a second after the last change
            shown = GetSLDValue(WLFindWindowByID(c.media ? IDW_MEDIA : IDW_HUE), id);
            sent = Queued();
        });
        EXPECT_EQ(shown, c.to) << label;
        if (c.media)
            EXPECT_EQ(Values('v'), (std::vector<int>{c.to * 255 / 100})) << label;
        else
            EXPECT_EQ(
                sent,
                (std::vector<SimHomeModule::Bytes>{{6, 0x83, static_cast<std::uint8_t>(c.to * 255 / 100)}}))
                << label;
        DestroyWindow(tile);
        Hold(200);
    }
}

}  // namespace dialog_sliders_test

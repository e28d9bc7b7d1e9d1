// The colour-light tile and its dialog: the colour conversion, the reports and their delayed
// redraw, the touches of the two areas, and the dialog's sliders as the commands they queue.
#include <gtest/gtest.h>

#include "dialog_tiles_kit.h"
#include "vorn_hue_dialog.h"

using namespace controlstest;

namespace {

using HueBytes = SimHomeModule::Bytes;

class HueTile : public DialogTileTest {
protected:
    // Reads the tile's live data, which the tests compare directly. Not to be used once the window
    // is destroyed.
    static ZEL_HUE* H(HWND h) { return Data<ZEL_HUE>(h); }
    // The screen x of a slider of the colour dialog where a touch gives the value.
    static int SliderX(int value, int max) {
        constexpr int kLeft = 50 + 115, kTravel = 530 - ZEL_SLIDER_HANDLE_W;
        // Rounds up to the first whole pixel at or past the value's exact place. With a travel of
        // 500, for example, value 1 of 255 lies at 1.96 and gives (500 + 254) / 255 = 2.
        return kLeft + ZEL_SLIDER_MARGIN + (value * kTravel + max - 1) / max;
    }
    static constexpr int kTop = VORN_HUE_DIALOGRECT.top;
    static constexpr int kBrightnessY = kTop + 150, kSecondRowY = kTop + 217, kThirdRowY = kTop + 283;
};

}  // namespace

TEST(HueColour, PackedHsvGivesItsRgb) {
    struct Case {
        std::uint32_t hsv;
        int rgb;
    };
    // The upper 16 bits are the hue, followed by a byte of saturation and one of value. 0x5555 is
    // a third of the circle, hence green, and 0xFFFF is back at red. Without saturation the hue no
    // longer matters, so 0x12340080 is the same grey as 0x00000080.
    for (const Case& c : {Case{0x0000FFFF, 0xFF0000},
                          {0x5555FFFF, 0x00FF00},
                          {0xAAAAFFFF, 0x0000FF},
                          {0x0000FF80, 0x800000},
                          {0x00000080, 0x808080},
                          {0x12340080, 0x808080},
                          {0xFFFFFFFF, 0xFF0000}})
        EXPECT_EQ(HSVToRGBValue(c.hsv), c.rgb) << std::hex << c.hsv;
}

TEST(HueColour, ColourTemperatureWhitesAndTheGlowCurve) {
    struct White {
        int temperature, colour;
    };
    // The scale is flat at both ends, as 0 and 15 give one colour and 240 and 255 another, and
    // values outside 0 to 255 take the nearer end.
    for (const White& w : {White{127, 0xFFFFFA},
                           {0, 0xFFDC7D},
                           {15, 0xFFDC7D},
                           {240, 0x7DDCFF},
                           {255, 0x7DDCFF},
                           {-5, 0xFFDC7D},
                           {300, 0x7DDCFF}})
        EXPECT_EQ(ZEL_HueWhite(w.temperature), w.colour) << w.temperature;
    struct Level {
        int brightness, alpha;
    };
    // The curve lifts the low and middle range: brightness 5 gives level 14 and 50 gives level 60,
    // which is 60 * 255 / 100 = 153. The division drops the remainder, so level 2 gives 5.
    for (const Level& l : {Level{0, 0}, {1, 5}, {5, 35}, {9, 63}, {10, 71}, {50, 153}, {99, 252}, {100, 255}})
        EXPECT_EQ(ZEL_HueGlowLevel(l.brightness) * 255 / 100, l.alpha) << l.brightness;
}

TEST_F(HueTile, ReportsWithin180MsAreDrawnOnceAndTellTheDialogOnce) {
    StandIn(IDW_HUE);
    const HWND h = Hue();
    SetHUEValue(h, 40);
    // Each report starts the 180 ms wait again. The last comes at 200 ms, so at 370 ms, only 170
    // ms later, nothing has been told yet, and at 400 ms a single message stands for the three
    // reports.
    Hold(100);
    SetHUEColor(h, static_cast<int>(0x5555FFFF));
    Hold(100);
    SetHUEValue(h, 60);
    Hold(170);
    EXPECT_TRUE(TellsOf(MSG_HUE_STATECHANGED).empty());
    Hold(30);
    const auto told = TellsOf(MSG_HUE_STATECHANGED);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].lParam, 6);
    EXPECT_EQ(H(h)->brightness, 60);
    EXPECT_EQ(H(h)->arccolour, 0x00FF00);
}

TEST_F(HueTile, EachReportAppliesInItsModeAndAMarkedOneInTheWrongModeStillConfirms) {
    struct Case {
        const char* what;
        int mode;
        int msg;
        int value;
        int colour, arccolour;  // afterwards, from a lit tile with colour 0
    };
    // In colour mode, colour is the RGB dimmed by the value byte and arccolour the same hue at
    // full brightness: 0xAAAAFF80 gives 0x000080 and 0x0000FF. In white mode, colour is the white
    // shifted left by eight bits. A report for the other mode leaves both at 0.
    const Case cases[] = {
        {"colour in colour mode", 0, MSG_HUE_SETCOLOR, static_cast<int>(0xAAAAFF80), 0x000080, 0x0000FF},
        {"colour, value byte 0", 0, MSG_HUE_SETCOLOR, static_cast<int>(0x0000FF00), 0, 0xFF0000},
        {"colour in white mode", 1, MSG_HUE_SETCOLOR, static_cast<int>(0xAAAAFFFF), 0, 0},
        {"temperature in white mode", 1, MSG_HUE_SETCOLORTEMP, 127, 0xFFFFFA << 8, 0xFFFFFA},
        {"temperature past the scale", 1, MSG_HUE_SETCOLORTEMP, 300, 0x7DDCFF << 8, 0x7DDCFF},
        {"temperature below it", 1, MSG_HUE_SETCOLORTEMP, -5, 0xFFDC7D << 8, 0xFFDC7D},
        {"temperature in colour mode", 0, MSG_HUE_SETCOLORTEMP, 127, 0, 0},
        {"either in mode 2", 2, MSG_HUE_SETCOLORTEMP, 127, 0, 0},
    };
    for (const Case& c : cases) {
        const HWND h = Hue();
        SetHUEValue(h, 100);
        SetHUEMode(h, c.mode);
        // Going through 32 bits keeps a negative value such as -5 from being sign-extended in a
        // wider WPARAM. The last argument, 1, marks the report as one that confirms, which has to
        // set the feedback even where the value is not applied.
        SendMessage(h, c.msg, static_cast<WPARAM>(static_cast<std::uint32_t>(c.value)), 1);
        EXPECT_EQ(H(h)->colour, c.colour) << c.what;
        EXPECT_EQ(H(h)->arccolour, c.arccolour) << c.what;
        EXPECT_EQ(H(h)->tile.feedback, 1) << c.what;
        if (c.msg == MSG_HUE_SETCOLORTEMP && c.mode == 1) {
            EXPECT_EQ(H(h)->colourtemp, std::clamp(c.value, 0, 255)) << c.what;
        }
        // The next row needs a new tile, whose colours and feedback are not left over from this
        // one.
        DestroyWindow(h);
    }
    // White-only lights start in white mode.
    const HWND white = Hue([](ZEL_HUEINI& i) { i.hueKind = ZEL_HUE_WHITEKIND; });
    EXPECT_EQ(H(white)->mode, ZEL_HUE_WHITEMODE);
}

TEST_F(HueTile, OnOffAndBrightnessReportsAndTheColourTheyClear) {
    const HWND h = Hue();
    SetHUEValue(h, 57);
    SetHUEColor(h, static_cast<int>(0x0000FFFF));
    SetHUEOnOff(h, 1);
    EXPECT_EQ(H(h)->brightness, 57);  // already on
    // Switching off sets the brightness to 0 and clears the colour. Switching on from there gives
    // 100, not the 57 from before.
    SetHUEOnOff(h, 2);
    EXPECT_EQ(H(h)->brightness, 0);
    EXPECT_EQ(H(h)->colour, 0);
    SetHUEOnOff(h, 1);
    EXPECT_EQ(H(h)->brightness, 100);
    EXPECT_EQ(H(h)->colour, 0);  // until the next colour report
    // Brightness is limited to 0 to 100.
    SetHUEValue(h, 150);
    EXPECT_EQ(H(h)->brightness, 100);
    SetHUEValue(h, -5);
    EXPECT_EQ(H(h)->brightness, 0);
    // Without a valid window the setters return 1.
    EXPECT_EQ(SetHUEValue(0, 1), 1);
    EXPECT_EQ(SetHUEColor(HWND_INVALID, 1), 1);
}

TEST_F(HueTile, TouchesOfTheLeftAreaAlternateUntilTheDeviceAnswersAndTheLocalToggle) {
    const HWND h = Hue();
    SetHUEValue(h, 80);
    Settle();
    for (int i = 0; i < 3; ++i) {
        Tap(kCommandX, kCommandY);
        Hold(400);
    }
    // The commands alternate by the last one sent, not by the brightness, which stays at 80 until
    // the device reports.
    EXPECT_EQ(Values('c'), (std::vector<int>{ZEL_HUE_OFF, ZEL_HUE_ON, ZEL_HUE_OFF}));
    EXPECT_EQ(H(h)->brightness, 80);  // only reports change it
    EXPECT_EQ(Codes(kTileId).size(), 3u);
    EXPECT_EQ(H(h)->tile.status, ZELBST_NORMAL);
    // An applied on/off report starts the sequence again from the brightness.
    SetHUEOnOff(h, 0);
    // Empties the record of calls, so that the next check sees only the touch made after the
    // report. With the brightness at 0 that touch asks for on.
    TileCalls().clear();
    Tap(kCommandX, kCommandY);
    EXPECT_EQ(Values('c'), (std::vector<int>{ZEL_HUE_ON}));
    DestroyWindow(h);

    // With notoggle at 0 the tile does not wait for a report but changes its own brightness, from
    // 0 to 100 and back.
    const HWND toggling = Hue([](ZEL_HUEINI& i) { i.notoggle = 0; });
    Hold(400);
    Tap(kCommandX, kCommandY);
    EXPECT_EQ(H(toggling)->brightness, 100);
    Hold(400);
    Tap(kCommandX, kCommandY);
    EXPECT_EQ(H(toggling)->brightness, 0);
}

TEST_F(HueTile, APressBetweenTheAreasEndsWithoutACommand) {
    const HWND h = Hue();
    // This x belongs to neither touch area. The later tap in the command area shows that the ended
    // press does not block the next one.
    Tap(6 + 147, kCommandY);
    EXPECT_TRUE(TileCalls().empty());
    EXPECT_EQ(H(h)->tile.status, ZELBST_NORMAL);
    Hold(400);
    Tap(kCommandX, kCommandY);
    EXPECT_EQ(TileCalls().size(), 1u);
}

TEST_F(HueTile, TheDialogKeyOpensTheColourDialogOnceAndTheTileIsNormalAfter) {
    const HWND h = Hue([](ZEL_HUEINI& i) { i.hueKind = 2; });
    InDialog(IDW_HUE, [&] {
        const HWND dlg = WLFindWindowByID(IDW_HUE);
        // A second call while the dialog is open returns 0, and the dialog already shown stays
        // usable for the checks below.
        EXPECT_EQ(HueControlDialog(h, H(h), "again"), 0);  // one at a time
        // A white-only light: the temperature slider and the white-mode button alone.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_HUE_TEMPERATURE)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_HUE_WHITEMODE)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_HUE_HUE)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_HUE_SATURATION)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_HUE_COLOURMODE)));
    });
    EXPECT_EQ(H(h)->tile.status, ZELBST_NORMAL);
    EXPECT_EQ(Presses(), 1);
}

TEST_F(HueTile, TheBrightnessSliderSendsItsLastValueHalfASecondAfterItStops) {
    Hue([](ZEL_HUEINI& i) { i.brightness = 10; });
    std::vector<HueBytes> sent, early;
    InDialog(IDW_HUE, [&] {
        // Discards what opening the dialog may have queued, so that only the slider's commands are
        // compared.
        Queued();
        Tap(SliderX(30, 100), kBrightnessY);
        Hold(300);
        Tap(SliderX(40, 100), kBrightnessY);
        // This is 750 ms after the first touch but only 450 ms after the second, so the empty
        // queue shows that each change starts the half second again.
        Hold(450);
        early = Queued();
        Hold(100);
        sent = Queued();
        Tap(SliderX(0, 100), kBrightnessY);
        Hold(510);
        const auto off = Queued();
        // Value 0 is sent as a command of its own, 0x81 with 0x00, and not as brightness 0 under
        // 0x83.
        EXPECT_EQ(off, (std::vector<HueBytes>{{6, 0x81, 0x00}}));
        // A change in the last half second before closing is not sent.
        Hold(200);
        Tap(SliderX(50, 100), kBrightnessY);
    });
    EXPECT_TRUE(early.empty());
    // The value is scaled from 100 to 255: 40 * 255 / 100 = 102 = 0x66. The 30 touched before it
    // is never sent.
    EXPECT_EQ(sent, (std::vector<HueBytes>{{6, 0x83, 0x66}}));
    // Waits past the half second after closing, when a timer still running would have sent the 50.
    Hold(600);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(HueTile, HueAndSaturationGoAsOnePackedColour) {
    Hue([](ZEL_HUEINI& i) { i.brightness = 100; });
    std::vector<HueBytes> sent;
    InDialog(IDW_HUE, [&] {
        Queued();
        Tap(SliderX(128, 255), kSecondRowY);
        Hold(400);
        Tap(SliderX(55, 255), kThirdRowY);
        Hold(600);
        sent = Queued();
    });
    ASSERT_EQ(sent.size(), 2u);
    // Hue 128 goes out as the 16-bit value 0x8000. The saturation slider runs the other way: 55
    // gives 255 - 55 = 200 = 0xC8.
    EXPECT_EQ(sent[1], (HueBytes{6, 0x8E, 0x80, 0x00, 0xC8, 0xFF}));
}

TEST_F(HueTile, ATileChangeRedrawsTheDialogButLeavesTheShownSliders) {
    const HWND h = Hue([](ZEL_HUEINI& i) { i.brightness = 20; });
    InDialog(IDW_HUE, [&] {
        const HWND dlg = WLFindWindowByID(IDW_HUE);
        // Stands for a position the user has chosen. The colour report below carries another hue,
        // which must not move the slider.
        SetSLDValue(dlg, IDC_HUE_HUE, 99);
        SetHUEMode(h, 0);
        SetHUEColor(h, static_cast<int>(0x4000C0FF));
        SetHUEValue(h, 70);
        SetHUEColorTemp(h, 200);
        // Longer than the tile's 180 ms wait, so its message has reached the dialog before the
        // sliders are read.
        Hold(200);
        EXPECT_EQ(GetSLDValue(dlg, IDC_HUE_HUE), 99);           // shown: the user's
        EXPECT_EQ(GetSLDValue(dlg, IDC_HUE_TEMPERATURE), 127);  // hidden: follows the tile
        EXPECT_EQ(GetSLDValue(dlg, IDC_HUE_BRIGHTNESS), 20);
    });
}

// The dialog lies over its own tile. A report the tile redraws after its wait changes, of the
// dialog, only the light and its value, drawn afresh: nothing of the tile shows through, and the
// controls between the two are not painted again over themselves. The dialog's right edge shows
// its face beside the value's box, where the page beyond it could pass for the dialog's.
TEST_F(HueTile, AReportChangesOnlyTheLightAndItsValueInTheOpenDialogWhoseEdgeShowsItsFace) {
    const HWND h = Hue([](ZEL_HUEINI& i) { i.brightness = 100; });
    InDialog(IDW_HUE, [&] {
        Hold(100);
        constexpr RECT kDialog = VORN_HUE_DIALOGRECT;
        constexpr int kTitleH = 23;
        const auto column = [](int x) { return guitest::GuiPlanePixels(x, kTop, 1, kTitleH); };
        // A column showing nothing but the dialog's face, as the reference. The check in the
        // value's box first proves that a different column is recognised as different.
        const auto face = column(kDialog.left + 580);
        EXPECT_NE(column(kDialog.right - 60), face) << "the value in its box";
        for (int x = kDialog.right - 4; x < kDialog.right; ++x) EXPECT_EQ(column(x), face) << x;

        constexpr int kW = kDialog.right - kDialog.left, kH = kDialog.bottom - kTop;
        const auto dialog = [] { return guitest::GuiPlanePixels(kDialog.left, kTop, kW, kH); };
        // In the dialog: the value's box in the title row, the light's left of the sliders.
        constexpr RECT kValue = {550, 0, kW, kTitleH}, kLight = {21, 100, 117, 173};
        const auto before = dialog();
        SetHUEValue(h, 40);
        // The picture is compared after the tile's delayed redraw, since before it the dialog
        // would still be unchanged.
        Hold(300);
        const auto after = dialog();
        const auto in = [](const RECT& r, int x, int y) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        int light = 0, value = 0, elsewhere = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The pixels are stored row by row, kW to a row.
                const std::size_t i = static_cast<std::size_t>(y) * kW + x;
                if (before[i] != after[i])
                    ++(in(kLight, x, y) ? light : in(kValue, x, y) ? value : elsewhere);
            }
        // Both areas have to change. Without these two checks a dialog that was not redrawn at all
        // would pass the last one.
        EXPECT_GT(light, 0);
        EXPECT_GT(value, 0);
        EXPECT_EQ(elsewhere, 0);
    });
}

// The three tiles in their looks (off, on and reported, pressed, disabled) and their dialogs.
TEST_F(HueTile, TheTilesAndTheirDialogsLook) {
    const HWND hue = Hue({}, kRow[0]);
    SetHUEValue(hue, 80);
    SetHUEColor(hue, static_cast<int>(0x0000FFFF));
    ZEL_SONOSINI media{.channel = 11, .caption = "Kitchen", .style = WS_VISIBLE, .zone = 2, .noToggle = 1};
    const HWND sonos = CreateZELSonosWindow(page, kTileId + 1, &kRow[1], &media);
    SetSONOSGroup(sonos, 0b1011);
    // 0b1011 sets bits 0, 1 and 3, so the picture has a gap in the group.
    SetSONOSPlayStatus(sonos, 1);
    ZEL_VRXINI split{.channel = 3, .caption = "Bedroom", .style = WS_VISIBLE};
    const HWND vrx = CreateZELVRXWindow(page, kTileId + 2, &kRow[2], &split);
    SetVRXStatus(vrx, 0x2A);
    ZEL_VRXINI cold{.channel = 4, .caption = "Frost", .style = WS_VISIBLE | WS_DISABLED};
    CreateZELVRXWindow(page, kTileId + 3, &kRow[3], &cold);
    // Lets the delayed redraws of the reports run out, so that the picture does not depend on when
    // it is taken.
    Hold(300);
    UpdateWindow(page, TRUE);
    Settle();
    guitest::ExpectPicture(Ref("dialog_tiles_looks"), guitest::GuiPlanePixels(0, 30, 800, 100), 800, 100, 8,
                           200);
    // The dialog opens over a tile that is already lit and coloured, and the picture shows those
    // values.
    InDialog(IDW_HUE, [&] {
        Hold(100);
        guitest::ExpectPicture(Ref("hue_dialog"), guitest::GuiPlanePixels(50, kTop, 700, 380), 700, 380, 8,
                               400);
    });
}

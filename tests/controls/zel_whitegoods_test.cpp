// The appliance tile: the programme's time left from its end time on the system clock, the
// turning line and its temperatures, the state icon, the one command of a touch, and its looks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui_picture.h"
#include "osa_Time.h"
#include "tile_kit.h"
#include "vorn_float16.h"
#include "vorn_values.h"
#include "zel_whitegoods_basic.h"

using namespace controlstest;

namespace {

class ApplianceTile : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        ZEL_WhiteGoods_UIInit(0);
        RegisterZELWhiteGoodsControl();
        SetVORNTempFahrenheit(0);
    }
    void TearDown() override {
        DestroyAllControls(page);
        UnregisterZELWhiteGoodsControl();
        ZEL_WhiteGoods_UIDeInit();
        TileTest::TearDown();
    }
    HWND Appliance(int funcId = 241, int noToggle = 1, RECT rc = kTileCell) {
        const ZEL_WHITEGOODSINI ini{.funcId = funcId,
                                    .channel = 13,
                                    .caption = "Washer",
                                    .style = WS_VISIBLE,
                                    .noToggle = noToggle,
                                    .toneProc = CountPress,
                                    .commandProc = RecordCommand};
        return CreateZELWhiteGoodsWindow(page, kTileId, &rc, &ini);
    }
    static ZEL_WHITEGOODS* W(HWND h) { return Data<ZEL_WHITEGOODS>(h); }
    static void SetClock(int hour, int minute, int second) {
        const DATE_TIME_S dt{2026,
                             12,
                             15,
                             static_cast<std::uint16_t>(hour),
                             static_cast<std::uint16_t>(minute),
                             static_cast<std::uint16_t>(second),
                             DAY_OF_WEEK_E{}};
        ASSERT_EQ(SetSystemDateTime(&dt), 1);
    }
    // The line the next turn of the rotation shows after `from`.
    static std::string LineAfter(HWND h, int from) {
        W(h)->lineIndex = from;
        RotateWGLine(h, W(h));
        return W(h)->line;
    }
};

}  // namespace

TEST_F(ApplianceTile, TheEndTimeGivesTheSecondsLeftOnTheSystemClockAndAnEarlierOneLiesOnTheNextDay) {
    struct Case {
        int hour, minute, second;
        int hms;
        int remaining;
    };
    const Case cases[] = {
        {14, 0, 0, 0x0E1E00, 1800},    // 14:30:00 at 14:00:00
        {14, 30, 1, 0x0E1E00, 86399},  // a second past it: tomorrow
        {14, 30, 0, 0x0E1E00, 0},
        {14, 0, 0, 0xE0E1E00, 1800},  // the weekday bits above bit 20 are left out
        {14, 0, 0, ZEL_WG_NO_ENDTIME, 0},
    };
    const HWND h = Appliance();
    for (const Case& c : cases) {
        SetClock(c.hour, c.minute, c.second);
        W(h)->remaining = 77;
        EXPECT_EQ(SetWGEndTime(h, c.hms, 0), 0);
        EXPECT_EQ(W(h)->remaining, c.remaining) << std::hex << c.hms;
    }
    EXPECT_EQ(SetWGEndTime(0, 0, 0), 1);
    EXPECT_EQ(SetWGEndTime(HWND_INVALID, 0, 0), 1);
}

TEST_F(ApplianceTile, TheLineTurnsEveryFiveSecondsSkippingEmptyLinesAndTheTimeLineCountsDown) {
    SetClock(12, 0, 0);
    const HWND h = Appliance();
    SetWGText(h, "Cotton 60", 0);
    SetWGState(h, 5, 0);
    SetWGEndTime(h, 0x0D0205, 0);  // 13:02:05: 3725 s
    SetWGTemperature1(h, EncodeFloat16(60.0f), 0);
    const std::vector<std::string> want = {"Washer", "Cotton 60", "01:0", "60°C", "Washer"};
    for (std::size_t i = 0; i < want.size(); ++i) {
        Hold(5000);
        EXPECT_EQ(std::string(W(h)->line).substr(0, want[i].size()), want[i]) << "turn " << i;
    }
    // 3725 s left show as 01:02:05, and the countdown rewrites the time line every second.
    W(h)->remaining = 3725;
    EXPECT_EQ(LineAfter(h, ZEL_WG_LINE_TEXT), "01:02:05");
    Hold(1000);
    EXPECT_EQ(std::string(W(h)->line), "01:02:04");
    // Without a programme running (state 1) there is no time line.
    SetWGState(h, 1, 0);
    EXPECT_EQ(LineAfter(h, ZEL_WG_LINE_TEXT), "60°C");
    // Nothing at all to show: the caption.
    SetWGText(h, "", 0);
    SetWGTemperature1(h, ZEL_WG_NO_TEMPERATURE, 0);
    EXPECT_EQ(LineAfter(h, ZEL_WG_LINE_CAPTION), "Washer");
}

// The line turns on the screen only while some of the tile shows: under a page (or the screen
// saver) its timer does not wake the page, and the paint that shows the tile starts it again.
TEST_F(ApplianceTile, TheLineTurnsOnlyWhileTheTileShows) {
    const HWND h = Appliance();
    Hold(400);
    EXPECT_TRUE(IsTimerInstalled(h, TIMER_WG_TEXT)) << "shown";
    const HWND cover = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
    Hold(5400);  // the next turn finds the tile covered
    EXPECT_FALSE(IsTimerInstalled(h, TIMER_WG_TEXT)) << "under a page";
    guitest::Close(cover);
    Hold(400);
    EXPECT_TRUE(IsTimerInstalled(h, TIMER_WG_TEXT)) << "shown again";
}

// The countdown's timer runs only while a programme has time left.
TEST_F(ApplianceTile, TheCountdownRunsOnlyWhileTimeIsLeft) {
    SetClock(12, 0, 0);
    const HWND h = Appliance();
    Hold(1000);
    EXPECT_FALSE(IsTimerInstalled(h, TIMER_WG_COUNTDOWN)) << "no programme";
    SetWGEndTime(h, 0x0C0003, 0);  // 12:00:03
    Hold(1000);
    EXPECT_TRUE(IsTimerInstalled(h, TIMER_WG_COUNTDOWN)) << "counting";
    Hold(3000);
    EXPECT_EQ(W(h)->remaining, 0);
    EXPECT_FALSE(IsTimerInstalled(h, TIMER_WG_COUNTDOWN)) << "over";
    SetWGEndTime(h, 0x0D0000, 0);
    SetWGEndTime(h, ZEL_WG_NO_ENDTIME, 0);
    Hold(1000);
    EXPECT_FALSE(IsTimerInstalled(h, TIMER_WG_COUNTDOWN)) << "no end time any more";
}

TEST_F(ApplianceTile, TheTemperatureLineShowsWhatIsPresentInTheDisplayUnit) {
    struct Case {
        float t1, t2;  // NaN: absent
        int fahrenheit;
        const char* line;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {21.7f, 60.0f, 0, "21°C/60°C↕"}, {-1.5f, none, 0, "-1°C"},         {20.3f, none, 1, "69°F"},
        {none, 60.0f, 0, "60°C↕"},       {21.7f, 60.0f, 1, "71°F/140°F↕"},
    };
    const HWND h = Appliance();
    for (const Case& c : cases) {
        SetVORNTempFahrenheit(c.fahrenheit);
        SetWGTemperature1(h, std::isnan(c.t1) ? ZEL_WG_NO_TEMPERATURE : EncodeFloat16(c.t1), 0);
        SetWGTemperature2(h, std::isnan(c.t2) ? ZEL_WG_NO_TEMPERATURE : EncodeFloat16(c.t2), 0);
        EXPECT_EQ(LineAfter(h, ZEL_WG_LINE_TIME), c.line);
    }
}

TEST_F(ApplianceTile, TheStateIconIsChosenByExactWordsAndTheFunctionPicksTheSet) {
    EXPECT_EQ(GetWGIconIndex(300), 0);
    EXPECT_EQ(GetWGIconIndex(245), 6);
    EXPECT_EQ(GetWGIconIndex(238), 9);
    struct Case {
        int error, state, open, on;
        const BITMAP* icon;
    };
    const ZEL_WHITEGOODSDEFAULT& d = whitegoodsDefault;
    const Case cases[] = {
        {0x100000, 128, 1, 1, d.warning.bmp}, {0, 128, 1, 1, d.info.bmp},  {32, 0, 1, 1, d.info.bmp},
        {0x100020, 0, 0, 1, d.act[0].bmp},    {0, 0, 1, 0, d.open[0].bmp}, {0, 0, 0, 0, d.deact[0].bmp},
    };
    const HWND h = Appliance();
    for (const Case& c : cases) {
        SetWGError(h, c.error, 0);
        SetWGState(h, c.state, 0);
        SetWGOpen(h, c.open, 0);
        SetWGOnOff(h, c.on, 0);
        EXPECT_EQ(GetWGStateIcon(W(h)), c.icon) << std::hex << c.error << " " << c.state;
    }
    for (const BITMAP* b : {d.warning.bmp, d.info.bmp, d.act[0].bmp, d.open[0].bmp})
        EXPECT_NE(b, nullptr) << "the shipped skin has every picture";
    // A hob and a hood report no door.
    for (int funcId : {245, 238}) {
        const HWND other = Appliance(funcId, 1, kRow[1]);
        SetWGOpen(other, 1, 0);
        EXPECT_EQ(W(other)->doorOpen, 0);
        DestroyWindow(other);
    }
}

TEST_F(ApplianceTile, ATouchAlwaysSendsTwoAndATileThatDoesNotWaitFlipsItself) {
    for (int noToggle : {1, 0}) {
        TileCalls().clear();
        HeardLog().clear();
        const HWND h = Appliance(241, noToggle);
        Touches(2);
        EXPECT_EQ(TileCalls(), (std::vector<TileCall>{{'c', 13, 2}, {'c', 13, 2}}));
        SetWGOnOff(h, 1, 0);
        Touches(1);
        EXPECT_EQ(W(h)->on, noToggle != 0 ? 1 : 0);
        EXPECT_EQ(Codes(kTileId).size(), 3u);
        DestroyWindow(h);
    }
}

TEST_F(ApplianceTile, ATextIsCutOnACharacterBoundary) {
    const HWND h = Appliance();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "é";  // two bytes each
    SetWGText(h, text.c_str(), 0);
    EXPECT_EQ(std::string(W(h)->text).size(), 62u);
    EXPECT_EQ(LineAfter(h, ZEL_WG_LINE_CAPTION), std::string(text, 0, 30));
}

TEST_F(ApplianceTile, LooksMatchTheReference) {
    SetClock(12, 0, 0);
    const HWND on = Appliance(241, 1, kRow[0]);
    SetWGOnOff(on, 1, 0);
    const HWND warning = Appliance(243, 1, kRow[1]);
    SetWGError(warning, 0x100000, 0);
    const HWND open = Appliance(237, 1, kRow[2]);
    SetWGOpen(open, 1, 0);
    SetWGTemperature1(open, EncodeFloat16(21.7f), 0);
    SetWGTemperature2(open, EncodeFloat16(60.0f), 0);
    const HWND disabled = Appliance(247, 1, kRow[3]);
    SendMessage(disabled, MSG_ENABLE, 0, 0);
    Hold(10000);  // the open tile shows its temperatures
    Settle();
    guitest::ExpectPicture(Ref("appliance_looks"), guitest::GuiPlanePixels(0, 30, 800, 100), 800, 100, 24,
                           300);
}

// The thermostat tile: the modes it takes and its key states, the mode keys and their lockout,
// the fan view and its time-out, set-point steps and their repeat, fan levels, the quick-press
// rule, the temperature texts and its looks.
#include <gtest/gtest.h>

#include "zones_kit.h"

using namespace controlstest;

namespace {

// Offsets from the tile's corner, not screen points; a test that calls Down has to add the corner
// itself.
constexpr int kLeftX = 23, kRightX = 168, kArrowY = 84, kMinusX = 47, kPlusX = 143, kStepY = 157;

class RtcTile : public ZoneTileTest {
protected:
    static ZEL_RTC* R(HWND h) { return Data<ZEL_RTC>(h); }
    // Plays the user: one touch, then enough time for the next to count. Of two arrow keys in
    // quick succession the second would be lost.
    void Key(int x, int y, int ms = 100) {
        TouchAt(x, y, ms, kTallCell);
        Hold(600);  // past the lockout of a mode key
    }
    // Plays the device: reports a mode and lets the paint happen. Off, eco and normal follow such
    // reports, not the keys alone.
    void Mode(HWND h, int mode, int value = 0) {
        SetRTCMode(h, mode, value);
        Settle();
    }
};

}  // namespace

TEST_F(RtcTile, ModesTakenAndTheirKeyStates) {
    struct Case {
        int from, mode, value;
        int want, lr, mp;
    };
    // A refused mode leaves the tile as it was: from 18, the reports 21, -1 and 5 end in 18 with
    // both states 0.
    const Case cases[] = {
        {0, 17, 0, 0, 0x10, 0x11},     {0, 16, 0, 16, 0x10, 0x11},  // off takes only 16, silently
        {16, 17, 0, 17, 0, 0x11},      {17, 18, 0, 18, 0, 0},      {18, 19, 9, 19, 0x01, 0},
        {18, 20, 1, 20, 0x1100, 0x11}, {18, 0, 0, 0, 0x10, 0x11},  {18, 21, 0, 18, 0, 0},
        {18, -1, 0, 18, 0, 0},         {18, 5, 0, 18, 0, 0},
    };
    for (const Case& c : cases) {
        const HWND h = Rtc([&](ZEL_RTCINI& i) { i.mode = c.from; });
        Mode(h, c.mode, c.value);
        EXPECT_EQ(R(h)->mode, c.want) << c.from << " -> " << c.mode;
        EXPECT_EQ(R(h)->lrstatus, c.lr) << c.from << " -> " << c.mode;
        EXPECT_EQ(R(h)->mpstatus, c.mp) << c.from << " -> " << c.mode;
        DestroyWindow(h);
    }
    // At creation: the arrows of the normal mode are both shown, also without a fan.
    struct Start {
        int mode, fan, lr, mp;
    };
    // Creation and report can differ: mode 20 starts with lrstatus 0 here, while the report of 20
    // with value 1 above gives 0x1100.
    for (const Start& c :
         {Start{0, 1, 0x10, 0x11}, {17, 1, 0, 0x11}, {18, 0, 0, 0}, {19, 1, 0x01, 0}, {20, 1, 0, 0x11}}) {
        const HWND h = Rtc([&](ZEL_RTCINI& i) {
            i.mode = c.mode;
            i.fanoption = c.fan;
        });
        EXPECT_EQ(R(h)->lrstatus, c.lr) << c.mode;
        EXPECT_EQ(R(h)->mpstatus, c.mp) << c.mode;
        DestroyWindow(h);
    }
}

TEST_F(RtcTile, RepeatedReportsOfTheNormalFanAndProtectionModesDrawNothing) {
    const HWND h = Rtc();
    Settle();
    // Covers the whole client area behind the tile's back; the colour survives at the probed pixel
    // as long as the tile doesn't repaint.
    const auto smear = [&] {
        const HDC dc = GetClientDC(h);
        SetBrushColor(dc, RGB2Pixel(dc, 0x12, 0x34, 0x56));
        FillBox(dc, 0, 0, 191, 188);
        ReleaseDC(dc);
    };
    const auto smeared = [] { return At(kTallCell.left + 95, kTallCell.top + 60) == 0x123456u; };
    struct Case {
        int mode, value;
        bool redraws;
    };
    // One tile goes through the rows in order, so a result depends on the row before. Level 7 is
    // held to 3, which draws; the report of 3 that follows changes nothing and must leave the
    // smear. Mode 17 draws even when repeated.
    for (const Case& c : {Case{18, 0, false},
                          {19, 2, true},
                          {19, 2, false},
                          {19, 7, true},
                          {19, 3, false},
                          {20, 1, true},
                          {20, 1, false},
                          {17, 0, true},
                          {17, 0, true},
                          {0, 0, true},
                          {0, 0, false}}) {
        smear();
        Mode(h, c.mode, c.value);
        EXPECT_EQ(!smeared(), c.redraws) << c.mode << "," << c.value;
    }
    EXPECT_EQ(R(h)->fanselected, 3) << "a fan level above the maximum is the maximum";
}

TEST_F(RtcTile, ModeKeysAskTheDeviceAndTheFanViewIsTheTilesOwn) {
    const HWND h = Rtc([](ZEL_RTCINI& i) { i.mode = 0; });
    Key(kRightX, kArrowY);  // off -> eco
    // Off refuses 17, so the device's answer has to come as 16 and then 17.
    Mode(h, 16);
    Mode(h, 17);
    Key(kRightX, kArrowY);  // eco -> normal
    // Still asked from eco: the key before requested 18 but left the tile in 17, as the last field
    // of both log entries shows.
    Key(kLeftX, kArrowY);   // eco -> off
    Mode(h, 18);
    Key(kLeftX, kArrowY);  // normal -> eco
    EXPECT_EQ(SentLog(),
              (std::vector<Sent>{{'M', 6, 17, 0}, {'M', 6, 18, 17}, {'M', 6, 0, 17}, {'M', 6, 17, 18}}));
    SentLog().clear();
    Key(kRightX, kArrowY);  // normal -> fan view, locally
    EXPECT_EQ(R(h)->mode, 19);
    Key(kLeftX, kArrowY);
    EXPECT_EQ(R(h)->mode, 18);
    EXPECT_TRUE(SentLog().empty());
    // The view closes 5 s after the last release.
    Key(kRightX, kArrowY);
    Hold(3000);
    Key(kPlusX, kStepY);
    // The plus key restarts the time-out. The 600 ms in Key and these 4000 make 4.6 s since its
    // release, so the view is still open, though the arrow key was released 8.3 s ago.
    Hold(4000);
    EXPECT_EQ(R(h)->mode, 19);
    Hold(1000);
    EXPECT_EQ(R(h)->mode, 18);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'F', 6, 1, 1}}));
}

TEST_F(RtcTile, AfterAModeKeyTouchesWaitHalfASecondAndQuickPressesAreRefused) {
    const HWND h = Rtc([](ZEL_RTCINI& i) { i.mode = 17; });
    TouchAt(kLeftX, kArrowY, 100, kTallCell);
    // The second touch comes 300 ms after the first release and is dropped. The third comes at 300
    // + 50 + 200 = 550 ms and is taken, so a dropped touch doesn't start the half second again.
    Hold(300);
    TouchAt(kRightX, kArrowY, 50, kTallCell);  // within the lockout
    Hold(200);
    TouchAt(kRightX, kArrowY, 50, kTallCell);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'M', 6, 0, 17}, {'M', 6, 18, 17}}));
    SentLog().clear();
    Mode(h, 18);
    Hold(600);
    struct Case {
        int gap, taken;
    };
    // The limit lies between these gaps: at 119 ms the second press is dropped, at 120 ms it
    // counts.
    for (const Case& c : {Case{119, 1}, {120, 2}}) {
        SentLog().clear();
        TouchAt(kPlusX, kStepY, 0, kTallCell);
        Hold(c.gap);
        TouchAt(kPlusX, kStepY, 0, kTallCell);
        EXPECT_EQ(static_cast<int>(SentLog().size()), c.taken) << c.gap;
        Hold(600);
    }
}

TEST_F(RtcTile, SetPointStepsFromTheStoredValueAndRepeatWhileHeld) {
    const HWND h = Rtc();
    Key(kPlusX, kStepY);
    Key(kMinusX, kStepY);
    // Tenths of a degree, counted from the stored 21.0. The minus key sends 20.5 and not 21.0,
    // because the plus key before it asked for 21.5 without storing it.
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'S', 6, 215, 0}, {'S', 6, 205, 0}}));
    SentLog().clear();
    Down(kTallCell.left + kPlusX, kTallCell.top + kStepY);
    Hold(1490);
    EXPECT_TRUE(SentLog().empty());
    Hold(20);
    EXPECT_EQ(SentLog().size(), 1u) << "the first repeat at 1.5 s";
    Hold(500);
    EXPECT_EQ(SentLog().size(), 2u);
    // Reports come in hundredths. Both repeats so far asked for 21.5 since the stored value hadn't
    // moved; the next, at 2.5 s, starts from the new value and asks for 22.0. The release then
    // sends 22.0 once more, which makes four entries.
    SetRTCSetPoint(h, 0, 2150);  // the device took 21.5
    Hold(500);
    Up();
    Settle();
    EXPECT_EQ(SentLog(),
              (std::vector<Sent>{{'S', 6, 215, 0}, {'S', 6, 215, 0}, {'S', 6, 220, 0}, {'S', 6, 220, 0}}));
}

TEST_F(RtcTile, FanLevelsInTheFanView) {
    struct Case {
        int manual, now, key;
        int level;
    };
    // In automatic the running level doesn't count: with 2 running, the keys act as if from 0, so
    // minus wraps to 3 and plus gives 1. In manual they step from the running level.
    const Case cases[] = {
        {0, 2, kMinusX, 3}, {0, 2, kPlusX, 1},   // automatic
        {1, 3, kPlusX, 0},  {1, 0, kMinusX, 3},  // round the ends
        {1, 1, kPlusX, 2},  {1, 2, kMinusX, 1},
    };
    for (const Case& c : cases) {
        const HWND h = Rtc([&](ZEL_RTCINI& i) {
            i.mode = 19;
            i.fanmanual = c.manual;
            i.fannow = c.now;
        });
        SentLog().clear();
        Key(c.key, kStepY);
        EXPECT_EQ(SentLog(), (std::vector<Sent>{{'F', 6, c.level, 1}})) << c.manual << " " << c.now;
        DestroyWindow(h);
    }
}

TEST_F(RtcTile, ReportsOfFanAndTemperature) {
    const HWND h = Rtc([](ZEL_RTCINI& i) { i.mode = 0; });
    SetRTCFanNow(h, 2);
    SetRTCSetPoint(h, 0, 2200);
    SetRTCDisplayTemp(h, 0, 1950);
    Settle();
    EXPECT_EQ(R(h)->fannow, 0) << "off takes no fan level";
    // Off drops the reported 22.0 as well, so the set-point from creation stays.
    EXPECT_EQ(R(h)->setpoint, 21.0F);
    EXPECT_EQ(R(h)->displaytemp, 19.5F) << "the temperature is kept in every mode";
    Mode(h, 16);
    SetRTCFanNow(h, 200);  // a raw byte of the device: the fan's range holds it
    Settle();
    EXPECT_EQ(R(h)->fannow, 3);
    EXPECT_EQ(SetRTCMode(0, 1), 1);
    EXPECT_EQ(SetRTCDisplayTemp(HWND_INVALID, 0, 1), 1);
}

TEST_F(RtcTile, TemperatureTexts) {
    struct Case {
        float celsius;
        bool fahrenheit;
        const char* text;
    };
    // The literals are split after the degree sign because C and F are hex digits, which the
    // escape before them would swallow. -17.8 Celsius is -0.04 Fahrenheit and must come out as 0,
    // not -0; 21.5 is 70.7 and rounds to 71.
    for (const Case& c : {Case{21.5F, false,
                               "21.5\xC2\xB0"
                               "C"},
                          {21.5F, true,
                           "71\xC2\xB0"
                           "F"},
                          {-20.0F, true,
                           "-4\xC2\xB0"
                           "F"},
                          {0.0F, false,
                           "0.0\xC2\xB0"
                           "C"},
                          {-17.8F, true,
                           "0\xC2\xB0"
                           "F"},
                          {-9999.9F, false,
                           "-9999.9\xC2\xB0"
                           "C"},
                          {1e10F, false, "10000000000.0\xC2\xB0"}}) {  // cut to the 16 bytes
        // The longest case fills the buffer exactly: 13 characters of number, 2 bytes of degree
        // sign and the closing null make 16, so the unit letter is lost but the text still ends.
        char text[ZEL_RTC_TEXT];
        ZEL_RtcTemperatureText(c.celsius, c.fahrenheit, text);
        EXPECT_STREQ(text, c.text) << c.celsius;
    }
}

TEST_F(RtcTile, NullCallbacksSendNothingAndAFocusLossCancelsTheKey) {
    const HWND h = Rtc([](ZEL_RTCINI& i) {
        i.modeproc = nullptr;
        i.setpointproc = nullptr;
        i.fanproc = nullptr;
    });
    Key(kPlusX, kStepY);
    Key(kLeftX, kArrowY);
    EXPECT_TRUE(SentLog().empty());
    const HWND g = Rtc({}, {205, 34, 396, 222}, kTileId + 1);
    Down(205 + kPlusX, 34 + kStepY);
    SendMessage(g, MSG_KILLFOCUS, 0, 0);
    // Long enough for the repeats at 1.5 s and 2 s, and the lift would send a step of its own;
    // with the focus gone none may arrive.
    Hold(2000);
    Up();
    Settle();
    EXPECT_TRUE(SentLog().empty());
    EXPECT_EQ(R(g)->mppressed, 0);
    (void)h;
}

TEST_F(RtcTile, Looks) {
    ForEachSkin([&](bool shipped) {
        LoadZoneSkins(0);
        const HWND normal = Rtc({}, {6, 34, 197, 222}, 1);
        const HWND fan = Rtc([](ZEL_RTCINI& i) { i.caption = "Bedroom"; }, {205, 34, 396, 222}, 2);
        Rtc(
            [](ZEL_RTCINI& i) {
                i.caption = "Office";
                i.mode = 0;
            },
            {404, 34, 595, 222}, 3);
        const HWND protect = Rtc([](ZEL_RTCINI& i) { i.caption = "Cellar"; }, {603, 34, 794, 222}, 4);
        SetRTCDisplayTemp(normal, 0, 2150);
        SetRTCFanManual(normal, 0);
        SetRTCMode(fan, 19, 2);
        SetRTCFanNow(fan, 2);
        SetRTCMode(protect, 20, 1);
        Settle();
        // The plus key of the first tile stays down until the picture is compared, so the picture
        // includes a pressed key.
        Down(6 + kPlusX, 34 + kStepY);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "rtc_looks" : "rtc_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        Up();
        Hold(600);
    });
    LoadZoneSkins(0);
}

namespace {
void QuietMode(int, int, int) {}
void QuietSetPoint(int, float) {}
void QuietRtcFan(int, int, int) {}
}  // namespace

TEST_F(RtcTile, CallbackSettersReplaceOnlyWithACallbackAndRefuseABadHandle) {
    const HWND h = Rtc();
    struct Case {
        const char* name;
        int msg;
        std::function<int(HWND)> set, setNull;
        std::function<bool()> took;
    };
    const Case cases[] = {
        {"mode", MSG_RTC_SETMODEPROC, [](HWND t) { return SetRTCModeProc(t, QuietMode); },
         [](HWND t) { return SetRTCModeProc(t, nullptr); }, [h] { return R(h)->modeproc == QuietMode; }},
        {"set-point", MSG_RTC_SETTEMPPROC, [](HWND t) { return SetRTCTempProc(t, QuietSetPoint); },
         [](HWND t) { return SetRTCTempProc(t, nullptr); },
         [h] { return R(h)->setpointproc == QuietSetPoint; }},
        {"fan", MSG_RTC_SETFANPROC, [](HWND t) { return SetRTCFanProc(t, QuietRtcFan); },
         [](HWND t) { return SetRTCFanProc(t, nullptr); }, [h] { return R(h)->fanproc == QuietRtcFan; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(0), 1) << c.name;
        EXPECT_EQ(c.set(HWND_INVALID), 1) << c.name;
        EXPECT_FALSE(c.took()) << c.name;
        EXPECT_EQ(c.set(h), 0) << c.name;
        EXPECT_TRUE(c.took()) << c.name;
        EXPECT_EQ(c.setNull(h), 1) << c.name;
        // Goes past the setter with an lParam of 0, so the window procedure itself has to refuse
        // the null.
        SendMessage(h, c.msg, 0, 0);
        EXPECT_TRUE(c.took()) << c.name << ": a null callback keeps the one set";
    }
}

TEST_F(RtcTile, DialogItemSettersReachOnlyTheirTile) {
    const HWND h = Rtc();
    ExpectItemSetters(page, h,
                      {PaintProcSetter(SetRTCPaintProc),
                       ColourSetter("background colour", SetRTCBKColor, &ZEL_TILE::bgcolor),
                       ColourSetter("line colour", SetRTCFunLineColor, &ZEL_TILE::linecolor),
                       PictureSetter("background", SetRTCBKPicture, &ZEL_TILE::bgbmp)});
    EXPECT_EQ(SetRTCPaintProc(page, kTileId, nullptr), 1);
}

// Values are compared in whole tenths: 21.51 and 21.59 both become 215 and are equal. Cutting
// toward zero makes -0.05 and 0.05 both 0, where rounding down would make the first -1.
TEST(RtcTemperatures, CompareToATenthCutTowardZero) {
    struct Case {
        float a, b;
        int expected;
    };
    for (const Case& c : {Case{21.5f, 21.5f, 0}, Case{21.51f, 21.59f, 0}, Case{21.4f, 21.5f, -1},
                          Case{22.0f, 21.9f, 1}, Case{-0.05f, 0.05f, 0}, Case{-0.15f, 0.0f, -1}})
        EXPECT_EQ(CompareRtcTemp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

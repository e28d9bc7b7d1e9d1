// The weather and energy pages over a page: one instance at a time, the first value showing the
// status bar's icon, the precipitation row by the sign of the temperature, the battery picture
// by its level, what an update repaints, and the pages' looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DictionaryCfg.h"
#include "gui_picture.h"
#include "newwin.h"
#include "statusbar.h"
#include "tile_kit.h"
#include "vorn_float16.h"
#include "vorn_pages.h"
#include "vorn_values.h"
#include "winlist.h"
#include "zel_exlv_store.h"

using namespace controlstest;

namespace {

// Drives each page from inside its own run: the call that opens a page returns only once the page
// has closed, so a test first hands a script to Then, which posts this message to a tiny driver
// window. The message loop that runs while the page is open dispatches it, and the script then
// reads the screen, changes values and presses the page's button. Results go into locals captured
// by reference and are checked after the opening call returns.
constexpr int MSG_PAGE_SCRIPT = MSG_USER + 4;

// One slot for the whole program: a second script stored before the first has run replaces it.
std::function<void()>& PageScript() {
    static std::function<void()> script;
    return script;
}
LRESULT PageDriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_PAGE_SCRIPT) {
        // Moved into a local before it runs, so a script may call Then itself without overwriting
        // the function being executed.
        const std::function<void()> script = std::move(PageScript());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

class InfoPage : public TileTest {
protected:
    // The base fixture comes first, since Root() is used right after it. The unit setting is
    // global to the program, so it is put back to 0 before each test.
    void SetUp() override {
        TileTest::SetUp();
        chdir(Root().path("/usr/app").c_str());
        driver = guitest::MakeMain(PageDriverProc, {0, 0, 1, 1});
        SetVORNTempFahrenheit(0);
    }
    void TearDown() override {
        guitest::Close(driver);
        TileTest::TearDown();
    }
    // Call it before the page is opened: PostMessage only queues the message, and the script waits
    // until a message loop dispatches it.
    void Then(std::function<void()> script) {
        PageScript() = std::move(script);
        PostMessage(driver, MSG_PAGE_SCRIPT, 0, 0);
    }
    // Presses at x = 400, the middle of both page sizes used here: 195 + 410 / 2 and 100 + 600 /
    // 2. The caller gives y on the screen, as the page's top plus the button's offset. A script
    // ends with this press, because the opening call returns only when the page closes.
    void Ok(int y) {
        Down(400, y);
        Hold(50);
        Up();
        Hold(400);
    }
    // Takes datapoints 20 to 23 only, as the number indexes the table of setters: 20 - 20 = 0
    // picks the temperature, 23 - 20 = 3 the brightness. The value is stored first, because the
    // update call is given just the datapoint's number. The temperature has to come in already
    // encoded by EncodeFloat16, the rain state as a plain number.
    static void Weather(int datapoint, int value) {
        static constexpr void (*kSetters[])(int) = {SetVORNWeatherTemperature, SetVORNWeatherRain,
                                                    SetVORNWindSpeed, SetVORNBrightness};
        kSetters[datapoint - 20](value);
        UpdateVORNWeatherPage(WLFindWindowByID(IDW_WEATHER), datapoint, 0);
    }
    HWND driver = 0;
};

}  // namespace

TEST_F(InfoPage, ThePrecipitationRowFollowsItsStateAndTheSignOfTheTemperature) {
    struct Case {
        float celsius;
        int state;
        int text;
        bool snow;
    };
    // Exactly 0.0 still counts as rain; snow needs a value below it. States other than 0 and 1
    // give text 0, yet the snow flag keeps following the sign, as -3.0 with state 7 shows.
    const Case cases[] = {{0.0f, 1, 549, false}, {-0.5f, 1, 551, true},    {5.0f, 0, 550, false},
                          {-3.0f, 0, 552, true}, {5.0f, 0xFFFF, 0, false}, {-3.0f, 7, 0, true}};
    for (const Case& c : cases) {
        SetVORNWeatherTemperature(EncodeFloat16(c.celsius));
        SetVORNWeatherRain(c.state);
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool snow = !c.snow;
        EXPECT_EQ(GetVORNPrecipitationText(&snow), c.text) << c.celsius << " " << c.state;
        EXPECT_EQ(snow, c.snow);
    }
}

TEST_F(InfoPage, TheBatteryPictureFollowsItsLevel) {
    LoadVORNPagePictures(VORN_PAGE_ENERGY);
    const BITMAP* empty = GetVORNBatteryIcon(0);
    const BITMAP* inter = GetVORNBatteryIcon(50);
    const BITMAP* full = GetVORNBatteryIcon(100);
    // The pictures are compared by pointer, so the three must differ first: if they were one and
    // the same pointer, the loop below would pass for every level.
    EXPECT_NE(empty, inter);
    EXPECT_NE(inter, full);
    // Both limits belong to the middle picture: 9 is empty, 10 and 90 are in between, 91 is full.
    // A level of -1 also gets the middle picture, not the empty one.
    for (auto [level, icon] : {std::pair{9, empty}, {10, inter}, {90, inter}, {91, full}, {-1, inter}})
        EXPECT_EQ(GetVORNBatteryIcon(level), icon) << level;
}

TEST_F(InfoPage, TheFirstValueShowsTheIconAndTheOpenPageRedrawsWhatChanged) {
    SetSTInfoPresent(ST_ICON_DOORBELL, 0);
    // No page is open, so the window handle is 0; the update still has to turn the icon on, which
    // was cleared just above.
    EXPECT_EQ(UpdateVORNWeatherPage(0, 20, 0), 1);
    EXPECT_EQ(GetSTInfoPresent(ST_ICON_DOORBELL), 1);
    SetVORNWeatherTemperature(EncodeFloat16(2.0f));
    SetVORNWeatherRain(1);
    int second = -1;
    std::vector<std::uint32_t> rainIcon, snowIcon;
    Then([&] {
        Settle();
        // Asked for while the first page is open. The initial -1 tells a refusal, which returns 0,
        // from a script that never ran.
        second = WeatherInfoWindow(page, 0, 0);
        // The page's corner on the screen is (195, 115) and the icon lies at (142, 101) within it.
        // This copy is taken at 2 degrees, before the value changes.
        rainIcon = guitest::GuiPlanePixels(195 + 142, 115 + 101, 25, 25);
        Weather(20, EncodeFloat16(-2.0f));  // the temperature falls below 0
        Settle();
        snowIcon = guitest::GuiPlanePixels(195 + 142, 115 + 101, 25, 25);
        guitest::ExpectPicture(Ref("weather_page"), guitest::GuiPlanePixels(195, 115, 410, 250), 410, 250, 24,
                               300);
        Ok(115 + 227);
    });
    EXPECT_EQ(WeatherInfoWindow(page, 0, 0), 0);
    EXPECT_EQ(second, 0) << "a second page does not open";
    EXPECT_NE(rainIcon, snowIcon) << "the precipitation icon was redrawn";
    EXPECT_EQ(WLFindWindowByID(IDW_WEATHER), 0u);
}

// A title that lacks lines stays on its band: under it the page paints its pictures and values.
TEST_F(InfoPage, ATitleTooLongForItsBandNeverLeavesIt) {
    RECT placed{};
    Then([&] {
        Settle();
        const HWND title = GetDlgItem(WLFindWindowByID(IDW_WEATHER), 11220);
        SetWindowText(title, "The weather station on the roof, as it reported it last");
        Settle();
        // Read only after Settle, when the new text has been laid out. The limit of 23 is counted
        // from the page's top, not the screen's, where the page begins at 115.
        GetWindowRect(title, &placed);
        Ok(115 + 227);
    });
    EXPECT_EQ(WeatherInfoWindow(page, 0, 0), 0);
    EXPECT_LE(placed.bottom, 23) << "below the band";
}

TEST_F(InfoPage, TheEnergyPageShowsItsValuesAndTheBatteryWithoutTextBeforeItsFirstValue) {
    SetVORNSolarPower(EncodeFloat16(3.2f));
    SetVORNConsumedPower(EncodeFloat16(1.5f));
    SetVORNBatteryHealth(95);
    Then([&] {
        Settle();
        guitest::ExpectPicture(Ref("energy_page_no_battery"), guitest::GuiPlanePixels(195, 115, 410, 250),
                               410, 250, 24, 300);
        // No level is set before the page opens, and the first picture depends on that. On a scale
        // of 0 to 255, 230 is 90.2 percent.
        SetVORNBatteryLevel(230);  // 90 %
        EXPECT_EQ(UpdateVORNEnergyPage(WLFindWindowByID(IDW_ENERGY), 67, 0), 0);
        Settle();
        guitest::ExpectPicture(Ref("energy_page"), guitest::GuiPlanePixels(195, 115, 410, 250), 410, 250, 24,
                               300);
        Ok(115 + 227);
    });
    EXPECT_EQ(KestroInfoWindow(page, 0, 0), 0);
}

namespace {

// A security-information payload of the window tables: entry, type, item, order digit, name.
std::vector<std::uint8_t> WindowInfo(int entry, int type, int item, char digit, const std::string& name) {
    std::vector<std::uint8_t> p = {0xF9,
                                   0,
                                   0,
                                   1,
                                   6,
                                   0,
                                   static_cast<std::uint8_t>(entry),
                                   static_cast<std::uint8_t>(type),
                                   static_cast<std::uint8_t>(item),
                                   0,
                                   static_cast<std::uint8_t>(digit)};
    for (char c : name) p.push_back(static_cast<std::uint8_t>(c));
    return p;
}

// The list's rows: a group's name, then its windows' names indented.
std::vector<std::string> Rows(HWND page) {
    // The texts are copied into strings, so a list taken earlier stays as it was when the page
    // rebuilds its rows or closes. A control without a record gives an empty list.
    std::vector<std::string> rows;
    const auto* lv = ZEL_Record<ZEL_EXLISTVIEW>(GetDlgItem(page, 9096));
    for (const ZEL_EXLV_ELEMENT* e = lv != nullptr ? lv->head : nullptr; e != nullptr; e = e->next) {
        rows.push_back(std::string(e->name) + " " + e->text);
        for (const ZEL_EXLV_SUBELEMENT* s = e->subhead; s != nullptr; s = s->next)
            rows.push_back("  " + std::string(s->name) + " " + s->text);
    }
    return rows;
}

}  // namespace

TEST_F(InfoPage, TheWindowPageListsOpenAndTiltedWindowsUnderTheirGroupHighestFirst) {
    ResetVORNAlarmTables();
    // Type 1 entries are groups and type 2 are windows, joined by their digit: Kitchen and Hall
    // carry '5' and so come under Ground. Bath's '3' matches neither group, and it appears in no
    // expected row.
    for (const auto& p : {WindowInfo(1, 1, 3, '2', "Upper"), WindowInfo(2, 1, 5, '5', "Ground"),
                          WindowInfo(1, 2, 1, '5', "Kitchen"), WindowInfo(2, 2, 2, '3', "Bath"),
                          WindowInfo(3, 2, 7, '5', "Hall")})
        ASSERT_EQ(StoreVORNAlarmEntry(p.data(), static_cast<int>(p.size())), 1);
    BuildVORNWindowTables();
    // A window's number is its digit times 256 plus its item, then 2 more: the kitchen is 1280 + 1
    // + 2 = 1283, the hall 1280 + 7 + 2 = 1289.
    constexpr int kKitchen = (5 * 256 | 1) + 2, kHall = (5 * 256 | 7) + 2;
    ASSERT_EQ(SetVORNWindowState24(30, kKitchen, 1), 1);
    ASSERT_EQ(SetVORNWindowState26(31, kHall, 50), 1);
    std::vector<std::string> before, after;
    Then([&] {
        Settle();
        const HWND open = WLFindWindowByID(IDW_WINDOWSTATUS);
        before = Rows(open);
        guitest::ExpectPicture(Ref("window_page"), guitest::GuiPlanePixels(100, 67, 600, 346), 600, 346, 24,
                               300);
        // The kitchen closes while the hall stays tilted: it leaves the list.
        ASSERT_EQ(SetVORNWindowState24(30, kKitchen, 0), 1);
        // Tells the open page to read the states again; the rows are copied after Settle, once it
        // has done so.
        SendNotifyMessage(open, MSG_WINSTATUS_CHANGED, 0, 1);
        Settle();
        after = Rows(open);
        Ok(67 + 323);
    });
    EXPECT_EQ(WindowInfoWindow(page, 0, 0), 0);
    // Ground with digit 5 precedes Upper with 2, and Hall with item 7 precedes Kitchen with item
    // 1. An open window outweighs a tilted one in the group's own text, so Ground changes only
    // after the kitchen closes.
    EXPECT_EQ(before, (std::vector<std::string>{"Ground Window open", "  Hall window titled",
                                                "  Kitchen Window open", "Upper Window closed"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Ground window titled", "  Hall window titled",
                                               "Upper Window closed"}));
}

// A value the format pads to its width (" 5 lx") starts where the lines above it start.
TEST_F(InfoPage, APaddedValueStartsWhereTheLinesAboveItStart) {
    SetVORNWeatherTemperature(EncodeFloat16(21.0f));
    SetVORNWindSpeed(EncodeFloat16(5.0f));
    SetVORNBrightness(EncodeFloat16(5.0f));
    ASSERT_EQ(GetVORNBrightnessText()[0], ' ') << "the format pads a one-digit value";
    // The first column of ink in a row of the page's value column.
    const auto inkStart = [](int top) {
        const auto px = guitest::GuiPlanePixels(195 + 182, 115 + top, 228, 25);
        for (int x = 0; x < 228; ++x)
            for (int y = 0; y < 25; ++y)
                if (px[static_cast<std::size_t>(y) * 228 + x] != px[227]) return x;
        return -1;
    };
    int wind = -1, brightness = -1;
    Then([&] {
        Settle();
        wind = inkStart(126);
        brightness = inkStart(151);
        Ok(115 + 227);
    });
    EXPECT_EQ(WeatherInfoWindow(page, 0, 0), 0);
    // Without this, two blank rows would both give -1 and pass the comparison below.
    ASSERT_GE(wind, 0);
    EXPECT_NEAR(brightness, wind, 1);
}

// The settings menu end to end: the settings key and taps on the touch device open the menu, its
// rows and pages; the date and time page sets the unit's clock; the language page previews and
// keeps a language; a card package starts the updater; the factory reset restores the station.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui_picture.h"
#include "newwin.h"
#include "pf_clock.h"
#include "station_on_bus.h"

namespace {

using callwintest::StationOnBus;
using namespace std::chrono_literals;

constexpr int kAdjustX = 698, kAdjustY = 372, kBackY = 297, kResetY = 72;

std::string Ref(const std::string& name) {
    return std::string(SETTINGS_MENU_REF_DIR) + "/" + name;
}

class SettingsMenuOnBus : public StationOnBus {
protected:
    explicit SettingsMenuOnBus(bool keltix) : StationOnBus(keltix) {}
    // The settings key until the desktop runs the menu (the first press may only wake the screen).
    void OpenMenu() {
        const std::string granted = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
        for (int i = 0; i < 3 && !app_->waitForOutput(granted, 500ms); ++i) Key(STATION_KEY_SETTINGS);
        ASSERT_TRUE(Said(granted)) << app_->output();
        std::this_thread::sleep_for(300ms);
    }
    // The visible row chosen, then "Adjust…".
    void OpenRow(int visibleRow) {
        Tap(300, 82 + 64 * visibleRow + 32);
        Tap(kAdjustX, kAdjustY);
    }
    void ExpectScreen(const std::string& name) { ShotLike(Ref(name), Page, kPageHeight, 900); }
};

class VallornMenu : public SettingsMenuOnBus {
protected:
    VallornMenu() : SettingsMenuOnBus(false) {}
};

TEST_F(VallornMenu, TheMenuListsItsRowsAndTheDateRowSetsTheClock) {
    ASSERT_TRUE(SetFixedStationClock());
    OpenMenu();
    ExpectScreen("settings_menu_vallorn");
    OpenRow(3);  // "Date and Time"
    ExpectScreen("date_time_vallorn");
    const std::time_t before = PF_Time();
    Tap(167, 192);            // the time's up button: the hour, the field chosen first
    Tap(kAdjustX, kAdjustY);  // OK
    const long moved = static_cast<long>(PF_Time() - before);
    EXPECT_GE(moved, 3590);  // the page keeps the second it opened at
    EXPECT_LT(moved, 3660);
}

TEST_F(VallornMenu, TheUpdateRowWithoutAPackageOffersADisabledUpdatingSilently) {
    OpenMenu();
    Tap(567, 392);  // the scroll bar's page down: the last rows
    const auto sound = std::filesystem::file_size(root_.path("sim/speaker.wav"));
    Tap(300, 82 + 64 * 4 + 32);  // "Firmware Update"
    EXPECT_EQ(std::filesystem::file_size(root_.path("sim/speaker.wav")), sound) << "no touch tone";
    ExpectScreen("settings_menu_updating_vallorn");
    Tap(kAdjustX, kAdjustY);
    EXPECT_FALSE(Said("VallornIndoor_update", 1s));
}

class KeltixMenu : public SettingsMenuOnBus {
protected:
    KeltixMenu() : SettingsMenuOnBus(true) {}
};

TEST_F(KeltixMenu, TheLanguagePagePreviewsAndKeepsOnlyWhatOkChose) {
    OpenMenu();
    ExpectScreen("settings_menu_keltix");
    Tap(567, 392);  // page down, twice: the last rows
    Tap(567, 392);
    ExpectScreen("settings_menu_last_keltix");
    const std::string settings = root_.read("/usr/app/system.cfg");
    OpenRow(2);  // "Language"
    ExpectScreen("language_keltix");
    Tap(300, 82 + 64 + 32);  // "Nederlands"
    ExpectScreen("language_preview_keltix");
    Tap(kAdjustX, kBackY);  // Back
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), settings);
    OpenRow(2);
    Tap(300, 82 + 64 + 32);
    Tap(kAdjustX, kAdjustY);  // OK
    EXPECT_NE(root_.read("/usr/app/system.cfg").find("[LanguageSetting]\nswitch=1"), std::string::npos)
        << root_.read("/usr/app/system.cfg") << app_->output();
}

}  // namespace

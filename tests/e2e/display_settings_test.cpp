// The DISPLAY SETTINGS page end to end under Vallorn: opened from the settings menu with the
// settings key and taps, its look without a card, the brightness arrows on the backlight, and its
// touch calibration: left by the settings key, and its notice after the last cross.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "board_trace.h"
#include "sim_chip.h"
#include "station_on_bus.h"
#include "wait_bound.h"

namespace displaysettingse2e {

using namespace std::chrono_literals;
using callwintest::StationOnBus;

class DisplaySettingsPage : public StationOnBus {
protected:
    DisplaySettingsPage() : StationOnBus(false) {}
    // The settings key until the desktop runs the menu, then its "Display Settings" row (the third
    // under Vallorn) and Adjust.
    void OpenPage() {
        OpenSettings();
        Tap(300, 82 + 64 * 2 + 32);
        Tap(698, 372);  // Adjust…
    }
    void OpenCalibration() {
        OpenPage();
        Tap(698, 72);  // Calibration
        ShotLike(RefDir() + "touch_calibration_first_cross", Page, kPageHeight, 600);
    }
    // The crosses in the order the calibration shows them.
    static constexpr std::array<std::array<int, 2>, 5> kCrosses{
        {{24, 24}, {24, 456}, {776, 456}, {776, 24}, {400, 240}}};
    // A notice box over the calibration page's plain colour.
    static bool NoticeShown(const Screenshot& shot) {
        return shot.width == 800 && shot.at(400, 200) != kPageColour && shot.at(20, 240) == kPageColour;
    }
    static constexpr std::uint32_t kPageColour = 0x0E1632;
    static int Duty() { return static_cast<int>(SimChipValue("davinci_pwm0", "duty").value_or(-1)); }
    std::string RefDir() const { return std::string(DISPLAY_REF_DIR) + "/"; }
};

TEST_F(DisplaySettingsPage, AnArrowChangesTheBacklightAndBackRestoresIt) {
    OpenPage();
    ShotLike(RefDir() + "display_settings_page_nocard", Page, kPageHeight, 600);
    const int stored = Duty();
    Tap(30, 101);  // the brightness spin box's lower arrow
    const auto until = DeadlineAfter(5s);
    // The backlight steps down in 50 ms steps from the release on.
    while (Duty() == stored && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_NE(Duty(), stored);
    Tap(698, 297);  // Back
    EXPECT_TRUE(WaitChipValue("davinci_pwm0", "duty", stored)) << Duty();
}

TEST_F(DisplaySettingsPage, CalibrationShowsTheFirstCross) {
    OpenCalibration();
}

// A resident whose panel cannot hit the crosses leaves by the settings key: the page closes, and
// the file and the points in use stay (the taps after it land where they did).
TEST_F(DisplaySettingsPage, TheSettingsKeyAbandonsTheCalibration) {
    OpenCalibration();
    Tap(kCrosses[0][0], kCrosses[0][1]);
    Key(STATION_KEY_SETTINGS);
    ShotLike(RefDir() + "display_settings_page_nocard", Page, kPageHeight, 600);
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/ts_param")));
    const int stored = Duty();
    Tap(30, 101);  // the brightness spin box's lower arrow
    EXPECT_TRUE(WaitUntil([&] { return Duty() != stored; })) << stored;
}

// The notice's OK lies under the last cross: the touch that took that cross must not answer it.
TEST_F(DisplaySettingsPage, TheAcceptedNoticeWaitsForANewTouch) {
    OpenCalibration();
    for (const auto& [x, y] : kCrosses) Tap(x, y);
    ASSERT_TRUE(NoticeShown(ShotWhen(NoticeShown))) << app_->output();
    std::this_thread::sleep_for(1s);  // checking that it stays
    EXPECT_TRUE(NoticeShown(Shot()));
    EXPECT_NE(root_.read("/usr/app/ts_param").find("kc=350\n"), std::string::npos) << "written by then";
    Tap(kCrosses[4][0], kCrosses[4][1]);  // its OK
    ShotLike(RefDir() + "display_settings_page_nocard", Page, kPageHeight, 600);
}

}  // namespace displaysettingse2e

// The DISPLAY SETTINGS page end to end under Vallorn: opened from the settings menu with the
// settings key and taps, its look without a card, and the brightness arrows on the backlight.
#include <gtest/gtest.h>

#include <chrono>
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
    OpenPage();
    Tap(698, 72);  // Calibration
    ShotLike(RefDir() + "touch_calibration_first_cross", Page, kPageHeight, 600);
}

}  // namespace displaysettingse2e

// The SET DOOR OPEN PASSWORD page end to end under Keltix: opened from the settings menu with
// the settings key and taps, the switch ticked and OK pressed, the code on the bus pty.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "station_on_bus.h"

namespace doorpassworde2e {

using namespace std::chrono_literals;
using callwintest::KeltixIntercom;

constexpr int kDoorPasswordOrder = 15;

class DoorPasswordPage : public KeltixIntercom {
protected:
    // The settings key until the desktop runs the menu, then the menu's second page, its first
    // row ("Set Door Open Password") and Adjust.
    void OpenPage() {
        OpenSettings();
        Tap(567, 392);  // the scroll bar's page down
        Tap(300, 82 + 32);
        Tap(698, 372);  // Adjust…
    }
    std::string RefDir() const { return std::string(DOORPWD_REF_DIR) + "/"; }
};

TEST_F(DoorPasswordPage, TheStoredCodeGoesOutTwiceWhenTheSwitchIsTickedAndOkPressed) {
    OpenPage();
    ShotLike(RefDir() + "door_password_page_keltix", Page, kPageHeight, 600);
    Tap(40, 101);  // the "Password" switch on: the code box and its keypad come alive
    ShotLike(RefDir() + "door_password_page_on_keltix", Page, kPageHeight, 600);
    Tap(698, 372);  // OK
    ASSERT_TRUE(WaitOrder(kDoorPasswordOrder, 2)) << app_->output();
    EXPECT_EQ(DataOf(LastOrder(kDoorPasswordOrder)), (Bytes{2, 1, 0x90, 0x81, 0x72, 0x63}));
    EXPECT_EQ(app_->output().find("90817263"), std::string::npos);  // the code is never printed
}

}  // namespace doorpassworde2e

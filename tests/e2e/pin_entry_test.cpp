// The hidden menus' PIN dialog end to end: brought up by the key sequence, the code typed on
// its keypad; the desktop's grant of the requested menu shows which one the code opened.
#include <gtest/gtest.h>

#include <regex>

#include "gui_picture.h"
#include "newwin.h"
#include "pin_dialog.h"
#include "station_on_bus.h"

namespace {

using callwintest::StationOnBus;

std::string Granted(int function) {
    return "[desktop] msg=4059 wParam=" + std::to_string(function) + " ";
}

class PinEntryOnBus : public StationOnBus {
protected:
    PinEntryOnBus() : StationOnBus(false) {}
    void Enter(const std::string& code, int buttonY = kPinOkY) {
        ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, code)) << app_->output();
        Tap(kPinButtonX, buttonY);
    }
};

TEST_F(PinEntryOnBus, TheDialogShowsOverTheDesktop) {
    ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, ""));
    ShotLike(std::string(PIN_REF_DIR) + "/pin_dialog", Page, kPageHeight, 600);
}

// The tests type the code once the dialog shows. A station still busy with the sequence shows the
// start page: taken for the dialog, it would get the code's first tap.
TEST_F(PinEntryOnBus, TheStartPageIsNotTakenForTheDialog) {
    EXPECT_FALSE(PinDialogShown(Shot()));
    ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, ""));
    EXPECT_TRUE(PinDialogShown(Shot()));
}

// The mute key's presses of the sequence toggle mute as they come; once the sequence is
// complete the station is muted as little as before it.
TEST_F(PinEntryOnBus, TheSequenceLeavesTheMuteAsItFoundIt) {
    constexpr int kMuteIconX = 374;
    const auto unmuted = callwintest::StatusIcon(Shot(), kMuteIconX);
    Enter("", kPinCancelY);
    const auto asBefore = [&](const Screenshot& s) {
        return s.width == 800 && callwintest::StatusIcon(s, kMuteIconX) == unmuted;
    };
    EXPECT_TRUE(asBefore(ShotWhen(asBefore)));
}

TEST_F(PinEntryOnBus, TheEngineerCodeOpensTheEngineerPage) {
    Enter("583914");
    EXPECT_TRUE(Said(Granted(WINFUNC_ENGINEERSETTING))) << app_->output();
}

TEST_F(PinEntryOnBus, TheTestModeCodeWithItsHeldLetterOpensTheTestMode) {
    Enter("F29461");
    EXPECT_TRUE(Said(Granted(WINFUNC_TESTMODE))) << app_->output();
}

// The letter's key held while the station is busy (here: stopped), so that it takes the press only
// together with the release: the hold counts from when the finger pressed, and types the letter.
TEST_F(PinEntryOnBus, TheLetterHeldWhileTheStationIsBusyIsTypedAsTheLetter) {
    ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, "")) << app_->output();
    const std::optional<POINT> letter = PinKeyPoint('F');
    ASSERT_TRUE(letter);
    app_->signal(SIGSTOP);
    ASSERT_TRUE(TouchDown(root_, letter->x, letter->y));
    std::this_thread::sleep_for(kPinLetterHold);
    ASSERT_TRUE(TouchUp(root_));
    app_->signal(SIGCONT);
    ASSERT_TRUE(TouchTaken(root_));
    ASSERT_TRUE(TypeOnPinDialog(root_, "29461"));
    Tap(kPinButtonX, kPinOkY);
    EXPECT_TRUE(Said(Granted(WINFUNC_TESTMODE))) << app_->output();
}

TEST_F(PinEntryOnBus, CancelOpensNothing) {
    Enter("583914", kPinCancelY);
    EXPECT_FALSE(Said(Granted(WINFUNC_ENGINEERSETTING), std::chrono::seconds(1))) << app_->output();
}

TEST_F(PinEntryOnBus, TheLimitsFilesCodeReplacesTheBuiltInOne) {
    const std::string limits = root_.read("/usr/app/sys_vorn.cfg");
    root_.write("/usr/app/sys_vorn.cfg",
                std::regex_replace(limits, std::regex("TestModeCode=F29461"), "TestModeCode=4711"));
    RestartWithout("/usr/app/no-such-file");  // the limits are read at the start
    Enter("4711");
    EXPECT_TRUE(Said(Granted(WINFUNC_TESTMODE))) << app_->output();
}

}  // namespace

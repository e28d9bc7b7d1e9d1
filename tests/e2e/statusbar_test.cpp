// The status bar of the running station, driven through the touch FIFO and the card slot only:
// its menus open and run their rows, and what it shows on a fixed clock.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "gui_picture.h"
#include "input_events.h"
#include "main.h"
#include "newwin.h"
#include "running_station.h"
#include "screenshot.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "winlist.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kPageBackground = 0x0E1632;
constexpr std::uint32_t kMenuBackground = 0x032463;
constexpr std::uint32_t kSeparator = 0x405985;

class StatusBarE2E : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        ASSERT_TRUE(SetFixedStationClock());
        app_ = std::make_unique<RunningStation>(
            std::vector<std::string>{"0"}, std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}},
            root_.path("/usr/app"));
        ASSERT_TRUE(app_->waitForOutput("station ready", 10s)) << app_->output();
        // The start page and the bar have drawn.
        EXPECT_EQ(ShotWhen(StartPageShown).at(146, 430), kSeparator) << "the separator after the date";
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(10s), 0) << app_->output();
    }
    Screenshot Shot() { return TakeScreenshot(*app_, root_.path("sim/screen.png")); }
    // Takes screenshots until `want` holds for one (the GUI answers taps in its own time).
    template <class Want>
    Screenshot ShotWhen(Want want) {
        Screenshot shot;
        for (int i = 0; i < 50; ++i) {
            shot = Shot();
            if (shot.width != 0 && want(shot)) break;
            std::this_thread::sleep_for(50ms);
        }
        return shot;
    }
    // The start page has drawn its panel.
    static bool StartPageShown(const Screenshot& s) { return s.at(10, 50) == 0x3F455B; }
    static bool MenuAt(const Screenshot& s, int x, int y) { return s.at(x, y) == kMenuBackground; }
    // The desktop was told to open the window: the phone thread's answer, as the station prints it.
    bool Granted(std::uint32_t function, int pos, int wintype, int winid,
                 std::chrono::milliseconds wait = 3s) const {
        const auto packed = static_cast<std::uint32_t>(pos) << 24 |
                            static_cast<std::uint32_t>(wintype) << 16 |
                            static_cast<std::uint32_t>(winid) << 8;
        return app_->waitForOutput(
            "[desktop] msg=4059 wParam=" + std::to_string(function) + " lParam=" + std::to_string(packed),
            wait);
    }
    // Taps the date icon until its menu is granted: the boot screen keeps the pointer for up to a
    // second after the station is ready, and nothing on the screen tells when it let go.
    bool OpenDateMenu() const {
        for (int i = 0; i < 5; ++i) {
            if (!TapScreenPoint(root_, 50, 450)) return false;
            if (Granted(WINFUNC_STPOPMENU, 0, TYPE_POPMENU, IDW_STPOPMENU, 1s)) return true;
        }
        return false;
    }

    TempRoot root_;
    std::unique_ptr<RunningStation> app_;
};

TEST_F(StatusBarE2E, TheDateMenuOpensAboveItsIconAndItsRowRequestsTheTimePage) {
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    const Screenshot shot = ShotWhen([](const Screenshot& s) { return MenuAt(s, 5, 400); });
    ASSERT_EQ(shot.width, 800);
    EXPECT_TRUE(MenuAt(shot, 5, 359)) << "one row: from y 358";
    EXPECT_NE(shot.at(5, 356), kMenuBackground);
    EXPECT_EQ(shot.at(253, 400), kMenuBackground);
    EXPECT_NE(shot.at(255, 400), kMenuBackground);
    EXPECT_EQ(shot.at(400, 425), kPageBackground) << "the bar's background";
    std::vector<std::uint32_t> lower(shot.pixels.begin() + 300 * 800, shot.pixels.end());
    guitest::ExpectPicture(std::string(STATUSBAR_E2E_REF_DIR) + "/date_menu_vallorn", lower, 800, 180, 8,
                           400);

    ASSERT_TRUE(TapScreenPoint(root_, 100, 390));
    EXPECT_TRUE(Granted(WINFUNC_TIMESETTING, 0, TYPE_FUNCWIN, IDW_TIMESETTING)) << app_->output();
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }), 5, 400));
}

TEST_F(StatusBarE2E, ATapOutsideClosesTheMenu) {
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    ASSERT_TRUE(MenuAt(ShotWhen([](const Screenshot& s) { return MenuAt(s, 5, 400); }), 5, 400));
    ASSERT_TRUE(TapScreenPoint(root_, 600, 200));
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }), 5, 400));
}

TEST_F(StatusBarE2E, ACardPutInTheSlotShowsTheCardIcon) {
    auto cardIcon = [](const Screenshot& s) {
        for (int y = 425; y < 475; ++y)
            for (int x = 625; x < 670; ++x)
                if (s.at(x, y) != kPageBackground) return true;
        return false;
    };
    ASSERT_FALSE(cardIcon(Shot()));
    std::filesystem::create_directories(root_.path("sim/sdcard"));
    root_.write("/dev/mmcblk0", "");
    root_.write("/dev/mmcblk0p1", "");
    EXPECT_TRUE(cardIcon(ShotWhen(cardIcon))) << app_->output();
}

}  // namespace

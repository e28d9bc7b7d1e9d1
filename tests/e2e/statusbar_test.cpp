// The status bar of the running station, driven through the touch and key FIFOs, the card slot
// and the unit's clock only: its menus open, run their rows and close, the cleaning lock holds
// the screen, the screen darkens when left alone, and what it shows on a fixed clock.
#include "statusbar.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "board_trace.h"
#include "gui_picture.h"
#include "gui_touch_panel.h"
#include "input_events.h"
#include "main.h"
#include "newwin.h"
#include "running_station.h"
#include "screenshot.h"
#include "self_closing.h"
#include "sim_bus.h"
#include "sim_chip.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "winlist.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kPageBackground = 0x0E1632;
constexpr std::uint32_t kMenuBackground = 0x032463;
constexpr std::uint32_t kSeparator = 0x405985;
constexpr int kUnlockOrder = 13;

class StatusBarE2E : public testing::Test {
protected:
    void SetUp() override {
        PrepareRoot();
        UsePrivatePorts();
        SetSystemProtocol(0);
        bus_ = std::make_unique<SimBus>(false);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
        ASSERT_TRUE(SetFixedStationClock());
        app_ = std::make_unique<RunningStation>(
            std::vector<std::string>{"0"}, std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}},
            root_.path("/usr/app"));
        ASSERT_TRUE(WaitStationReady(*app_)) << app_->output();
        // The start page and the bar have drawn.
        EXPECT_EQ(ShotWhen(StartPageShown).at(146, 430), kSeparator) << "the separator after the date";
    }
    void TearDown() override {
        app_->signal(SIGTERM);
        EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    }
    virtual void PrepareRoot() {}
    Screenshot Shot() { return TakeScreenshot(*app_, root_.path("sim/screen.png")); }
    // Takes screenshots until `want` holds for one (the GUI answers taps in its own time) or
    // `within` has passed; the last one taken.
    template <class Want>
    Screenshot ShotWhen(Want want, std::chrono::milliseconds within = kAnswerTimeout) {
        return TakeScreenshotWhen(*app_, root_.path("sim/screen.png"), want, within);
    }
    // The start page has drawn its panel.
    static bool StartPageShown(const Screenshot& s) { return s.at(10, 50) == 0x3F455B; }
    static bool CardIconShown(const Screenshot& s) {
        for (int y = 425; y < 475; ++y)
            for (int x = 625; x < 670; ++x)
                if (s.at(x, y) != kPageBackground) return true;
        return false;
    }
    static bool MenuAt(const Screenshot& s, int x, int y) { return s.at(x, y) == kMenuBackground; }
    // The desktop was told to open the window: the phone thread's answer, as the station prints it.
    static std::string GrantLine(std::uint32_t function, int pos, int wintype, int winid) {
        const auto packed = static_cast<std::uint32_t>(pos) << 24 |
                            static_cast<std::uint32_t>(wintype) << 16 |
                            static_cast<std::uint32_t>(winid) << 8;
        return "[desktop] msg=4059 wParam=" + std::to_string(function) + " lParam=" + std::to_string(packed);
    }
    // Granted since the station's output had `from` characters.
    bool Granted(std::uint32_t function, int pos, int wintype, int winid,
                 std::chrono::milliseconds wait = kAnswerTimeout, std::size_t from = 0) const {
        return app_->waitForOutput(GrantLine(function, pos, wintype, winid), wait, from);
    }
    bool Printed(const std::string& text) const { return app_->output().find(text) != std::string::npos; }
    // Taps an icon of the bar once the boot screen has let go of the pointer; whether its window
    // is granted.
    bool TapBarIcon(int x, std::uint32_t function, int pos, int wintype, int winid) const {
        if (!app_->waitForOutput(kBootScreenClosed, kAnswerTimeout)) return false;
        const std::size_t mark = app_->output().size();
        return TapScreenPoint(root_, x, 450) && Granted(function, pos, wintype, winid, kAnswerTimeout, mark);
    }
    bool OpenDateMenu() const { return TapBarIcon(50, WINFUNC_STPOPMENU, 0, TYPE_POPMENU, IDW_STPOPMENU); }
    // Whether the station sent the order on the bus.
    static bool SentOrder(const std::vector<SimBus::Frame>& frames, int order) {
        return std::any_of(frames.begin(), frames.end(), [order](const SimBus::Frame& f) {
            CALL_MSG_S m{};
            return !f.isAck() && AnalyseBusFrame(f.bytes.data(), &m) != nullptr && m.order == order;
        });
    }

    TempRoot root_;
    std::unique_ptr<SimBus> bus_;
    std::unique_ptr<RunningStation> app_;
};

// The menu closes itself 5 s after it opens, which a loaded station may take to draw it, or the
// test to shoot and tap it: it is opened again until it was drawn whole and its row tapped while
// it showed.
TEST_F(StatusBarE2E, TheDateMenuOpensAboveItsIconAndItsRowRequestsTheTimePage) {
    const std::string ref = std::string(STATUSBAR_E2E_REF_DIR) + "/date_menu_vallorn";
    constexpr int kLowerTop = 300, kMaxOff = 400;
    const auto lower = [](const Screenshot& s) {
        return std::vector<std::uint32_t>(s.pixels.begin() + kLowerTop * 800, s.pixels.end());
    };
    const auto drawn = [&](const Screenshot& s) {
        return s.width == 800 && guitest::LooksLike(ref, lower(s), 800, 480 - kLowerTop, 8, kMaxOff);
    };
    Screenshot shot;
    const auto shootAndChoose = [&] {
        bool seen = false;
        shot = ShotWhen([&](const Screenshot& s) {
            seen = seen || MenuAt(s, 5, 400);
            return drawn(s) || (seen && !MenuAt(s, 5, 400));
        });
        if (!drawn(shot)) return false;  // closed before it was drawn whole
        const std::size_t mark = app_->output().size();
        return TapScreenPoint(root_, 100, 390) &&
               Granted(WINFUNC_TIMESETTING, 0, TYPE_FUNCWIN, IDW_TIMESETTING, kAnswerTimeout, mark);
    };
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    EXPECT_TRUE(UsedWhileShown(3, shootAndChoose, [&] { return OpenDateMenu(); })) << app_->output();
    ASSERT_EQ(shot.width, 800);
    EXPECT_TRUE(MenuAt(shot, 5, 359)) << "one row: from y 358";
    EXPECT_NE(shot.at(5, 356), kMenuBackground);
    EXPECT_EQ(shot.at(253, 400), kMenuBackground);
    EXPECT_NE(shot.at(255, 400), kMenuBackground);
    EXPECT_EQ(shot.at(400, 425), kPageBackground) << "the bar's background";
    guitest::ExpectPicture(ref, lower(shot), 800, 480 - kLowerTop, 8, kMaxOff);
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }), 5, 400));
}

TEST_F(StatusBarE2E, ATapOutsideClosesTheMenu) {
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    ASSERT_TRUE(MenuAt(ShotWhen([](const Screenshot& s) { return MenuAt(s, 5, 400); }), 5, 400));
    ASSERT_TRUE(TapScreenPoint(root_, 600, 200));
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }), 5, 400));
}

TEST_F(StatusBarE2E, AMenuLeftUntouchedClosesByItself) {
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    ASSERT_TRUE(MenuAt(ShotWhen([](const Screenshot& s) { return MenuAt(s, 5, 400); }), 5, 400));
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }, 10s), 5, 400));
    EXPECT_FALSE(Printed(GrantLine(WINFUNC_TIMESETTING, 0, TYPE_FUNCWIN, IDW_TIMESETTING))) << app_->output();
}

// The panel reports the release where the press began, so a finger that slides off the pressed
// row still chooses it; only a press that chose no row closes the menu without a page.
TEST_F(StatusBarE2E, ARowPressedAndSlidOffStillOpensItsPage) {
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    ASSERT_TRUE(MenuAt(ShotWhen([](const Screenshot& s) { return MenuAt(s, 5, 400); }), 5, 400));
    ASSERT_TRUE(TouchDown(root_, 100, 390));
    ASSERT_TRUE(TouchMove(root_, 600, 200));
    ASSERT_TRUE(TouchUp(root_));
    EXPECT_TRUE(Granted(WINFUNC_TIMESETTING, 0, TYPE_FUNCWIN, IDW_TIMESETTING)) << app_->output();
    EXPECT_FALSE(MenuAt(ShotWhen([](const Screenshot& s) { return !MenuAt(s, 5, 400); }), 5, 400));
}

// The lock stands over the page counting down from a minute; the bar and every key but unlock
// do nothing, and unlock only ends the lock: the door opens on the next press.
TEST_F(StatusBarE2E, TheCleaningIconLocksTheScreenUntilTheUnlockKey) {
    constexpr int kBoxLeft = 177, kBoxTop = 27, kBoxW = 446, kBoxH = 244;
    const RECT countdown = {300, 128, 500, 178};  // the count's area, wider than its digits
    auto locked = [](const Screenshot& s) {
        const std::uint32_t band = s.at(400, 30);  // the lock's green title band
        return (band >> 16) < 0xC0 && ((band >> 8) & 0xFF) > 0xC0 && (band & 0xFF) < 0x40;
    };
    auto area = [](const Screenshot& s, RECT r) {
        std::vector<std::uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) px.push_back(s.at(x, y));
        return px;
    };
    ASSERT_TRUE(TapBarIcon(770, WINFUNC_CLEANSCREEN, ST_ICON_CLEAN, TYPE_FUNCWIN, IDW_POPWIN_CLEANSCREEN))
        << app_->output();
    // The first picture of the lock drawn whole, the same in two screenshots running (a busy
    // station may be caught with the title band painted and the rest not yet). Its count left out:
    // a loaded station's shots may lie further apart than its steps, so that it moves on between
    // any two of them.
    const RECT box{kBoxLeft, kBoxTop, kBoxLeft + kBoxW, kBoxTop + kBoxH};
    const auto still = [&](const Screenshot& s) {
        std::vector<std::uint32_t> px = area(s, box);
        for (int y = countdown.top; y < countdown.bottom; ++y)
            std::fill_n(px.begin() + (y - kBoxTop) * kBoxW + (countdown.left - kBoxLeft),
                        countdown.right - countdown.left, 0);
        return px;
    };
    std::vector<std::uint32_t> previous;
    const Screenshot first = ShotWhen([&](const Screenshot& s) {
        if (!locked(s)) return false;
        std::vector<std::uint32_t> now = still(s);
        return std::exchange(previous, std::move(now)) == still(s);
    });
    ASSERT_TRUE(locked(first)) << app_->output();
    guitest::ExpectPicture(std::string(STATUSBAR_E2E_REF_DIR) + "/cleaning_lock", still(first), kBoxW, kBoxH,
                           8, 60);
    const Screenshot later =
        ShotWhen([&](const Screenshot& s) { return area(s, countdown) != area(first, countdown); });
    EXPECT_TRUE(locked(later));
    EXPECT_NE(area(later, countdown), area(first, countdown)) << "the count runs";
    const auto rim = [&](const Screenshot& s) {
        std::vector<std::uint32_t> px;
        for (int x = countdown.left; x < countdown.right; ++x) {
            px.push_back(s.at(x, countdown.top));
            px.push_back(s.at(x, countdown.bottom - 1));
        }
        for (int y = countdown.top; y < countdown.bottom; ++y) {
            px.push_back(s.at(countdown.left, y));
            px.push_back(s.at(countdown.right - 1, y));
        }
        return px;
    };
    EXPECT_EQ(rim(later), rim(first)) << "the box's own picture around the digits";

    // Neither the date icon nor the talk key does anything while the lock stands.
    ASSERT_TRUE(TapScreenPoint(root_, 50, 450));
    // The keys reach the window's thread ahead of queued pen events; the lock's count, though,
    // steps on a timer, which the thread takes only after them: two steps on, the tap is handled.
    Screenshot seen = later;
    for (int step = 0; step < 2; ++step) {
        seen = ShotWhen([&](const Screenshot& s) { return area(s, countdown) != area(seen, countdown); });
        ASSERT_TRUE(locked(seen)) << app_->output();
    }
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_TALK));
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    EXPECT_FALSE(locked(ShotWhen([&](const Screenshot& s) { return !locked(s); }))) << app_->output();
    // Once the lock is gone the date icon answers again.
    EXPECT_FALSE(Printed(GrantLine(WINFUNC_STPOPMENU, 0, TYPE_POPMENU, IDW_STPOPMENU))) << app_->output();
    ASSERT_TRUE(OpenDateMenu()) << app_->output();
    EXPECT_FALSE(Printed("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_MANUALCALL) + " "))
        << app_->output();

    // The unlock key that ended the lock opened no door; the next press does.
    std::this_thread::sleep_for(600ms);  // a door order would have gone out; past the keys' repeat filter
    EXPECT_FALSE(SentOrder(bus_->dataFrames(), kUnlockOrder)) << app_->output();
    ASSERT_TRUE(PressStationKey(root_, STATION_KEY_UNLOCK));
    EXPECT_TRUE(
        bus_->waitFor([](const auto& frames) { return SentOrder(frames, kUnlockOrder); }, kAnswerTimeout))
        << app_->output();
}

TEST_F(StatusBarE2E, ACardPutInTheSlotShowsTheCardIcon) {
    ASSERT_FALSE(CardIconShown(Shot()));
    std::filesystem::create_directories(root_.path("sim/sdcard"));
    root_.write("/dev/mmcblk0", "");
    root_.write("/dev/mmcblk0p1", "");
    EXPECT_TRUE(CardIconShown(ShotWhen(CardIconShown))) << app_->output();
}

// A touch calibration stored on the unit: the panel read mirrored, so that the point the factory
// calibration puts on the date icon lands on the cleaning icon at the other end of the bar. A file
// with any value outside the panel's range is ignored as a whole.
class StoredCalibration : public StatusBarE2E, public testing::WithParamInterface<bool> {
protected:
    bool valid() const { return GetParam(); }
    void PrepareRoot() override {
        root_.write("/usr/app/ts_param",
                    std::string("[param]\nx0=285\ny0=3699\nx1=276\ny1=1215\nx2=3845\ny2=1192\n") +
                        "x3=3849\ny3=3663\nx4=2039\ny4=" + (valid() ? "2434" : "4096") + "\n");
    }
};

// The finger touches the panel where the factory calibration puts the date icon (x 50).
TEST_P(StoredCalibration, TakesEffectOnlyWhenEveryValueIsInRange) {
    ASSERT_TRUE(app_->waitForOutput(kBootScreenClosed, kAnswerTimeout)) << app_->output();
    const gui::TouchPanel factoryPanel("");
    auto reports = factoryPanel.Down({50, 450});
    const auto up = gui::TouchPanel::Up();
    reports.insert(reports.end(), up.begin(), up.end());
    ASSERT_TRUE(WriteInputEvents(root_.path("/dev/input/event0"), reports));
    EXPECT_TRUE(valid() ? Granted(WINFUNC_CLEANSCREEN, ST_ICON_CLEAN, TYPE_FUNCWIN, IDW_POPWIN_CLEANSCREEN)
                        : Granted(WINFUNC_STPOPMENU, 0, TYPE_POPMENU, IDW_STPOPMENU))
        << app_->output();
}

INSTANTIATE_TEST_SUITE_P(Files, StoredCalibration, testing::Bool(),
                         [](const auto& info) { return info.param ? "InRange" : "OneValueOutOfRange"; });

// The station left alone with the saver switched off, its clock moved on a few seconds at a time:
// the soft clock hands the desktop every second it skipped, so the idle seconds pass quickly.
class IdleStation : public StatusBarE2E {
protected:
    void PrepareRoot() override { root_.write("/usr/app/system.cfg", "[screensaver]\nswitch=0\n"); }
    static bool Lit() { return SimChipValue("misc_control", "lcd_power_2") == 1; }
    // Lets the idle time run fast until the screen is dark; false when it stays lit.
    static bool IdleUntilDark() {
        return AdvanceStationClockUntil([] { return !Lit(); }, 160);
    }
};

TEST_F(IdleStation, TheDarkScreenClosesWhatIsOpenAndItsFirstTapOnlyWakesIt) {
    const Screenshot page = Shot();
    auto notice = [&](const Screenshot& s) { return s.at(400, 30) != page.at(400, 30); };
    // A card put in and taken out again: the station says so in a notice that stays 30 s.
    std::filesystem::create_directories(root_.path("sim/sdcard"));
    root_.write("/dev/mmcblk0", "");
    root_.write("/dev/mmcblk0p1", "");
    ASSERT_TRUE(CardIconShown(ShotWhen(CardIconShown))) << app_->output();
    std::filesystem::remove(root_.path("/dev/mmcblk0p1"));
    std::filesystem::remove(root_.path("/dev/mmcblk0"));
    ASSERT_TRUE(notice(ShotWhen(notice))) << app_->output();

    ASSERT_TRUE(IdleUntilDark()) << app_->output();

    // The dark panel shows nothing; once lit again, the notice is gone.
    ASSERT_TRUE(TapScreenPoint(root_, 50, 450));
    EXPECT_TRUE(WaitChipValue("misc_control", "lcd_power_2", 1, kAnswerTimeout)) << app_->output();
    EXPECT_FALSE(notice(ShotWhen([&](const Screenshot& s) { return !notice(s); }))) << "closed at dark";
    EXPECT_FALSE(Granted(WINFUNC_STPOPMENU, 0, TYPE_POPMENU, IDW_STPOPMENU, 1s))
        << "the tap that woke the screen opened nothing";
    EXPECT_TRUE(OpenDateMenu()) << app_->output();
}

}  // namespace

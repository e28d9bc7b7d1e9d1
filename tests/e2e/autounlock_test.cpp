// The AUTO UNLOCK page end to end: the unit clock set to Monday 2024-07-01 before the station
// starts, the page opened from the settings menu with the settings key, worked with taps, and a
// door call on the bus opened by the station itself while a window is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "newwin.h"
#include "pf_clock.h"
#include "readme_text.h"
#include "station_on_bus.h"

namespace autounlocke2e {

using namespace std::chrono_literals;
using callwintest::StationOnBus;

constexpr std::time_t kMonday1000 = 1719828000;  // Monday 2024-07-01 10:00:00 UTC
constexpr std::time_t kHour = 3600;
constexpr int kDoorOpenVallorn = 13, kDoorOpenKeltix = 14;
// The file a fresh start writes: 09:00 to 17:00 once, the second period zero, the first enabled.
const std::string kFreshCfg(
    "\x09\x00\x00\x00\x11\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x01\x00\x00\x00",
    28);

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class AutoUnlockPage : public StationOnBus {
protected:
    explicit AutoUnlockPage(bool keltix, std::time_t clock = kMonday1000)
        : StationOnBus(keltix), clock_(clock) {}
    void SetUp() override {
        ASSERT_EQ(PF_SetTime(clock_), 0);
        StationOnBus::SetUp();
    }
    // The menu's "Auto Unlock" row, on its first page under Vallorn and its second under Keltix.
    void OpenPage() {
        OpenSettings();
        if (keltix()) {
            Tap(567, 392);  // the scroll bar's page down
            Tap(300, 82 + 64 * 3 + 32);
        } else {
            Tap(300, 82 + 64 * 1 + 32);
        }
        Tap(698, 372);  // Adjust…
    }
    // The switch on, Time 1 every day, OK.
    void SaveDaily() {
        Tap(40, 71);
        Tap(190, 300);
        Tap(190, 180);
        Tap(698, 372);
    }
    std::string Cfg() const { return root_.read("/usr/app/autounlock.cfg"); }
    // Whether system.cfg holds the key's line in its section.
    bool Stored(const std::string& section, const std::string& line) const {
        return root_.read("/usr/app/system.cfg").find("[" + section + "]\n" + line) != std::string::npos;
    }
    std::string RefDir() const { return std::string(AUTOUNLOCK_REF_DIR) + "/"; }

    const std::time_t clock_;
};

class AutoUnlockVallorn : public AutoUnlockPage {
protected:
    AutoUnlockVallorn() : AutoUnlockPage(false) {}
};

TEST_F(AutoUnlockVallorn, ASavedWindowOpensTheDoorForARing) {
    OpenPage();
    ShotLike(RefDir() + "autounlock_page_vallorn", Page, kPageHeight, 600);
    EXPECT_EQ(Cfg(), kFreshCfg);
    Tap(40, 71);    // the switch: the periods can be changed now
    Tap(130, 371);  // unticking Time 1, the only period ticked, ticks it again
    Tap(190, 300);  // Time 1's repeat opens upwards ...
    Tap(190, 180);  // ... "Everyday"
    Tap(698, 372);  // OK
    std::string want = kFreshCfg;
    want[8] = 1;
    // Each file as the station comes to save it.
    EXPECT_TRUE(WaitUntil([&] { return Cfg() == want; })) << testing::PrintToString(Cfg());
    EXPECT_TRUE(WaitUntil([&] { return root_.read("/usr/app/autounlock_time_list.dat").size() == 618u; }));
    EXPECT_TRUE(WaitUntil([&] { return Stored("AutoDoorUnlock", "switch=1"); }))
        << root_.read("/usr/app/system.cfg");
    EXPECT_TRUE(WaitUntil([&] { return Stored("AutosnapSetting", "switch=0"); }));
    // Without a channel of type 32 the command finds none, as the boot screen's close did.
    EXPECT_EQ(Occurrences(app_->output(), "--ERROR: ChannelNumber=-1 is invalid!"), 2u);
    EXPECT_TRUE(app_->home().writes().empty()) << testing::PrintToString(app_->home().writes());
    const auto rung = std::chrono::steady_clock::now();
    Ring();
    ASSERT_TRUE(WaitOrder(kDoorOpenVallorn, 1, 10s)) << app_->output();
    EXPECT_GE(std::chrono::steady_clock::now() - rung, 4s);
}

TEST_F(AutoUnlockVallorn, NoPeriodTickedIsRefusedAndNothingSaved) {
    std::string none = kFreshCfg;
    none[24] = 0;
    root_.write("/usr/app/autounlock.cfg", none);
    OpenPage();
    Tap(40, 71);    // the switch
    Tap(698, 372);  // OK
    ASSERT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_POPWIN_TIMEERROR) + " "))
        << app_->output();
    ShotLike(RefDir() + "autounlock_no_period", Page, kPageHeight, 600);
    EXPECT_EQ(Cfg(), none);
    EXPECT_EQ(root_.read("/usr/app/autounlock_time_list.dat"), "");
    EXPECT_FALSE(Stored("AutoDoorUnlock", "switch=1"));
}

TEST_F(AutoUnlockVallorn, ASlaveStationOnlyShowsTheNotice) {
    bus_->send(
        SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 0x01, 0x11}));
    ASSERT_TRUE(Said("g_strLocalInfo.IsSlaveFlag=1")) << app_->output();
    OpenPage();
    ShotLike(RefDir() + "autounlock_slave", Page, kPageHeight, 600);
    Tap(698, 372);  // OK closes the page, changing nothing
    EXPECT_EQ(Cfg(), kFreshCfg);
    EXPECT_EQ(root_.read("/usr/app/autounlock_time_list.dat"), "");
    EXPECT_FALSE(Stored("AutoDoorUnlock", "switch=1"));
}

class AutoUnlockEvening : public AutoUnlockPage {
protected:
    AutoUnlockEvening() : AutoUnlockPage(false, kMonday1000 + 8 * kHour) {}
};

TEST_F(AutoUnlockEvening, OutsideTheWindowARingIsNotOpened) {
    OpenPage();
    SaveDaily();
    ASSERT_TRUE(WaitUntil([&] { return Cfg().size() > 8 && Cfg()[8] == 1; }))
        << testing::PrintToString(Cfg());
    Ring();
    std::this_thread::sleep_for(7s);  // checking that nothing comes
    EXPECT_EQ(Count(kDoorOpenVallorn), 0);
}

class AutoUnlockKeltix : public AutoUnlockPage {
protected:
    AutoUnlockKeltix() : AutoUnlockPage(true) {}
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[CallTransfer]\nstatus=1\n[AbsenceSetting]\nswitch=1\n");
        AutoUnlockPage::SetUp();
    }
};

TEST_F(AutoUnlockKeltix, SwitchingOnEndsLeaveHomeAndOpensTheDoorForARing) {
    OpenPage();
    Tap(40, 71);  // the switch: the notice names what it ends
    ShotLike(RefDir() + "autounlock_on_keltix", Page, kPageHeight, 600);
    Tap(698, 372);  // OK: Time 1, once, 09:00 to 17:00, open now
    // Each file as the station comes to save it.
    EXPECT_TRUE(WaitUntil([&] { return Stored("AutoDoorUnlock", "switch=1"); }))
        << root_.read("/usr/app/system.cfg");
    EXPECT_TRUE(WaitUntil([&] { return Stored("CallTransfer", "status=0"); }));
    EXPECT_TRUE(WaitUntil([&] { return Stored("AbsenceSetting", "switch=0"); }));
    EXPECT_TRUE(
        WaitUntil([&] { return root_.read("/usr/app/autounlock_time_list.dat").size() == 2u + 44u; }));
    // While it runs, the status bar's unlock icon and its menu's row open the page again, at the
    // points the table of pages gives; the settings menu closed first.
    Tap(698, 296);
    const Readme pages("docs/pages.md");
    const std::string icon = "or the unlock icon (";
    for (const auto& [nth, window] : {std::pair{0, WINFUNC_STPOPMENU}, {1, WINFUNC_AUTOUNLOCK}}) {
        const auto [x, y] = pages.Tap(icon, nth);
        Tap(x, y);
        EXPECT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(window) + " ")) << app_->output();
    }
    Ring();
    ASSERT_TRUE(WaitOrder(kDoorOpenKeltix, 1, 10s)) << app_->output();
}

// A station whose home-automation module downloaded a door channel of device type 32 (channel 5).
class AutoUnlockMirrored : public AutoUnlockPage {
protected:
    static constexpr std::uint8_t kChannel = 5;
    // At 16:55, so that the switch goes on inside the window however slowly a loaded machine
    // starts the station; the clock is then moved close to the window's end.
    AutoUnlockMirrored() : AutoUnlockPage(false, kMonday1000 + 6 * kHour + 55 * 60) {}
    static constexpr std::time_t kNearTheEnd = kMonday1000 + 6 * kHour + 59 * 60 + 40;
    void SetUp() override {
        AutoUnlockPage::SetUp();
        // The boot screen's close switches the door channel off: the desktop acts on it before
        // the channel is downloaded (it finds none), so that the page's writes are the only ones.
        ASSERT_TRUE(Said("--ERROR: ChannelNumber=-1 is invalid!")) << app_->output();
        SimHomeModule& home = app_->home();
        SimHomeModule::Package door;
        door.channel = kChannel;
        door.idField = 0x0478;
        door.type = 32;
        door.name = "Door";
        home.send(SimHomeModule::ClearFrame());
        home.send(SimHomeModule::ConfigFrame(door.bytes(), 1));
        home.send(SimHomeModule::RunFrame(1, 2));
        ASSERT_TRUE(Said("[desktop] msg=9063 wParam=2 lParam=0")) << app_->output();
    }
    // Until the station has sent that many write commands to the module.
    bool WaitWrites(std::size_t n) const {
        return app_->home().waitFor(
            [&](const auto& frames, const auto&) {
                return static_cast<std::size_t>(
                           std::count_if(frames.begin(), frames.end(), [](const auto& f) {
                               return SimHomeModule::WriteOf(f.bytes).has_value() &&
                                      SimHomeModule::FirstAttempt(f);
                           })) >= n;
            },
            kAnswerTimeout);
    }
};

TEST_F(AutoUnlockMirrored, TheSwitchIsMirroredAndAOnceOnlyWindowEndsItself) {
    OpenPage();
    EXPECT_TRUE(app_->home().writes().empty());
    Tap(40, 71);    // the switch; Time 1 stays once only, 09:00 to 17:00
    Tap(698, 372);  // OK, before 17:00
    ASSERT_TRUE(WaitWrites(1)) << app_->output();
    EXPECT_EQ(app_->home().writes().back(), (SimHomeModule::Write{kChannel, 0x81, {0x01}}));
    // At 17:00 the window ends, and with it auto unlock.
    if (PF_Time() < kNearTheEnd) {
        ASSERT_EQ(PF_SetTime(kNearTheEnd), 0);
    }
    ASSERT_TRUE(AdvanceStationClockUntil([&] { return app_->home().writes().size() == 2; }, 240))
        << app_->output();
    EXPECT_EQ(app_->home().writes().back(), (SimHomeModule::Write{kChannel, 0x81, {0x00}}));
    EXPECT_TRUE(Stored("AutoDoorUnlock", "switch=0")) << root_.read("/usr/app/system.cfg");
    Ring();
    std::this_thread::sleep_for(7s);  // checking that nothing comes
    EXPECT_EQ(Count(kDoorOpenVallorn), 0);
}

}  // namespace autounlocke2e

// The settings menu end to end: the settings key and taps on the touch device open the menu, its
// rows and pages; the date and time page sets the unit's clock; the language page previews and
// keeps a language; a card package starts the updater, which speaks the station's language; the
// factory reset restores the station.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "draw_check.h"
#include "gui_picture.h"
#include "langtext.h"
#include "newwin.h"
#include "pf_clock.h"
#include "pf_shell.h"
#include "station_on_bus.h"
#include "wait_bound.h"

namespace {

using callwintest::StationOnBus;
using namespace std::chrono_literals;

constexpr int kAdjustX = 698, kAdjustY = 372, kBackY = 297, kResetY = 72;
constexpr int kBoxYesX = 424, kBoxButtonY = 251;  // the right-hand button of a box

std::string Ref(const std::string& name) {
    return std::string(SETTINGS_MENU_REF_DIR) + "/" + name;
}

class SettingsMenuOnBus : public StationOnBus {
protected:
    // What the desktop traces when it runs the menu.
    const std::string kMenuGranted = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
    explicit SettingsMenuOnBus(bool keltix) : StationOnBus(keltix) {}
    // The settings key until the desktop runs the menu (the first press may only wake the screen).
    void OpenMenu() {
        for (int i = 0; i < 3 && !app_->waitForOutput(kMenuGranted, 500ms); ++i) Key(STATION_KEY_SETTINGS);
        ASSERT_TRUE(Said(kMenuGranted)) << app_->output();
        std::this_thread::sleep_for(300ms);
    }
    // The visible row chosen, then "Adjust…".
    void OpenRow(int visibleRow) {
        Tap(300, 82 + 64 * visibleRow + 32);
        Tap(kAdjustX, kAdjustY);
    }
    void ExpectScreen(const std::string& name) { ShotLike(Ref(name), Page, kPageHeight, 900); }
    static std::vector<std::uint32_t> WholeScreen(const Screenshot& shot) { return shot.pixels; }
};

class VallornMenu : public SettingsMenuOnBus {
protected:
    VallornMenu() : SettingsMenuOnBus(false) {}
};

TEST_F(VallornMenu, TheMenuListsItsRowsAndTheDateRowSetsTheClock) {
    ASSERT_TRUE(SetFixedStationClock());
    OpenMenu();
    ExpectScreen("settings_menu_vallorn");
    // Read before the page opens: the page keeps the second it opened at, so that the hour it
    // adds lands no earlier than an hour after this.
    const std::time_t before = PF_Time();
    OpenRow(3);  // "Date and Time"
    ExpectScreen("date_time_vallorn");
    Tap(167, 192);            // the time's up button: the hour, the field chosen first
    Tap(kAdjustX, kAdjustY);  // OK
    // Until the station has set the clock, which it may do well after the tap on a loaded machine.
    ASSERT_TRUE(WaitUntil([&] { return PF_Time() - before > 1800; })) << app_->output();
    const long moved = static_cast<long>(PF_Time() - before);
    EXPECT_GE(moved, 3600);
    EXPECT_LT(moved, 3660);
}

// The key acts when it is pressed, a page open over the menu or not: both close at once, and
// nothing of them is left to close later over the start page the resident uses by then.
TEST_F(VallornMenu, TheSettingsKeyClosesTheMenuWithItsOpenPageAtOnce) {
    ASSERT_TRUE(SetFixedStationClock());  // the start page's status bar as in its reference
    OpenMenu();
    OpenRow(2);  // "Display Settings"
    ExpectScreen("display_settings_page_nocard");
    Key(STATION_KEY_SETTINGS);
    ShotLike(Ref("start_page_vallorn"), WholeScreen, 480, 900);
    const std::size_t mark = app_->output().size();
    Key(STATION_KEY_SETTINGS);  // finds the menu closed, and opens it anew
    ASSERT_TRUE(app_->waitForOutput(kMenuGranted, kAnswerTimeout, mark)) << app_->output();
    ExpectScreen("settings_menu_vallorn");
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

TEST_F(VallornMenu, AnApplicationPackageOnTheCardStartsTheUpdaterWithItsNameAsOneWord) {
    // A stand-in updater in place of the link to the real one: it records its arguments.
    const std::string updater = root_.path("/usr/app/VallornIndoor_update");
    std::filesystem::remove(updater);
    std::ofstream(updater)
        << "#!/bin/sh\nfor word; do printf '%s\\n' \"$word\"; done >\"$VALLORN_ROOT/sim/updater_args\"\n";
    chmod(updater.c_str(), 0755);
    const std::string package = "RDW52 a;$(touch x)_V1.56_TIDM365_update.img";
    root_.write("sim/sdcard/" + package, "package");
    for (const char* node : {"/dev/mmcblk0", "/dev/mmcblk0p1"}) root_.write(node, "");
    const auto until = DeadlineAfter(kAnswerTimeout);
    while (!std::filesystem::exists(root_.path("/vfat/" + package)) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    OpenMenu();
    Tap(567, 392);               // page down
    Tap(300, 82 + 64 * 4 + 32);  // "Firmware Update", no longer grey
    ExpectScreen("settings_menu_update_ready_vallorn");
    Tap(kAdjustX, kAdjustY);  // "Updating"
    Tap(kBoxYesX, kBoxButtonY);
    ASSERT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    const auto recorded = DeadlineAfter(kAnswerTimeout);
    while (root_.read("sim/updater_args").empty() && std::chrono::steady_clock::now() < recorded)
        std::this_thread::sleep_for(100ms);
    // The station's protocol after them: the updater reads the settings as the station does.
    EXPECT_EQ(root_.read("sim/updater_args"), root_.path("/vfat/" + package) + "\nV1.56\n0\n");
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/x"))) << "a name never becomes shell text";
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
    // Each tap once the station shows the page it is meant for: a loaded station may still be
    // on the one before when the finger comes.
    ExpectScreen("settings_menu_language_row_keltix");  // the menu again, its row still chosen
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), settings);
    OpenRow(2);
    ExpectScreen("language_keltix");
    Tap(300, 82 + 64 + 32);
    ExpectScreen("language_preview_keltix");
    Tap(kAdjustX, kAdjustY);  // OK
    EXPECT_TRUE(WaitUntil([&] {
        return root_.read("/usr/app/system.cfg").find("[LanguageSetting]\nswitch=1") != std::string::npos;
    })) << root_.read("/usr/app/system.cfg")
        << app_->output();
}

TEST_F(KeltixMenu, TheFactoryResetRestoresTheSettingsButTheEngineerSwitches) {
    root_.write("/usr/app/system.cfg",
                "[LanguageSetting]\nswitch=1\n[EngineerSettings]\nsurveillance=0\nautosnapshot=1\n"
                "manualsnapshot=0\nautounlock=1\ncopysnapshot=0\ndelhistory=0\neditcamera=1\n");
    root_.write("/usr/app/autounlock.cfg", "");
    RestartWithout("/usr/app/no-such-file");
    OpenMenu();
    Tap(kAdjustX, kResetY);  // "Reset Factory Default"
    Tap(kBoxYesX, kBoxButtonY);
    ASSERT_TRUE(WaitOrder(15, 2)) << app_->output();
    ExpectScreen("factory_reset_keltix");  // the language page greets with "Reset Default success!"
    const std::string settings = root_.read("/usr/app/system.cfg");
    for (const char* kept : {"surveillance=0", "autosnapshot=1", "manualsnapshot=0", "copysnapshot=0",
                             "delhistory=0", "editcamera=1"})
        EXPECT_NE(settings.find(kept), std::string::npos) << kept << "\n" << settings;
    EXPECT_NE(settings.find("[LanguageSetting]\nswitch=0"), std::string::npos) << settings;
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/autounlock.cfg")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/autounlock_time_list.dat")));
    const std::time_t now = PF_Time();
    std::tm tm{};
    gmtime_r(&now, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2013);
    EXPECT_EQ(tm.tm_yday, 0);
}

// The updater the station hands a card package to reads the settings as the station does: its
// window speaks the language chosen in the station's own list, whichever the protocol.
struct StationLanguage {
    bool keltix;
    int position;  // in the protocol's language list, as the settings keep it
    int slot;      // the language table it names
    const char* name;
};

void PrintTo(const StationLanguage& l, std::ostream* os) {
    *os << l.name;
}

class UpdaterOfTheStation : public SettingsMenuOnBus, public testing::WithParamInterface<StationLanguage> {
protected:
    static constexpr const char* kUpdater = "VallornIndoor_update";
    static constexpr int kTextCopying = 530, kTextUpdateTitle = 536;
    UpdaterOfTheStation() : SettingsMenuOnBus(GetParam().keltix) {
        env_["VALLORN_DRAW_CHECK"] =
            "1";  // the updater, started with the station's environment, tells its windows
    }
    void SetUp() override {
        root_.write("/usr/app/system.cfg",
                    "[LanguageSetting]\nswitch=" + std::to_string(GetParam().position) +
                        "\n[screensaver]\nscreensavertime=3\n");
        // The update script works until the test ends.
        root_.write("/etc/init.d/runtimeUpdate.sh",
                    "while [ ! -e \"$VALLORN_ROOT/tmp/update-go\" ]; do sleep 0.05; done\n");
        root_.write(
            std::string("sim/sdcard/") + (keltix() ? "KTV52" : "RDW52") + "_indoor_V1.56_TIDM365_update.img",
            "package");
        SettingsMenuOnBus::SetUp();
    }
    void TearDown() override {
        root_.write("/tmp/update-go", "");
        for (const pid_t updater : PF_ShellPrograms(kUpdater)) kill(updater, SIGKILL);
        SettingsMenuOnBus::TearDown();
    }
    // Whether the updater's window drew this text of the language: its title, or its text line.
    bool Drawn(int id) {
        std::size_t from = 0;
        const auto records = ReadDrawCheck(root_.path("sim/drawcheck.tsv"), from);
        const std::string text = GetTextIn(GetParam().slot, id);
        return std::any_of(records.texts.begin(), records.texts.end(), [&](const DrawnTextRecord& t) {
            return t.text == text && t.main == "0,0,800,480";
        });
    }
};

TEST_P(UpdaterOfTheStation, SpeaksTheLanguageChosenInTheStationsList) {
    InsertCard();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(root_.path("/vfat")); }));
    OpenMenu();
    for (int i = 0; i < (keltix() ? 2 : 1); ++i) Tap(567, 392);  // page down: the last rows
    Tap(300, 82 + 64 * 4 + 32);                                  // "Firmware Update", the last
    Tap(kAdjustX, kAdjustY);                                     // "Updating"
    Tap(kBoxYesX, kBoxButtonY);
    // Its arguments said on the output it shares with the station, it answers for its windows.
    ASSERT_TRUE(app_->waitForOutput("args = ", kStartStopTimeout)) << app_->output();
    const std::vector<pid_t> updaters = PF_ShellPrograms(kUpdater);
    ASSERT_EQ(updaters.size(), 1u);
    const std::string copying = GetTextIn(GetParam().slot, kTextCopying);
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] {
        for (const WindowRecord& w : TakeWindowTree(updaters.front(), root_.path("sim/windows.tsv")).windows)
            if (w.visible && w.name == "static#9290") shown = w.caption;
        return shown == copying;
    })) << "its text line: \""
        << shown << "\", not \"" << copying << "\"";
    EXPECT_TRUE(WaitUntil([&] { return Drawn(kTextUpdateTitle); }))
        << "no title \"" << GetTextIn(GetParam().slot, kTextUpdateTitle) << "\"";
    // The limits it read are its protocol's: under Keltix it leaves no file of Vallorn's behind.
    EXPECT_FALSE(keltix() && std::filesystem::exists(root_.path("/usr/app/sys_vorn.cfg")));
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdaterOfTheStation,
                         testing::Values(StationLanguage{true, 1, 7, "Keltix_nl"},
                                         StationLanguage{true, 2, 17, "Keltix_it"},
                                         StationLanguage{false, 7, 7, "Vallorn_nl"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The updater run as the settings menu runs it: on a root with an SD card, in the application's
// folder, with the package's path and version. It stops the application, runs the root's update
// script on the package (its stand-in records what it got), tells the outcome in a box and
// reboots once the box is confirmed. The script's real outcome and the card's removal decide
// what it tells; a name from the card never becomes shell text.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "gui_fixture.h"
#include "gui_picture.h"
#include "installable_package.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kPackage = "RDW52_indoor_V1.56_TIDM365_update.img";
constexpr const char* kScript = "/etc/init.d/runtimeUpdate.sh";
constexpr const char* kSettings = "/usr/app/system.cfg";
constexpr const char* kSettingsBytes = "[system]\nlanguage=3\n";
constexpr POINT kBoxBand = {187, 32};
constexpr POINT kOutsideBox = {700, 400};
constexpr POINT kBoxOk = {399, 233};
constexpr RECT kBar = {280, 100, 510, 140};
constexpr std::uint32_t kPageColour = 0x0E1632;
constexpr int kTextTolerance = 8, kTextPixelsOff = 400;
// Stand-ins of the update script: what each records, and how each ends.
constexpr const char* kRecordArguments =
    "{ printf '%s\\n' \"$#\"; for word; do printf '%s\\n' \"$word\"; done; } "
    ">>\"$VALLORN_ROOT/sim/update.log\"\n";
constexpr const char* kWaitForGo = "while [ ! -e \"$VALLORN_ROOT/tmp/go\" ]; do sleep 0.05; done\n";
constexpr const char* kPackageOnCard = "[ -f \"$1/$2\" ]\n";

std::string RefDir() {
    return std::string(UPDATER_REF_DIR);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Updater : public testing::Test {
protected:
    void SetUp() override {
        root_.write(std::string("sim/sdcard/") + kPackage, UpdatePackageBytes());
        root_.write(kSettings, kSettingsBytes);
    }
    void TearDown() override {
        if (updater_) {
            updater_->signal(SIGKILL);
            updater_->wait(kStartStopTimeout);
        }
    }
    // Returns once the updater has said its arguments (from then on it answers the screenshot
    // signal) and drawn its window.
    void Start(const std::vector<std::string>& args) {
        StartQuietly(args);
        ASSERT_TRUE(updater_->waitForOutput("args = ", kStartStopTimeout)) << updater_->output();
        // The settings as the start-up left them (it completes the file with the defaults).
        ASSERT_EQ(TakeScreenshotWhen(*updater_, root_.path("sim/screen.png"), WindowDrawn).width, 800);
        settingsAtStart_ = root_.read(kSettings);
        ASSERT_NE(settingsAtStart_.find(kSettingsBytes), std::string::npos);
    }
    void StartQuietly(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {root_.path("/usr/app/VallornIndoor_update")};
        argv.insert(argv.end(), args.begin(), args.end());
        updater_ = std::make_unique<RunningProgram>(
            argv, std::map<std::string, std::string>{{"VALLORN_GUI", "headless"}}, root_.path("/usr/app"));
    }
    void StartWithPackage() { Start({std::string("/vfat/") + kPackage, "V1.56"}); }
    void UseScript(const std::string& body) const { root_.write(kScript, body); }
    void LetScriptEnd() const { root_.write("/tmp/go", ""); }
    std::vector<std::string> ScriptCalls() const { return Lines(root_.read("sim/update.log")); }
    std::size_t Reboots() const { return Lines(root_.read("sim/reboot")).size(); }
    static bool WaitFor(const std::function<bool()>& done) { return ::WaitFor(done, kAnswerTimeout); }
    Screenshot Screen() { return TakeScreenshot(*updater_, root_.path("sim/screen.png")); }
    static bool WindowDrawn(const Screenshot& s) { return s.at(kOutsideBox.x, kOutsideBox.y) == kPageColour; }
    // The screen once the box has drawn all of itself: its title band shows over the window,
    // then two screens alike.
    Screenshot SettledBox() {
        Screenshot last;
        return TakeScreenshotWhen(*updater_, root_.path("sim/screen.png"), [&](const Screenshot& s) {
            const bool settled =
                WindowDrawn(s) && s.at(kBoxBand.x, kBoxBand.y) != kPageColour && s.pixels == last.pixels;
            last = s;
            return settled;
        });
    }
    // The box over the window, whose text line may say the same.
    void ExpectBox(const std::string& ref) {
        const Screenshot shot = SettledBox();
        ASSERT_EQ(shot.width, 800) << updater_->output();
        guitest::ExpectPicture(RefDir() + "/" + ref, shot.pixels, 800, 480, kTextTolerance, kTextPixelsOff);
    }
    void TapOk() const {
        ASSERT_TRUE(guitest::PenDown(root_.path("/dev/input/event0"), kBoxOk.x, kBoxOk.y));
        ASSERT_TRUE(guitest::PenUp(root_.path("/dev/input/event0")));
    }
    // The box confirmed: the unit reboots once, which ends the updater.
    void ExpectRebootAfterOk() {
        EXPECT_EQ(Reboots(), 0u) << "no reboot before the box is confirmed";
        TapOk();
        EXPECT_EQ(updater_->wait(kStartStopTimeout), 128 + SIGTERM) << updater_->output();
        EXPECT_EQ(Reboots(), 1u);
    }
    void TakeCardOut() const {
        std::filesystem::remove(root_.path("/dev/mmcblk0"));
        std::filesystem::remove(root_.path("/dev/mmcblk0p1"));
    }
    // Without a usable card: the box, the reboot, and the script never ran.
    void ExpectCardRemovedNotice() {
        StartWithPackage();
        ExpectBox("updater_box_card_removed");
        ExpectRebootAfterOk();
        EXPECT_TRUE(ScriptCalls().empty());
        EXPECT_EQ(root_.read(kSettings), settingsAtStart_);
    }
    bool CardMounted() const { return std::filesystem::is_symlink(root_.path("/vfat")); }

    TempRoot root_{{"--sdcard"}};
    std::unique_ptr<RunningProgram> updater_;
    std::string settingsAtStart_;
};

// The whole road beside a running station: the station ends, the window shows the copy warning
// and a running bar and keeps the watchdog fed while the script works, then tells success.
TEST_F(Updater, InstallsThePackageBesideTheStationAndRebootsAfterOk) {
    UsePrivatePorts();
    SimBus bus(false);
    bus.setOwnAddressReport({0x10, 0x12, 0x01});
    RunningStation station({"0"}, {{"VALLORN_GUI", "headless"}}, root_.path("/usr/app"));
    ASSERT_TRUE(WaitStationReady(station)) << station.output();
    UseScript(std::string(kRecordArguments) + kWaitForGo + kPackageOnCard);

    StartWithPackage();
    EXPECT_TRUE(updater_->waitForOutput(std::string("args = 3 /vfat/") + kPackage + " V1.56 \n\n Build at: ",
                                        kAnswerTimeout))
        << updater_->output();
    EXPECT_GE(station.wait(kStartStopTimeout), 0) << "the application is stopped";
    const std::size_t stationFeedsAtItsEnd = Lines(root_.read("sim/watchdog")).size();
    ASSERT_TRUE(WaitFor([&] { return ScriptCalls().size() == 3; })) << updater_->output();
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"2", root_.path("/vfat"), kPackage}));

    // While the script works: the window, its bar running (blanked: it moves).
    Screenshot shot = TakeScreenshotWhen(*updater_, root_.path("sim/screen.png"), [](const Screenshot& s) {
        return s.at(200, 170) != kPageColour || s.at(400, 170) != kPageColour;
    });
    ASSERT_EQ(shot.width, 800);
    for (int y = kBar.top; y < kBar.bottom; ++y)
        for (int x = kBar.left; x < kBar.right; ++x) shot.pixels[static_cast<std::size_t>(y) * 800 + x] = 0;
    guitest::ExpectPicture(RefDir() + "/updater_window", shot.pixels, 800, 480, kTextTolerance,
                           kTextPixelsOff);
    // The watchdog is fed about once a second (the feeds before are the station's).
    ASSERT_TRUE(
        WaitFor([&] { return Lines(root_.read("sim/watchdog")).size() >= stationFeedsAtItsEnd + 4; }));
    const auto feeds = Lines(root_.read("sim/watchdog"));
    for (std::size_t i = stationFeedsAtItsEnd + 1; i < feeds.size(); ++i) {
        const double gap = std::stod(feeds[i]) - std::stod(feeds[i - 1]);
        EXPECT_GT(gap, 0.5) << feeds[i];
        EXPECT_LT(gap, 2.0) << feeds[i];
    }

    LetScriptEnd();
    ExpectBox("updater_box_completed");
    EXPECT_EQ(root_.read(kSettings), "") << "the new version starts with fresh settings";
    EXPECT_FALSE(CardMounted());
    ExpectRebootAfterOk();
}

// Its output may be a pipe of the application it stops: a closed one ends nothing.
TEST_F(Updater, CompletesWithItsOutputClosed) {
    StartQuietly({std::string("/vfat/") + kPackage, "V1.56"});
    updater_->closeOutput();
    ASSERT_TRUE(WaitFor([&] {
        return ScriptCalls() == std::vector<std::string>{"2", root_.path("/vfat"), kPackage, "installed"};
    })) << root_.read("sim/update.log");
    ExpectBox("updater_box_completed");
    EXPECT_EQ(root_.read(kSettings), "");
    ExpectRebootAfterOk();
}

TEST_F(Updater, ANameFromTheCardReachesTheScriptAsOneWord) {
    const std::string hostile = "RDW52 x;touch pwned_V1.56_TIDM365_update.img";
    root_.write("sim/sdcard/" + hostile, "package");
    // Held until Start has read the settings, which a finished update deletes.
    UseScript(std::string(kRecordArguments) + kWaitForGo);
    Start({"/vfat/" + hostile, "V1.56"});
    LetScriptEnd();
    ASSERT_TRUE(WaitFor([&] { return ScriptCalls().size() == 3; })) << updater_->output();
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"2", root_.path("/vfat"), hostile}));
    ExpectBox("updater_box_completed");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.dir()))
        EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

TEST_F(Updater, AFailingScriptIsReportedAndTheSettingsStay) {
    UseScript(std::string(kRecordArguments) + "exit 1\n");
    StartWithPackage();
    ExpectBox("updater_box_failed");
    EXPECT_EQ(ScriptCalls().size(), 3u);
    EXPECT_EQ(root_.read(kSettings), settingsAtStart_);
    ExpectRebootAfterOk();
}

// The root's update script refuses an image it could not install, as the unit's does, and records
// why: the updater then tells the failure and keeps the settings.
TEST_F(Updater, AnEmptyImageIsReportedAsAFailureAndTheSettingsStay) {
    root_.write(std::string("sim/sdcard/") + kPackage, "");
    StartWithPackage();
    ExpectBox("updater_box_failed");
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"2", root_.path("/vfat"), kPackage,
                                                       std::string("refused: ") + kPackage + " is empty"}));
    EXPECT_EQ(root_.read(kSettings), settingsAtStart_);
    ExpectRebootAfterOk();
}

TEST_F(Updater, WithoutACardAtTheStartNothingIsInstalled) {
    TakeCardOut();
    ExpectCardRemovedNotice();
}

TEST_F(Updater, ACardThatDoesNotMountCountsAsNone) {
    root_.write("sim/sdcard.unmountable", "");
    ExpectCardRemovedNotice();
}

// Taken out while the script writes the flash: the unit is not rebooted under it, and the
// script's failure is told as the card's.
TEST_F(Updater, ACardTakenOutWhileTheScriptRunsEndsInAFailureNotice) {
    UseScript(std::string(kRecordArguments) + kWaitForGo + kPackageOnCard);
    StartWithPackage();
    ASSERT_TRUE(WaitFor([&] { return ScriptCalls().size() == 3; })) << updater_->output();
    TakeCardOut();
    ASSERT_TRUE(WaitFor([&] { return !CardMounted(); }));
    std::this_thread::sleep_for(1500ms);
    const Screenshot shot = Screen();
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(shot.at(kBoxBand.x, kBoxBand.y), kPageColour) << "no box while the script runs";
    EXPECT_EQ(Reboots(), 0u);
    LetScriptEnd();
    ExpectBox("updater_box_card_pulled");
    EXPECT_EQ(root_.read(kSettings), settingsAtStart_);
    ExpectRebootAfterOk();
}

TEST_F(Updater, APathWithoutAFolderIsNoPackage) {
    Start({"pkg.img", "V1.56"});
    ExpectBox("updater_box_no_package");
    EXPECT_TRUE(ScriptCalls().empty());
    EXPECT_EQ(root_.read(kSettings), settingsAtStart_);
    ExpectRebootAfterOk();
}

// Started without a package, it looks for one on the card with the Vallorn rule.
TEST_F(Updater, WithoutArgumentsItInstallsTheCardsPackage) {
    UseScript(std::string(kRecordArguments) + kWaitForGo);
    Start({});
    LetScriptEnd();
    EXPECT_TRUE(updater_->waitForOutput("args = 1   \n", kAnswerTimeout)) << updater_->output();
    ASSERT_TRUE(WaitFor([&] { return ScriptCalls().size() == 3; })) << updater_->output();
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"2", root_.path("/vfat"), kPackage}));
    ExpectBox("updater_box_completed");
}

TEST_F(Updater, WithoutArgumentsAKeltixPackageAloneRebootsWithoutAWord) {
    std::filesystem::remove(root_.path(std::string("sim/sdcard/") + kPackage));
    root_.write("sim/sdcard/KTV52_indoor_V1.56_TIDM365_update.img", "package");
    StartQuietly({});  // it may reboot before it has drawn: no screenshot is asked for
    EXPECT_EQ(updater_->wait(kStartStopTimeout), 128 + SIGTERM) << updater_->output();
    EXPECT_EQ(Reboots(), 1u);
    EXPECT_TRUE(ScriptCalls().empty());
    EXPECT_NE(root_.read(kSettings).find(kSettingsBytes), std::string::npos) << "the settings stay";
}

}  // namespace

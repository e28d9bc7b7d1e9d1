// The auto tests end to end: the auto-test page reached through the test-mode menu, the
// screen-click test's monkeys on the root, the automatic phone test on the Vallorn bus, the
// results page, and the FCT2 factory test driven by the station's keys and taps.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <vector>

#include "draw_check.h"
#include "pin_dialog.h"
#include "station_on_bus.h"

namespace {

using callwintest::StationOnBus;
using namespace std::chrono_literals;

constexpr std::uint32_t kPageColour = 0x0E1632;
constexpr int kScreenHeight = 480;
// The menu's cells of "FM2010 Test" and "Auto Test".
constexpr int kFm2010X = 506, kFm2010Y = 210, kAutoTestX = 719, kAutoTestY = 282, kBackX = 719, kBackY = 426;
constexpr int kCleaningIconX = 770, kBarY = 450;
// The auto-test page.
constexpr int kCallOutX = 80, kCallInX = 225, kScreenClickX = 395, kChecksY = 105;
constexpr int kStartX = 560, kResultX = 700, kButtonsY = 105;
constexpr int kEditX = 405, kTalkY = 220, kCountY = 255, kOutdoorY = 290, kIntervalY = 325;
// The keypad at (500, 140): keys 82 x 60 with gaps of 6.
constexpr int kKeypadX = 500, kKeypadY = 140, kKeyW = 82, kKeyH = 60, kKeyGap = 6, kDeleteKey = 9,
              kZeroKey = 10;

std::vector<std::uint32_t> WholeScreen(const Screenshot& shot) {
    return shot.pixels;
}

// The menu: an empty cell and the gap between two columns in the page colour, Back drawn.
bool MenuShown(const Screenshot& shot) {
    return shot.width == 800 && shot.at(506, 426) == kPageColour && shot.at(190, 200) == kPageColour &&
           shot.at(719, 426) != kPageColour;
}

// A notice box's green band at its top.
bool NoticeShown(const Screenshot& shot) {
    const std::uint32_t px = shot.at(400, 36);
    return shot.width == 800 && ((px >> 8) & 0xFF) > 0xC0 && (px & 0xFF) < 0x40;
}

// The auto-test page drawn whole, no box over it: its last edit and the keypad's "0" key.
bool PageDrawn(const Screenshot& shot) {
    return shot.width == 800 && shot.at(425, 370) == 0x032463 && shot.at(600, 360) != kPageColour &&
           !NoticeShown(shot);
}

// The start page's panel: the PIN sequence starts there, as a test page still on top (one a busy
// station has yet to close) takes its keys.
bool StartPageShown(const Screenshot& shot) {
    return shot.width == 800 && shot.at(10, 50) == 0x3F455B;
}

// This root's processes that run the program, by their command lines.
std::vector<pid_t> Pids(const TempRoot& root, const std::string& program) {
    const std::string path = root.path("/usr/app/test/" + program);
    return ProcessesWhoseArguments(
        [&](const std::vector<std::string>& args) { return !args.empty() && args[0] == path; });
}

int Running(const TempRoot& root, const std::string& program) {
    return static_cast<int>(Pids(root, program).size());
}

// Whether a screenshot is asked of the stopped program: its SIGUSR1 waits among its pending ones.
bool ShotAsked(pid_t program) {
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("ShdPnd:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGUSR1 - 1) & 1) != 0;
    return false;
}

class AutoTestOnBus : public StationOnBus {
protected:
    AutoTestOnBus() : StationOnBus(false) {}
    // The PIN dialog open with the code typed, its sequence begun once the start page shows.
    bool PinTyped(const std::string& code) {
        return StartPageShown(ShotWhen(StartPageShown)) && OpenPinDialogAndType(*app_, root_, code);
    }
    void OpenMenu() {
        ASSERT_TRUE(PinTyped("F29461")) << app_->output();
        Tap(kPinButtonX, kPinOkY);
        ASSERT_TRUE(MenuShown(ShotWhen(MenuShown))) << app_->output();
    }
    void OpenAutoTest() {
        OpenMenu();
        Tap(kAutoTestX, kAutoTestY);
        ASSERT_TRUE(ShotWhen([](const Screenshot& s) { return !MenuShown(s); }).width == 800);
    }
    void ShotOfPage(const std::string& name) {
        ASSERT_TRUE(PageDrawn(ShotWhen(PageDrawn)));
        ShotOf(name);
    }
    void ShotOf(const std::string& name) {
        ShotLike(std::string(AUTOTEST_REF_DIR) + "/" + name, WholeScreen, kScreenHeight, 600);
    }
    void TapKey(int key) {
        Tap(kKeypadX + key % 3 * (kKeyW + kKeyGap) + kKeyW / 2,
            kKeypadY + key / 3 * (kKeyH + kKeyGap) + kKeyH / 2);
    }
    // The edit's "0" replaced by the digit.
    void TypeInto(int editY, int digit) {
        Tap(kEditX, editY);
        TapKey(kDeleteKey);
        TapKey(digit == 0 ? kZeroKey : digit - 1);
    }
    int ChipValue(const std::string& chip, const std::string& name) const {
        std::istringstream lines(root_.read("sim/" + chip));
        std::string key, value;
        int found = -1;
        while (lines >> key >> value)
            if (key == name) found = static_cast<int>(std::stol(value, nullptr, 0));
        return found;
    }
};

TEST_F(AutoTestOnBus, ThePageTypesIntoTheTappedEditAndStartsNothingUnchecked) {
    OpenAutoTest();
    ShotOfPage("autotest_page");
    Tap(kEditX, kIntervalY);
    for (const int key : {0, 1, 2}) TapKey(key);  // "0" and "1": two characters fit
    Tap(kStartX, kButtonsY);                      // nothing checked
    ShotOfPage("autotest_page_typed");
    Key(STATION_KEY_SETTINGS);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
    EXPECT_FALSE(Said("[autotest] flag=", 0ms)) << app_->output();
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/result.cfg")));
}

TEST_F(AutoTestOnBus, AWatchOfTheChosenStationGoesOutAndTheCountsAreWritten) {
    constexpr std::int64_t kUnitBehindUs = 100000000LL * 1000000;  // the unit's clock, not the host's
    root_.write("sim/clock", std::to_string(-kUnitBehindUs) + "\n");
    OpenAutoTest();
    Tap(kCallOutX, kChecksY);
    TypeInto(kCountY, 1);
    TypeInto(kIntervalY, 1);
    TypeInto(kOutdoorY, 1);
    TypeInto(kTalkY, 1);
    const std::time_t started = std::time(nullptr) - kUnitBehindUs / 1000000;
    Tap(kStartX, kButtonsY);
    ASSERT_TRUE(Said("[autotest] flag=1")) << app_->output();
    ASSERT_TRUE(bus_->waitFor(
        [&](const std::vector<SimBus::Frame>& frames) {
            for (const auto& f : frames) {
                CALL_MSG_S m{};
                if (!f.isAck() && AnalyseBusFrame(f.bytes.data(), &m) != nullptr && m.order == 10 &&
                    m.len == 3 && m.data[0] == 0x04 && m.data[1] == 0x20 && m.data[2] == 0x01)
                    return true;
            }
            return false;
        },
        3s))
        << app_->output();
    ASSERT_TRUE(Said("[autotest] flag=0")) << app_->output();
    ASSERT_TRUE(
        WaitUntil([&] { return root_.read("/usr/app/result.cfg").find("okcount=1") != std::string::npos; }));
    const std::string file = root_.read("/usr/app/result.cfg");
    const std::size_t at = file.find("testtime=") + 9;
    const long testtime = std::stol(file.substr(at));
    EXPECT_LE(std::abs(testtime - static_cast<long>(started)), 3) << file;
    EXPECT_EQ(file, "[callout]\ntesttime=" + std::to_string(testtime) +
                        "\ntestcount=1\nokcount=1\n[callin]\ntestcount=0\nokcount=0\n");
}

TEST_F(AutoTestOnBus, TheResultsPageShowsTheFileAndCreatesAMissingOne) {
    root_.write("/usr/app/result.cfg",
                "[callout]\ntesttime=1765800000\ntestcount=10\nokcount=10\n[callin]\ntesttime=1765700000\n"
                "testcount=7\nokcount=6\n");
    OpenAutoTest();
    Tap(kResultX, kButtonsY);
    ShotOf("autotest_results");
    Key(STATION_KEY_SETTINGS);
    ShotOfPage("autotest_page");
    std::filesystem::remove(root_.path("/usr/app/result.cfg"));
    Tap(kResultX, kButtonsY);
    ShotOf("autotest_results_empty");
    EXPECT_EQ(root_.read("/usr/app/result.cfg"),
              "[callout]\ntesttime=\ntestcount=\nokcount=\n[callin]\ntesttime=\ntestcount=\nokcount=\n");
}

// The station's drawing checked: every text's box, and whether its ink stayed in it.
class AutoTestDrawCheck : public AutoTestOnBus {
protected:
    void SetUp() override {
        env_["VALLORN_DRAW_CHECK"] = "1";
        AutoTestOnBus::SetUp();
    }
};

TEST_F(AutoTestDrawCheck, TheResultsPageDrawsEachLabelAndValueWholeInABoxOfItsOwn) {
    root_.write("/usr/app/result.cfg",
                "[callout]\ntesttime=1765800000\ntestcount=10\nokcount=10\n[callin]\ntesttime=1765700000\n"
                "testcount=7\nokcount=6\n");
    OpenAutoTest();
    std::size_t read = 0;
    ReadDrawCheck(root_.path("sim/drawcheck.tsv"), read);
    Tap(kResultX, kButtonsY);
    ShotOf("autotest_results");
    const std::set<std::string> shown = {"Call in", "Call out", "Test Time", "12/14/25 08:13:20 2025",
                                         "12/15/25 12:00:00 2025", "Test Count", "Fail Count", "7", "10",
                                         "1", "0"};
    std::set<std::string> judged;
    for (const DrawnTextRecord& t : ReadDrawCheck(root_.path("sim/drawcheck.tsv"), read).texts) {
        if (!shown.contains(t.text)) continue;
        judged.insert(t.text);
        EXPECT_TRUE(t.hasBox) << t.text;
        EXPECT_EQ(t.fault, "fits") << t.text;
    }
    EXPECT_EQ(judged, shown);
}

// The sequence begun while the menu is on top (a page a busy station has yet to close) waits for
// the start page: the menu would take its first key. The stopped station shows when the sequence
// has begun: its first key waits in the FIFO, or its screenshot among the pending signals.
TEST_F(AutoTestOnBus, APinSequenceBegunWhileTheMenuShowsWaitsForTheStartPage) {
    OpenMenu();
    app_->signal(SIGSTOP);
    auto opened = std::async(std::launch::async, [&] { return PinTyped(""); });
    EXPECT_TRUE(WaitUntil([&] { return !KeysTaken(root_, 0ms) || ShotAsked(app_->pid()); }));
    app_->signal(SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return KeysTaken(root_, 0ms); }));
    Tap(kBackX, kBackY);
    EXPECT_TRUE(opened.get()) << app_->output();
}

// An SD card in the slot from the start.
class MonkeysOnBus : public AutoTestOnBus {
protected:
    void SetUp() override {
        InsertCard();
        AutoTestOnBus::SetUp();
    }
};

TEST_F(MonkeysOnBus, ScreenClickRunsBothMonkeysUntilTheCardIsTakenOut) {
    OpenAutoTest();
    Tap(kScreenClickX, kChecksY);
    const auto start = std::chrono::steady_clock::now();
    Tap(kStartX, kButtonsY);
    ASSERT_TRUE(Said("[autotest] flag=1")) << app_->output();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(
        WaitUntil([&] { return Running(root_, "_keymonkey") == 1 && Running(root_, "_touchmonkey") == 1; }));
    // The monkeys' keys and taps go on: only the menu's absence is looked at.
    EXPECT_FALSE(MenuShown(Shot()));
    std::filesystem::remove(root_.path("dev/mmcblk0p1"));
    std::filesystem::remove(root_.path("dev/mmcblk0"));
    ASSERT_TRUE(Said("[autotest] flag=0")) << app_->output();
    EXPECT_TRUE(
        WaitUntil([&] { return Running(root_, "_keymonkey") + Running(root_, "_touchmonkey") == 0; }));
}

// Killed by their ids, the monkeys take the PIN dialog's bypass with them: a wrong code is refused.
TEST_F(MonkeysOnBus, MonkeysKilledByTheirIdsLeaveAWrongPinRefused) {
    // The touch monkey taps a spot that answers nothing on the menu and on the start page. The key
    // monkey's name runs the touch monkey's program too: a key pressed before the kill (a loaded
    // machine may find the monkeys late) would move the PIN sequence on or open a window.
    root_.write("/usr/app/test/testconfig.ini", "[zone]\nx1=190\ny1=200\nx2=192\ny2=202\nrate=1\n");
    const std::string keyMonkey = root_.path("/usr/app/test/_keymonkey");
    std::filesystem::remove(keyMonkey);
    std::filesystem::create_symlink(std::filesystem::read_symlink(root_.path("/usr/app/test/_touchmonkey")),
                                    keyMonkey);
    OpenAutoTest();
    Tap(kScreenClickX, kChecksY);
    Tap(kStartX, kButtonsY);
    std::vector<pid_t> monkeys;
    ASSERT_TRUE(WaitUntil([&] {
        monkeys = Pids(root_, "_keymonkey");
        const auto touch = Pids(root_, "_touchmonkey");
        monkeys.insert(monkeys.end(), touch.begin(), touch.end());
        return monkeys.size() == 2;
    })) << app_->output();
    for (const pid_t pid : monkeys) kill(pid, SIGKILL);
    EXPECT_TRUE(Said("[autotest] flag=0")) << app_->output();
    ASSERT_TRUE(PinTyped("123456")) << app_->output();
    const std::size_t mark = app_->output().size();  // the sequence's settings key opens the menu
    Tap(kPinButtonX, kPinOkY);
    EXPECT_FALSE(app_->waitForOutput("[desktop] msg=4059 wParam=", 1500ms, mark)) << app_->output();
}

TEST_F(MonkeysOnBus, AStationThatEndsStopsItsMonkeys) {
    OpenAutoTest();
    Tap(kScreenClickX, kChecksY);
    Tap(kStartX, kButtonsY);
    ASSERT_TRUE(
        WaitUntil([&] { return Running(root_, "_keymonkey") + Running(root_, "_touchmonkey") == 2; }));
    app_->signal(SIGTERM);
    EXPECT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
    EXPECT_TRUE(
        WaitUntil([&] { return Running(root_, "_keymonkey") + Running(root_, "_touchmonkey") == 0; }));
    StationOnBus::SetUp();  // for the tear-down
}

TEST_F(AutoTestOnBus, WithoutTheMonkeysFolderItIsMadeAndTheStartFails) {
    std::filesystem::remove_all(root_.path("/usr/app/test"));
    OpenAutoTest();
    Tap(kScreenClickX, kChecksY);
    Tap(kStartX, kButtonsY);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::is_directory(root_.path("/usr/app/test")); }));
    ASSERT_TRUE(NoticeShown(ShotWhen(NoticeShown)));
    ShotOf("autotest_click_failed");
    EXPECT_FALSE(Said("[autotest] flag=", 0ms));
}

// While a phone test runs (call in only: it presses nothing until a call rings) the flag is 1,
// a box of the 30-s class closes after 1 s and the status bar's cleaning icon locks nothing.
TEST_F(AutoTestOnBus, WhileTheFlagIsSetA30SecondBoxClosesAfterOneSecondAndTheCleaningIconLocksNothing) {
    std::filesystem::remove_all(root_.path("/usr/app/test"));
    OpenAutoTest();
    Tap(kCallInX, kChecksY);
    Tap(kStartX, kButtonsY);
    ASSERT_TRUE(Said("[autotest] flag=1")) << app_->output();
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    Tap(kAutoTestX, kAutoTestY);
    Tap(kScreenClickX, kChecksY);
    Tap(kStartX, kButtonsY);
    ASSERT_TRUE(NoticeShown(ShotWhen(NoticeShown)));
    const auto boxShown = std::chrono::steady_clock::now();
    ShotOfPage("autotest_page_click_checked");
    // Gone well before a 30-s box would be, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - boxShown, 15s);

    // The cleaning icon of the status bar locks nothing.
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    Tap(kBackX, kBackY);
    ASSERT_TRUE(TapScreenPoint(root_, kCleaningIconX, kBarY));
    ASSERT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_CLEANSCREEN) + " "))
        << app_->output();
    std::this_thread::sleep_for(1500ms);  // checking that no lock comes
    EXPECT_FALSE(NoticeShown(Shot()));
}

// The FCT2 dialog from the menu's "FM2010 Test".
class Fct2OnBus : public AutoTestOnBus {
protected:
    static constexpr int kOkX = 750, kOkY = 200, kPreX = 50, kPreY = 350;
    static constexpr std::uint32_t kCircle = 0x808080, kHeld = 0xFF0000;
    static constexpr int kDutyLevel1 = 90, kDutyLevel8 = 1140;
    // The six key circles in key order.
    static constexpr std::array<int, 6> kCircleX{60, 190, 320, 450, 580, 710};
    static constexpr int kCircleY = 440;
    void OpenFct2() {
        OpenMenu();
        configured_ = Duty();
        ASSERT_GT(configured_, 0);
        Tap(kFm2010X, kFm2010Y);
        ASSERT_TRUE(KeysStep(ShotWhen(KeysStep))) << app_->output();
    }
    static bool KeysStep(const Screenshot& shot) {
        return shot.width == 800 && shot.at(kCircleX[0], kCircleY) == kCircle &&
               shot.at(kCircleX[5], kCircleY) == kCircle;
    }
    static bool Red(const Screenshot& shot, int x, int y) { return shot.at(x, y) == kHeld; }
    // The eight bars of the colour-bar picture at (100, 120), 75 pixels wide each.
    static bool ColourBars(const Screenshot& shot) {
        constexpr std::array<std::uint32_t, 8> kBars{0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                                     0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
        for (std::size_t i = 0; i < kBars.size(); ++i)
            if (shot.at(100 + 75 * static_cast<int>(i) + 37, 270) != kBars[i]) return false;
        return true;
    }
    static bool EmptyArea(const Screenshot& shot) {
        return shot.width == 800 && shot.at(137, 270) == kPageColour && shot.at(400, 400) == kPageColour;
    }
    // The camera's grey picture at (160, 120), 480 x 360, and nothing of it left of x 160.
    static bool Video(const Screenshot& shot) {
        const std::uint32_t px = shot.at(400, 300);
        return shot.width == 800 && px != kPageColour && (px & 0xFF) == ((px >> 16) & 0xFF) &&
               shot.at(150, 300) == kPageColour;
    }
    int Duty() const { return ChipValue("davinci_pwm0", "duty"); }
    int configured_ = -1;  // the duty of the configured brightness
};

TEST_F(Fct2OnBus, TheKeysStepShowsHeldKeysAndOkWalksTheRingOfSteps) {
    OpenFct2();
    ShotOf("fct2_keys");
    // The unlock key and the settings key, each red while held; the settings key closes nothing.
    for (const auto& [code, circleX] :
         {std::pair{STATION_KEY_UNLOCK, kCircleX[1]}, {STATION_KEY_SETTINGS, kCircleX[5]}}) {
        const int x = circleX;  // clang 14 lambdas cannot capture a structured binding
        ASSERT_TRUE(StationKey(root_, code, 1));
        EXPECT_TRUE(Red(ShotWhen([&](const Screenshot& s) { return Red(s, x, kCircleY); }), x, kCircleY))
            << code;
        if (code == STATION_KEY_UNLOCK) ShotOf("fct2_key_held");
        ASSERT_TRUE(StationKey(root_, code, 0));
        EXPECT_TRUE(KeysStep(ShotWhen(KeysStep))) << code;
        std::this_thread::sleep_for(600ms);  // the next key is taken after the repeat time
    }

    Tap(kOkX, kOkY);  // step 1: the backlight steps 8, 1, 4, 8 ..., the LEDs change every 500 ms
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel8; }));
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel1; }));
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel8; }));
    std::set<int> lights;
    WaitUntil([&] {
        lights.insert(ChipValue("misc_control", "key_lights"));
        return lights.size() >= 3;
    });
    EXPECT_GE(lights.size(), 3u);
    ShotOf("fct2_backlight");

    Tap(kOkX, kOkY);  // step 2: the colour bars
    EXPECT_TRUE(ColourBars(ShotWhen(ColourBars)));
    ShotOf("fct2_lcd");
    Tap(kOkX, kOkY);  // step 3: no card, no picture
    EXPECT_TRUE(EmptyArea(ShotWhen(EmptyArea)));
    ShotOf("fct2_sd_none");
    Tap(kOkX, kOkY);  // step 4: the camera
    EXPECT_TRUE(Video(ShotWhen(Video)));
    Tap(kOkX, kOkY);  // back to step 0, judged
    EXPECT_TRUE(KeysStep(ShotWhen(KeysStep)));
    ShotOf("fct2_keys_ok");

    Tap(kPreX, kPreY);  // PRE from step 0: the video again, judged
    EXPECT_TRUE(Video(ShotWhen(Video)));
    ShotOf("fct2_video_ok");
    EXPECT_EQ(ChipValue("misc_control", "video_in"), 1);
    Key(STATION_KEY_SETTINGS);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
    EXPECT_TRUE(WaitUntil([&] { return ChipValue("misc_control", "video_in") == 0; }));
    EXPECT_EQ(Duty(), configured_);
}

TEST_F(Fct2OnBus, TheSettingsKeyInTheBacklightStepGivesTheConfiguredBrightnessBack) {
    OpenFct2();
    Tap(kOkX, kOkY);
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel1; }));
    Key(STATION_KEY_SETTINGS);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
    EXPECT_TRUE(WaitUntil([&] { return Duty() == configured_; })) << Duty() << " " << configured_;
}

// A card holding the colour-bar picture.
class Fct2WithCard : public Fct2OnBus {
protected:
    void SetUp() override {
        std::filesystem::copy_file(root_.path("/usr/app/res/test/colorbar.jpg"),
                                   root_.path("sim/sdcard/colorbar.jpg"));
        InsertCard();
        Fct2OnBus::SetUp();
    }
};

TEST_F(Fct2WithCard, TheSdStepShowsTheCardsPicture) {
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(root_.path("vfat")); }));
    OpenFct2();
    Tap(kPreX, kPreY);  // step 4
    EXPECT_TRUE(Video(ShotWhen(Video)));
    Tap(kPreX, kPreY);  // step 3
    EXPECT_TRUE(ColourBars(ShotWhen(ColourBars)));
    ShotOf("fct2_sd_card");
}

}  // namespace

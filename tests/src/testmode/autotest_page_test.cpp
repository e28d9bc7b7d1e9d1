// The auto-test page, the results file and page, the touch calibration switch and the FCT2
// dialog in process: controls and keypad, what "Start" writes and starts, the file's bytes and
// readings, the calibration in use, the dialog's flag and calibration while open.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "autotest.h"
#include "custom_minigui.h"
#include "langtext.h"
#include "setting_pages_fixture.h"
#include "testmode.h"
#include "testresult.h"
#include "touchcalibration.h"
#include "zel_checkbutton_basic.h"
#include "zel_softkeyboard_basic.h"

using settingstest::SettingPages;

namespace autotest_page_test {

// Runs with the working directory in the root's application folder, where "./result.cfg" and
// the calibration files live.
class InAppFolder : public SettingPages {
protected:
    // The soft keyboard control has to be registered before a test opens the page, because the
    // page's child 102 is such a control. The old working directory is saved before the change so
    // that TearDown can go back. Removing the three files and switching the auto-test state off
    // gives each test the same start.
    void SetUp() override {
        SettingPages::SetUp();
        ZEL_Softkeyboard_UIInit(0);
        RegisterZELSoftkeyboardControl();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(controlstest::Root().path("/usr/app"));
        for (const char* f : {"result.cfg", "ts_param", "ts_param.old"}) std::filesystem::remove(f);
        SetAutoTestStateOff();
    }
    // Undoes SetUp in reverse. The working directory goes back first, so the steps after it no
    // longer resolve relative paths inside the application folder.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        UnregisterZELSoftkeyboardControl();
        ZEL_Softkeyboard_UIDeInit();
        SettingPages::TearDown();
    }
    // A file that can't be opened gives an empty string, the same as an empty file. A test that
    // has to tell the two apart asks std::filesystem::exists instead.
    static std::string Read(const char* file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Looks the window up afresh on each call, so after the page has closed it gives 0. The tests
    // use that to prove the closing.
    static HWND Page() { return WLFindWindowByID(IDW_TESTDIALOG); }
    static HWND Of(int id) { return GetDlgItem(Page(), id); }
    // Both 0 and HWND_INVALID count as no window, so a failed lookup of either kind reads as
    // missing.
    static bool Exists(HWND h) { return h != 0 && h != HWND_INVALID; }
    // A keypad key pressed and lifted: 0..8 the digits 1..9, 10 the digit 0.
    static void PressKeypadKey(int key) {
        // Takes the key's rectangle from the control's own record and hits its centre, so the
        // tests hold no pixel positions. MAKELONG packs x into the low half and y into the high
        // half, as mouse messages expect. Down and up go to the same point, which makes it one
        // complete press.
        const HWND keypad = Of(102);
        const RECT r = ZEL_Record<SOFTKEYBOARD>(keypad)->keyrect[key];
        const LPARAM at = MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessage(keypad, MSG_LBUTTONDOWN, 0, at);
        SendMessage(keypad, MSG_LBUTTONUP, 0, at);
    }
    // The edit that the keypad types into at the moment. It should follow the focus, which the
    // first test checks by moving from 9561 to 9562.
    static HWND KeypadTarget() { return ZEL_Record<SOFTKEYBOARD>(Of(102))->keys.target; }

private:
    std::filesystem::path previous_;
};

TEST_F(InAppFolder, ThePageShowsItsControlsAndTheKeypadTypesIntoTheFocusedEdit) {
    struct Edit {
        int id;
        int chars;
    };
    const Edit edits[] = {{9560, 3}, {9559, 5}, {9561, 1}, {9562, 2}, {9563, 2}};
    std::vector<std::string> missing;
    std::string texts, typed, intoOutdoor;
    // Starts at -1 and the flags below at false, so the expectations also fail if the queued step
    // never ran.
    int checked = -1;
    bool registered = false, pointedAtOutdoor = false, pointedAtInterval = false;
    // Queued before AutoTest is called, because it has to run while the page is open. It stores
    // what it sees in locals, and the expectations follow once AutoTest has returned.
    Then([&] {
        registered = Exists(Page());
        for (const int id : {9575, 9576, 9527, 9528, 9531, 9534, 9509, 9510, 9511, 9512, 9513, 9514, 102})
            if (!Exists(Of(id))) missing.push_back(std::to_string(id));
        // The three states are added up, so 0 stands for none of the boxes being checked.
        checked =
            GetCBCheckStatus(Page(), 9528) + GetCBCheckStatus(Page(), 9531) + GetCBCheckStatus(Page(), 9534);
        for (const Edit& e : edits) texts += TextOf(Of(e.id)) + ",";
        pointedAtOutdoor = KeypadTarget() == Of(9561);
        PressKeypadKey(6);  // "7" into the outdoor station's edit
        // The keypad posts what it types: each step reads after the loop has delivered it.
        Then([&] {
            intoOutdoor = TextOf(Of(9561));
            SetFocusChild(Of(9562));
            pointedAtInterval = KeypadTarget() == Of(9562);
            // The edit starts with "0", which would use up one of its two characters. Emptied
            // first, it takes 1 and 2 and drops the 3.
            SetWindowText(Of(9562), "");
            for (const int key : {0, 1, 2}) PressKeypadKey(key);  // "123": two characters fit
            Then([&] {
                typed = TextOf(Of(9562));
                // This key closes the page, and with it ends the AutoTest call below. It sits in
                // the innermost step so that the typed text is read first.
                SendMessage(Page(), MSG_KEYDOWN, 135, 0);
            });
        });
    });
    AutoTest(page);
    EXPECT_TRUE(registered);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(texts, "0,0,0,0,0,");
    EXPECT_TRUE(pointedAtOutdoor);
    EXPECT_EQ(intoOutdoor, "0");  // at most one character
    EXPECT_TRUE(pointedAtInterval);
    EXPECT_EQ(typed, "12");
    EXPECT_EQ(Page(), 0);
}

TEST_F(InAppFolder, NothingCheckedStartsNothingAndTheSettingsKeyClosesWithoutStarting) {
    bool openAfterStart = false;
    Then([&] {
        // Sends the start button's command straight to the page. With no box checked the page must
        // stay open, so the key afterwards is what ends the AutoTest call.
        SendMessage(Page(), MSG_COMMAND, 9575, 0);
        openAfterStart = Exists(Page());
        SendMessage(Page(), MSG_KEYDOWN, 135, 0);
    });
    AutoTest(page);
    EXPECT_TRUE(openAfterStart);
    EXPECT_EQ(GetAutoTestState(), 0);
    EXPECT_FALSE(std::filesystem::exists("result.cfg"));
}

TEST_F(InAppFolder, StartingBothCallTestsWritesTheirStartAndClosesThePage) {
    Then([&] {
        // Box 9528 leads to the [callout] section and 9531 to [callin]. The 3 written into edit
        // 9559 comes back as testcount=3 under [callout], while [callin] gets no count.
        SetCBCheckStatus(Page(), 9528, 1);
        SetCBCheckStatus(Page(), 9531, 1);
        SetWindowText(Of(9559), "3");
        SendMessage(Page(), MSG_COMMAND, 9575, 0);
    });
    const auto before = GetCurTimeValSec();
    AutoTest(page);
    const auto after = GetCurTimeValSec();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(GetAutoTestState(), 1);
    // The start time is taken while the page runs, which may cross a second boundary.
    bool matched = false;
    // Tries each second from before to after. With 100 and 101, a file stamped 100 or 101 passes,
    // but both sections must carry the same second, since one value of at fills both places.
    for (auto started = before; started <= after; ++started) {
        const std::string at = std::to_string(started);
        matched = matched || Read("result.cfg") == "[callout]\ntesttime=" + at +
                                                       "\ntestcount=3\n[callin]\ntesttime=" + at + "\n";
    }
    EXPECT_TRUE(matched) << Read("result.cfg") << " started between " << before << " and " << after;
}

TEST_F(InAppFolder, AMissingResultsFileIsCreatedWithSixEmptyKeysAndEmptyValuesReadZero) {
    CreateTestResultCfg();
    const std::string empty =
        "[callout]\ntesttime=\ntestcount=\nokcount=\n[callin]\ntesttime=\ntestcount=\nokcount=\n";
    EXPECT_EQ(Read("result.cfg"), empty);
    // All fields start non-zero, so a zero afterwards can come only from reading the empty values.
    TEST_RESULT_S rec{1, 2, 3, 4, 5, 6};
    ReadTestResult(&rec);
    EXPECT_EQ(rec.callin_testtime + rec.callout_okcount + rec.callout_testcount, 0);
    CreateTestResultCfg();  // an existing file stays as it is
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next call looks at the file.
    std::ofstream("result.cfg") << "[callout]\ntestcount=10\nokcount=10\n[callin]\ntestcount=7\nokcount=6\n";
    CreateTestResultCfg();
    // Six different values show which field kept its old content. The file has no testtime keys,
    // so 11 and 14 survive, while the four counts are replaced by 10, 10, 7 and 6.
    rec = TEST_RESULT_S{11, 12, 13, 14, 15, 16};
    ReadTestResult(&rec);
    // Missing keys keep what was read before.
    EXPECT_EQ(rec.callin_testtime, 11);
    EXPECT_EQ(rec.callout_testtime, 14);
    EXPECT_EQ(rec.callout_testcount, 10);
    EXPECT_EQ(rec.callout_okcount, 10);
    EXPECT_EQ(rec.callin_testcount, 7);
    EXPECT_EQ(rec.callin_okcount, 6);
}

TEST(TestTime, IsTheUnitsClockWithoutZoneInTheCLocale) {
    // A zone far from UTC makes any use of local time visible: in Tokyo, time 0 would read
    // 09:00:00 instead of 00:00:00.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ(FormatTestTime(0), "01/01/70 00:00:00 1970");
    // 1765800000 seconds are 20437 and a half days, hence exactly noon.
    EXPECT_EQ(FormatTestTime(1765800000), "12/15/25 12:00:00 2025");
}

// The two calibration files of the root's application folder and the points in use.
class CalibrationSet : public InAppFolder {
protected:
    // Writes the values as x0, y0 up to x4, y4: even indexes are x, odd ones y. The index in skip
    // is left out, so skip 5 drops y2; the default -1 matches no index and writes all ten.
    static void WriteSet(const char* file, const std::array<int, 10>& v, int skip = -1) {
        std::ofstream out(file);
        out << "[param]\n";
        for (int i = 0; i < 10; ++i)
            if (i != skip)
                out << (i % 2 == 0 ? "x" : "y") << i / 2 << "=" << v[static_cast<std::size_t>(i)] << "\n";
    }
    // Flattens the five points into the same x, y order that WriteSet uses, so the result compares
    // directly with the arrays below.
    static std::array<int, 10> InUse() {
        std::array<POINT, 5> raw{};
        GetTouchCalibrationPoints(raw.data());
        std::array<int, 10> v{};
        for (std::size_t i = 0; i < raw.size(); ++i) {
            v[2 * i] = raw[i].x;
            v[2 * i + 1] = raw[i].y;
        }
        return v;
    }
    // Reads the simulated control file as pairs of key and value. The last touch_calib entry wins,
    // and "none" means that there was no entry.
    static std::string CalibFlag() {
        std::istringstream lines(controlstest::Root().read("sim/misc_control"));
        std::string key, value, found = "none";
        while (lines >> key >> value)
            if (key == "touch_calib") found = value;
        return found;
    }
    // The user and factory sets differ in all values but the last, so a comparison shows clearly
    // which of them is in use.
    static constexpr std::array<int, 10> kUser{3800, 3600, 3800, 1200, 300, 1200, 300, 3600, 2000, 2400};
    static constexpr std::array<int, 10> kFactory{3900, 3700, 3900, 1100, 200, 1100, 200, 3700, 2048, 2400};
    static constexpr std::array<int, 10> kStart{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    // Puts the points of kStart in use. A refused file must leave them untouched, which is how the
    // cases below recognise a refusal.
    static void Reset() {
        std::array<POINT, 5> raw{};
        for (auto& p : raw) p = {1000, 1000};
        SetTouchCalibrationPoints(raw.data());
    }
};

TEST_F(CalibrationSet, TakesAFileOnlyWhenAllTenValuesAreIn1To4095) {
    struct Case {
        const char* name;
        int factory;
        std::function<void()> files;
        std::array<int, 10> want;
    };
    // Takes the array by value and returns the changed copy, so calls can be nested and the
    // constants stay as they are.
    auto with = [](std::array<int, 10> v, int i, int value) {
        v[static_cast<std::size_t>(i)] = value;
        return v;
    };
    // The edge case puts 1 into x0 and 4095 into y4, and both are accepted. A 0 in y1, a 4096 in
    // x4 or a missing y2 refuses the whole file: the expected result is kStart, not a mix of old
    // and new points.
    const Case cases[] = {
        {"factory set", 1, [] { WriteSet("ts_param.old", kFactory); }, kFactory},
        {"factory edges", 1, [&] { WriteSet("ts_param.old", with(with(kFactory, 0, 1), 9, 4095)); },
         with(with(kFactory, 0, 1), 9, 4095)},
        {"factory 0", 1, [&] { WriteSet("ts_param.old", with(kFactory, 3, 0)); }, kStart},
        {"factory 4096", 1, [&] { WriteSet("ts_param.old", with(kFactory, 8, 4096)); }, kStart},
        {"factory key missing", 1, [] { WriteSet("ts_param.old", kFactory, 5); }, kStart},
        {"factory file missing", 1, [] {}, kStart},
        {"user set", 0, [] { WriteSet("ts_param", kUser); }, kUser},
        {"user set bad", 0, [&] { WriteSet("ts_param", with(kUser, 2, 5000)); }, kStart},
        {"user file missing", 0, [] {}, kStart},
    };
    for (const Case& c : cases) {
        // Both files go and the start points return before each case, so no case can pass on what
        // an earlier one left.
        std::filesystem::remove("ts_param");
        std::filesystem::remove("ts_param.old");
        Reset();
        c.files();
        SelectTouchCalibrationSet(c.factory);
        EXPECT_EQ(InUse(), c.want) << c.name;
    }
}

TEST_F(CalibrationSet, TheFct2DialogOfTheFixtureUsesTheFactorySetWhileOpen) {
    WriteSet("ts_param.old", kFactory);
    WriteSet("ts_param", kUser);
    // Begins with the user's set in use, so both the switch to the factory set and the way back
    // show up in InUse.
    SelectTouchCalibrationSet(0);
    std::array<int, 10> whileOpen{}, whileReopened{};
    std::string flagWhileOpen;
    int windows = -1, windowsAfterSecondOpen = -1, testMode = -1;
    Then([&] {
        whileOpen = InUse();
        flagWhileOpen = CalibFlag();
        testMode = GetTestModeState();
        windows = WLGetWindowCount();
        // Called while the first dialog is still running. The window count taken before and after
        // shows that no second dialog was created.
        FCT2Test(page, 1);  // open already: nothing happens
        windowsAfterSecondOpen = WLGetWindowCount();
        // The dialog has to leave step 0 first, because there the same key is merely tested and
        // doesn't close it.
        SendMessage(Page(), MSG_COMMAND, 304, 0);  // step 1: the settings key closes
        SendMessage(Page(), MSG_KEYUP, 135, 0);
    });
    FCT2Test(page, 1);
    EXPECT_EQ(whileOpen, kFactory);
    EXPECT_EQ(flagWhileOpen, "1");
    EXPECT_EQ(testMode, 1);
    EXPECT_EQ(windowsAfterSecondOpen, windows);
    EXPECT_EQ(InUse(), kUser);
    EXPECT_EQ(CalibFlag(), "0");
    EXPECT_EQ(GetTestModeState(), 0);
    EXPECT_EQ(Page(), 0);

    // From the menu (mode 0) the calibration stays the user's.
    Then([&] {
        whileReopened = InUse();
        SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    FCT2Test(page, 0);
    EXPECT_EQ(whileReopened, kUser);
}

// The counterpart of the closing above: without command 304 the key's press and release leave the
// dialog open, and MSG_CLOSE has to end the FCT2Test call.
TEST_F(CalibrationSet, InStepZeroTheSettingsKeyIsATestKey) {
    bool openAfterKey = false;
    Then([&] {
        SendMessage(Page(), MSG_KEYDOWN, 135, 0);
        SendMessage(Page(), MSG_KEYUP, 135, 0);
        openAfterKey = Exists(Page());
        SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    FCT2Test(page, 0);
    EXPECT_TRUE(openAfterKey);
    EXPECT_EQ(Page(), 0);
}

}  // namespace autotest_page_test

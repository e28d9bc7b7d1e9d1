// The touch calibration in process: raw points posted to the open page as the input engine posts
// them, what "./ts_param" then holds, and the reader's answer for stored files.
#include "touchcalibration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "custom_minigui.h"
#include "miscellan.h"
#include "setting_pages_fixture.h"
#include "temp_root.h"
#include "without_file_rights.h"

using settingstest::SettingPages;

namespace touchcalibration_test {

constexpr std::array<POINT, 5> kExpected{
    {{3849, 3663}, {3845, 1192}, {276, 1215}, {285, 3699}, {2039, 2434}}};
constexpr const char* kDerived =
    "kb=1066\nkc=350\nky=142\nkx=142\nkx1=3645\nkx2=3014\nkx3=2383\nkx4=1752\nkx5=1121\nkx6=490\n";

std::string PointsText(const std::array<POINT, 5>& p) {
    std::string text = "[param]\n";
    for (std::size_t i = 0; i < p.size(); ++i)
        text += "x" + std::to_string(i) + "=" + std::to_string(p[i].x) + "\ny" + std::to_string(i) + "=" +
                std::to_string(p[i].y) + "\n";
    return text;
}

// Runs with the working directory in the test root's application folder, where "./ts_param" lives.
class Calibration : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        previous_ = std::filesystem::current_path();
        const std::string dir = controlstest::Root().path("/usr/app");
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::filesystem::remove("ts_param");
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        SettingPages::TearDown();
    }
    static std::string File() {
        std::ifstream in("ts_param");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the page, posts the raw points in turn, lifts the pen as the last touch ends and
    // answers the notice; what the notice said.
    std::string Calibrate(const std::vector<POINT>& raw) {
        std::string notice;
        Then([&] {
            const HWND cal = WLFindWindowByID(IDW_TOUCHCALIBRATION);
            calibratingWhileOpen = IsTouchCalibrating();
            lifted = false;
            Then([&] {
                noticeBeforeLift = !lifted;
                notice = AnswerBox();
            });
            for (const POINT& p : raw) SendMessage(cal, MSG_TSCAL_RAWPOINT, p.x, p.y);
            lifted = true;
            SendMessage(cal, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(400, 240));
            Settle();
            if (WLFindWindowByID(IDW_TOUCHCALIBRATION) != 0) SendMessage(cal, MSG_KEYDOWN, KEY_SETTINGS, 0);
        });
        TouchCalibration(page);
        Settle();
        return notice;
    }
    int calibratingWhileOpen = 0;
    bool noticeBeforeLift = false;

private:
    bool lifted = false;  // the pen of the touch on the last cross
    std::filesystem::path previous_;
};

TEST_F(Calibration, FiveExpectedPointsAreWrittenWithTheirDerivedValues) {
    EXPECT_EQ(Calibrate({kExpected.begin(), kExpected.end()}), "NOTICE / Calibration accepted！");
    EXPECT_EQ(calibratingWhileOpen, 1);
    EXPECT_FALSE(noticeBeforeLift) << "the touch on the last cross is still down";
    EXPECT_EQ(IsTouchCalibrating(), 0);
    EXPECT_EQ(File(), PointsText(kExpected) + kDerived);
    std::array<int, TOUCH_CALIBRATION_VALUES> read{};
    EXPECT_EQ(ReadTouchCalibrationParam(read.data()), 0);
    EXPECT_EQ(read[0], 3849);
    EXPECT_EQ(read[9], 2434);
}

// A point off the current cross by up to the slack on each axis is taken, one further is not; the
// cross then takes the expected point that follows it.
TEST_F(Calibration, APointIsTakenWithinTwoHundredRawUnitsBoundsIncluded) {
    struct Case {
        int cross, dx, dy;
        bool taken;
    };
    const Case cases[] = {
        {0, 200, 0, true},    {0, 201, 0, false},    {0, 0, -200, true}, {0, 0, -201, false},
        {1, -200, 200, true}, {1, -201, 200, false}, {2, -200, 0, true}, {2, 0, 201, false},
        {4, 200, -200, true}, {4, 200, -201, false},
    };
    for (const Case& c : cases) {
        std::vector<POINT> raw;
        std::array<POINT, 5> stored = kExpected;
        for (int i = 0; i < 5; ++i) {
            if (i == c.cross) {
                const POINT off{kExpected[i].x + c.dx, kExpected[i].y + c.dy};
                raw.push_back(off);
                if (c.taken) {
                    stored[i] = off;
                    continue;
                }
            }
            raw.push_back(kExpected[i]);
        }
        const std::string label =
            std::to_string(c.cross) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy);
        EXPECT_EQ(Calibrate(raw), "NOTICE / Calibration accepted！") << label;
        EXPECT_EQ(File().substr(0, PointsText(stored).size()), PointsText(stored)) << label;
    }
}

TEST_F(Calibration, TheSettingsKeyLeavesTheFileAndASecondOpenDoesNothing) {
    const std::string before = PointsText(kExpected) + "kb=1\n";
    std::ofstream("ts_param") << before;
    bool secondOpened = true;
    Then([&] {
        const HWND cal = WLFindWindowByID(IDW_TOUCHCALIBRATION);
        SendMessage(cal, MSG_TSCAL_RAWPOINT, kExpected[0].x, kExpected[0].y);
        TouchCalibration(cal);  // returns at once: the page is open
        secondOpened = false;
        SendMessage(cal, MSG_KEYDOWN, KEY_SETTINGS, 0);
    });
    TouchCalibration(page);
    Settle();
    EXPECT_FALSE(secondOpened);
    EXPECT_EQ(WLFindWindowByID(IDW_TOUCHCALIBRATION), 0);
    EXPECT_EQ(IsTouchCalibrating(), 0);
    EXPECT_EQ(File(), before);
}

TEST_F(Calibration, TheReaderRefusesAFileWithAValueOutOfRange) {
    struct Case {
        const char* x0;  // null: key missing
        int result, read;
    };
    const Case cases[] = {
        {"1", 0, 1},        {"4095", 0, 4095},  {"0", -1, 0},
        {"5000", -1, 5000}, {"4096", -1, 4096}, {"12345", 0, 1234},  // four characters are read
        {"abc", -1, 0},     {nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        std::string text = PointsText(kExpected);
        text.replace(text.find("x0=3849\n"), 8, c.x0 != nullptr ? std::string("x0=") + c.x0 + "\n" : "");
        std::ofstream("ts_param", std::ios::trunc) << text;
        std::array<int, TOUCH_CALIBRATION_VALUES> read{};
        EXPECT_EQ(ReadTouchCalibrationParam(read.data()), c.result) << (c.x0 ? c.x0 : "missing");
        EXPECT_EQ(read[0], c.read) << (c.x0 ? c.x0 : "missing");
        EXPECT_EQ(read[1], 3663);
    }
    std::filesystem::remove("ts_param");
    std::array<int, TOUCH_CALIBRATION_VALUES> read{};
    EXPECT_EQ(ReadTouchCalibrationParam(read.data()), -1);
}

// Run as on the unit, without the right to read past a file's mode. The start tells a
// calibration file that cannot be read from a missing one, once, and keeps the points it has; a
// new calibration moves such a file aside before it writes its own, and where the file can be
// neither read nor moved (a folder the station may not change), leaves it as it is. A damaged
// file is kept aside before it is replaced.
TEST(CalibrationFile, WhatCouldNotBeReadIsToldAndKeptAsideNeverWrittenOver) {
    const std::string old = "[param]\nx0=3800\ny0=3600\n";
    const struct {
        const char* name;
        mode_t fileMode, folderMode;
        std::string bytes;
        int applied, written;
        const char* kept;  // where the old bytes are afterwards
    } cases[] = {
        {"unreadable", 0, 0755, old, -1, 0, "ts_param.bad"},
        {"unreadable in a locked folder", 0, 0555, old, -1, -1, "ts_param"},
        {"damaged", 0600, 0755, old + std::string("y1\0=3\n", 6), -1, 0, "ts_param.bad"},
    };
    std::array<int, TOUCH_CALIBRATION_VALUES> points{};
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        points[2 * i] = kExpected[i].x;
        points[2 * i + 1] = kExpected[i].y;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        const std::string dir = root.path("/usr/app");
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        root.write("/usr/app/ts_param", c.bytes);
        ASSERT_EQ(chmod("ts_param", c.fileMode), 0);
        ASSERT_EQ(chmod(".", c.folderMode), 0);
        const ProgramResult run = RunWithoutFileRights([&c, &points] {
            std::array<int, TOUCH_CALIBRATION_VALUES> read{};
            EXPECT_EQ(ReadTouchCalibrationParam(read.data()),
                      c.fileMode == 0 ? gui::TOUCH_PARAM_UNREADABLE : -1);
            EXPECT_EQ(ApplyTouchCalibrationFile(TOUCH_CALIBRATION_FILE), c.applied);
            std::fflush(stdout);
            std::puts("-- calibrated");
            EXPECT_EQ(WriteTouchCalibrationParam(points.data()), c.written);
            return testing::Test::HasFailure() ? 1 : 0;
        });
        ASSERT_EQ(chmod(".", 0755), 0);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string atStart = run.output.substr(0, run.output.find("-- calibrated"));
        const std::string calibrating = run.output.substr(atStart.size());
        EXPECT_EQ(atStart.find("./ts_param cannot be read") != std::string::npos, c.fileMode == 0) << atStart;
        std::size_t naming = 0;
        for (std::size_t at = calibrating.find("ts_param"); at != std::string::npos;
             at = calibrating.find("ts_param", calibrating.find('\n', at)))
            ++naming;
        EXPECT_EQ(naming, 1u) << calibrating;
        ASSERT_EQ(chmod(c.kept, 0600), 0);
        EXPECT_EQ(root.read(std::string("/usr/app/") + c.kept), c.bytes);
        if (c.written == 0) {
            EXPECT_EQ(root.read("/usr/app/ts_param"), PointsText(kExpected) + kDerived);
        }
        std::filesystem::current_path(previous);
    }
}

}  // namespace touchcalibration_test

// The boot screen as the station shows it while it starts (the desktop never reports ready
// here), and the brand file that chooses its logo.
#include "bootscreen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "appver.h"
#include "gui_fixture.h"
#include "gui_picture.h"
#include "main.h"
#include "onCfgFile.h"
#include "osa_dir.h"
#include "temp_root.h"
#include "uiservices.h"
#include "wait_bound.h"
#include "without_file_rights.h"

using namespace std::chrono_literals;

namespace {

class Brand : public testing::Test {
protected:
    void SetUp() override { OSA_GetWorkDir(); }  // "./" is the application folder from here on
    std::string LogoFile() const { return root_.read("/usr/app/.__logo"); }
    TempRoot root_;
};

TEST_F(Brand, TheFileNamesTheSecondBrandInAnyCaseAndAnythingElseTheMakers) {
    struct Case {
        const char* stored;
        int brand;
    };
    const Case cases[] = {{"qor", 1}, {"QOR", 1}, {"qOr", 1}, {"zel", 0}, {"abc", 0}, {"qo", 0}, {"qorx", 1}};
    for (const auto& c : cases) {
        // Each case in a process of its own: the brand is kept once read.
        EXPECT_EXIT(
            {
                root_.write("/usr/app/.__logo", c.stored);
                const int first = QueryLogoType();
                std::filesystem::remove(root_.path("/usr/app/.__logo"));
                _exit(first == c.brand && QueryLogoType() == c.brand ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.stored;
    }
}

TEST_F(Brand, AMissingOrEmptyFileGetsTheMakersWordAndIsReadAgainNextTime) {
    EXPECT_EQ(QueryLogoType(), 0);
    EXPECT_EQ(LogoFile(), "zel");
    root_.write("/usr/app/.__logo", "");
    EXPECT_EQ(QueryLogoType(), 0);
    EXPECT_EQ(LogoFile(), "zel");
    root_.write("/usr/app/.__logo", "qor");  // not kept before: read now
    EXPECT_EQ(QueryLogoType(), 1);
}

TEST_F(Brand, TheBrandSetIsKeptWithoutReadingTheFileAgain) {
    EXPECT_EQ(SetLogoType(1), 1);
    EXPECT_EQ(LogoFile(), "qor");
    root_.write("/usr/app/.__logo", "zel");
    EXPECT_EQ(QueryLogoType(), 1);
    EXPECT_EQ(SetLogoType(7), 1);
    EXPECT_EQ(LogoFile(), "zel");
    EXPECT_EQ(QueryLogoType(), 0);
}

// Run as on the unit, without the right to read past a file's mode: a brand file that cannot be
// read is said once and left for the factory's brand; the run shows the first.
TEST_F(Brand, AFileThatCannotBeReadIsSaidOnceAndLeftAsItIs) {
    const std::string logo = root_.path("/usr/app/.__logo");
    root_.write("/usr/app/.__logo", "qor");
    ASSERT_EQ(chmod(logo.c_str(), 0), 0);
    const ProgramResult run =
        RunWithoutFileRights([] { return QueryLogoType() == 0 && QueryLogoType() == 0 ? 0 : 1; });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(".__logo cannot be read"), std::string::npos) << run.output;
    ASSERT_EQ(chmod(logo.c_str(), 0600), 0);
    EXPECT_EQ(LogoFile(), "qor");
}

class Boot : public testing::Test {
protected:
    void SetUp() override {
        setenv("VALLORN_GUI", "headless", 1);
        OSA_GetWorkDir();
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        GUI_SetClock(guitest::FakeNow);  // the bar's start and the once-a-second check wait on it
        CfgInit();
        InitFont();
        UIPreInit();
        AppVerInit();
    }
    void TearDown() override {
        CloseBootScreen();
        UIDeInit();
        DeInitFont();
        GUI_SetClock(nullptr);
        TerminateGUI(0);
    }

    // Starts the boot screen and waits until it has painted: its picture no longer changes.
    HWND Show() {
        EXPECT_EQ(BootScreen(), 1);
        WaitFor([] { return GetBootScreenWnd() != HWND_INVALID; }, kAnswerTimeout);
        guitest::SettledGuiPlanePixels(0, 0, 800, 480);
        return GetBootScreenWnd();
    }

    TempRoot root_;
};

TEST_F(Boot, ShowsTheMakersLogoAndTheSystemInformation) {
    ASSERT_NE(Show(), HWND_INVALID);
    EXPECT_EQ(root_.read("/usr/app/.__logo"), "zel");
    guitest::ExpectPicture(GUI_REF_DIR "/boot_makers_brand", guitest::GuiPlanePixels(0, 0, 800, 480), 800,
                           480, 24, 400);
}

TEST_F(Boot, TheSecondBrandsLogoSitsHigherAndTheRowsFollowIt) {
    root_.write("/usr/app/.__logo", "QOR");
    ASSERT_NE(Show(), HWND_INVALID);
    guitest::ExpectPicture(GUI_REF_DIR "/boot_second_brand", guitest::GuiPlanePixels(0, 0, 800, 480), 800,
                           480, 24, 400);
}

// What the boot window was given, counted on its own thread.
std::atomic<int> g_bootPresses{0}, g_bootReleases{0};
WNDPROC g_bootProc = nullptr;
LRESULT CountingBootProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_LBUTTONDOWN) ++g_bootPresses;
    if (msg == MSG_LBUTTONUP) ++g_bootReleases;
    return g_bootProc(h, msg, w, l);
}

TEST_F(Boot, ATapDuringTheBootReachesTheBootWindowOnly) {
    const HWND page = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
    const HWND boot = Show();
    ASSERT_NE(boot, HWND_INVALID);
    g_bootProc = SetWindowCallbackProc(boot, CountingBootProc);
    EXPECT_EQ(GetCapture(), boot);

    const std::string touch = root_.path("/dev/input/event0");
    ASSERT_TRUE(guitest::PenDown(touch, 400, 300));
    ASSERT_TRUE(guitest::PenUp(touch));
    WaitFor([] { return g_bootReleases != 0; }, kAnswerTimeout);
    EXPECT_EQ(g_bootPresses, 1);
    EXPECT_EQ(g_bootReleases, 1);
    const int reachedPage = guitest::Drain(
        page, [](const MSG& m) { return m.message == MSG_LBUTTONDOWN || m.message == MSG_LBUTTONUP; });
    EXPECT_EQ(reachedPage, 0);
    guitest::Close(page);
}

TEST_F(Boot, ClosingEndsTheThreadAndGivesThePointerBack) {
    ASSERT_NE(Show(), HWND_INVALID);
    CloseBootScreen();
    EXPECT_EQ(GetBootScreenWnd(), HWND_INVALID);
    EXPECT_EQ(GetCapture(), 0u);
}

}  // namespace

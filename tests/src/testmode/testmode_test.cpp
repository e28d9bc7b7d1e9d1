// The test-mode menu in process: the flag's count of users, the free-space notice, the logo
// writer on staged files, the menu's commands and each page's window and closing rules.
#include "testmode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bidi_internal.h"
#include "bootscreen.h"
#include "langtable.h"
#include "langtext.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "phone.h"
#include "setting_pages_fixture.h"
#include "settings.h"
#include "staged_logos.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "testpages.h"

using settingstest::SettingPages;

namespace testmode_test {

// Two entries and one exit must still read 1, so the state says whether anyone is inside, not how
// many. The entry after the stray exit must read 1 as well, which it would not if that exit had
// taken the count to -1.
TEST(TestModeFlag, CountsItsUsersAndNeverGoesBelowZero) {
    struct Step {
        bool enter;
        int want;
    };
    // The menu, the FCT2 dialog inside it closing, the menu closing, a stray exit, again.
    const Step steps[] = {{true, 1}, {true, 1}, {false, 1}, {false, 0}, {false, 0}, {true, 1}, {false, 0}};
    for (const Step& s : steps) {
        s.enter ? EnterTestModeState() : ExitTestModeState();
        EXPECT_EQ(GetTestModeState(), s.want);
    }
}

TEST(FreeSpaceNotice, ShowsWholeUnitsOf1024000Bytes) {
    struct Case {
        std::uint32_t bytes;
        const char* figure;
    };
    // The figure is a whole division: 1023999 still gives 0 and 1024000 gives 1. The largest
    // 32-bit value, 4294967295, gives 4194 with the rest dropped.
    const Case cases[] = {{0, "0"},       {1023999, "0"}, {1024000, "1"},
                          {2047999, "1"}, {2048000, "2"}, {0xFFFFFFFFu, "4194"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatDoneNotice(c.bytes),
                  std::string(GetText(84)) + " user free space = " + c.figure + " MBytes")
            << c.bytes;
}

// The free space is the notice's last line, below the sentence, in Arabic as in English: read in
// reading order, the stored Arabic text's lines end with it.
TEST(FreeSpaceNotice, TheFigureIsTheLastLineInArabicToo) {
    const TempRoot root;
    CfgInit();
    // The setter takes a position in the language list, not a slot, so the loop looks for the
    // position whose slot is Arabic. If there is none, the ASSERT below ends the test.
    for (int pos = 0; pos < GetLanguageCount(); ++pos)
        if (GetLanguageIndex(static_cast<unsigned int>(pos)) == LANG_SLOT_ARABIC)
            SetLanguageStatusNoSave(pos);
    ASSERT_EQ(GetLanguageSlot(), LANG_SLOT_ARABIC);
    const std::string notice = FormatDoneNotice(2048000);
    const ArabicLayout layout =
        LayoutArabicText(notice, {0, 0, 2000, 400}, DT_LEFT, 20, [](std::string_view) { return 10; });
    ASSERT_GE(layout.lines.size(), 2u);
    // The lines come in reading order but cover the stored text from its end, so the last line
    // read lies nearest the start of the string. `first` and `count` are byte offsets into the
    // notice.
    const ArabicLine& last = layout.lines.back();
    EXPECT_EQ(notice.substr(last.first, last.count), "user free space = 2 MBytes");
    // For the same reason the first line read has to be the tail of the stored sentence, hence
    // ends_with.
    const ArabicLine& first = layout.lines.front();
    EXPECT_TRUE(std::string(GetText(84)).ends_with(notice.substr(first.first, first.count)))
        << "the sentence is read first";
    // The language is shared by the whole process, so the default is put back for the tests that
    // follow.
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

// The four images and both drivers' folders staged as a logo update leaves them.
class StagedLogos : public testing::Test {
protected:
    // The three data files are witnesses: a successful write must delete them, and a refused one
    // must leave their contents as they are. The failure test calls this again for each case to
    // stage everything anew.
    void SetUp() override {
        StageLogos(root_);
        root_.write("/usr/app/system.cfg", "settings");
        root_.write("/usr/app/bootcount.dat", "7");
        root_.write("/usr/mnt/userdata/blacklist.dat", "list");
    }
    // A refused write must leave no mtd4.bin, nothing in the drivers folder and the three data
    // files unchanged. The label names the case, as one test runs them all.
    void ExpectKept(const std::string& label) {
        EXPECT_FALSE(std::filesystem::exists(root_.path("sim/mtd/mtd4.bin"))) << label;
        EXPECT_TRUE(root_.list("/opt/dm365/drivers").empty()) << label;
        EXPECT_EQ(root_.read("/usr/app/system.cfg"), "settings") << label;
        EXPECT_EQ(root_.read("/usr/app/bootcount.dat"), "7") << label;
        EXPECT_EQ(root_.read("/usr/mnt/userdata/blacklist.dat"), "list") << label;
    }
    TempRoot root_;
};

TEST_F(StagedLogos, TheWriterFlashesTheCurrentBrandAndWipesTheSettings) {
    // Brand 1 selects the files ending in _qor, which is why the flashed contents read "u-qor",
    // "k-qor" and "qor".
    SetLogoType(1);
    EXPECT_EQ(__UpdateLogoFunc(0), 0);
    EXPECT_EQ(root_.read("sim/mtd/mtd3.bin"), "u-qor");
    EXPECT_EQ(root_.read("sim/mtd/mtd4.bin"), "k-qor");
    EXPECT_EQ(root_.read("/opt/dm365/drivers/logo.bmp"), "qor");
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/system.cfg")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/bootcount.dat")));
    EXPECT_TRUE(root_.list("/usr/mnt/userdata").empty());
}

TEST_F(StagedLogos, AnUntrustedStageOrAFailingCommandStopsTheWriterAndKeepsTheData) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // staged root and spoils one thing in it.
        void (*spoil)(const TempRoot&);
    };
    const Case cases[] = {
        {"image missing",
         [](const TempRoot& r) { std::filesystem::remove(r.path("/tmp/.update_logo/.klogo_qor")); }},
        {"image a folder",
         [](const TempRoot& r) {
             std::filesystem::remove(r.path("/tmp/.update_logo/.ulogo_qor"));
             // The name still exists, so a check for mere existence would pass; the writer has to
             // see that it is not a regular file.
             std::filesystem::create_directory(r.path("/tmp/.update_logo/.ulogo_qor"));
         }},
        {"drivers entry a file",
         [](const TempRoot& r) {
             std::filesystem::remove_all(r.path("/tmp/.update_logo/.llogo_qor"));
             r.write("/tmp/.update_logo/.llogo_qor", "x");
         }},
        {"stage writable by others",
         [](const TempRoot& r) { chmod(r.path("/tmp/.update_logo").c_str(), 0777); }},
        {"stage a link",
         [](const TempRoot& r) {
             std::filesystem::rename(r.path("/tmp/.update_logo"), r.path("/tmp/elsewhere"));
             // The link leads to the complete stage under its new name, so every image can still
             // be reached and the refusal must come from the link itself.
             std::filesystem::create_directory_symlink(r.path("/tmp/elsewhere"), r.path("/tmp/.update_logo"));
         }},
        {"nandwrite fails", [](const TempRoot& r) { r.write("sim/nandwrite.fail", ""); }},
    };
    for (const Case& c : cases) {
        // gtest has already run SetUp once, but each case needs a full stage again before it is
        // spoiled.
        SetUp();
        c.spoil(root_);
        SetLogoType(1);
        EXPECT_EQ(__UpdateLogoFunc(0), -1) << c.name;
        ExpectKept(c.name);
        // For the link case this removes only the link and not the folder behind it, so
        // "elsewhere" is removed on its own. The next SetUp can then stage a real folder.
        std::filesystem::remove_all(root_.path("/tmp/.update_logo"));
        std::filesystem::remove_all(root_.path("/tmp/elsewhere"));
        std::filesystem::remove(root_.path("sim/nandwrite.fail"));
    }
}

// The menu over a page of the test, its scripts run inside each modal window as it opens.
class TestModeMenu : public SettingPages {
protected:
    // Looked up afresh at each use, since the menu exists only while TestMode runs; the tests
    // expect 0 once it has closed.
    static HWND Menu() { return WLFindWindowByID(IDW_TESTMODE); }
    static HWND Page() { return WLFindWindowByID(IDW_TESTDIALOG); }
    static std::string Label(int id) { return TextOf(GetDlgItem(Menu(), id)); }
    // Runs the menu; `inside` runs in it, then Back closes it.
    void RunMenu(std::function<void()> inside) {
        Then([inside] {
            inside();
            SendMessage(Menu(), MSG_COMMAND, 9501, 0);
        });
        TestMode(page, 0, 0);
    }
};

TEST_F(TestModeMenu, OpensWithTheFlagSetAndCloseClearsIt) {
    int flag = -1, buttons = 0;
    RunMenu([&] {
        flag = GetTestModeState();
        for (int id = 9501; id <= 9526; ++id) {
            const HWND button = GetDlgItem(Menu(), id);
            // Both 0 and HWND_INVALID mean that there is no such button. Of the 26 ids from 9501
            // to 9526, three have none (9503, 9516 and 9521), which leaves 23.
            buttons += button != 0 && button != HWND_INVALID ? 1 : 0;
        }
    });
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(buttons, 23);
    EXPECT_EQ(GetTestModeState(), 0);
    EXPECT_EQ(Menu(), 0);
}

TEST_F(TestModeMenu, CommandsWithoutAButtonAreIgnored) {
    int windows = -1, after = -1;
    RunMenu([&] {
        windows = WLGetWindowCount();
        // Besides the three gaps, the list holds the ids just outside the range, 9500 and 9527,
        // and two far from it. An unchanged window count shows that no page opened.
        for (const int id : {0, 9500, 9503, 9516, 9521, 9527, 100})
            SendMessage(Menu(), MSG_COMMAND, static_cast<WPARAM>(id), 0);
        after = WLGetWindowCount();
    });
    EXPECT_EQ(after, windows);
}

TEST_F(TestModeMenu, EachPageRegistersAsATestDialogAndClosesAsItSays) {
    // The values start at 1, so a `tried` of 0 means that no closing step ran at all.
    enum Closer { kSettingsKey = 1, kTap = 2, kNeither = 3 };
    struct Case {
        int id;
        Closer closer;
    };
    const Case cases[] = {
        {9502, kTap},         {9504, kSettingsKey}, {9505, kSettingsKey}, {9506, kSettingsKey},
        {9507, kSettingsKey}, {9508, kSettingsKey}, {9509, kSettingsKey}, {9510, kSettingsKey},
        {9511, kSettingsKey}, {9512, kSettingsKey}, {9515, kSettingsKey}, {9517, kSettingsKey},
        {9518, kSettingsKey}, {9523, kSettingsKey},
    };
    for (const Case& c : cases) {
        bool registered = false, flag = false;
        int tried = 0, closedAfter = 0;
        // Each step runs only while the page is still open: the settings key, a tap, MSG_CLOSE.
        RunMenu([&] {
            // Queued before the command is sent, because the page is modal and SendMessage comes
            // back only after it closes. Each step queues the next one, so the page can act on one
            // message before the test looks whether it is still open.
            Then([&] {
                registered = Page() != 0;
                flag = GetTestModeState() == 1;
                tried = kSettingsKey;
                SendMessage(Page(), MSG_KEYUP, 135, 0);
                Then([&] {
                    // Returning here leaves `tried` at the step that closed the page. For 9502 the
                    // key leaves it open and the tap closes it, so the third step stops at once
                    // and `tried` stays at kTap.
                    if (Page() == 0) return;
                    tried = kTap;
                    SendMessage(Page(), MSG_LBUTTONUP, 0, 0);
                    Then([&] {
                        if (Page() == 0) return;
                        tried = kNeither;
                        SendMessage(Page(), MSG_CLOSE, 0, 0);
                    });
                });
            });
            SendMessage(Menu(), MSG_COMMAND, static_cast<WPARAM>(c.id), 0);
            closedAfter = tried;
        });
        guitest::Drain(page, [](const MSG&) { return false; });
        EXPECT_TRUE(registered) << c.id;
        EXPECT_TRUE(flag) << c.id;
        EXPECT_EQ(closedAfter, c.closer) << c.id;
        EXPECT_EQ(Page(), 0) << c.id;
    }
}

TEST_F(TestModeMenu, AMissingLogoImageChangesNeitherBrandNorLabelNorState) {
    SetLogoType(0);
    SetSystemState(SYSTEM_IDLE);
    std::string before, after, shown;
    RunMenu([&] {
        before = Label(9524);
        // The message box is modal as well, so its answer has to be queued before the command that
        // opens it.
        Then([&] { shown = AnswerBox(); });
        SendMessage(Menu(), MSG_COMMAND, 9524, 0);
        after = Label(9524);
    });
    EXPECT_EQ(before, "ZEL");
    EXPECT_EQ(after, "ZEL");
    EXPECT_EQ(shown, std::string(GetText(173)) + " / Invalid logo file...");
    EXPECT_EQ(QueryLogoType(), 0);
    EXPECT_EQ(GetSystemState(), SYSTEM_IDLE);
}

// The same button starts and stops the light test. The second menu reads the label before
// pressing, so "VORN Stop" there shows that the test went on after the first menu closed. The last
// press also leaves it stopped for later tests.
TEST_F(TestModeMenu, TheLightTestOutlivesTheMenuAndTheNextMenuStopsIt) {
    std::string started, reopened, stopped;
    RunMenu([&] {
        SendMessage(Menu(), MSG_COMMAND, 9526, 0);
        started = Label(9526);
    });
    RunMenu([&] {
        reopened = Label(9526);
        SendMessage(Menu(), MSG_COMMAND, 9526, 0);
        stopped = Label(9526);
    });
    EXPECT_EQ(started, "VORN Stop");
    EXPECT_EQ(reopened, "VORN Stop");
    EXPECT_EQ(stopped, "VORN Start");
}

TEST_F(TestModeMenu, FairSwitchesFairModeOn) {
    RunMenu([] { SendMessage(Menu(), MSG_COMMAND, 9525, 0); });
    // Read after the menu has closed, so the mode must outlast it.
    EXPECT_EQ(GetFairMode(), 1);
}

}  // namespace testmode_test

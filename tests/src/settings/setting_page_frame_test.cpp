// What the settings pages share, in process: every page opened through the page frame holds the
// touch tone off for its first 50 ms without writing a setting, and each page background covers
// the page whole, however tall.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TimeSetting.h"
#include "autounlock_ui.h"
#include "blacklist_ui.h"
#include "blackwhitelist.h"
#include "ctrlfactory.h"
#include "display_setting.h"
#include "doorpwd_setting.h"
#include "gui_picture.h"
#include "leavehome_setting.h"
#include "listview.h"
#include "newwin.h"
#include "setting_pages_fixture.h"
#include "setup_setting.h"
#include "systemConfig.h"
#include "voicemessage.h"
#include "voicemessage_ui.h"
#include "volume_setting.h"
#include "zel_softkeyboard_basic.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace setting_page_frame_test {

// Drives the settings pages inside the test process and checks what they have in common. The
// fixture registers the spin button and soft keyboard controls and starts the voice message and
// black/white list modules before a test opens anything, and teardown unregisters the controls in
// reverse order. A page is opened only after a step has been handed to Then; that step runs while
// the page is up, notes what it sees and closes it, and the checks follow. The background test
// instead stacks plain main windows and reads back the pixels that end up on the screen.
class PageFrame : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        RegisterZELSpinButtonControl();
        RegisterZELSoftkeyboardControl();
        ASSERT_EQ(VMInit(), 1);
        // TearDown leaves the lists initialised, so a list from an earlier test in the same
        // process is dropped here before BWListInit starts afresh.
        BWListDeInit();
        ASSERT_EQ(BWListInit(), 1);
    }
    void TearDown() override {
        UnregisterZELSoftkeyboardControl();
        UnregisterZELSpinButtonControl();
        SettingPages::TearDown();
    }
    // Reads the raw file, so a change to any setting in it shows, not just to those a test asks a
    // getter for.
    static std::string StoredSettings() { return controlstest::Root().read("/usr/app/system.cfg"); }
};

TEST_F(PageFrame, OpeningAPageHoldsTheTouchToneAndWritesNoSetting) {
    struct Case {
        const char* page;
        std::function<void(HWND host)> open;
    };
    const Case cases[] = {
        {"audio", [](HWND h) { VolumeSetting(h, 0, 0); }},
        {"display", [](HWND h) { DisplaySetting(h, 0, 0); }},
        {"time", [](HWND h) { TimeSetting(h, 0, 0); }},
        {"door password", [](HWND h) { DoorPwdSetting(h, 0, 0); }},
        {"leave home", [](HWND h) { LeaveHomeSetting(h, 0, 0); }},
        {"setup", [](HWND h) { SetupSetting(h, 0, 0); }},
        {"engineer", [](HWND h) { EngineerSetting(h, 0, 0); }},
        {"auto unlock", [](HWND h) { AutoUnlockSetting(h, 0, 0); }},
        {"black list entry", [](HWND h) { BlackListAddDialog(h); }},
        {"voice message", [](HWND h) { VoiceMessage(h, 0, 0); }},
        {"voice message recording", [](HWND h) { CreateVoiceMessage(h); }},
    };
    for (const Case& c : cases) {
        // The tone has to be on, or silence would prove nothing about the hold. It is set before
        // the snapshot so that this write does not count as the page's.
        ASSERT_EQ(SetTouchToneStatus(1), 1);
        const std::string before = StoredSettings();
        bool opened = false, held = false, switchOn = false;
        std::string whileOpen;
        // Queued ahead of the open and without any wait, so that it looks at the page while the
        // tone is still held.
        Then([&] {
            const HWND shown = WLFindTopFuncWindow();
            // If the host window is still on top, no page has opened.
            opened = shown != 0 && shown != page;
            // A result of 0 means no tone, while the switch read next must still be 1: the hold
            // works beside the setting, not through it.
            held = PlayTouchScreenTone() == 0;
            switchOn = GetTouchToneStatus() == 1;
            whileOpen = StoredSettings();
            SendMessage(shown, MSG_CLOSE, 0, 0);
        });
        c.open(page);
        Settle();
        // Stops here when nothing opened, as the later checks would then describe the host window.
        ASSERT_TRUE(opened) << c.page;
        EXPECT_TRUE(held) << c.page;
        EXPECT_TRUE(switchOn) << c.page;
        EXPECT_EQ(whileOpen, before) << c.page;
        EXPECT_EQ(GetTouchToneStatus(), 1) << c.page;
    }
}

// A window procedure is a plain function pointer and cannot carry a captured painter, so the
// painter is a template argument and each one gets its own procedure. The erase message never
// reaches DefaultMainWinProc, which leaves the painter alone responsible for the background.
template <void (*kErase)(HWND, WPARAM, LPARAM)>
LRESULT ErasingPageProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_ERASEBKGND) return DefaultMainWinProc(hwnd, message, wParam, lParam);
    kErase(hwnd, wParam, lParam);
    return 0;
}

// A full-screen page (the engineer page, the language page at the first start) leaves nothing of
// the status bar's band showing.
TEST_F(PageFrame, EveryPageBackgroundCoversTheWholePage) {
    struct Case {
        const char* background;
        WNDPROC proc;
    };
    const Case cases[] = {
        {"page", ErasingPageProc<PageEraseBackground>},
        {"list page", ErasingPageProc<ListPageEraseBackground>},
        {"list menu", ErasingPageProc<ListMenuEraseBackground>},
    };
    constexpr std::uint32_t kPageColour = 0x0E1632, kBand = 0xFF00FF;
    for (const Case& c : cases) {
        // This window fills the band below PAGE_HEIGHT with a colour no page uses and is drawn
        // before the page goes on top, so an unpainted spot stands out.
        const HWND under = guitest::MakeMain(DefaultMainWinProc, {0, PAGE_HEIGHT, 800, FULL_SCREEN_HEIGHT});
        SetWindowBkColor(under, kBand);
        InvalidateRect(under, nullptr, TRUE);
        Settle();
        const HWND full = guitest::MakeMain(c.proc, {0, 0, 800, FULL_SCREEN_HEIGHT});
        Settle();
        // Samples only the rows from PAGE_HEIGHT down, where a painter that stops at the normal
        // page height would fall short; one pixel of another colour fails the case.
        const auto shown = guitest::GuiPlanePixels(0, PAGE_HEIGHT, 800, FULL_SCREEN_HEIGHT - PAGE_HEIGHT);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kPageColour), static_cast<long>(shown.size()))
            << c.background;
        guitest::Close(full);
        guitest::Close(under);
    }
}

// A list page paints its title bar and the list's headings itself: a label lacking lines takes
// room below it, never those.
TEST_F(PageFrame, AListPageLabelGrowsIntoNothingThePagePaints) {
    const HWND page = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, PAGE_HEIGHT});
    CreateListPageList(page, 100, 101, 3);
    const RECT rc{603, 40, 794, 62};  // one line high; the text takes two or three
    const HWND label = CreateStaticCtrl(page, &rc, 102, "The list keeps its rows until you delete them");
    InvalidateRect(page, nullptr, TRUE);
    Settle();
    RECT placed{};
    // The page sits at the screen's origin, so this rectangle can be compared directly with rc: a
    // bottom beyond 62 shows growth, a top of at least 40 shows it went downwards.
    GetWindowRect(label, &placed);
    EXPECT_GT(placed.bottom, rc.bottom) << "it lacked lines";
    EXPECT_GE(placed.top, rc.top) << "over the title bar";
    guitest::Close(page);
}

}  // namespace setting_page_frame_test

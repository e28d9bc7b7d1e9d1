// The DISPLAY SETTINGS page in process: the brightness on the simulated backlight, the saver's
// controls, what OK and Back store, and the delay lists in fair mode.
#include <gtest/gtest.h>

#include <vector>

#include "display_setting.h"
#include "miscellan.h"
#include "setting_pages_fixture.h"
#include "settings.h"
#include "sim_chip.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace display_page_test {

constexpr int kDuty[] = {0, 90, 180, 270, 405, 540, 720, 900, 1140};  // by backlight level
constexpr int kUp = 1, kDown = 0;

class DisplayPage : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        RegisterZELSpinButtonControl();
        SetFairMode(0);
        ASSERT_EQ(SetBrightnessVal(5), 1);
        ASSERT_EQ(SetScreensaverStatus(1), 1);
    }
    void TearDown() override {
        SetFairMode(0);
        UnregisterZELSpinButtonControl();
        SettingPages::TearDown();
    }
    // Runs the page with the script inside it; the page is closed afterwards when still open.
    void RunPage(const std::function<void(HWND)>& script) {
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_DISPLAYSETTING);
            Hold(100);  // past the opening tap's tone: OK works from here
            script(page);
            Settle();
            if (WLFindWindowByID(IDW_DISPLAYSETTING) != 0) SendMessage(page, MSG_CLOSE, 0, 0);
        });
        DisplaySetting(page, 0, 0);
        Settle();
    }
    void Click(HWND page, int button) {
        SetSPBClickBtn(page, IDC_DISPLAY_BRIGHTNESS, button);
        Settle();
    }
    static int Duty() { return static_cast<int>(SimChipValue("davinci_pwm0", "duty").value_or(-1)); }
};

TEST_F(DisplayPage, EachArrowReleaseSetsTheBacklightAndOnlyOkStoresIt) {
    struct Case {
        std::vector<int> clicks;
        bool ok;
        int shown, stored;
    };
    const Case cases[] = {
        {{kUp}, false, 6, 5},
        {{kUp, kUp}, true, 7, 7},
        {{kDown, kDown, kDown}, true, 2, 2},
        {{kUp, kUp, kUp, kUp, kUp, kUp}, true, 8, 8},  // the backlight's top: the spin box stops there
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetBrightnessVal(5), 1);
        std::vector<int> duties;
        int shown = 0;
        RunPage([&](HWND page) {
            for (const int b : c.clicks) {
                Click(page, b);
                duties.push_back(Duty());
            }
            shown = GetSPBPos(page, IDC_DISPLAY_BRIGHTNESS);
            SendMessage(page, MSG_COMMAND, c.ok ? IDC_DISPLAY_OK : IDC_DISPLAY_BACK, 0);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(duties.back(), kDuty[c.shown]);
        EXPECT_EQ(GetBrightnessVal(), c.stored);
        EXPECT_EQ(Duty(), kDuty[c.stored]);  // Back undoes the shown level
    }
}

TEST_F(DisplayPage, ClearingTheSaverDisablesItsThreeBoxesAtOnce) {
    std::vector<bool> enabled;
    RunPage([&](HWND page) {
        SetCBCheckStatus(page, IDC_DISPLAY_SAVER, 0);
        SendMessage(page, MSG_COMMAND, IDC_DISPLAY_SAVER, 0);
        for (const int id : {IDC_DISPLAY_START, IDC_DISPLAY_OFF, IDC_DISPLAY_KIND})
            enabled.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
        SendMessage(page, MSG_COMMAND, IDC_DISPLAY_OK, 0);
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(GetScreensaverStatus(), 0);
}

// What the kind box does when the desktop forwards a card status while the page is open.
TEST_F(DisplayPage, ACardStatusEnablesTheKindBoxOnlyWhileTheSaverIsOn) {
    struct Case {
        int saver;
        WPARAM status;
        bool enabled;
        int kind;  // selected afterwards, with the kind box first set to "Picture Frame"
    };
    const Case cases[] = {
        {1, SDCARD_MOUNTED, true, 1},
        {0, SDCARD_MOUNTED, false, 1},
        {1, SDCARD_REMOVED, false, 0},
    };
    for (const Case& c : cases) {
        bool enabled = false;
        int kind = -1;
        RunPage([&](HWND page) {
            SetCBCheckStatus(page, IDC_DISPLAY_SAVER, c.saver);
            SendMessage(page, MSG_COMMAND, IDC_DISPLAY_SAVER, c.saver);
            SendDlgItemMessage(page, IDC_DISPLAY_KIND, MSG_SB_SETCURSEL, 0, 1);
            SendMessage(page, MSG_SDCARD_STATUS, c.status, 0);
            enabled = IsWindowEnabled(GetDlgItem(page, IDC_DISPLAY_KIND)) != 0;
            kind = static_cast<int>(SendDlgItemMessage(page, IDC_DISPLAY_KIND, MSG_SB_GETCURSEL, 0, 0));
        });
        EXPECT_EQ(enabled, c.enabled) << c.saver << " " << c.status;
        EXPECT_EQ(kind, c.kind) << c.saver << " " << c.status;
        if (c.status == SDCARD_REMOVED) {
            EXPECT_EQ(GetScreensaverMethod(), 0);
        }
    }
}

// Each delay list opens over the controls below it (the kind box, the full-screen check box), takes
// a tap on its last row and, closed, gives the screen under it back.
TEST_F(DisplayPage, EachOpenDelayListLiesOverTheControlsBelowIt) {
    struct Box {
        int id;
        RECT rc;
    };
    for (const Box& b :
         {Box{IDC_DISPLAY_START, {205, 72, 396, 132}}, Box{IDC_DISPLAY_OFF, {404, 72, 595, 132}}}) {
        int items = 0, chosen = -1;
        bool shown = false;
        std::vector<std::uint32_t> before, after;
        RunPage([&](HWND page) {
            items = static_cast<int>(SelectBoxItems(page, b.id).size());
            const int x = (b.rc.left + b.rc.right) / 2, row = b.rc.bottom - b.rc.top;
            const int below = std::min(items * row, PAGE_HEIGHT - b.rc.bottom);
            const auto under = [&] {
                return guitest::GuiPlanePixels(b.rc.left, b.rc.bottom, row * 3, below);
            };
            before = under();
            Tap(x, b.rc.top + row / 2);
            Hold(150);
            shown = OpenListShows(GetDlgItem(page, b.id));
            Tap(x, b.rc.bottom + row * (items - 1) + row / 2);
            Hold(150);
            after = under();
            chosen = static_cast<int>(SendDlgItemMessage(page, b.id, MSG_SB_GETCURSEL, 0, 0));
        });
        EXPECT_TRUE(shown) << "box " << b.id;
        EXPECT_TRUE(before == after) << "box " << b.id;
        EXPECT_EQ(chosen, items - 1) << "box " << b.id;
    }
}

// The stock limits offer "Never" already: fair mode adds no second one.
TEST_F(DisplayPage, FairModeOffersNeverOnceInEachDelayList) {
    for (const int fair : {0, 1}) {
        SetFairMode(fair);
        std::vector<int> start, off;
        RunPage([&](HWND page) {
            start = SelectBoxItems(page, IDC_DISPLAY_START);
            off = SelectBoxItems(page, IDC_DISPLAY_OFF);
        });
        EXPECT_EQ(start, (std::vector<int>{205, 207, 208, 212})) << "fair " << fair;
        EXPECT_EQ(off, (std::vector<int>{209, 210, 211, 212})) << "fair " << fair;
    }
}

}  // namespace display_page_test

namespace display_fair_test {

// One place past a delay list is "never" in fair mode only; elsewhere it falls back to the default.
TEST(FairModeDelays, ThePositionPastTheListIsTakenInFairModeOnly) {
    controlstest::Root();
    struct Case {
        int fair;
        int (*set)(int);
        int (*get)();
        int count, fallback;
    };
    const Case cases[] = {
        {1, SetScreensaverTimeIndex, GetScreensaverTimeIndex, GetScreenSaverStartTimeCount(),
         GetScreenSaverStartTimeCount()},
        {1, SetShutdownTimeIndex, GetShutdownTimeIndex, GetScreenSaverEndTimeCount(),
         GetScreenSaverEndTimeCount()},
        {0, SetScreensaverTimeIndex, GetScreensaverTimeIndex, GetScreenSaverStartTimeCount(),
         GetScreenSaverStartTimeDefaultIndex()},
        {0, SetShutdownTimeIndex, GetShutdownTimeIndex, GetScreenSaverEndTimeCount(),
         GetScreenSaverEndTimeDefaultIndex()},
    };
    for (const Case& c : cases) {
        SetFairMode(c.fair);
        ASSERT_EQ(c.set(0), 1);
        c.set(c.count);
        EXPECT_EQ(c.get(), c.fallback) << "fair " << c.fair;
        c.set(c.count + 1);  // two past the list is never taken
        EXPECT_NE(c.get(), c.count + 1) << "fair " << c.fair;
    }
    SetFairMode(0);
}

}  // namespace display_fair_test

// The LEAVE HOME MANAGEMENT page in process under Keltix: the two functions excluding each
// other, the address check, the guard unit, what OK stores and resets, and a slave's page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "leavehome_setting.h"
#include "main.h"
#include "phone.h"
#include "setting_pages_fixture.h"
#include "systemConfig.h"
#include "voicemessage.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace leavehome_page_test {

constexpr int kOn = 1, kOff = 0;

// Prepares a master station with an initialised voice message store. RunPage opens the page and
// runs a test's script in it; the static helpers act on the page's controls from within such a
// script.
class LeaveHomePage : public SettingPages {
protected:
    void SetUp() override {
        SetSystemProtocol(1);
        SettingPages::SetUp();
        // The delay is a spin button, so its control class has to be registered before a page is
        // opened.
        RegisterZELSpinButtonControl();
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li.IsSlaveFlag = 0; });
        ASSERT_EQ(VMInit(), 1);
    }
    void TearDown() override {
        UnregisterZELSpinButtonControl();
        SettingPages::TearDown();
        SetSystemProtocol(0);
    }
    // Message leaving can be switched on only once such a message exists. The file is written
    // before the record that points to it, and position 0 is taken to be the record just added. A
    // failed ASSERT leaves just this helper, not the calling test.
    static void AddAbsenceMessage() {
        const std::string path = "/usr/mnt/userdata/audio/mleaveword/away.g711";
        controlstest::Root().write(path, std::string(16000, '\x55'));
        ASSERT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, path.c_str()), 1);
        ASSERT_EQ(VMSetForOutdoor(VMGetRecordByPos(0), 1), 1);
    }
    // Runs the page with the script inside it; the page is closed afterwards when still open.
    void RunPage(const std::function<void(HWND)>& script) {
        // Scripts capture the test's locals by reference, so they have to run before RunPage
        // returns. The inner `page` is the opened page and hides the fixture's member, which is
        // passed to LeaveHomeSetting.
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_LEAVEHOME);
            script(page);
            Settle();
            if (WLFindWindowByID(IDW_LEAVEHOME) != 0) SendMessage(page, MSG_CLOSE, 0, 0);
        });
        LeaveHomeSetting(page, 0, 0);
        Settle();
    }
    // A check box toggled as a tap does it.
    static void Toggle(HWND page, int id, int state) {
        SetCBCheckStatus(page, id, state);
        SendMessage(page, MSG_COMMAND, id, state);
    }
    // Selects the row and then sends the page the change notice that goes with it. The row number
    // doubles as the stored device type.
    static void ChooseTarget(HWND page, int type) {
        SendDlgItemMessage(page, IDC_LEAVEHOME_TARGET, MSG_SB_SETCURSEL, 0, type);
        SendMessage(page, MSG_SB_CURSELCHANGED, IDC_LEAVEHOME_TARGET, 0);
    }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
};

TEST_F(LeaveHomePage, ForwardingAndMessageLeavingExcludeEachOther) {
    AddAbsenceMessage();
    struct Step {
        int id, state;
        int forward, messages;  // both boxes afterwards
    };
    // The steps run on one open page, each starting from the state the last one left. Switching
    // one function on clears the other, as in step two, where 1/0 becomes 0/1; switching one off
    // does not bring the other back, as in step four, which ends at 0/0.
    const Step steps[] = {
        {IDC_LEAVEHOME_FORWARD, kOn, 1, 0},  {IDC_LEAVEHOME_MESSAGES, kOn, 0, 1},
        {IDC_LEAVEHOME_FORWARD, kOn, 1, 0},  {IDC_LEAVEHOME_FORWARD, kOff, 0, 0},
        {IDC_LEAVEHOME_MESSAGES, kOn, 0, 1}, {IDC_LEAVEHOME_MESSAGES, kOff, 0, 0},
    };
    RunPage([&](HWND page) {
        for (const Step& s : steps) {
            Toggle(page, s.id, s.state);
            const std::string label = std::to_string(s.id) + " -> " + std::to_string(s.state);
            EXPECT_EQ(GetCBCheckStatus(page, IDC_LEAVEHOME_FORWARD), s.forward) << label;
            EXPECT_EQ(GetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES), s.messages) << label;
            // The forwarding controls follow "Call Forward".
            for (const int id : {IDC_LEAVEHOME_TARGET, IDC_LEAVEHOME_ADDRESS, IDC_LEAVEHOME_DELAY})
                EXPECT_EQ(Enabled(page, id), s.forward == 1) << label << " control " << id;
        }
    });
}

TEST_F(LeaveHomePage, MessageLeavingWithoutAnAbsenceMessageIsRefusedWithAWarning) {
    // The initial "none" tells a script that did not run from a box with other text.
    std::string box = "none";
    int messages = -1;
    RunPage([&](HWND page) {
        // Must be queued before the toggle, since the warning is raised while the toggle's command
        // is being handled. Toggle has already ticked the box by then, so the 0 read afterwards
        // shows that the page took the tick back.
        Then([&] { box = AnswerBox(0); });
        Toggle(page, IDC_LEAVEHOME_MESSAGES, kOn);
        messages = GetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES);
        SendMessage(page, MSG_COMMAND, IDC_LEAVEHOME_OK, 0);
    });
    EXPECT_EQ(box, "WARNING / Setting failed! Please set the absence message first in voice message menu.");
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(GetAbsenceStatus(), 0);
}

TEST_F(LeaveHomePage, TheAddressMustBeOneTo250) {
    struct Case {
        const char* typed;
        std::string box;  // "" when accepted
        int stored;
    };
    // 0 and 251 lie just outside the range and 250 is its top; an empty edit gets a message of its
    // own. "007" shows that leading zeros are accepted and dropped.
    const Case cases[] = {
        {"", "ERROR / Please input address!", 9},
        {"0", "ERROR / Please input right address!", 9},
        {"251", "ERROR / Please input right address!", 9},
        {"250", "", 250},
        {"007", "", 7},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a 9 and a switched-off status afterwards prove the refusal
        // stored nothing, whatever an earlier case saved.
        ASSERT_EQ(SetCallTransferDeviceAddr(9), 1);
        ASSERT_EQ(SetCallTransferStatus(0), 1);
        std::string box;
        RunPage([&](HWND page) {
            Toggle(page, IDC_LEAVEHOME_FORWARD, kOn);
            SetWindowText(GetDlgItem(page, IDC_LEAVEHOME_ADDRESS), c.typed);
            Then([&] { box = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, IDC_LEAVEHOME_OK, 0);
        });
        EXPECT_EQ(box, c.box) << c.typed;
        EXPECT_EQ(GetCallTransferDeviceAddr(), c.stored) << c.typed;
        EXPECT_EQ(GetCallTransferStatus(), c.box.empty() ? 1 : 0) << c.typed << ": nothing stored on refusal";
    }
}

TEST_F(LeaveHomePage, TheGuardUnitHasNoAddress) {
    ASSERT_EQ(SetCallTransferDeviceAddr(12), 1);
    std::string shown;
    bool enabled = true;
    RunPage([&](HWND page) {
        Toggle(page, IDC_LEAVEHOME_FORWARD, kOn);
        // Choosing the guard unit empties and disables the edit. OK then accepts the empty address
        // that it refuses for the default target, and stores 0 in place of the 12.
        ChooseTarget(page, LEAVEHOME_GUARD_UNIT);
        shown = TextOf(GetDlgItem(page, IDC_LEAVEHOME_ADDRESS));
        enabled = Enabled(page, IDC_LEAVEHOME_ADDRESS);
        SendMessage(page, MSG_COMMAND, IDC_LEAVEHOME_OK, 0);
    });
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(GetCallTransferDeviceType(), LEAVEHOME_GUARD_UNIT);
    EXPECT_EQ(GetCallTransferDeviceAddr(), 0);
    // Opened again, the edit stays empty and disabled.
    RunPage([&](HWND page) {
        shown = TextOf(GetDlgItem(page, IDC_LEAVEHOME_ADDRESS));
        enabled = Enabled(page, IDC_LEAVEHOME_ADDRESS);
    });
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(enabled);
}

// Saving with a function on puts the auto-unlock schedule back to its defaults, each time.
TEST_F(LeaveHomePage, OkStoresTheForwardingAndResetsAutoUnlock) {
    AddAbsenceMessage();
    struct Case {
        int forward, messages, delayClicks;
        bool reset;
    };
    // The delay starts at 10 and moves by one per click: 3 clicks give 13, -2 give 8. With both
    // functions off, the address and delay are still stored but the schedule is left alone.
    const Case cases[] = {{1, 0, 3, true}, {1, 0, 0, true}, {0, 1, -2, true}, {0, 0, 1, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(SetCallTransferTimer(10), 1);
        ASSERT_EQ(SetAutoDoorUnlockStatus(1), 1);
        // Removed first, so that a file found afterwards was written by this visit. The unlock
        // status is set to 1 above for the same reason: a reset shows as 0.
        std::filesystem::remove("autounlock.cfg");
        RunPage([&](HWND page) {
            Toggle(page, IDC_LEAVEHOME_FORWARD, c.forward);
            Toggle(page, IDC_LEAVEHOME_MESSAGES, c.messages);
            // The clicks go straight to the control and are expected to count even with forwarding
            // off, when the delay is disabled, as in the last two cases. The same holds for the
            // address typed below.
            for (int n = 0; n < std::abs(c.delayClicks); ++n) {
                SetSPBClickBtn(page, IDC_LEAVEHOME_DELAY, c.delayClicks > 0 ? 1 : 0);
                Settle();
            }
            SetWindowText(GetDlgItem(page, IDC_LEAVEHOME_ADDRESS), "42");
            SendMessage(page, MSG_COMMAND, IDC_LEAVEHOME_OK, 0);
        });
        const std::string label = std::to_string(c.forward) + std::to_string(c.messages);
        EXPECT_EQ(GetCallTransferStatus(), c.forward) << label;
        EXPECT_EQ(GetAbsenceStatus(), c.messages) << label;
        EXPECT_EQ(GetCallTransferDeviceType(), 0) << label;
        EXPECT_EQ(GetCallTransferDeviceAddr(), 42) << label;
        EXPECT_EQ(GetCallTransferTimer(), 10 + c.delayClicks) << label;
        EXPECT_EQ(GetAutoDoorUnlockStatus(), c.reset ? 0 : 1) << label;
        // A missing file counts as size 0, so the last case expects that none was written, while a
        // reset leaves 28 bytes.
        EXPECT_EQ(
            std::filesystem::exists("autounlock.cfg") ? std::filesystem::file_size("autounlock.cfg") : 0,
            c.reset ? 28u : 0u)
            << label;
    }
}

TEST_F(LeaveHomePage, ASlaveStationsOkOnlyCloses) {
    // Set before the page opens, because a slave's page is built without the forwarding controls.
    // The status of 1 stored next must survive OK, even though there is no check box to read it
    // from.
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li.IsSlaveFlag = 1; });
    ASSERT_EQ(SetCallTransferStatus(1), 1);
    bool hasControls = true;
    RunPage([&](HWND page) {
        hasControls =
            GetDlgItem(page, IDC_LEAVEHOME_FORWARD) != 0 || GetDlgItem(page, IDC_LEAVEHOME_ADDRESS) != 0;
        SendMessage(page, MSG_COMMAND, IDC_LEAVEHOME_OK, 0);
    });
    EXPECT_FALSE(hasControls);
    EXPECT_EQ(GetCallTransferStatus(), 1);
}

}  // namespace leavehome_page_test

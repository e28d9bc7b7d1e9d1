// The SETUP page in process: the Keltix address (checked before anything is written), the
// address controls following the bus interface, the Vallorn spin boxes written at each release,
// and the switches both protocols share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main.h"
#include "phone.h"
#include "setting_pages_fixture.h"
#include "setup_setting.h"
#include "sim_chip.h"
#include "systemConfig.h"
#include "zel_checkbutton_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace setup_page_test {

// Plays a user on the SETUP page and then checks the stored settings, the local info and the
// simulated chip. Settings are put in a known state before the page opens, with UseProtocol
// choosing the protocol and whether the address is a software one. RunPage queues the script,
// opens the page and makes sure it is closed again; what a script sees leaves it through captured
// variables. Most values are read after the page has gone, but the spin box values are read while
// it is open, as they are stored before OK.
constexpr int kUp = 1, kDown = 0;

// A test starts under Keltix with a software address unless it calls UseProtocol itself, and the
// protocol goes back to 0 at the end so that the next test does not inherit it.
class SetupPage : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        RegisterZELSpinButtonControl();
        RegisterZELSoftkeyboardControl();
        UseProtocol(1, 1);
    }
    void TearDown() override {
        UnregisterZELSoftkeyboardControl();
        UnregisterZELSpinButtonControl();
        SettingPages::TearDown();
        SetSystemProtocol(0);
    }
    // With keltix 1 the page works for Keltix, with 0 for Vallorn. A softwareNumber of 1 makes the
    // address controls appear and 0 hides them. Call it before RunPage, since the page takes its
    // first state from these values.
    static void UseProtocol(int keltix, int softwareNumber) {
        SetSystemProtocol(keltix);
        UpdateLocalInfo([softwareNumber](LOCAL_INFO_S& li) { li.SoftAddrFlag = softwareNumber; });
    }
    // Runs the page with the script inside it; the page is closed afterwards when still open.
    void RunPage(const std::function<void(HWND)>& script) {
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_SETUP);
            script(page);
            // Lets an OK or Back sent by the script finish closing the page, so that the lookup
            // below tells truly whether it is still open. A script that sends neither relies on
            // the close that follows.
            Settle();
            if (WLFindWindowByID(IDW_SETUP) != 0) SendMessage(page, MSG_CLOSE, 0, 0);
        });
        // This page is the fixture's host window; inside the step above, the same name means the
        // SETUP page.
        SetupSetting(page, 0, 0);
        Settle();
    }
    // Changes the box and then sends the command with the new state, since the page acts on the
    // command and not on the box alone.
    static void Toggle(HWND page, int id, int state) {
        SetCBCheckStatus(page, id, state);
        SendMessage(page, MSG_COMMAND, id, state);
    }
    // Looks at the control's own visible bit, whatever its parent's state.
    static bool Visible(HWND page, int id) {
        return (GetWindowStyle(GetDlgItem(page, id)) & WS_VISIBLE) != 0;
    }
    static int KeyLights() {
        // A missing chip value becomes -1, which matches neither expected result, 0 or 7.
        return static_cast<int>(SimChipValue("misc_control", "key_lights").value_or(-1));
    }
};

// A refused address writes nothing, the door status check included.
TEST_F(SetupPage, KeltixTakesASoftwareAddressOfOneTo250) {
    struct Case {
        const char* typed;
        // The message expected, or empty when the address is accepted; the door check expectation
        // below is derived from this too.
        std::string box;
        int stored;
    };
    const Case cases[] = {
        {"12", "", 12},
        {"250", "", 250},
        {"251", "ERROR / Please input right address!", 7},
        {"0", "ERROR / Please input right address!", 7},
        {"", "ERROR / Please input address!", 7},
    };
    for (const Case& c : cases) {
        // Both copies of the address start at 7, a number no case types, so a write after a
        // refusal would show.
        ASSERT_EQ(SetIndoorStationAddr(7), 1);
        ASSERT_EQ(SetDoorStatusCheckStatus(1), 1);
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li.LocalAddr2[2] = 7; });
        std::string shown, box;
        RunPage([&](HWND page) {
            shown = TextOf(GetDlgItem(page, IDC_SETUP_ADDRESS));
            // The stored check is 1 and the box is now 0. Typing 12 stores the 0, while 251 is
            // refused and must leave the 1, which proves that the address is checked before the
            // other settings are written.
            Toggle(page, IDC_SETUP_DOORCHECK, 0);
            SetWindowText(GetDlgItem(page, IDC_SETUP_ADDRESS), c.typed);
            // Queued before OK is sent, so that it is ready for an error box opened by the OK
            // handler.
            Then([&] { box = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, IDC_SETUP_OK, 0);
        });
        EXPECT_EQ(shown, "7") << c.typed;
        EXPECT_EQ(box, c.box) << c.typed;
        EXPECT_EQ(GetIndoorStationAddr(), c.stored) << c.typed;
        EXPECT_EQ(g_strLocalInfo.LocalAddr2[2], c.stored) << c.typed << ": the bus interface is told";
        EXPECT_EQ(GetDoorStatusCheckStatus(), c.box.empty() ? 0 : 1) << c.typed;
    }
}

TEST_F(SetupPage, TheAddressControlsFollowTheBusInterface) {
    struct Case {
        int softwareAtOpen;
        int reported;  // the desktop's word while the page is open
    };
    // Covers both directions: controls shown at opening and then hidden, and hidden at opening and
    // then shown.
    for (const Case& c : {Case{1, 0}, Case{0, 1}}) {
        UseProtocol(1, c.softwareAtOpen);
        ASSERT_EQ(SetIndoorStationAddr(7), 1);
        bool atOpen = false, afterReport = false;
        RunPage([&](HWND page) {
            atOpen = Visible(page, IDC_SETUP_ADDRESS) && Visible(page, IDC_SETUP_KEYPAD) &&
                     Visible(page, IDC_SETUP_ADDRESS_LABEL);
            // Stands in for the desktop's report: the new flag travels as the last argument and
            // the open page has to follow it.
            SendMessage(page, MSG_COMMAND, SETUP_CMD_LOCAL_ADDRESS, c.reported);
            afterReport = Visible(page, IDC_SETUP_ADDRESS) && Visible(page, IDC_SETUP_KEYPAD) &&
                          Visible(page, IDC_SETUP_ADDRESS_LABEL);
            SendMessage(page, MSG_COMMAND, IDC_SETUP_OK, 0);
        });
        EXPECT_EQ(atOpen, c.softwareAtOpen == 1);
        EXPECT_EQ(afterReport, c.reported == 1);
        EXPECT_EQ(GetIndoorStationAddr(), 7) << "a hardware number is not written";
    }
}

TEST_F(SetupPage, VallornSpinBoxesWrapAndAreWrittenAtEachRelease) {
    UseProtocol(0, 0);
    ASSERT_EQ(SetOutDoorStationsIndex(9), 1);
    ASSERT_EQ(SetReleaseLockNum(2), 1);
    ASSERT_EQ(SetReleaseLockStatus(0), 1);
    struct Step {
        int id, button;
        int outdoors, outputs;  // stored after the release
    };
    // The steps build on each other, so their order matters. Outdoors starts at 9: up wraps to 1,
    // down wraps back to 9, down again gives 8. Outputs starts at 2: down gives 1, down again
    // wraps to 9. Each row also checks that the other box's value stays put.
    const Step steps[] = {
        {IDC_SETUP_OUTDOORS, kUp, 1, 2},   {IDC_SETUP_OUTDOORS, kDown, 9, 2},
        {IDC_SETUP_OUTDOORS, kDown, 8, 2}, {IDC_SETUP_OUTPUTS, kDown, 8, 1},
        {IDC_SETUP_OUTPUTS, kDown, 8, 9},
    };
    // Both start as the opposite of what is expected, so a script that never ran fails the test.
    bool outputsAtOpen = true, outputsAfterToggle = false;
    RunPage([&](HWND page) {
        outputsAtOpen = IsWindowEnabled(GetDlgItem(page, IDC_SETUP_OUTPUTS)) != 0;
        // The outputs box is disabled while the release lock status is 0, so this switch has to
        // come before the steps that click it.
        Toggle(page, IDC_SETUP_DEDICATED, 1);
        outputsAfterToggle = IsWindowEnabled(GetDlgItem(page, IDC_SETUP_OUTPUTS)) != 0;
        for (const Step& s : steps) {
            SetSPBClickBtn(page, s.id, s.button);
            // Settle lets the click and its release be handled before the stored values are read,
            // with no OK in between.
            Settle();
            EXPECT_EQ(GetOutDoorStationsIndex(), s.outdoors);
            EXPECT_EQ(GetReleaseLockNum(), s.outputs);
        }
        SendMessage(page, MSG_COMMAND, IDC_SETUP_BACK, 0);
    });
    EXPECT_FALSE(outputsAtOpen);
    EXPECT_TRUE(outputsAfterToggle);
    EXPECT_EQ(GetOutDoorStationsIndex(), 8) << "Back keeps what the spin boxes wrote";
    EXPECT_EQ(GetReleaseLockStatus(), 0) << "the switch is written on OK only";
}

TEST_F(SetupPage, TheSharedSwitchesUnderBothProtocols) {
    struct Case {
        int keltix;
        int keyLight, autosnap, homeAutomation;
    };
    // Under each protocol every one of the three switches is tried both on and off.
    const Case cases[] = {{1, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        UseProtocol(c.keltix, 0);
        // With the engineer switch on and auto unlock off, the snapshot box is enabled and can be
        // set either way.
        ASSERT_EQ(SetEngineerAutoSnapshotStatus(1), 1);
        ASSERT_EQ(SetAutoDoorUnlockStatus(0), 1);
        ASSERT_EQ(SetReleaseLockStatus(0), 1);
        // Removed for each case, so that finding the file afterwards means this run of the page
        // wrote it.
        std::filesystem::remove("autounlock.cfg");
        RunPage([&](HWND page) {
            Toggle(page, IDC_SETUP_KEYLIGHT, c.keyLight);
            Toggle(page, IDC_SETUP_AUTOSNAP, c.autosnap);
            Toggle(page, IDC_SETUP_HOMEAUTOMATION, c.homeAutomation);
            // Only Vallorn cases touch this switch, hence the stored 1 expected for them and the
            // untouched 0 for Keltix.
            if (c.keltix == 0) Toggle(page, IDC_SETUP_DEDICATED, 1);
            SendMessage(page, MSG_COMMAND, IDC_SETUP_OK, 0);
        });
        const std::string label =
            "keltix " + std::to_string(c.keltix) + " light " + std::to_string(c.keyLight);
        EXPECT_EQ(GetKeyLightStatus(), c.keyLight) << label;
        EXPECT_EQ(KeyLights(), c.keyLight != 0 ? 7 : 0) << label << ": all three key lights";
        EXPECT_EQ(GetAutosnapStatus(), c.autosnap) << label;
        EXPECT_EQ(std::filesystem::exists("autounlock.cfg"), c.autosnap == 1)
            << label << ": the schedule reset";
        EXPECT_EQ(GetHomeAutomationStatus(), c.homeAutomation) << label;
        EXPECT_EQ(GetReleaseLockStatus(), c.keltix == 0 ? 1 : 0) << label;
    }
}

// Automatic snapshots need the engineer switch, and may not be switched on while the door
// opens by itself.
TEST_F(SetupPage, AutomaticSnapshotsFollowTheEngineerSwitchAndAutoUnlock) {
    struct Case {
        int engineer, stored, autoUnlock;
        int checked;
        bool enabled;
    };
    // With auto unlock on, a stored 0 shows a disabled box, but a stored 1 stays checked and
    // enabled so that it can still be switched off. With the engineer switch off, a stored 1 is
    // shown unchecked and disabled.
    const Case cases[] = {
        {1, 1, 0, 1, true}, {1, 0, 0, 0, true}, {1, 0, 1, 0, false}, {1, 1, 1, 1, true}, {0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetEngineerAutoSnapshotStatus(c.engineer), 1);
        ASSERT_EQ(SetAutosnapStatus(c.stored), 1);
        ASSERT_EQ(SetAutoDoorUnlockStatus(c.autoUnlock), 1);
        int checked = -1;
        bool enabled = false;
        RunPage([&](HWND page) {
            checked = GetCBCheckStatus(page, IDC_SETUP_AUTOSNAP);
            enabled = IsWindowEnabled(GetDlgItem(page, IDC_SETUP_AUTOSNAP)) != 0;
        });
        const std::string label =
            std::to_string(c.engineer) + std::to_string(c.stored) + std::to_string(c.autoUnlock);
        EXPECT_EQ(checked, c.checked) << label;
        EXPECT_EQ(enabled, c.enabled) << label;
    }
}

}  // namespace setup_page_test

// src/settings/setup_setting.cpp
//
// OK checks the address before it writes anything, so a refused address changes nothing.
#include "setup_setting.h"

#include <cstdio>
#include <cstring>

#include "autounlock_interface.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "driverinterface.h"
#include "langtext.h"
#include "phone.h"
#include "protocol.h"
#include "settingpage.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_softkeyboard_basic.h"

namespace {

// Builds and runs the SETUP page, whose controls depend on the protocol. MSG_CREATE makes the
// controls, MSG_INITDIALOG sets them from the stored settings, and OK writes the ticks and the
// address back before asking the page to close. The two spin boxes stand apart: their release
// callbacks store at once, so leaving the page without OK does not undo them. Messages not
// finished here go on to SettingPageProc together with kPage.
enum : int {
    kTextAutosnap = 281,
    kTextOutdoors = 284,
    kTextAddressLabel = 382,
    kTextTitle = 413,
    kTextDoorCheck = 414,
    kTextDedicated = 415,
    kTextHomeAutomation = 416,
    kTextKeyLight = 424,
};
constexpr int kAddressDigits = 3;
// Three digits can spell up to 999, so the edit's length limit does not enforce this bound;
// ReadAddressEdit gets it on OK.
constexpr int kHighestAddress = 250;
constexpr int kReadSize = 256;
constexpr int kKeyLightOutput = 4;

HWND Item(HWND page, int id) {
    return GetDlgItem(page, id);
}

// The count runs from 1 to 9. `release` is what stores it, since OK doesn't read these boxes.
void CreateCountBox(HWND page, int id, const RECT& rc, int pos, ZEL_SPINBUTTONUPPROC release) {
    ZEL_SPINBUTTONINI spin;
    spin.min = 1;
    spin.max = 9;
    spin.pos = pos;
    spin.step = 1;
    spin.pressproc = SettingPagePressTone;
    spin.buttonupproc = release;
    CreateZELSpinButtonWindow(page, id, &rc, &spin);
}

void CreateControls(HWND page) {
    SettingPageCreateCheckBox(page, IDC_SETUP_AUTOSNAP, {6, 162, 197, 221}, kTextAutosnap);
    SettingPageCreateCheckBox(page, IDC_SETUP_HOMEAUTOMATION, {6, 252, 197, 311}, kTextHomeAutomation);
    SettingPageCreateCheckBox(page, IDC_SETUP_KEYLIGHT, {6, 342, 197, 401}, kTextKeyLight);
    if (IsKeltixProtocol() != 0) {
        SettingPageCreateCheckBox(page, IDC_SETUP_DOORCHECK, {6, 72, 197, 131}, kTextDoorCheck);
        const RECT labelRect{260, 42, 496, 71}, addressRect{255, 72, 446, 131},
            keypadRect{255, 162, 446, 401};
        CreateStaticCtrl(page, &labelRect, IDC_SETUP_ADDRESS_LABEL, GetText(kTextAddressLabel));
        const HWND address = CreateSLEditCtrl(page, &addressRect, IDC_SETUP_ADDRESS, "");
        ZEL_SOFTKEYBOARDINI keypad;
        // The keypad needs the edit's handle, so the edit is created first.
        keypad.target = address;
        keypad.pressproc = SettingPagePressTone;
        CreateZELSoftkeyboardWindow(page, IDC_SETUP_KEYPAD, &keypadRect, &keypad);
        return;
    }
    const RECT labelRect{11, 42, 197, 71};
    CreateStaticCtrl(page, &labelRect, IDC_SETUP_OUTDOORS_LABEL, GetText(kTextOutdoors));
    // The stored count goes in at creation; ShowStored does not set it later.
    CreateCountBox(page, IDC_SETUP_OUTDOORS, {6, 72, 197, 131}, GetOutDoorStationsIndex(), DoChangeOSNum);
    SettingPageCreateCheckBox(page, IDC_SETUP_DEDICATED, {205, 72, 456, 131}, kTextDedicated);
    CreateCountBox(page, IDC_SETUP_OUTPUTS, {458, 72, 649, 131}, GetReleaseLockNum(), DoChangeOSUnlockNum);
}

// A software indoor number is typed on the page; a hardware one is not shown.
void ShowAddressControls(HWND page, bool software) {
    SendMessage(Item(page, IDC_SETUP_ADDRESS), EM_LIMITTEXT, software ? kAddressDigits : 0, 0);
    for (const int id : {IDC_SETUP_ADDRESS_LABEL, IDC_SETUP_ADDRESS, IDC_SETUP_KEYPAD})
        ShowWindow(Item(page, id), software ? SW_SHOW : SW_HIDE);
}

void ShowStored(HWND page) {
    if (IsKeltixProtocol() != 0) {
        SetCBCheckStatus(page, IDC_SETUP_DOORCHECK, GetDoorStatusCheckStatus() != 0 ? 1 : 0);
        const HWND address = Item(page, IDC_SETUP_ADDRESS);
        if (IsIndoorNumBySoftware() != 0) {
            SendMessage(address, EM_LIMITTEXT, kAddressDigits, 0);
            char text[16];
            std::snprintf(text, sizeof text, "%d", GetIndoorStationAddr());
            SetWindowText(address, text);
            // Puts the caret behind the last digit: for address 42 the text length, and so the
            // position, is 2.
            SendMessage(address, EM_SETCARETPOS, 0, static_cast<LPARAM>(std::strlen(text)));
        } else {
            EnableWindow(address, FALSE);
            ShowAddressControls(page, false);
        }
    } else {
        const int dedicated = GetReleaseLockStatus() != 0 ? 1 : 0;
        SetCBCheckStatus(page, IDC_SETUP_DEDICATED, dedicated);
        // The number of outputs can be changed only while the dedicated station is ticked; the
        // page procedure keeps this up when the tick changes.
        EnableWindow(Item(page, IDC_SETUP_OUTPUTS), dedicated != 0 ? TRUE : FALSE);
    }
    if (GetEngineerAutoSnapshotStatus() != 0) {
        // A box already ticked stays enabled even with auto-unlock on, so that it can still be
        // cleared.
        const int on = GetAutosnapStatus() != 0 ? 1 : 0;
        SetCBCheckStatus(page, IDC_SETUP_AUTOSNAP, on);
        // Snapshots taken by themselves would photograph every auto-unlocked visitor.
        if (on == 0 && GetAutoDoorUnlockStatus() != 0) EnableWindow(Item(page, IDC_SETUP_AUTOSNAP), FALSE);
    } else {
        // OK reads this box whether or not it is enabled, so the cleared tick is also what gets
        // stored.
        SetCBCheckStatus(page, IDC_SETUP_AUTOSNAP, 0);
        EnableWindow(Item(page, IDC_SETUP_AUTOSNAP), FALSE);
    }
    SetCBCheckStatus(page, IDC_SETUP_KEYLIGHT, GetKeyLightStatus() != 0 ? 1 : 0);
    SetCBCheckStatus(page, IDC_SETUP_HOMEAUTOMATION, GetHomeAutomationStatus() != 0 ? 1 : 0);
}

// Reduces any non-zero status to 1, so that results can be compared with other 0/1 values.
int Checked(HWND page, int id) {
    return GetCBCheckStatus(page, id) != 0 ? 1 : 0;
}

void SetupOnOk(HWND page) {
    const bool keltix = IsKeltixProtocol() != 0;
    // Stays 0 on Vallorn or with a hardware number, which leaves the stored address alone below.
    // After the check, non-zero means a typed address was accepted.
    int address = 0;
    if (keltix && IsIndoorNumBySoftware() != 0) {
        char text[kReadSize + 1] = "";
        address = ReadAddressEdit(page, Item(page, IDC_SETUP_ADDRESS), kHighestAddress, text, sizeof text);
        // The page stays open for another try.
        if (address == 0) return;
    }
    if (keltix) {
        SetDoorStatusCheckStatus(Checked(page, IDC_SETUP_DOORCHECK));
        if (address != 0) {
            SetIndoorStationAddr(address);
            SetLocalAddr2Num(address);
        }
    } else {
        SetReleaseLockStatus(Checked(page, IDC_SETUP_DEDICATED));
    }
    const int keyLight = Checked(page, IDC_SETUP_KEYLIGHT);
    SetKeyLightStatus(keyLight);
    // The output is switched along with the setting, so the change shows at once.
    if (keyLight != 0)
        SetLedOn(kKeyLightOutput);
    else
        SetLedOff(kKeyLightOutput);
    const int autosnap = Checked(page, IDC_SETUP_AUTOSNAP);
    SetAutosnapStatus(autosnap);
    // The other half of the exclusion in ShowStored: auto-unlock is reset on every OK with
    // snapshots ticked, not only when the tick is new.
    if (autosnap != 0) AutoUnlockResetDefault();
    const int homeAutomation = Checked(page, IDC_SETUP_HOMEAUTOMATION);
    // Both sides are reduced to 0 or 1, so the desktop is told to lay itself out again only after
    // a real change.
    if (homeAutomation != (GetHomeAutomationStatus() != 0 ? 1 : 0)) {
        SetHomeAutomationStatus(homeAutomation);
        SendNotifyMessage(GetDesktopWnd(), MSG_DESKTOP_RELAYOUT, static_cast<WPARAM>(homeAutomation), 0);
    }
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

constexpr SETTINGPAGE kPage{IDW_SETUP, kTextTitle, IDC_SETUP_BACK, IDC_SETUP_OK, nullptr};

LRESULT SetupSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SettingPageCreate(page, kPage);
            CreateControls(page);
            return 0;
        case MSG_INITDIALOG:
            ShowStored(page);
            return 0;
        case MSG_COMMAND: {
            const auto id = static_cast<int>(wParam);
            if (id == IDC_SETUP_OK) {
                SetupOnOk(page);
                return 0;
            }
            // Only the Keltix page has the address controls; otherwise the command goes on to
            // SettingPageProc.
            if (id == SETUP_CMD_LOCAL_ADDRESS && IsKeltixProtocol() != 0) {
                ShowAddressControls(page, lParam == 1);
                return 0;
            }
            // Follows the tick while the page is open, without storing it; the message still
            // reaches SettingPageProc.
            if (id == IDC_SETUP_DEDICATED)
                EnableWindow(Item(page, IDC_SETUP_OUTPUTS), lParam != 0 ? TRUE : FALSE);
            break;
        }
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

// Runs at each button release, so the stored count follows the box without waiting for OK; without
// a state nothing is stored.
void DoChangeOSNum(HWND, ZEL_SPINBUTTON* state, int) {
    if (state != nullptr) SetOutDoorStationsIndex(state->pos);
}

void DoChangeOSUnlockNum(HWND, ZEL_SPINBUTTON* state, int) {
    if (state != nullptr) SetReleaseLockNum(state->pos);
}

void SetupSetting(HWND host, int, int) {
    SettingPageRun(host, SetupSettingProc, 0);
}

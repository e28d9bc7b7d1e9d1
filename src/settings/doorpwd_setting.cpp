// src/settings/doorpwd_setting.cpp
//
// The edit holds the stored code but shows it masked, so OK without a change keeps it. The code
// is never printed: the bus packs only decimal digits, so anything else is refused before it is
// stored or sent.
#include "doorpwd_setting.h"

#include <cstring>

#include "callorders2.h"
#include "ctrlfactory.h"
#include "langtext.h"
#include "popwin.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_softkeyboard_basic.h"

namespace {

enum : int {
    kTextTitle = 374,
    kTextPassword = 376,
    kTextRefused = 377,
    kTextDigits = 378,
};
// Lengths in digits. The longest also limits typing in the edit, so the check and the input field
// agree.
constexpr int kShortestCode = 3, kLongestCode = 8;
constexpr int kReadSize = 256;
constexpr int kErrorKind = 1, kOneButton = 2, kShortTimeout = 1;

HWND Edit(HWND page) {
    return GetDlgItem(page, IDC_DOORPWD_EDIT);
}

// The edit is created before the keypad, because the keypad is given the edit's window as the
// target for its keys.
void CreateCodeControls(HWND page) {
    SettingPageCreateCheckBox(page, IDC_DOORPWD_SWITCH, {6, 72, 197, 131}, kTextPassword);
    const RECT editRect{205, 72, 326, 131};
    const HWND edit = CreateSLEditCtrl(page, &editRect, IDC_DOORPWD_EDIT, "");
    IncludeWindowStyle(edit, ES_PASSWORD);
    const RECT hintRect{210, 132, 330, 161};  // under the edit, clear of the keypad
    CreateStaticCtrl(page, &hintRect, IDC_DOORPWD_HINT, GetText(kTextDigits));
    ZEL_SOFTKEYBOARDINI keypad;
    keypad.target = edit;
    keypad.pressproc = SettingPagePressTone;
    const RECT keypadRect{334, 72, 595, 401};
    CreateZELSoftkeyboardWindow(page, IDC_DOORPWD_KEYPAD, &keypadRect, &keypad);
}

void ShowStored(HWND page) {
    const int on = GetOutDoorStationsStatus() != 0 ? 1 : 0;
    SetCBCheckStatus(page, IDC_DOORPWD_SWITCH, on);
    const HWND edit = Edit(page);
    // Edit and keypad can be used only while the switch is on, matching what a tap on the switch
    // does later.
    EnableSKBTarget(page, IDC_DOORPWD_KEYPAD, edit, on != 0 ? TRUE : FALSE);
    // Typing is limited to eight characters, the longest code DoorPwdIsValid accepts.
    SendMessage(edit, EM_LIMITTEXT, kLongestCode, 0);
    const char* code = GetOutDoorUnlockPwd();
    SetWindowText(edit, code);
    // The caret goes behind the last digit, so that keypad input continues at the end of the code
    // and not before it.
    SendMessage(edit, EM_SETCARETPOS, 0, static_cast<LPARAM>(std::strlen(code)));
}

// On a slave this notice takes the place of the code controls, which are not created there.
void DrawNotice(HWND, HDC hdc) {
    if (SettingPageIsSlave() != 0) SettingPageDrawSlaveNotice(hdc);
}

constexpr SETTINGPAGE kPage{IDW_DOORPASSWORD, kTextTitle, IDC_DOORPWD_BACK, IDC_DOORPWD_OK, DrawNotice};

// Checks the code before any step that changes something: a refused code shows a message and
// leaves the page open with nothing stored or sent. The check applies whether the switch is on or
// off.
void DoorPwdOnOk(HWND page) {
    // One byte longer than the size given to the read and filled with zeros, so the text is
    // terminated even when the read fills its whole size.
    char code[kReadSize + 1] = "";
    GetWindowText(Edit(page), code, kReadSize);
    if (DoorPwdIsValid(code) == 0) {
        MessageBoxEx(page, GetText(kTextError), GetText(kTextRefused), kErrorKind, kOneButton, kShortTimeout,
                     0);
        return;
    }
    const int on = GetCBCheckStatus(page, IDC_DOORPWD_SWITCH) != 0 ? 1 : 0;
    // Code and switch state are both stored before they go out together, and the command is also
    // sent when the switch is off.
    SetOutDoorUnlockPwd(code);
    SetOutDoorStationsStatus(on);
    SendDoorPwdCmdEx(code, static_cast<int>(std::strlen(code)), on);
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

LRESULT DoorPwdSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SettingPageCreate(page, kPage);
            // A slave gets no code controls, so each later step that uses them has to make the
            // same test first.
            if (SettingPageIsSlave() == 0) CreateCodeControls(page);
            return 0;
        case MSG_INITDIALOG:
            if (SettingPageIsSlave() == 0) ShowStored(page);
            return 0;
        case MSG_COMMAND: {
            const auto id = static_cast<int>(wParam);
            if (id == IDC_DOORPWD_OK) {
                // On a slave OK only closes the page. Calling DoorPwdOnOk there would read an edit
                // that does not exist.
                if (SettingPageIsSlave() != 0)
                    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
                else
                    DoorPwdOnOk(page);
                return 0;
            }
            // The edit and keypad follow the switch at once, but its new state is stored and sent
            // only on OK.
            if (id == IDC_DOORPWD_SWITCH)
                EnableSKBTarget(page, IDC_DOORPWD_KEYPAD, Edit(page), lParam != 0 ? TRUE : FALSE);
            break;
        }
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

// A null code counts as length 0 and is refused. "123" and "12345678" pass, while "12" is too
// short and "12a4" has a character that is not a decimal digit.
int DoorPwdIsValid(const char* code) {
    const std::size_t length = code != nullptr ? std::strlen(code) : 0;
    if (length < kShortestCode || length > kLongestCode) return 0;
    for (std::size_t i = 0; i < length; ++i)
        if (code[i] < '0' || code[i] > '9') return 0;
    return 1;
}

int DoorPwdSetting(HWND host, int, int) {
    return SettingPageRun(host, DoorPwdSettingProc, 0);
}

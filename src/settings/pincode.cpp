// src/settings/pincode.cpp — the PIN dialog in front of the hidden menus: the engineer page and
// the test mode. The access codes come from the limits file; neither they nor the typed text
// are ever printed.
#include <cstring>

#include "desktop.h"
#include "langtext.h"
#include "newwin.h"
#include "popwin.h"
#include "settings.h"
#include "settings_neighbours.h"
#include "settings_texts.h"
#include "sysCfgLimits.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_pincode_basic.h"

namespace {

enum PinText : int { kTextFail = 171, kTextCancel = 176, kTextInputPassword = 472 };

constexpr int kErrorKind = 6, kOneButton = 2, kShortTimeout = 1;

const char* PinCodeGetTitle(int, int) {
    return GetText(kTextInputPassword);
}

const char* PinCodeGetPrompt(int, int) {
    return GetText(kTextInputPassword);
}

// Opened by the PIN dialog, which waits for it: it cascades over the dialog, not over the page.
void PinCodeShowError(HWND dialog, int text) {
    MessageBoxEx(dialog, GetText(kTextFail), GetText(text), kErrorKind, kOneButton, kShortTimeout, 0);
}

// An access code matches only whole; an empty one (no limits file read yet) never does.
bool Matches(const char* text, const char* code) {
    return code[0] != '\0' && std::strcmp(text, code) == 0;
}

int CheckEngineerCode(HWND dialog, const char* text, const ZEL_PINCODEINI* ini) {
    if (text == nullptr || ini == nullptr || !Matches(text, GetEngineerCode())) return 0;
    SendNotifyMessage(dialog, MSG_CLOSE, eEngineerMode, 0);
    return 1;
}

// While the auto test runs any entry passes, and only into the test mode the dialog serves.
int CheckTestModeCode(HWND dialog, const char* text, const ZEL_PINCODEINI* ini) {
    if (text == nullptr || ini == nullptr) return 0;
    int end = 0;
    if (Matches(text, GetTestModeCode()))
        end = eTestMode;
    else if (SettingsNeighbours().getAutoTestState() != 0)
        end = ini->mode;
    else
        return 0;
    SendNotifyMessage(dialog, MSG_CLOSE, static_cast<WPARAM>(end), 0);
    return 1;
}

int PinCodeVerify(HWND dialog, const char* text, int editId) {
    const auto* pin = ZEL_Record<const ZEL_PINCODE>(dialog);
    if (pin == nullptr) return 0;
    if (CheckEngineerCode(dialog, text, &pin->ini) != 0 || CheckTestModeCode(dialog, text, &pin->ini) != 0)
        return 1;
    PinCodeShowError(dialog, kTextError);
    const HWND edit = GetDlgItem(dialog, editId);
    SetWindowText(edit, "");
    SetFocusChild(edit);
    return 0;
}

// The tail of the dialog's creation record for each PIN type it serves.
struct PinTypeRow {
    int type;
    const char* (*gettitle)(int, int);
    const char* (*getcontent)(int, int);
    int (*okproc)(HWND, const char*, int);
    int param;
    int kblongpress;  // a key held one second types its letter
    int kbkey12;
};
constexpr PinTypeRow s_stPinTypeTable[] = {
    {eTestMode, PinCodeGetTitle, PinCodeGetPrompt, PinCodeVerify, 0, 1, 0},
};

ZEL_PINCODEINI PinDialogRecord(int pinType) {
    ZEL_PINCODEINI ini{};
    // Within the page, over the status bar not at all: the buttons stand beside the keypad, level
    // with its last two rows. The caption's box leaves room for glyphs above the line (Arabic).
    ini.dlgrect = {177, 26, 623, 417};
    ini.titlerect = {20, 26, 446, 58};
    ini.pwdrect = {10, 59, 254, 94};
    ini.editrect = {234, 54, 458, 99};
    ini.kbrect = {10, 95, 254, 381};
    ini.cancelrect = {264, 241, 436, 308};
    ini.okrect = {264, 314, 436, 381};
    ini.canceltext = GetText(kTextCancel);
    ini.oktext = GetText(kTextOk);
    ini.pressproc = [] { PlayTouchScreenTone(); };
    ini.getfont = GetFont;
    for (const PinTypeRow& row : s_stPinTypeTable) {
        if (row.type != pinType) continue;
        ini.mode = row.type;
        ini.gettitle = row.gettitle;
        ini.getcontent = row.getcontent;
        ini.okproc = row.okproc;
        ini.param = row.param;
        ini.kblongpress = row.kblongpress;
        ini.kbkey12 = row.kbkey12;
    }
    return ini;
}

}  // namespace

int PinCodeEntry(HWND host, int pinType, int) {
    if (WLFindWindowByID(IDW_PINCODE) != 0) return -1;
    ZEL_PINCODEINI ini = PinDialogRecord(pinType);
    const int end = ZELPinCodeBox(host, &ini);
    if (end == eTestMode)
        RequestNewWindow(WINFUNC_TESTMODE, 0, TYPE_FUNCWIN, IDW_TESTMODE, 0);
    else if (end == eEngineerMode)
        RequestNewWindow(WINFUNC_ENGINEERSETTING, 0, TYPE_FUNCWIN, IDW_ENGINEERSETTING, 0);
    return end;
}

// src/settings/leavehome_setting.cpp
//
// Forwarding and message leaving exclude each other; message leaving needs an absence message.
// Saving with either on puts the auto-unlock schedule back to its defaults, as a door that opens
// by itself makes no sense while nobody is home.
#include "leavehome_setting.h"

#include <cstdio>
#include <cstring>

#include "autounlock_interface.h"
#include "ctrlfactory.h"
#include "langtext.h"
#include "newwin.h"
#include "popwin.h"
#include "settingpage.h"
#include "settings_neighbours.h"
#include "settings_texts.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

enum : int {
    kTextNoAbsenceMessage = 362,
    kTextForward = 368,
    kTextTargetType = 369,
    kTextAddressLabel = 370,
    kTextDelay = 371,
    kTextMessages = 372,
    kTextAutoUnlockNote = 373,
    kTextTitle = 408,
    kTextIndoorStation = 467,
    kTextGuardUnit = 468,
};
// The digit limit alone would let 999 into the field, so the highest address is handed to
// ReadAddressEdit separately when the page is saved.
constexpr int kAddressDigits = 3;
constexpr int kHighestAddress = 250;
constexpr int kReadSize = 256;
constexpr int kWarningKind = 3, kTwoButtons = 4, kShortTimeout = 1;
constexpr int kOpenVoiceMessages = 1;
constexpr int kVoiceMessagePosition = 2;
constexpr RECT kNoteRect{11, 312, 396, 401};

// What the page remembers between messages. The two mirrors let the paint decide on the note
// without asking the check boxes, so code that changes a box has to change its mirror too.
struct PageState {
    int delay = 0;     // the forward-after seconds of the last spin-button release
    int forward = 0;   // mirror "Call Forward"
    int messages = 0;  // mirror "Messages Leaving"
};
// One instance is enough because the page runs modally. It outlives the page, so MSG_CREATE resets
// it; otherwise a new opening would start with the values of the last one.
PageState& state() {
    static PageState s;
    return s;
}

HWND Item(HWND page, int id) {
    return GetDlgItem(page, id);
}

// Asks the select box, not the stored setting, so the answer follows a choice that is not saved
// yet. The box must already exist and hold its selection.
bool GuardUnit(HWND page) {
    return GetSBCurSelect(page, IDC_LEAVEHOME_TARGET) == LEAVEHOME_GUARD_UNIT;
}

// Saving takes the delay from the state this callback fills, not from the spin button itself.
// Until the first release the state holds the stored delay loaded at MSG_CREATE.
void TakeDelay(HWND, ZEL_SPINBUTTON* spin, int) {
    if (spin != nullptr) state().delay = spin->pos;
}

// Called on a master station only, and after the stored delay is in the state, because the spin
// button takes its starting position from there.
void CreateControls(HWND page) {
    SettingPageCreateCheckBox(page, IDC_LEAVEHOME_FORWARD, {6, 79, 197, 138}, kTextForward);
    SettingPageCreateCheckBox(page, IDC_LEAVEHOME_MESSAGES, {6, 162, 197, 221}, kTextMessages);
    struct Label {
        int id;
        RECT rc;
        int text;
    };
    const Label labels[] = {{IDC_LEAVEHOME_TARGET_LABEL, {210, 49, 396, 78}, kTextTargetType},
                            {IDC_LEAVEHOME_ADDRESS_LABEL, {409, 49, 595, 78}, kTextAddressLabel},
                            {IDC_LEAVEHOME_DELAY_LABEL, {608, 49, 794, 78}, kTextDelay}};
    for (const Label& l : labels) CreateStaticCtrl(page, &l.rc, l.id, GetText(l.text));

    ZEL_SELECTBOXINI target;
    target.style = WS_CHILD | WS_VISIBLE;
    target.textids[0] = kTextIndoorStation;
    target.textids[1] = kTextGuardUnit;
    target.pressproc = SettingPagePressTone;
    const RECT targetRect{205, 79, 396, 138};
    CreateSelectBoxButtonWindow(page, IDC_LEAVEHOME_TARGET, &targetRect, &target);

    const RECT addressRect{404, 79, 595, 138};
    // The edit is created before the keypad, which needs its handle as the target to type into.
    const HWND address = CreateSLEditCtrl(page, &addressRect, IDC_LEAVEHOME_ADDRESS, "");
    ZEL_SOFTKEYBOARDINI keypad;
    keypad.target = address;
    keypad.pressproc = SettingPagePressTone;
    const RECT keypadRect{404, 162, 595, 401};
    CreateZELSoftkeyboardWindow(page, IDC_LEAVEHOME_KEYPAD, &keypadRect, &keypad);

    ZEL_SPINBUTTONINI delay;
    delay.min = 1;
    delay.max = 30;
    delay.pos = state().delay;
    delay.step = 1;
    delay.stopAtEnds = 1;
    delay.pressproc = SettingPagePressTone;
    const RECT delayRect{603, 79, 794, 138};
    CreateZELSpinButtonWindow(page, IDC_LEAVEHOME_DELAY, &delayRect, &delay);
    SetSPBButtonUpProc(page, IDC_LEAVEHOME_DELAY, TakeDelay);
}

void EnableAddress(HWND page, bool on) {
    EnableSKBTarget(page, IDC_LEAVEHOME_KEYPAD, Item(page, IDC_LEAVEHOME_ADDRESS), on ? TRUE : FALSE);
}

// Guard unit: no address. Indoor station: up to three digits.
void FollowTargetType(HWND page) {
    const HWND address = Item(page, IDC_LEAVEHOME_ADDRESS);
    if (GuardUnit(page)) {
        // The typed address is wiped here, so going back from the guard unit to an indoor station
        // starts with an empty field.
        SetWindowText(address, "");
        EnableAddress(page, false);
        SendMessage(address, EM_LIMITTEXT, 0, 0);
    } else {
        // The forward switch need not be asked: the select box that leads here is disabled while
        // forwarding is off.
        EnableAddress(page, true);
        SendMessage(address, EM_LIMITTEXT, kAddressDigits, 0);
    }
}

// The address needs two conditions, forwarding on and an indoor station as the target. With
// forwarding on and the guard unit chosen, the delay and the target are enabled but the address is
// not.
void EnableForwardControls(HWND page, bool on) {
    EnableWindow(Item(page, IDC_LEAVEHOME_DELAY), on ? TRUE : FALSE);
    EnableWindow(Item(page, IDC_LEAVEHOME_TARGET), on ? TRUE : FALSE);
    EnableAddress(page, on && !GuardUnit(page));
}

// Fills the controls from the stored settings. The target type goes into its box before GuardUnit
// reads it back, and the enabling comes last because it depends on both the target and the forward
// switch.
void ShowStored(HWND page) {
    state().messages = GetAbsenceStatus() != 0 ? 1 : 0;
    state().forward = GetCallTransferStatus() != 0 ? 1 : 0;
    SetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES, state().messages);
    SetCBCheckStatus(page, IDC_LEAVEHOME_FORWARD, state().forward);
    SetSBCurSelect(page, IDC_LEAVEHOME_TARGET, GetCallTransferDeviceType());
    const HWND address = Item(page, IDC_LEAVEHOME_ADDRESS);
    if (GuardUnit(page)) {
        FollowTargetType(page);
    } else {
        SendMessage(address, EM_LIMITTEXT, kAddressDigits, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", GetCallTransferDeviceAddr());
        SetWindowText(address, text);
        // The caret goes behind the last digit, so a stored 12 puts it at position 2 and typing
        // continues after the number.
        SendMessage(address, EM_SETCARETPOS, 0, static_cast<LPARAM>(std::strlen(text)));
    }
    EnableForwardControls(page, state().forward != 0);
}

// The background is erased as well: the note is drawn transparently and has to vanish when both
// switches go off.
void RedrawNote(HWND page) {
    InvalidateRect(page, &kNoteRect, TRUE);
}

// Paint hook handed to the page frame through kPage. It reads the mirrors, so the note follows the
// switches before anything is saved; a slave station has no controls here and gets its notice
// instead.
void DrawNotes(HWND, HDC hdc) {
    if (SettingPageIsSlave() != 0) {
        SettingPageDrawSlaveNotice(hdc);
        return;
    }
    if (state().forward == 0 && state().messages == 0) return;
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    SetBkMode(hdc, BM_TRANSPARENT);
    RECT rc = kNoteRect;
    DrawText(hdc, GetText(kTextAutoUnlockNote), -1, &rc, DT_LEFT | DT_WORDBREAK);
}

// Switching forwarding on takes message leaving off, box and mirror together. Switching it off
// leaves message leaving as it is.
void OnForward(HWND page, bool on) {
    state().forward = on ? 1 : 0;
    if (on) {
        SetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES, 0);
        state().messages = 0;
    }
    EnableForwardControls(page, on);
    RedrawNote(page);
}

void OnMessages(HWND page, bool on) {
    if (!on) {
        state().messages = 0;
    } else if (SettingsNeighbours().vmGetForOutdoorPath() != nullptr) {
        // An absence message exists, so message leaving wins and forwarding goes off along with
        // its delay, target and address controls.
        SetCBCheckStatus(page, IDC_LEAVEHOME_FORWARD, 0);
        state().forward = 0;
        state().messages = 1;
        EnableForwardControls(page, false);
    } else {
        // Without an absence message the tick is taken back before the question appears, so the
        // page already shows the refusal behind it. Forwarding is left untouched, and one answer
        // opens the voice message window, where a message can be recorded.
        SetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES, 0);
        state().messages = 0;
        RedrawNote(page);
        if (MessageBoxEx(page, GetText(kTextWarning), GetText(kTextNoAbsenceMessage), kWarningKind,
                         kTwoButtons, kShortTimeout, 0) == kOpenVoiceMessages)
            RequestNewWindow(WINFUNC_VOICEMESSAGE, kVoiceMessagePosition, TYPE_FUNCWIN, IDW_VOICEMESSAGE, 0);
        return;
    }
    RedrawNote(page);
}

// The address is checked before the first setter runs, so a refused one leaves the page open and
// the stored settings unchanged. Type 0 is the indoor station; for the guard unit the stored
// address becomes 0.
void LeaveHomeOnOk(HWND page) {
    const int type = GetSBCurSelect(page, IDC_LEAVEHOME_TARGET);
    int address = 0;
    if (type == 0) {
        char text[kReadSize + 1] = "";
        address =
            ReadAddressEdit(page, Item(page, IDC_LEAVEHOME_ADDRESS), kHighestAddress, text, sizeof text);
        if (address == 0) return;
    }
    SetCallTransferDeviceType(type);
    SetCallTransferDeviceAddr(address);
    const int messages = GetCBCheckStatus(page, IDC_LEAVEHOME_MESSAGES) != 0 ? 1 : 0;
    const int forward = GetCBCheckStatus(page, IDC_LEAVEHOME_FORWARD) != 0 ? 1 : 0;
    SetAbsenceStatus(messages);
    SetCallTransferStatus(forward);
    // With both switches off the auto-unlock schedule stays as the resident set it.
    if (messages != 0 || forward != 0) AutoUnlockResetDefault();
    SetCallTransferTimer(state().delay);
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

constexpr SETTINGPAGE kPage{IDW_LEAVEHOME, kTextTitle, IDC_LEAVEHOME_BACK, IDC_LEAVEHOME_OK, DrawNotes};

// Handles what is special to this page and passes the rest, commands included, on to
// SettingPageProc. A slave station gets no controls at MSG_CREATE, so later messages must not try
// to fill or read them.
LRESULT LeaveHomeSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            state() = PageState{};
            SettingPageCreate(page, kPage);
            if (SettingPageIsSlave() == 0) {
                state().delay = GetCallTransferTimer();
                CreateControls(page);
            }
            return 0;
        case MSG_INITDIALOG:
            if (SettingPageIsSlave() == 0) ShowStored(page);
            return 0;
        case MSG_SB_CURSELCHANGED:
            if (static_cast<int>(wParam) == IDC_LEAVEHOME_TARGET) FollowTargetType(page);
            return 0;
        case MSG_COMMAND: {
            const auto id = static_cast<int>(wParam);
            if (id == IDC_LEAVEHOME_OK) {
                // On a slave station OK just closes the page and stores nothing.
                if (SettingPageIsSlave() != 0)
                    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
                else
                    LeaveHomeOnOk(page);
                return 0;
            }
            // lParam carries the new state of the box, nonzero for ticked.
            if (id == IDC_LEAVEHOME_FORWARD) OnForward(page, lParam != 0);
            if (id == IDC_LEAVEHOME_MESSAGES) OnMessages(page, lParam != 0);
            break;
        }
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

void LeaveHomeSetting(HWND host, int, int) {
    SettingPageRun(host, LeaveHomeSettingProc, 0);
}

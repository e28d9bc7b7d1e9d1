// src/systemui/phoneui/callout.cpp — the call-out window: the resident calls another indoor
// station or the guard unit, waits while it rings and talks. The window of the incoming call
// without its video.
#include "callnotify.h"
#include "callstate.h"
#include "callwin_common.h"
#include "callwin_neighbours.h"
#include "desktop.h"
#include "desktop_link.h"
#include "langtext.h"
#include "miscellan.h"
#include "newwin.h"
#include "phone.h"
#include "phonecall.h"
#include "phonewin.h"
#include "popwin.h"
#include "statusbar.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

// Runs one outgoing call in a page dialog. CallOutWindow stores the callee and composes the title
// before the dialog starts, MSG_CREATE makes the controls and MSG_INITDIALOG sends the call
// request. The outcome comes back as MSG_COMMOND_CMD messages, which move the shared UI state from
// CALLING to RING and TALK, or to FAILED, and start the matching countdown. The talk and mute keys
// act by that state. MSG_DESTROY undoes what the window registered, and the state goes back to
// NONE once RunPageDialog returns.
constexpr int kTextNotice = 170;
constexpr int kTextNoReply = 440;
constexpr int kTextSystemBusy = 443;
constexpr int kCallOutNoReply = 1;
constexpr int kCallOutBusy = 2;
constexpr int kCallGuardUnit = 2;
// The shift binds tighter than the OR, so this is 0x1100FF: kind 17 in bits 16..23 and 255 as the
// number.
constexpr int kGuardUnitCallee = PEER_GUARD << 16 | 0xFF;
constexpr int kNoticeIcon = 4;
constexpr int kOneButton = 2;
constexpr int kTimeOut30s = 1;

// Carries the callee from CallOutWindow to the dialog procedure, which is started with a 0
// parameter. One instance is enough because a second window is refused while one is open.
struct CallOut {
    int callee = 0;
    int talkTime = 0;
};
CallOut& callout() {
    static CallOut c;
    return c;
}

// The state turns to FAILED after MessageBoxEx returns; until then the talk key still finds
// CALLING and is ignored. The window stays open afterwards.
void ShowFailure(HWND hwnd, int text) {
    MessageBoxEx(hwnd, GetText(kTextNotice), GetText(text), kNoticeIcon, kOneButton, kTimeOut30s, 0);
    SetPhoneUiState(PHONE_UI_CALLOUT_FAILED);
}

void DealCallOutWindowCallCmd(HWND hwnd, int code, LPARAM lParam) {
    CallOut& c = callout();
    switch (code) {
        case CALLWND_CALLOUT_RESULT:
            if (lParam == kCallOutNoReply) {
                ShowFailure(hwnd, kTextNoReply);
            } else if (lParam == kCallOutBusy) {
                SetSTBusy(1);
                ShowFailure(hwnd, kTextSystemBusy);
            } else {
                // Any result other than 1 or 2 counts as ringing.
                DrawCallTitle(hwnd, GetCallerText());
                SetPhoneUiState(PHONE_UI_CALLOUT_RING);
                StartCountDown(hwnd, c.talkTime, CALL_RING_SECONDS);
                EnableVolumeSpin(hwnd);
            }
            break;
        case CALLWND_CALLOUT_TALK:
            // An answer is taken from RING alone, so a repeated one cannot set the countdown back
            // to 120.
            if (GetPhoneUiState() != PHONE_UI_CALLOUT_RING) break;
            SetPhoneUiState(PHONE_UI_CALLOUT_TALK);
            DrawCallTitle(hwnd, GetCallerText());
            StartCountDown(hwnd, c.talkTime, CALL_TALK_SECONDS);
            UseTalkVolume(hwnd);
            break;
        case CALLWND_CLOSE:
            SendMessage(hwnd, MSG_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

void DealCallOutKeyUpCmd(HWND hwnd, int key) {
    const int state = GetPhoneUiState();
    switch (key) {
        case KEY_TALK:
            if (state == PHONE_UI_CALLOUT_CALLING) break;
            // A failed call has nothing to hang up, so in that state the key just closes the
            // window.
            if (state == PHONE_UI_CALLOUT_RING || state == PHONE_UI_CALLOUT_TALK) HangUpCall(hwnd);
            SendMessage(hwnd, MSG_CLOSE, 0, 0);
            break;
        case KEY_UNLOCK:
            phone_call(0, CALL_CMD_UNLOCK, 0);
            SetSTUnlock(1);
            break;
        case KEY_HARDMUTE:
            // The same key mutes the microphone while talking and the ringer in the other states.
            if (state == PHONE_UI_CALLOUT_TALK)
                ToggleCallMic();
            else
                ToggleRingerMute();
            break;
        case KEY_OPENLIGHT:
            phone_call(0, CALL_CMD_UNLOCK2, 0);
            SetSTUnlock(1);
            break;
        default:
            break;
    }
}

void OnInitDialog(HWND hwnd) {
    SetSPBText(hwnd, IDC_CALL_SATURATION, GetSaturationText());
    SetSPBText(hwnd, IDC_CALL_CONTRAST, GetContrastText());
    // The volume selector comes back when the call rings; this window leaves the other three
    // disabled.
    EnableAllSelectors(hwnd, false);
    CallVideo() = CALL_VIDEO_STATE{};
    // Set before the request goes out, so that it cannot overwrite the RING state a result brings.
    SetPhoneUiState(PHONE_UI_CALLOUT_CALLING);
    phone_call(0, CALL_CMD_INTERCOM_EX, callout().callee);
}

LRESULT CallOutProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(hwnd, IDW_CALLOUT, TYPE_FUNCWIN);
            SetPhoneWindow(reinterpret_cast<std::uintptr_t>(hwnd));
            CreateCallSelectors(hwnd, 1, nullptr);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd);
            break;
        case MSG_ERASEBKGND:
            EraseCallWindow(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            SetBkMode(hdc, BM_TRANSPARENT);
            DrawTitleBar(hdc, GetCallerText());
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_COMMOND_CMD:
            LogCallWindowMessage(IDW_CALLOUT, message, wParam, lParam);
            DealCallOutWindowCallCmd(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_KEYDOWN:
            LogCallWindowMessage(IDW_CALLOUT, message, wParam, lParam);
            return 0;
        case MSG_KEYUP:
            LogCallWindowMessage(IDW_CALLOUT, message, wParam, lParam);
            DealCallOutKeyUpCmd(hwnd, static_cast<int>(wParam));
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_CALL_COUNTDOWN) CountDownTick(hwnd, callout().talkTime);
            break;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            CallWinNeighbours().callHistoryNotifySTBUi();
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(hwnd, IDW_CALLOUT, TYPE_FUNCWIN);
            SetPhoneWindow(0);
            CallMicOff();
            // Needed for a close that did not pass through HangUpCall, such as CALLWND_CLOSE
            // during a countdown.
            KillTimer(hwnd, TIMER_CALL_COUNTDOWN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Internal type 1 with address 5 gives 1 << 16 | 1 << 8 | 5 = 0x10105. The number keeps its low 8
// bits, so address 261 also becomes 5. An unknown type gives 0.
int CallOutCallee(int callType, int address) {
    if (callType == kCallGuardUnit) return kGuardUnitCallee;
    if (callType != 0 && callType != 1) return 0;
    const int number = address != 0 ? address : GetLocalAddr2Num();
    return PEER_INDOOR << 16 | callType << 8 | (number & 0xFF);
}

int CallOutWindow(HWND hosting, int callType, int address) {
    const HWND open = WLFindWindowByID(IDW_CALLOUT);
    if (open != 0 && open != HWND_INVALID) return 0;
    callout().callee = CallOutCallee(callType, address);
    // The title must be ready before the dialog runs, since MSG_PAINT reads it from the shared
    // buffer.
    FormatCallerText(callout().callee);
    RunPageDialog(hosting, CallOutProc, 0);
    SetPhoneUiState(PHONE_UI_NONE);
    return 0;
}

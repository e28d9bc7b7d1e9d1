// src/systemui/phoneui/manualcall2.cpp — the second (Keltix) manual-call window: the picture
// comes first as a 15 s preview, talking is a second step, stations run 1..18, and holding the
// talk key for 3 s switches forced talk on.
#include <algorithm>

#include "callnotify.h"
#include "callorders2.h"
#include "callstate.h"
#include "callwin_common.h"
#include "desktop.h"
#include "desktop_link.h"
#include "manualcall.h"
#include "miscellan.h"
#include "monitor.h"
#include "newwin.h"
#include "osa_Time.h"
#include "phonecall.h"
#include "phonewin.h"
#include "statusbar.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

// Runs the second manual-call window through the shared RunManualCall, with kSecondWindow as its
// handlers. The phone state drives it: connecting leads to the preview, a talk request and then
// talk, while type 1 goes from connecting straight to the request. MonitorResult and ShowConnected
// move it forward on answers, and TalkKey on key releases. Holding the talk key starts a timer
// whose callback runs on another thread, so the timer id and the forced-talk flag are atomic.
constexpr int kPreviewSeconds = 15;
constexpr std::uint32_t kForceTalkHoldMs = 3000;
// On and off share sub-command 5 in the low byte and differ in the byte above, 1 or 0.
constexpr int kForceTalkOn = 0x105;
constexpr int kForceTalkOff = 0x005;
constexpr int kExtendTalk = 0x0F0B;  // sub-command 11, 15 s
constexpr int kTalkMark = 4;
constexpr int kMonitorMark = 3;

// The id of the running hold timer, or -1 when there is none.
std::atomic<int>& holdTimer() {
    static std::atomic<int> id{-1};
    return id;
}

void KillHoldTimer() {
    // The exchange takes the id and marks it gone in one step, so the same id is not taken twice
    // when the callback or another caller runs at that moment.
    OSA_KillTimer(holdTimer().exchange(-1));
}

// Runs on the timer's thread: it only sends the command and raises the flag.
void ManualCallForceSelfTalkTimeOut(int) {
    holdTimer().store(-1);
    if (GetPhoneUiState() != PHONE_UI_MANUALCALL_TALK || GetCallerAddrType() != PEER_OUTDOOR) return;
    phone_call(0, CALL_CMD_CAMERA, kForceTalkOn);
    sg_bEnterForceSelfTalk.store(1);
}

// The preview counts as connected for every type but 1, which goes to talk without it.
bool Connected() {
    const int state = GetPhoneUiState();
    return state == PHONE_UI_MANUALCALL_TALK ||
           (ManualCallState().type != 1 && state == PHONE_UI_MANUALCALL_VIEW);
}

void CloseWindow(HWND hwnd) {
    SendMessage(hwnd, MSG_CLOSE, 0, 0);
}

void HangUpAndClose(HWND hwnd) {
    HangUpCall(hwnd);
    CloseWindow(hwnd);
}

// The picture or the talk came up: the preview (from connecting) or the talk countdown.
void ShowConnected(HWND hwnd, bool video) {
    MANUALCALL_STATE& s = ManualCallState();
    if (video) CallVideo().shown = 1;
    const int state = GetPhoneUiState();
    // An answer in any other state, such as a repeated one during the preview, keeps the time
    // left: 9 s stay 9 s.
    int seconds = s.talkTime;
    if (state == PHONE_UI_MANUALCALL_CONNECTING) {
        seconds = kPreviewSeconds;
        SetPhoneUiState(PHONE_UI_MANUALCALL_VIEW);
    } else if (state == PHONE_UI_MANUALCALL_TALKREQ) {
        seconds = CALL_TALK_SECONDS;
        SetPhoneUiState(PHONE_UI_MANUALCALL_TALK);
    }
    ComposeManualCallTitle(s.station);
    DrawCallTitle(hwnd, GetCallerText());
    StartCountDown(hwnd, s.talkTime, seconds);
    EnableConnectedControls(hwnd, s.type);
}

// The failed state is set after the notice, and from then on the talk key just closes the window.
void Refused(HWND hwnd, int result, bool stationSelector, int state) {
    ShowMonitorRefusal(hwnd, result);
    if (stationSelector) EnableSelector(hwnd, IDC_CALL_CAMERA, IDC_CALL_CAMERA_LABEL, true);
    SetPhoneUiState(state);
}

void MonitorResult(HWND hwnd, int result) {
    const MANUALCALL_STATE& s = ManualCallState();
    const int state = GetPhoneUiState();
    const bool up = result == 0 || result == 3;
    // Other values are no verdict on the connection and leave state and controls alone.
    if (result != 1 && result != 2 && !up) return;
    if (s.type != 1) {
        if (up)
            ShowConnected(hwnd, result == 0);
        else
            Refused(hwnd, result, s.type == 2, PHONE_UI_MANUALCALL_FAILED);
        return;
    }
    // Type 1 asks to talk as soon as the station answers the monitor command.
    if (state == PHONE_UI_MANUALCALL_CONNECTING && up) {
        // The state moves on before the second command is sent, so its answer is taken as the one
        // to the talk request.
        SetPhoneUiState(PHONE_UI_MANUALCALL_TALKREQ);
        phone_call(0, CALL_CMD_MONITOR, s.station);
    } else if (state == PHONE_UI_MANUALCALL_CONNECTING) {
        Refused(hwnd, result, true, PHONE_UI_MANUALCALL_TALKFAILED);
    } else if (state == PHONE_UI_MANUALCALL_TALKREQ && up) {
        ShowConnected(hwnd, result == 0);
    }
}

void DealManualCallWindowCallCmd(HWND hwnd, int code, LPARAM lParam) {
    MANUALCALL_STATE& s = ManualCallState();
    s.result = static_cast<int>(lParam);
    switch (code) {
        case CALLWND_CLOSE:
            CloseWindow(hwnd);
            break;
        case CALLWND_MONITOR_STATE:
        case CALLWND_MONITOR_RESULT:
            MonitorResult(hwnd, static_cast<int>(lParam));
            break;
        case CALLWND_CAMERA_CHANGED:
            DrawStationCameraTitle(hwnd, s.station);
            break;
        default:
            break;
    }
}

// A short press in a type 1 talk hangs up. After a 4 s hold the forced talk came on at 3 s, and
// the release only switches it off while the call goes on.
void TalkKey(HWND hwnd) {
    const MANUALCALL_STATE& s = ManualCallState();
    const int state = GetPhoneUiState();
    if (state == PHONE_UI_MANUALCALL_FAILED || state == PHONE_UI_MANUALCALL_TALKFAILED) {
        CloseWindow(hwnd);
        return;
    }
    switch (s.type) {
        case 1: {
            // A hold the window took only with its release forces the talk first, as it would
            // have on time.
            const bool due = holdTimer().load() != -1 && StationKeyHeldMs(KEY_TALK) >= kForceTalkHoldMs;
            // Comes after due is worked out, since it sets the id to -1.
            KillHoldTimer();
            if (due) ManualCallForceSelfTalkTimeOut(0);
            if (state != PHONE_UI_MANUALCALL_TALK) break;
            // Reads and clears the flag together, so the next short press hangs up again.
            if (sg_bEnterForceSelfTalk.exchange(0) == 1)
                phone_call(0, CALL_CMD_CAMERA, kForceTalkOff);
            else
                HangUpAndClose(hwnd);
            break;
        }
        case 2:
            // The first press turns the preview into a talk request and a press during the talk
            // ends it. While connecting or waiting for the talk, the key does nothing.
            if (state == PHONE_UI_MANUALCALL_VIEW) {
                phone_call(0, CALL_CMD_MONITOR, s.station);
                SetPhoneUiState(PHONE_UI_MANUALCALL_TALKREQ);
            } else if (state == PHONE_UI_MANUALCALL_TALK) {
                HangUpAndClose(hwnd);
            }
            break;
        default:
            HangUpAndClose(hwnd);
            break;
    }
}

void DealManualCallKeyUpCmd(HWND hwnd, int key, LPARAM) {
    if (key == KEY_SNAPSHOT) return;
    const MANUALCALL_STATE& s = ManualCallState();
    switch (key) {
        case KEY_TALK:
            TalkKey(hwnd);
            break;
        case KEY_UNLOCK:
        case KEY_OPENLIGHT:
            if (!Connected()) break;
            // Both keys unlock here, with different commands, and both shorten the countdown.
            phone_call(0, key == KEY_UNLOCK ? CALL_CMD_UNLOCK : CALL_CMD_UNLOCK2, 0);
            SetSTUnlock(1);
            CutCountDownTo5(hwnd);
            break;
        case KEY_HARDMUTE:
            if (!Connected()) break;
            if (s.type != 4)
                ToggleCallMic();
            else if (ToggleRingerMute())
                CutCountDownTo5(hwnd);
            break;
        default:
            break;
    }
    // Full screen is left after the key has been dealt with; a snapshot returned earlier and keeps
    // it.
    FullScreenToNormal(hwnd);
}

void OnKeyDown(int key) {
    if (key != KEY_TALK || GetPhoneUiState() != PHONE_UI_MANUALCALL_TALK) return;
    // Stops an earlier timer first, so repeated key-downs cannot leave one running whose id is
    // lost.
    KillHoldTimer();
    // Asks for the rest of the 3 s hold rather than the full time, so a key-down handled late does
    // not delay the forced talk.
    holdTimer().store(OSA_SetTimer(StationKeyHoldLeftMs(KEY_TALK, kForceTalkHoldMs), 0,
                                   ManualCallForceSelfTalkTimeOut, 0, 1));
}

void ExtendTalk(HWND hwnd) {
    MANUALCALL_STATE& s = ManualCallState();
    if (s.type != 4 || !IsTimerInstalled(hwnd, TIMER_CALL_COUNTDOWN)) return;
    // The local countdown restarts at the same 15 s that the command carries in its second byte.
    StartCountDown(hwnd, s.talkTime, kPreviewSeconds);
    phone_call(0, CALL_CMD_CAMERA, kExtendTalk);
}

void OnCountDown(HWND hwnd) {
    MANUALCALL_STATE& s = ManualCallState();
    const int state = GetPhoneUiState();
    // During a talk request the time stands still, because neither state matches.
    if (state == PHONE_UI_MANUALCALL_TALK || (s.type != 1 && state == PHONE_UI_MANUALCALL_VIEW))
        CountDownTick(hwnd, s.talkTime);
}

void DoSpinUpStation(HWND spin, ZEL_SPINBUTTON*, int arrow) {
    MANUALCALL_STATE& s = ManualCallState();
    if (!s.stepping) return;
    const HWND hwnd = GetParent(spin);
    if (ManualCallListMode()) {
        if (s_i16MonitorViewTotal < 2) return;
        StopForReconnect(hwnd);
        s.station = static_cast<int>((StepMonitorViewEntry(arrow) >> 8) & 0xFF);
        // An entry outside 1 to 18 stops the old picture but sends no command.
        if (s.station >= 1 && s.station <= MANUALCALL_LAST_KELTIX)
            SendMonitorCommand(hwnd, CALL_CMD_MONITOR_EX);
        return;
    }
    // The camera is stepped while a switch is possible; otherwise the arrow changes the station
    // and reconnects.
    if (GetCallVideoNum() != 1 && IsCallVideoSwitchable(arrow) != 0) {
        const int mark = s.type == 1 ? kTalkMark : kMonitorMark;
        phone_call(0, CALL_CMD_CAMERA, CameraStepCommand(arrow, s.talkTime, mark));
        return;
    }
    // Camera 0 means no separate camera address, so the cycle is plainly 1 to 18 and back to 1.
    s.station = StepStation(s.station, arrow, MANUALCALL_LAST_KELTIX, 0);
    StopForReconnect(hwnd);
    SendMonitorCommand(hwnd, CALL_CMD_MONITOR_EX);
}

// Drops the result of TapCallVideo to fit the table's handler type.
void TapVideo(HWND hwnd, LPARAM lParam) {
    TapCallVideo(hwnd, lParam);
}

void OnDestroy(HWND) {
    // Keeps a hold still in progress from firing after the window has gone.
    KillHoldTimer();
    SetMonitorCameraIdx(0);
}

// There is no command handler because this window creates no camera buttons.
constexpr MANUALCALL_WINDOW kSecondWindow{
    .openCommand = CALL_CMD_MONITOR_EX,
    .micOn = false,
    .cameraButtons = false,
    .takesPressInFullScreen = true,
    .stationUp = DoSpinUpStation,
    .callCmd = DealManualCallWindowCallCmd,
    .keyDown = OnKeyDown,
    .keyUp = DealManualCallKeyUpCmd,
    .countDown = OnCountDown,
    .command = nullptr,
    .tap = TapVideo,
    .extendTalk = ExtendTalk,
    .destroy = OnDestroy,
};

}  // namespace

int ManualCall2(HWND hosting, int type, int station) {
    if (WLFindWindowByID(IDW_MANUALCALL) != 0) return 0;
    type = OpenManualCallType(type);
    if (type != 1 && type != 2 && type != 4 && type != 5) return 0;
    // The first answer must find the connecting state, or ShowConnected would not start the 15 s
    // preview.
    SetPhoneUiState(PHONE_UI_MANUALCALL_CONNECTING);
    MANUALCALL_STATE& s = ManualCallState();
    s.type = type;
    ResetCallVideoInfo();
    // The monitor command carries at most station 18: title and stepping keep to it as well.
    s.station = std::clamp(station, 1, MANUALCALL_LAST_KELTIX);
    ComposeManualCallTitle(s.station);
    // A flag left at 1 would make the first talk-key release switch forced talk off instead of
    // hanging up.
    sg_bEnterForceSelfTalk.store(0);
    RunManualCall(hosting, kSecondWindow);
    return 0;
}

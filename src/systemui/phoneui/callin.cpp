// src/systemui/phoneui/callin.cpp — the incoming-call window: the caller over the live door
// picture, the ring and talk countdowns, and the station keys of a door call. Every action is a
// command to the call thread; its events come back as MSG_COMMOND_CMD.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "calllimits.h"
#include "callnotify.h"
#include "callorders2.h"
#include "callstate.h"
#include "callwin_common.h"
#include "callwin_neighbours.h"
#include "cameranum.h"
#include "desktop.h"
#include "desktop_link.h"
#include "display.h"
#include "langtext.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa.h"
#include "osa_Time.h"
#include "phonecall.h"
#include "phonewin.h"
#include "protocol.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

// Runs the modal window of an incoming call from ringing to its close. CallInWindow sets the
// ringing state and the caller text, runs the dialog and resets the state afterwards. In between,
// the phone UI state decides what keys, call events and timer ticks do: ringing leads to talk
// through Answer, or through call events to message playback and then recording, both of which can
// still be answered. The two countdowns, the forced-talk flag and the timer ids live in one static
// CallIn that outlasts the window, so OnInitDialog sets the counters anew and OnDestroy stops the
// timers.
constexpr int kTextPlayingAbsence = 428;
constexpr int kTextRecording = 429;
constexpr int kTextRingVolume = 452;
constexpr int kCutSeconds = 5;
constexpr std::uint32_t kForceTalkHoldMs = 3000;
constexpr int kRecordLimitUnitMs = 60000;
constexpr int kAnswerSettleMs = 250;
// Both orders share the low byte 5; the byte above it is 1 for on and 0 for off.
constexpr int kForceTalkOn = 0x105;
constexpr int kForceTalkOff = 0x005;
constexpr int kCameraStep = 6;
constexpr int kCallWindowMark = 21;
// The recording limit ran out: the window's own thread ends the call.
constexpr int MSG_CALLIN_RECORD_LIMIT = 3519;

// The atomic fields are those the OSA timer callbacks write; the plain ones are used by the
// window's own code only.
struct CallIn {
    int ringTime = 0;
    int talkTime = 0;
    std::atomic<int> forceTalk{0};  // 1 in a forced talk: the talk key ends it, not the call
    std::uint64_t lastTap = 0;
    // For both timer ids, -1 means that none is running.
    std::atomic<int> holdTimer{-1};
    std::atomic<int> recordTimer{-1};
};
CallIn& callin() {
    static CallIn c;
    return c;
}

bool FromOutdoorStation() {
    return GetCallerAddrType() == PEER_OUTDOOR;
}

bool RingingOrTalking() {
    const int state = GetPhoneUiState();
    return state == PHONE_UI_CALLIN_RING || state == PHONE_UI_CALLIN_TALK;
}

// The exchange takes the id and marks the timer as gone in one step, so the same id is not passed
// to OSA_KillTimer twice.
void KillOsaTimer(std::atomic<int>& id) {
    OSA_KillTimer(id.exchange(-1));
}

void CallInForceTalkTimeOut(int) {
    // The timer has run out, so its id is forgotten before anything else and no later KillOsaTimer
    // uses it.
    callin().holdTimer.store(-1);
    // The call may have ended or changed during the three seconds, so the state is checked again
    // here and not only when the key went down.
    if (GetPhoneUiState() != PHONE_UI_CALLIN_TALK || !FromOutdoorStation()) return;
    phone_call(0, CALL_CMD_CAMERA, kForceTalkOn);
    // The key is normally still held at this point. Its release reaches Answer, which finds the
    // flag set and sends the off order instead of hanging up.
    callin().forceTalk.store(1);
}

void CallInRecordTimeOut(int) {
    callin().recordTimer.store(-1);
    if (GetPhoneUiState() != PHONE_UI_LEAVEMSG_RECORD || !FromOutdoorStation()) return;
    PostMessage(static_cast<HWND>(GetPhoneWindow()), MSG_CALLIN_RECORD_LIMIT, 0, 0);
}

// A test that shortens the call limits shortens the visitor's message with them.
std::uint32_t RecordLimitMs() {
    return static_cast<std::uint32_t>(ScaleCallLimit(kRecordLimitUnitMs, CallLimitDivisor()));
}

void DrawAbsenceTitle(HWND hwnd, int text) {
    char caller[256];
    FormatCallerCameraText(caller, sizeof caller);
    // The joined string is a temporary that lives until the end of this statement, so its pointer
    // is valid only for this call and must not be kept.
    DrawCallTitle(hwnd, JoinInReadingOrder({caller, " ", GetText(text)}).c_str());
}

void DrawCameraTitle(HWND hwnd) {
    char title[256];
    FormatCallerCameraText(title, sizeof title);
    DrawCallTitle(hwnd, title);
}

// The running countdown down to 5 s; less is left as it is.
void CutCountDown(HWND hwnd) {
    CallIn& c = callin();
    // Ringing has its own counter; every other state uses the talk counter. With 30 seconds left
    // the count drops to 5, with 4 left it stays at 4.
    int& left = GetPhoneUiState() == PHONE_UI_CALLIN_RING ? c.ringTime : c.talkTime;
    if (left > kCutSeconds) StartCountDown(hwnd, left, kCutSeconds);
}

void OnCountDown(HWND hwnd) {
    CallIn& c = callin();
    int* left = nullptr;
    switch (GetPhoneUiState()) {
        case PHONE_UI_CALLIN_RING:
            left = &c.ringTime;
            break;
        case PHONE_UI_CALLIN_TALK:
        // Message playback and recording run on the talk counter, which CALLWND_LEAVEMSG_PLAY
        // starts. In states not listed the tick is ignored.
        case PHONE_UI_LEAVEMSG_PLAY:
        case PHONE_UI_LEAVEMSG_RECORD:
            left = &c.talkTime;
            break;
        default:
            return;
    }
    CountDownTick(hwnd, *left);
}

void Answer(HWND hwnd) {
    // Read once, so the branch taken stays the one for the state at the key press even though the
    // branches change it.
    const int state = GetPhoneUiState();
    CallIn& c = callin();
    if (state == PHONE_UI_CALLIN_RING || state == PHONE_UI_LEAVEMSG_PLAY) {
        // Playback had put its absence text in the title; a ringing call has no such text to
        // replace.
        if (state == PHONE_UI_LEAVEMSG_PLAY) DrawCameraTitle(hwnd);
        EnableCameraSpin(hwnd);
        EnableVolumeSpin(hwnd);
        UseTalkVolume(hwnd);
        c.ringTime = 0;
        StartCountDown(hwnd, c.talkTime, CALL_TALK_SECONDS);
        phone_call(0, CALL_CMD_HOOKOFF, 0);
        SetPhoneUiState(PHONE_UI_CALLIN_TALK);
        // The two waits stand on either side of leaving full screen and hold the window's thread
        // for half a second in all, so its messages wait that long.
        OSA_SleepMs(kAnswerSettleMs);
        FullScreenToNormal(hwnd);
        OSA_SleepMs(kAnswerSettleMs);
    } else if (state == PHONE_UI_LEAVEMSG_RECORD) {
        FullScreenToNormal(hwnd);
        EnableCameraSpin(hwnd);
        EnableVolumeSpin(hwnd);
        // The limit timer goes first, so it cannot run out while the recorder is being stopped. A
        // limit message already posted does no harm to the talk, because its handler checks for
        // the recording state again.
        KillOsaTimer(c.recordTimer);
        Audio_record_stop();
        phone_call(0, CALL_CMD_HOOKOFF, 0);
        // No countdown is started in this branch: talkTime runs on from the value it had during
        // the message.
        SetPhoneUiState(PHONE_UI_CALLIN_TALK);
        UseTalkVolume(hwnd);
        DrawCallTitle(hwnd, GetCallerText());
    } else if (state == PHONE_UI_CALLIN_TALK) {
        FullScreenToNormal(hwnd);
        // Reads and clears the flag in one step. If it was set, only the forced talk ends and the
        // call goes on; the next short press then hangs up.
        if (c.forceTalk.exchange(0) == 1) {
            phone_call(0, CALL_CMD_CAMERA, kForceTalkOff);
        } else {
            HangUpCall(hwnd);
        }
    }
}

void DealCallInKeyUpCmd(HWND hwnd, int key) {
    if (key == KEY_TALK) {
        // Stopped before Answer looks at the flag: a release within three seconds leaves forceTalk
        // at 0, so in a talk the key hangs up.
        KillOsaTimer(callin().holdTimer);
        Answer(hwnd);
        return;
    }
    // Leaves before the full-screen change below, which every other key except the talk key
    // causes, even one without an action.
    if (key == KEY_SNAPSHOT) return;
    FullScreenToNormal(hwnd);
    const int state = GetPhoneUiState();
    switch (key) {
        case KEY_UNLOCK:
            // For a caller that is not an outdoor station the command goes out in any state and
            // the countdown stays. For an outdoor station it needs ringing or talk, and the
            // remaining time is cut to 5 seconds.
            if (!FromOutdoorStation()) {
                phone_call(0, CALL_CMD_UNLOCK, 0);
                SetSTUnlock(1);
            } else if (RingingOrTalking()) {
                phone_call(0, CALL_CMD_UNLOCK, 0);
                SetSTUnlock(1);
                CutCountDown(hwnd);
            }
            break;
        case KEY_HARDMUTE:
            if (state == PHONE_UI_CALLIN_RING) {
                // The ring time is cut only when ToggleRingerMute returns true; in a talk the same
                // key switches the microphone and leaves the time alone.
                if (ToggleRingerMute()) CutCountDown(hwnd);
            } else if (state == PHONE_UI_CALLIN_TALK) {
                ToggleCallMic();
            }
            break;
        case KEY_OPENLIGHT:
            if (!IsKeltixProtocol()) {
                phone_call(0, CALL_CMD_LIGHT, 0);
                SetSTLight(1);
            } else if (FromOutdoorStation() && RingingOrTalking()) {
                phone_call(0, CALL_CMD_UNLOCK2, 0);
                SetSTUnlock(1);
                CutCountDown(hwnd);
            }
            break;
        default:
            break;
    }
}

void OnKeyDown(int key) {
    if (key != KEY_TALK || GetPhoneUiState() != PHONE_UI_CALLIN_TALK) return;
    CallIn& c = callin();
    // Any earlier timer is dropped first, so a repeated key-down starts the three seconds again
    // and no second timer is left without a stored id.
    KillOsaTimer(c.holdTimer);
    c.holdTimer.store(OSA_SetTimer(kForceTalkHoldMs, 0, CallInForceTalkTimeOut, 0, 1));
}

void DealCallInWindowCallCmd(HWND hwnd, int code, LPARAM lParam) {
    CallIn& c = callin();
    CALL_VIDEO_STATE& video = CallVideo();
    const int state = GetPhoneUiState();
    switch (code) {
        case CALLWND_NEW_CALLER:
            // A change of caller is taken only while ringing; later the title and countdown belong
            // to the call in progress.
            if (state != PHONE_UI_CALLIN_RING) break;
            c.forceTalk.store(0);
            // The low byte is the address and the caller type starts at bit 16: type 1 with
            // address 5 gives 0x10005.
            FormatCallerText(static_cast<int>(lParam & 0xFF) | GetCallerAddrType() << 16);
            StartCountDown(hwnd, c.ringTime, CALL_RING_SECONDS);
            DrawCallTitle(hwnd, GetCallerText());
            break;
        case CALLWND_CLOSE:
            SendMessage(hwnd, MSG_CLOSE, 0, 0);
            break;
        case CALLWND_RINGING:
            if (lParam != 1) break;
            SetWindowText(GetDlgItem(hwnd, IDC_CALL_VOLUME_LABEL), GetText(kTextRingVolume));
            // Set from whatever state the window was in, unlike the message events below, which
            // require a certain state. The talk time is refilled as well, ready for the answer.
            SetPhoneUiState(PHONE_UI_CALLIN_RING);
            c.talkTime = CALL_TALK_SECONDS;
            StartCountDown(hwnd, c.ringTime, CALL_RING_SECONDS);
            break;
        case CALLWND_VIDEO_ON:
            video.shown = 1;
            if (GetCallCameraMode() > 0) ShowCameraCtrlButtons(hwnd, SW_SHOW, video.fullScreen);
            // In full screen the four selectors are disabled, so they take no input while the
            // picture fills the screen.
            if (video.fullScreen) {
                for (const int spin :
                     {IDC_CALL_VOLUME, IDC_CALL_CAMERA, IDC_CALL_SATURATION, IDC_CALL_CONTRAST})
                    EnableWindow(GetDlgItem(hwnd, spin), FALSE);
            }
            break;
        case CALLWND_LEAVEMSG_PLAY:
            // Playback can start only from ringing, and recording only from playback. An event
            // that arrives after the resident has answered therefore changes nothing.
            if (state != PHONE_UI_CALLIN_RING) break;
            DisableCameraSpin(hwnd);
            DisableVolumeSpin(hwnd);
            SetPhoneUiState(PHONE_UI_LEAVEMSG_PLAY);
            // The ring counter is finished here, and the talk counter times the message stages
            // from now on.
            c.ringTime = 0;
            StartCountDown(hwnd, c.talkTime, CALL_TALK_SECONDS);
            DrawAbsenceTitle(hwnd, kTextPlayingAbsence);
            break;
        case CALLWND_LEAVEMSG_RECORD:
            if (state != PHONE_UI_LEAVEMSG_PLAY) break;
            SetPhoneUiState(PHONE_UI_LEAVEMSG_RECORD);
            DrawAbsenceTitle(hwnd, kTextRecording);
            KillOsaTimer(c.recordTimer);
            c.recordTimer.store(OSA_SetTimer(RecordLimitMs(), 0, CallInRecordTimeOut, 0, 1));
            // Without a voice file nothing is recorded, but the recording state and its time limit
            // stay in force and end the call as usual.
            if (const char* voice = CallWinNeighbours().callHistoryNewTaggedVoiceRecord(GetCallRecordTag()))
                Audio_record_start(voice);
            break;
        case CALLWND_TALK_RESTART:
            c.ringTime = 0;
            StartCountDown(hwnd, c.talkTime, CALL_TALK_SECONDS);
            break;
        case CALLWND_CAMERA_CHANGED:
            // Sets again what DoSpinUpCamera cleared when it asked for the other camera.
            video.shown = 1;
            DrawCameraTitle(hwnd);
            break;
        case CALLWND_VIDEO_OFF:
            ShowCameraCtrlButtons(hwnd, 0, 0);
            break;
        case CALLWND_CAMERA_MODE:
            video.cameraMode = GetCallCameraMode();
            SetCameraViewPicture(hwnd);
            ShowCameraCtrlButtons(hwnd, SW_SHOW, video.fullScreen);
            break;
        case CALLWND_VIDEO_NORMAL:
            ShowCameraCtrlButtons(hwnd, 0, video.fullScreen);
            video.cameraMode = 0;
            break;
        default:
            break;
    }
}

void DoSpinUpCamera(HWND, ZEL_SPINBUTTON*, int button) {
    const int cameras = GetCallVideoNum();
    if (cameras == 1 || IsCallVideoSwitchable(button) == 0) return;
    if (!IsKeltixProtocol()) {
        // Going on takes more than one camera, and either a non-zero info flag or a video mode
        // other than 1. A count of 0 passes the test above and stops here.
        if (!(GetCallCameraInfoFlag() != 0 || GetCallVideoModeEx() != 1) || cameras <= 1) return;
        // Marked as not shown until CALLWND_CAMERA_CHANGED or CALLWND_VIDEO_ON reports a picture.
        CallVideo().shown = 0;
    }
    // Four bytes from the lowest up: the step order, the button, the low byte of the talk time,
    // and this window's mark. Button 1 with 90 seconds left gives 0x155A0106.
    const int command =
        kCameraStep + (button << 8) + ((callin().talkTime & 0xFF) << 16) + (kCallWindowMark << 24);
    phone_call(0, CALL_CMD_CAMERA, command);
}

void OnCreate(HWND hwnd) {
    WLCreateNewWindow(hwnd, IDW_CALLIN, TYPE_FUNCWIN);
    // The record-limit callback and the desktop's keys find the window through this handle;
    // OnDestroy sets it back to 0.
    SetPhoneWindow(reinterpret_cast<std::uintptr_t>(hwnd));
    CreateCallSelectors(hwnd, GetCallVideoNum(), DoSpinUpCamera);
    CALL_VIDEO_STATE& video = CallVideo();
    video.cameraMode = 0;
    if (GetCallCameraMode() > 0 && !IsKeltixProtocol()) {
        CreateCameraCtrlButtons(hwnd);
        video.cameraMode = GetCallCameraMode();
        SetCameraViewPicture(hwnd);
    }
}

void OnInitDialog(HWND hwnd) {
    // The picture settings are offered only for an outdoor station in video mode 0; the camera
    // selector is disabled under the same condition.
    const bool doorPicture = FromOutdoorStation() && GetCallVideoMode() == 0;
    if (!doorPicture) DisableCameraSpin(hwnd);
    CallIn& c = callin();
    c.forceTalk.store(0);
    SetSPBText(hwnd, IDC_CALL_SATURATION, GetSaturationText());
    SetSPBText(hwnd, IDC_CALL_CONTRAST, GetContrastText());
    EnableSelector(hwnd, IDC_CALL_SATURATION, IDC_CALL_SATURATION_LABEL, doorPicture);
    EnableSelector(hwnd, IDC_CALL_CONTRAST, IDC_CALL_CONTRAST_LABEL, doorPicture);
    // Both counters still hold the values of the previous call, so they are filled before the
    // first paint or tick uses them.
    c.ringTime = CALL_RING_SECONDS;
    c.talkTime = CALL_TALK_SECONDS;
    StartCountDown(hwnd, c.ringTime, CALL_RING_SECONDS);
    CALL_VIDEO_STATE& video = CallVideo();
    video.shown = GetCallVideoShown() == 1 ? 1 : 0;
    // In other video modes the flag keeps its value, which is why OnDestroy clears it: a
    // full-screen call would otherwise carry over into the next one.
    if (GetCallVideoMode() == 0) video.fullScreen = GetAutoFullscreenStatus() != 0 ? 1 : 0;
    // The door picture may have come before this window was made: its notice then went to the
    // desktop, so the window takes it now as if it had been sent here.
    if (GetCallVideoShown() == 1) SendNotifyMessage(hwnd, MSG_COMMOND_CMD, CALLWND_VIDEO_ON, 0);
}

void OnPaint(HWND hwnd) {
    const HDC hdc = BeginPaint(hwnd);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, GetCallerText());
    EndPaint(hwnd, hdc);
    const CallIn& c = callin();
    // Drawn after EndPaint, as it takes the window and not the paint context. The message stages
    // show the talk counter, as in OnCountDown.
    DrawCountDownTime(hwnd, GetPhoneUiState() == PHONE_UI_CALLIN_RING ? c.ringTime : c.talkTime);
}

void OnDestroy(HWND hwnd) {
    WLDeleteWindow(hwnd, IDW_CALLIN, TYPE_FUNCWIN);
    SetPhoneWindow(0);
    CallIn& c = callin();
    // Still readable here because CallInWindow clears the state only after the dialog has
    // returned. It tells whether the recorder has to be stopped.
    const bool recording = GetPhoneUiState() == PHONE_UI_LEAVEMSG_RECORD;
    KillOsaTimer(c.recordTimer);
    KillOsaTimer(c.holdTimer);
    if (recording) Audio_record_stop();
    CallMicOff();
    KillTimer(hwnd, TIMER_CALL_COUNTDOWN);
    CALL_VIDEO_STATE& video = CallVideo();
    video.fullScreen = 0;
    ResetCallVideoInfo();
    SetCurCameraSlot(0);
    SetCallCameraMode(0);
    video.cameraMode = 0;
}

// Cases that return 0 are finished here, while those that break also get the default dialog
// handling.
LRESULT CallInWindowProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            OnCreate(hwnd);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd);
            break;
        case MSG_ERASEBKGND:
            EraseCallWindow(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT:
            OnPaint(hwnd);
            return 0;
        case MSG_COMMOND_CMD:
            LogCallWindowMessage(IDW_CALLIN, message, wParam, lParam);
            DealCallInWindowCallCmd(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_KEYDOWN:
            LogCallWindowMessage(IDW_CALLIN, message, wParam, lParam);
            OnKeyDown(static_cast<int>(wParam));
            return 0;
        case MSG_KEYUP:
            LogCallWindowMessage(IDW_CALLIN, message, wParam, lParam);
            DealCallInKeyUpCmd(hwnd, static_cast<int>(wParam));
            return 0;
        case MSG_COMMAND:
            DealCameraCtrlCmd(static_cast<int>(wParam));
            break;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_CALL_COUNTDOWN) OnCountDown(hwnd);
            break;
        case MSG_CALLIN_RECORD_LIMIT:
            // Checked again because the visitor may have been answered between the post and this
            // message; the talk must then go on.
            if (GetPhoneUiState() == PHONE_UI_LEAVEMSG_RECORD) HangUpCall(hwnd);
            return 0;
        case MSG_LBUTTONDOWN:
            // Under the Keltix protocol a press on the full-screen picture is swallowed, so
            // default handling never sees it; the release below is still handled.
            if (CallVideo().fullScreen && IsKeltixProtocol()) return 0;
            break;
        case MSG_LBUTTONUP:
            if (TakeTap(callin().lastTap)) TapCallVideo(hwnd, lParam);
            break;
        case MSG_CLOSE:
            ShowCameraCtrlButtons(hwnd, 0, 0);
            // Ends the modal loop, so RunPageDialog in CallInWindow can return.
            EndDialog(hwnd, 0);
            CallWinNeighbours().callHistoryNotifySTBUi();
            Set_OsdShow(0, 0, 800, 480, 0);
            return 0;
        case MSG_DESTROY:
            OnDestroy(hwnd);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

int CallInWindow(HWND hosting, int wparam, int pos) {
    // Any other value opens no window and leaves the phone state untouched.
    if (wparam != 1) return 0;
    if (!IsKeltixProtocol()) {
        // The reset comes before the new station, index and camera count, which it could otherwise
        // wipe. All are set before the dialog runs, as OnCreate builds the selectors from the
        // camera count.
        ResetCallVideoInfo();
        SetCurOSIndex(pos);
        SetCallVideoIdx(1);
        SetCallVideoNum(GetStationCameraNum(pos));
    }
    // State and caller text must be ready before the dialog starts: painting reads both, and
    // OnCountDown ignores ticks in a state it does not list.
    SetPhoneUiState(PHONE_UI_CALLIN_RING);
    FormatCallerText((pos & 0xFF) | GetCallerAddrType() << 16);
    RunPageDialog(hosting, CallInWindowProc, pos);
    SetPhoneUiState(PHONE_UI_NONE);
    return 0;
}

// src/systemui/phoneui/manualcall.cpp — what both manual-call windows share, and the first
// (Vallorn) window: it watches an outdoor station or the camera address and talks to it for two
// minutes at once, with the picture's camera buttons; every action is a command to the call
// thread, whose answers come back as MSG_COMMOND_CMD.
#include "manualcall.h"

#include <algorithm>
#include <cstdio>

#include "callnotify.h"
#include "callorders2.h"
#include "callstate.h"
#include "callwin_common.h"
#include "callwin_neighbours.h"
#include "cameranum.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "desktop_link.h"
#include "display.h"
#include "langtext.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "monitor.h"
#include "newwin.h"
#include "phonecall.h"
#include "phonewin.h"
#include "popwin.h"
#include "protocol.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_button_basic.h"

// Runs the first manual-call window and supplies the dialog procedure and helpers that the second
// one shares. ManualCall fills ManualCallState and hands kFirstWindow to RunManualCall;
// ManualCallProc then passes messages on to that table's handlers. Opening sends a monitor command
// through phone_call, and its answer comes back as a message that sets result, starts the
// countdown and enables the controls. A change of station runs StopForReconnect first and
// SendMonitorCommand last, which puts result back to -1 so that most keys wait for the new answer.
int sg_iManualCallType = 0;
std::atomic<int> sg_bEnterForceSelfTalk{0};

namespace {

constexpr int kTextNotice = 170;
constexpr int kTextSave = 342;
constexpr int kTextNoReply = 440;
constexpr int kTextSystemBusy = 443;
constexpr int kNoticeIcon = 4;
constexpr int kOneButton = 2;
constexpr int kTimeOut30s = 1;
constexpr int kCutSeconds = 5;
// These three are low bytes of a CALL_CMD_CAMERA argument; the value that belongs to them goes
// into the byte above.
constexpr int kCameraStep = 6;
constexpr int kCameraModeCmd = 9;
constexpr int kCameraControl = 10;
// Equal to kCameraModeCmd by number only: this one is a mode, the other a sub-command.
constexpr int kLastCameraMode = 9;
constexpr int kFirstWindowMark = 4;

enum : int {
    IDC_CAMERA_MODE = 9089,
    IDC_CAMERA_SAVE = 9090,
    IDC_CAMERA_RESET = 9091,
};
constexpr RECT kModeRect{494, 342, 553, 401};
constexpr RECT kResetRect{603, 252, 794, 311};
constexpr RECT kSaveRect{603, 342, 794, 401};

// The camera-mode buttons of type 5: the mode shown (0: none, all disabled), "RESET" and "Save"
// only in the last mode.
void ShowCameraModeButtons(HWND hwnd, int mode) {
    // Mode 0 leaves the text empty, so the mode button goes blank as well as disabled.
    char text[16] = "";
    if (mode >= 1) std::snprintf(text, sizeof text, "%d", mode);
    SetWindowText(GetDlgItem(hwnd, IDC_CAMERA_MODE), text);
    EnableWindow(GetDlgItem(hwnd, IDC_CAMERA_MODE), mode >= 1 ? TRUE : FALSE);
    EnableWindow(GetDlgItem(hwnd, IDC_CAMERA_RESET), mode == kLastCameraMode ? TRUE : FALSE);
    EnableWindow(GetDlgItem(hwnd, IDC_CAMERA_SAVE), mode == kLastCameraMode ? TRUE : FALSE);
}

}  // namespace

// Built on the first call and kept for the life of the program, so values from an earlier window
// remain until the next opening overwrites them.
MANUALCALL_STATE& ManualCallState() {
    static MANUALCALL_STATE s;
    return s;
}

// With count 3 and camera 10 the cycle forwards is 1, 2, 3, 10, 1 and backwards 1, 10, 3, 2, 1.
// With camera 0 the last station is count itself, so the jump over the gap never happens.
int StepStation(int station, int arrow, int count, int camera) {
    const int last = camera != 0 ? camera : count;
    if (arrow == 1) {
        const int next = station + 1;
        if (next > last) return 1;
        // Beyond the configured stations the next stop is the camera address: from 3 with count 3,
        // next is 4 and becomes 10.
        return next > count ? last : next;
    }
    const int previous = station - 1;
    if (previous < 1) return last;
    // Stepping back from the camera address skips the unconfigured numbers: 10 gives 9, which
    // count 3 brings down to 3.
    return previous > count ? count : previous;
}

// One byte per field, lowest first: sub-command, arrow, seconds, mark. Arrow 1 with 120 s left and
// mark 4 gives 0x04780106. The mask keeps a larger or negative time from spilling into the mark.
int CameraStepCommand(int arrow, int secondsLeft, int mark) {
    return kCameraStep + (arrow << 8) + ((secondsLeft & 0xFF) << 16) + (mark << 24);
}

namespace {

// The selectors and, with the window's camera buttons, those; type 5 gets the camera-mode
// buttons instead of saturation and contrast.
void CreateManualCallControls(HWND hwnd, int type, ZEL_SPINBUTTONUPPROC stationUp, bool cameraButtons) {
    const bool modeButtons = type == 5;
    CreateCallSelectors(hwnd, MANUALCALL_LAST_KELTIX, stationUp, !modeButtons);
    UseTalkVolume(hwnd);
    // The clamp affects only the number shown; the station in the state stays as it is.
    SetSPBPos(hwnd, IDC_CALL_CAMERA, std::clamp(ManualCallState().station, 1, MANUALCALL_LAST_KELTIX));
    if (modeButtons) {
        CreateButtonCtrl(hwnd, &kModeRect, IDC_CAMERA_MODE, "", 0);
        CreateButtonCtrl(hwnd, &kResetRect, IDC_CAMERA_RESET, "RESET", 0);
        CreateButtonCtrl(hwnd, &kSaveRect, IDC_CAMERA_SAVE, GetText(kTextSave), 0);
        ShowCameraModeButtons(hwnd, 0);
    }
    if (cameraButtons) CreateCameraCtrlButtons(hwnd, !modeButtons);
}

}  // namespace

// Needs the controls to exist already, so it runs from MSG_INITDIALOG on, after MSG_CREATE has
// made them.
void DisableManualCallControls(HWND hwnd) {
    SetSPBText(hwnd, IDC_CALL_SATURATION, GetSaturationText());
    SetSPBText(hwnd, IDC_CALL_CONTRAST, GetContrastText());
    EnableAllSelectors(hwnd, false);
    ShowCameraModeButtons(hwnd, 0);
}

// Type 4 gets its volume and station selectors explicitly disabled, not merely left alone. For
// type 5 cameraMode must be up to date before the call, because the buttons are drawn from it.
void EnableConnectedControls(HWND hwnd, int type) {
    const bool selectors = type != 4;
    EnableSelector(hwnd, IDC_CALL_VOLUME, IDC_CALL_VOLUME_LABEL, selectors);
    EnableSelector(hwnd, IDC_CALL_CAMERA, IDC_CALL_CAMERA_LABEL, selectors);
    if (type == 5) {
        ShowCameraModeButtons(hwnd, CallVideo().cameraMode);
        // Type 5 was created without the saturation and contrast selectors, so there is nothing
        // further to enable.
        return;
    }
    const bool picture = GetCallVideoMode() == 0;
    EnableSelector(hwnd, IDC_CALL_SATURATION, IDC_CALL_SATURATION_LABEL, picture);
    EnableSelector(hwnd, IDC_CALL_CONTRAST, IDC_CALL_CONTRAST_LABEL, picture);
}

// The lookup key has the station in the second byte and the camera in the lowest: station 3 with
// camera 2 is 0x302. When the list has no text for it, the title comes from the peer type in the
// high half and a number in the low half. Stations from 10 on count as cameras from 1, so 10 is
// camera 1 and 18 is camera 9. Set the monitor camera index before calling, since it is part of
// the key.
void ComposeManualCallTitle(int station) {
    if (FormatMonitorCallerText(station * 256 + GetMonitorCameraIdx()) != 0) return;
    FormatCallerText(station < 10 ? PEER_OUTDOOR << 16 | station : PEER_CAMERA << 16 | (station - 9));
}

void DrawStationCameraTitle(HWND hwnd, int station) {
    char title[256];
    MonitorDefaultName(static_cast<std::uint32_t>(station << 8 | (GetCallVideoIdx() & 0xFF)), title,
                       sizeof title);
    DrawCallTitle(hwnd, title);
}

// Result 1 only shows the notice, while result 2 also sets the busy status before the box opens.
// The return value tells the caller whether the answer was a refusal at all.
bool ShowMonitorRefusal(HWND hwnd, int result) {
    if (result != 1 && result != 2) return false;
    if (result == 2) SetSTBusy(1);
    MessageBoxEx(hwnd, GetText(kTextNotice), GetText(result == 1 ? kTextNoReply : kTextSystemBusy),
                 kNoticeIcon, kOneButton, kTimeOut30s, 0);
    return true;
}

void CutCountDownTo5(HWND hwnd) {
    int& left = ManualCallState().talkTime;
    // Only ever shortens: with 40 s left the countdown restarts at 5, with 3 s left it runs on
    // unchanged.
    if (left > kCutSeconds) StartCountDown(hwnd, left, kCutSeconds);
}

// Call this before setting the new station's camera count and index, because it resets the video
// information they belong to. The timer is stopped before the time is cleared, so no later tick
// draws it again.
void StopForReconnect(HWND hwnd) {
    CallVideo().shown = 0;
    DisableManualCallControls(hwnd);
    KillTimer(hwnd, TIMER_CALL_COUNTDOWN);
    ClearCountDownTime(hwnd);
    ResetCallVideoInfo();
}

// Station and monitor camera index must already be those of the new target, as both the title and
// the command use them. Result and phone state are set before the command goes out, so that an
// answer finds the window waiting for it.
void SendMonitorCommand(HWND hwnd, int command) {
    MANUALCALL_STATE& s = ManualCallState();
    ComposeManualCallTitle(s.station);
    DrawCallTitle(hwnd, GetCallerText());
    s.result = -1;
    SetPhoneUiState(PHONE_UI_MANUALCALL_CONNECTING);
    phone_call(0, command, s.station);
}

std::uint32_t StepMonitorViewEntry(int arrow) {
    // The entry's address holds the camera in its lowest byte and the station in the next: 0x0302
    // is camera 2 of station 3. Callers take the station from the returned value.
    const std::uint32_t address = MonitorViewStep(arrow);
    SetMonitorCameraIdx(static_cast<int>(address & 0xFF));
    return address;
}

bool ManualCallListMode() {
    const MANUALCALL_STATE& s = ManualCallState();
    return s.type == 2 && GetMonitorListStatus() != 0;
}

// Changes the shared state, so call it only once it is certain that no window is open. Type 3
// comes back as 2 and therefore passes the callers' type check.
int OpenManualCallType(int type) {
    ManualCallState().stepping = type != 3;
    return type == 3 ? 2 : type;
}

namespace {

// ---- the first window ----------------------------------------------------------------------

void Connected(HWND hwnd, bool video) {
    MANUALCALL_STATE& s = ManualCallState();
    ComposeManualCallTitle(s.station);
    DrawCallTitle(hwnd, GetCallerText());
    SetPhoneUiState(PHONE_UI_MANUALCALL);
    StartCountDown(hwnd, s.talkTime, CALL_TALK_SECONDS);
    if (video) {
        CALL_VIDEO_STATE& v = CallVideo();
        v.shown = 1;
        // Read before EnableConnectedControls, which draws type 5's mode buttons from it.
        v.cameraMode = GetCallCameraMode();
        if (v.cameraMode >= 1 && !IsKeltixProtocol()) SetCameraViewPicture(hwnd);
    }
    EnableConnectedControls(hwnd, s.type);
}

void DealManualCallWindowCallCmd(HWND hwnd, int code, LPARAM lParam) {
    MANUALCALL_STATE& s = ManualCallState();
    CALL_VIDEO_STATE& video = CallVideo();
    switch (code) {
        case CALLWND_CLOSE:
            SendMessage(hwnd, MSG_CLOSE, 0, 0);
            break;
        case CALLWND_MONITOR_RESULT:
            s.result = static_cast<int>(lParam);
            // 0 is a connection with picture and 3 one without. After a refusal (1 or 2) only the
            // station selector is enabled again, so that another station can be tried; other
            // results change nothing but the stored answer.
            if (lParam == 0 || lParam == 3)
                Connected(hwnd, lParam == 0);
            else if (ShowMonitorRefusal(hwnd, static_cast<int>(lParam)))
                EnableSelector(hwnd, IDC_CALL_CAMERA, IDC_CALL_CAMERA_LABEL, true);
            break;
        case CALLWND_CAMERA_CHANGED:
            // Ends the wait begun by DoSpinUpStation, which cleared shown when it asked for the
            // camera step.
            s.result = static_cast<int>(lParam);
            video.shown = 1;
            DrawStationCameraTitle(hwnd, s.station);
            break;
        case CALLWND_VIDEO_OFF:
            // The camera buttons go first, then the OSD is restored over the whole 800 by 480
            // screen.
            ShowCameraCtrlButtons(hwnd, 0, 0);
            Set_OsdShow(0, 0, 800, 480, 0);
            break;
        case CALLWND_CAMERA_MODE:
            video.cameraMode = GetCallCameraMode();
            SetCameraViewPicture(hwnd);
            if (s.type == 5) ShowCameraModeButtons(hwnd, video.cameraMode);
            ShowCameraCtrlButtons(hwnd, SW_SHOW, video.fullScreen);
            break;
        case CALLWND_VIDEO_NORMAL:
            ShowCameraCtrlButtons(hwnd, 0, 0);
            video.cameraMode = 0;
            ShowCameraModeButtons(hwnd, 0);
            break;
        default:
            break;
    }
}

void DealManualCallKeyUpCmd(HWND hwnd, int key, LPARAM lParam) {
    // Returns before full screen is left, so a snapshot does not disturb the picture; the other
    // keys bring back the normal view first.
    if (key == KEY_SNAPSHOT) return;
    FullScreenToNormal(hwnd);
    MANUALCALL_STATE& s = ManualCallState();
    const int state = GetPhoneUiState();
    // A result of -1 means the command is still unanswered. The phone state cannot tell this at
    // opening, since ManualCall already sets PHONE_UI_MANUALCALL before the first answer.
    const bool answered = s.result >= 0;
    switch (key) {
        case KEY_TALK:
            // Outside the two call states the key simply closes the window. Within them it does
            // nothing until an answer is in; then lParam 0 hangs up and another value closes the
            // window.
            if (state != PHONE_UI_MANUALCALL && state != PHONE_UI_MANUALCALL_CONNECTING)
                SendMessage(hwnd, MSG_CLOSE, 0, 0);
            else if (answered && lParam == 0)
                HangUpCall(hwnd);
            else if (answered)
                SendMessage(hwnd, MSG_CLOSE, 0, 0);
            break;
        case KEY_UNLOCK:
            if (state != PHONE_UI_MANUALCALL || !answered) break;
            phone_call(0, CALL_CMD_UNLOCK, 0);
            SetSTUnlock(1);
            CutCountDownTo5(hwnd);
            break;
        case KEY_HARDMUTE:
            // Refusals are also answers, so the test asks for the two connected results, 0 and 3,
            // and not just for answered.
            if (state != PHONE_UI_MANUALCALL || (s.result != 0 && s.result != 3)) break;
            // Type 4 switches the ringer mute instead of the microphone, and the countdown is cut
            // only when ToggleRingerMute returns true.
            if (s.type != 4)
                ToggleCallMic();
            else if (ToggleRingerMute())
                CutCountDownTo5(hwnd);
            break;
        case KEY_OPENLIGHT:
            phone_call(0, CALL_CMD_LIGHT, 0);
            SetSTLight(1);
            break;
        default:
            break;
    }
}

void DealManualCallWindowCmd(int id) {
    const int mode = CallVideo().cameraMode;
    switch (id) {
        case IDC_CAMERA_SAVE:
            phone_call(0, CALL_CMD_CAMERA, kCameraControl);
            break;
        case IDC_CAMERA_RESET:
            // Same sub-command as "Save", but with 7 in the second byte where "Save" leaves 0.
            phone_call(0, CALL_CMD_CAMERA, kCameraControl + (7 << 8));
            break;
        case IDC_CAMERA_MODE:
            if (ManualCallState().type == 5 && mode >= 1)
                phone_call(0, CALL_CMD_CAMERA,
                           kCameraModeCmd + ((mode >= kLastCameraMode ? 1 : mode + 1) << 8));
            break;
        default:
            DealCameraCtrlCmd(id);
            break;
    }
}

// A release moves through the monitor list in list mode, else through the current station's
// cameras while a switch is possible, and only then to another station. Changing the camera keeps
// the connection and its countdown; the other two reconnect.
void DoSpinUpStation(HWND spin, ZEL_SPINBUTTON*, int arrow) {
    MANUALCALL_STATE& s = ManualCallState();
    if (!s.stepping) return;
    const HWND hwnd = GetParent(spin);
    if (ManualCallListMode()) {
        // With fewer than two entries there is nowhere to go, so the running connection is left
        // alone.
        if (s_i16MonitorViewTotal < 2) return;
        StopForReconnect(hwnd);
        const std::uint32_t address = StepMonitorViewEntry(arrow);
        const int byte = static_cast<int>((address >> 8) & 0xFF);
        // Entries above the camera address are held at 10. A station byte of 0 stops the old
        // picture but sends no command.
        s.station = std::min(byte, MANUALCALL_LAST_VALLORN);
        SetCurOSIndex(s.station);
        SetCallVideoNum(GetStationCameraNum(s.station));
        SetCallVideoIdx(static_cast<int>(address & 0xFF));
        if (s.station >= 1) SendMonitorCommand(hwnd, CALL_CMD_MONITOR);
        return;
    }
    const int cameras = GetCallVideoNum();
    // A camera step needs at least two cameras and a permitted switch in this direction; otherwise
    // the arrow leads on to the next station.
    if ((GetCallCameraInfoFlag() != 0 || GetCallVideoModeEx() != 1) && cameras >= 2 &&
        IsCallVideoSwitchable(arrow) != 0) {
        CallVideo().shown = 0;
        phone_call(0, CALL_CMD_CAMERA, CameraStepCommand(arrow, s.talkTime, kFirstWindowMark));
        return;
    }
    // The camera address always belongs to this cycle, even when count is 0.
    s.station = StepStation(s.station, arrow, s.count, MANUALCALL_LAST_VALLORN);
    StopForReconnect(hwnd);
    SetCurOSIndex(s.station);
    const int stationCameras = GetStationCameraNum(s.station);
    SetCallVideoNum(stationCameras);
    // Backwards onto the camera address starts at its last camera.
    const int camera = s.station == MANUALCALL_LAST_VALLORN && arrow == 0 ? stationCameras : 0;
    // Going back onto an address with 4 cameras sets both indexes to 4. In all other cases the
    // monitor index is 0 and the video index 1, since the latter counts from 1.
    SetMonitorCameraIdx(camera);
    SetCallVideoIdx(std::max(camera, 1));
    SendMonitorCommand(hwnd, CALL_CMD_MONITOR);
}

// In camera mode 9 of type 5 the "Save" button stays usable over the full-screen picture.
void TapManualCall(HWND hwnd, LPARAM lParam) {
    // TakeTap works on the stored lastTap and can refuse a tap, which then has no effect at all.
    if (!TakeTap(ManualCallState().lastTap)) return;
    const int switched = TapCallVideo(hwnd, lParam);
    if (switched == 0 || ManualCallState().type != 5 || CallVideo().cameraMode != kLastCameraMode) return;
    // 191 by 59 pixels, the same area that the button was created with.
    const int w = kSaveRect.right - kSaveRect.left, h = kSaveRect.bottom - kSaveRect.top;
    if (switched > 0)
        Set_OsdSemiShow(kSaveRect.left, kSaveRect.top, w, h, 0);
    else
        Set_OsdHide(kSaveRect.left, kSaveRect.top, w, h, 0);
}

void CountDown(HWND hwnd) {
    // A tick that arrives while another station is being connected is dropped.
    if (GetPhoneUiState() == PHONE_UI_MANUALCALL) CountDownTick(hwnd, ManualCallState().talkTime);
}

// The first window's own part of the cleanup; the two-argument OnDestroy below calls it last,
// through the table.
void OnDestroy(HWND) {
    sg_iManualCallType = 0;
    ResetCallVideoInfo();
    SetCurCameraSlot(0);
    CallVideo().cameraMode = 0;
}

constexpr MANUALCALL_WINDOW kFirstWindow{
    .openCommand = CALL_CMD_MONITOR,
    .micOn = true,
    .cameraButtons = true,
    .takesPressInFullScreen = false,
    .stationUp = DoSpinUpStation,
    .callCmd = DealManualCallWindowCallCmd,
    .keyDown = nullptr,
    .keyUp = DealManualCallKeyUpCmd,
    .countDown = CountDown,
    .command = DealManualCallWindowCmd,
    .tap = TapManualCall,
    .extendTalk = nullptr,
    .destroy = OnDestroy,
};

void PaintManualCall(HWND hwnd) {
    const HDC hdc = BeginPaint(hwnd);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, GetCallerText());
    EndPaint(hwnd, hdc);
    // Drawn only while the timer is installed, so an unconnected window shows no leftover time. It
    // comes after EndPaint because it draws through the window handle, not this device context.
    if (IsTimerInstalled(hwnd, TIMER_CALL_COUNTDOWN)) DrawCountDownTime(hwnd, ManualCallState().talkTime);
}

// The type must be in the state before the dialog opens, as it decides which controls are made.
void OnCreate(HWND hwnd, const MANUALCALL_WINDOW& w) {
    WLCreateNewWindow(hwnd, IDW_MANUALCALL, TYPE_FUNCWIN);
    SetPhoneWindow(reinterpret_cast<std::uintptr_t>(hwnd));
    CreateManualCallControls(hwnd, ManualCallState().type, w.stationUp, w.cameraButtons);
}

void OnInitDialog(HWND hwnd, const MANUALCALL_WINDOW& w) {
    DisableManualCallControls(hwnd);
    CALL_VIDEO_STATE& video = CallVideo();
    video.shown = 0;
    video.fullScreen = 0;
    if (w.micOn) CallMicOn();
    MANUALCALL_STATE& s = ManualCallState();
    // Set before the command is sent, so that it cannot overwrite the answer.
    s.result = -1;
    phone_call(0, w.openCommand, s.station);
}

// Ends the dialog only; timer, microphone and state are cleaned up in MSG_DESTROY. The windows
// with camera buttons also hide these first and restore the OSD last.
void OnClose(HWND hwnd, const MANUALCALL_WINDOW& w) {
    if (w.cameraButtons) ShowCameraCtrlButtons(hwnd, 0, 0);
    EndDialog(hwnd, 0);
    CallWinNeighbours().callHistoryNotifySTBUi();
    if (w.cameraButtons) Set_OsdShow(0, 0, 800, 480, 0);
}

void OnDestroy(HWND hwnd, const MANUALCALL_WINDOW& w) {
    WLDeleteWindow(hwnd, IDW_MANUALCALL, TYPE_FUNCWIN);
    SetPhoneWindow(0);
    CallMicOff();
    KillTimer(hwnd, TIMER_CALL_COUNTDOWN);
    CALL_VIDEO_STATE& video = CallVideo();
    // Tested before the flag is cleared: only a full-screen picture has the extra entry to delete.
    if (video.fullScreen) CLDeleteWindow(hwnd);
    video.fullScreen = 0;
    ManualCallState().type = 0;
    w.destroy(hwnd);
}

LRESULT ManualCallProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    // Read for every message, including the first one, so RunManualCall has to set the pointer
    // before the dialog exists. Cases that break go on to DefaultDialogProc; those that return 0
    // end here.
    const MANUALCALL_WINDOW& w = *ManualCallState().window;
    switch (message) {
        case MSG_CREATE:
            OnCreate(hwnd, w);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd, w);
            break;
        case MSG_ERASEBKGND:
            EraseCallWindow(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT:
            PaintManualCall(hwnd);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) != TIMER_CALL_COUNTDOWN) break;
            LogCallWindowMessage(IDW_MANUALCALL, message, wParam, lParam);
            w.countDown(hwnd);
            break;
        case MSG_COMMAND:
            // The whole wParam is passed as the id, so a button id matches only when the
            // notification code in the high word is 0.
            if (w.command != nullptr) w.command(static_cast<int>(wParam));
            break;
        case MSG_COMMOND_CMD:
            LogCallWindowMessage(IDW_MANUALCALL, message, wParam, lParam);
            w.callCmd(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_KEYDOWN:
            LogCallWindowMessage(IDW_MANUALCALL, message, wParam, lParam);
            if (w.keyDown != nullptr) w.keyDown(static_cast<int>(wParam));
            return 0;
        case MSG_KEYUP:
            LogCallWindowMessage(IDW_MANUALCALL, message, wParam, lParam);
            w.keyUp(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_CALLWIN_EXTEND_TALK:
            if (w.extendTalk != nullptr) w.extendTalk(hwnd);
            break;
        case MSG_LBUTTONDOWN:
            if (w.takesPressInFullScreen && CallVideo().fullScreen) return 0;
            break;
        case MSG_LBUTTONUP:
            w.tap(hwnd, lParam);
            break;
        case MSG_CLOSE:
            OnClose(hwnd, w);
            return 0;
        case MSG_DESTROY:
            OnDestroy(hwnd, w);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Only the table's address is kept, so the table must outlive the dialog; both windows pass
// constants with static storage. The phone state returns to none after the modal loop has ended.
void RunManualCall(HWND hosting, const MANUALCALL_WINDOW& window) {
    ManualCallState().window = &window;
    RunPageDialog(hosting, ManualCallProc, 0);
    SetPhoneUiState(PHONE_UI_NONE);
}

int ManualCall(HWND hosting, int type, int station) {
    // Checked before anything is written, because the open window uses the same state. The return
    // value is 0 in every case and does not tell whether a window was shown.
    if (WLFindWindowByID(IDW_MANUALCALL) != 0) return 0;
    type = OpenManualCallType(type);
    if (type != 1 && type != 2 && type != 4 && type != 5) return 0;
    SetPhoneUiState(PHONE_UI_MANUALCALL);
    sg_iManualCallType = type;
    MANUALCALL_STATE& s = ManualCallState();
    s.type = type;
    s.station = std::min(station, MANUALCALL_LAST_VALLORN);
    // The reset comes before the index and count below, which it would otherwise wipe out.
    ResetCallVideoInfo();
    SetCurOSIndex(s.station);
    // The video index counts from 1, so a monitor index of 0, no camera chosen, starts at the
    // first.
    SetCallVideoIdx(std::max(GetMonitorCameraIdx(), 1));
    SetCallVideoNum(GetStationCameraNum(s.station));
    s.count = GetOutDoorStationsIndex();
    ComposeManualCallTitle(s.station);
    RunManualCall(hosting, kFirstWindow);
    return 0;
}

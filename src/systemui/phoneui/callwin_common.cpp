// src/systemui/phoneui/callwin_common.cpp
#include "callwin_common.h"

#include <atomic>
#include <cstdio>

#include "bidi.h"
#include "calllimits.h"
#include "callorders2.h"
#include "callstate.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "display.h"
#include "driverinterface.h"
#include "intercom.h"
#include "langtext.h"
#include "mediainterface.h"
#include "monitor.h"
#include "osa.h"
#include "osa_Time.h"
#include "pf_console.h"
#include "phonecall.h"
#include "phonewin.h"
#include "protocol.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "zel_button_basic.h"

namespace {

// Holds the state and the controls that the call windows have in common. The window handle, UI
// state, title and video state live in one static object; the event handlers write them, and the
// drawing, volume and full-screen code reads them. The selectors and camera buttons are built from
// constant tables, which the later show, enable and command functions walk again, so ids and
// positions stay in one place. CreateCallSelectors and CreateCameraCtrlButtons have to run before
// the functions that show or enable those controls. Countdown seconds and tap times belong to the
// caller and are passed in by reference.
constexpr int kTextContrast = 201;
constexpr int kTextSaturation = 202;
constexpr int kTextCamera = 335;
constexpr int kTextCameraView = 450;
constexpr int kTextRingVolume = 452;
constexpr int kTextVoiceVolume = 453;
constexpr int kTextOutdoorStation = 465;
constexpr int kTextIndoorStation = 467;
constexpr int kTextGuardUnit = 468;

constexpr DWORD kLabelEnabled = 0xFFFFFFFF;
constexpr DWORD kLabelDisabled = 0xFFB3987E;  // RGB(126, 152, 179)
constexpr int kCountdownFont = 4;
// 101 by 30 pixels, in the gap between the video, which ends at x 486, and the selectors, which
// start at 603.
constexpr RECT kCountdownBox{494, 42, 595, 72};
constexpr RECT kVideoRect{6, 42, 486, 402};
constexpr int kFullScreenSettleMs = 150;
constexpr unsigned kCountdownUnitTicks = 100;  // one second of 10 ms ticks
// Compared with a plain greater-than: a gap of 299 ms is dropped, one of 300 ms counts.
constexpr std::uint64_t kTapGapMs = 299;

// The window handle and the UI state are atomic, so other threads may read them. The title and the
// video state have no such protection and must stay on the GUI thread.
struct SharedState {
    std::atomic<std::uintptr_t> window{0};
    std::atomic<int> uiState{PHONE_UI_NONE};
    char title[CALL_TITLE_SIZE] = {};
    CALL_VIDEO_STATE video;
};
SharedState& shared() {
    static SharedState s;
    return s;
}

// CreateCallSelectors pairs the table below with its ranges by index, and without the picture it
// takes the first two rows. The order volume, camera, saturation, contrast therefore has to stay
// the same in both.
struct Selector {
    int label, spin;
    RECT labelRect, spinRect;
    int text;
};
// The volume's label has room above it for a caption of two lines in the smallest label font.
constexpr Selector kSelectors[] = {
    {IDC_CALL_VOLUME_LABEL, IDC_CALL_VOLUME, {608, 49, 794, 78}, {603, 79, 794, 135}, kTextRingVolume},
    {IDC_CALL_CAMERA_LABEL, IDC_CALL_CAMERA, {608, 136, 794, 165}, {603, 166, 794, 222}, kTextCameraView},
    {IDC_CALL_SATURATION_LABEL,
     IDC_CALL_SATURATION,
     {608, 223, 794, 252},
     {603, 253, 794, 309},
     kTextSaturation},
    {IDC_CALL_CONTRAST_LABEL, IDC_CALL_CONTRAST, {608, 310, 794, 339}, {603, 340, 794, 396}, kTextContrast},
};

// The rectangle serves twice: for the button control and for the square of the same place in the
// OSD layer over the video.
struct CameraButton {
    int id;
    RECT rc;
    const char* picture;
    int command;  // CALL_CMD_CAMERA parameter
};
constexpr int kCameraControl = 10;
constexpr int kCameraView = 9;
// The low byte is 10 and the direction sits from bit 8 up: up is 10 + 256 = 266, down 522, left
// 778, right 1034.
constexpr CameraButton kArrows[] = {
    {IDC_CAMERA_UP, {384, 60, 432, 108}, "./res/control/up.png", kCameraControl + (1 << 8)},
    {IDC_CAMERA_DOWN, {384, 372, 432, 420}, "./res/control/down.png", kCameraControl + (2 << 8)},
    {IDC_CAMERA_LEFT, {60, 216, 108, 264}, "./res/control/left.png", kCameraControl + (3 << 8)},
    {IDC_CAMERA_RIGHT, {692, 216, 740, 264}, "./res/control/right.png", kCameraControl + (4 << 8)},
};
constexpr RECT kViewRect{60, 60, 108, 108};
constexpr int kCameraButtonSize = 48;

void SetTitle(const char* text) {
    ZEL_CopyText(shared().title, sizeof shared().title, text);
}

gal_pixel Background() {
    return RGB2Pixel(HDC_SCREEN, 14, 22, 50);
}

// A button may be absent, as under the Keltix protocol or when the view button was not asked for;
// then nothing happens.
void ShowButton(HWND hwnd, int id, bool show) {
    const HWND button = GetDlgItem(hwnd, id);
    if (button != HWND_INVALID && button != 0) ShowWindow(button, show ? SW_SHOW : SW_HIDE);
}

template <typename Osd>
void ForEachCameraSquare(bool withView, Osd&& osd) {
    for (const CameraButton& b : kArrows) osd(b.rc);
    if (withView) osd(kViewRect);
}

// Takes the corner from the rectangle and the size from kCameraButtonSize, so the table's
// rectangles have to remain 48 by 48.
void OsdHide(const RECT& r) {
    Set_OsdHide(r.left, r.top, kCameraButtonSize, kCameraButtonSize, 0);
}
void OsdSemiShow(const RECT& r) {
    Set_OsdSemiShow(r.left, r.top, kCameraButtonSize, kCameraButtonSize, 0);
}

}  // namespace

std::uintptr_t GetPhoneWindow() {
    return shared().window.load();
}

void SetPhoneWindow(std::uintptr_t window) {
    shared().window.store(window);
}

int GetPhoneUiState() {
    return shared().uiState.load();
}

void SetPhoneUiState(int state) {
    shared().uiState.store(state);
}

// Hands out the live object, not a copy: a window changes the shared video state by assigning
// through it.
CALL_VIDEO_STATE& CallVideo() {
    return shared().video;
}

// The pointer is to the shared buffer, so the text behind it changes with the next Format call.
const char* GetCallerText() {
    return shared().title;
}

// Bits 8..15, where CallOutCallee puts the call type, are ignored here. 0x20003 is outdoor station
// 3: with several cameras and the second one current it reads "03-2" under Keltix and "3-2"
// otherwise. An unknown kind, such as callee 0, leaves an empty title.
void FormatCallerText(int peer) {
    const int kind = (peer >> 16) & 0xFF;
    const int number = peer & 0xFF;
    const int cameras = GetCallVideoNum();
    const int index = GetCallVideoIdx();
    const bool keltix = IsKeltixProtocol() != 0;
    // The conditional spans the whole expression: Keltix looks at the camera count alone, the
    // other protocol also wants monitor camera index 0.
    const bool oneCamera = keltix ? cameras < 2 : GetMonitorCameraIdx() == 0 && cameras < 2;
    std::string text;
    switch (kind) {
        case PEER_INDOOR:
            // A name found for the address wins; without one the number is padded to three digits,
            // 5 becoming "005".
            if (const char* name = CallOutGetNameByAddr(number, GetIntercomCallType()))
                text = name;
            else
                text = TextWithNumber(kTextIndoorStation, "%03d", number);
            break;
        case PEER_OUTDOOR:
            if (oneCamera)
                text = TextWithNumber(kTextOutdoorStation, keltix ? "%02d" : "%01d", number);
            else
                text = TextWithNumber(kTextOutdoorStation, keltix ? "%02d-%d" : "%01d-%d", number, index);
            break;
        case PEER_GUARD:
            text = GetText(kTextGuardUnit);
            break;
        case PEER_CAMERA:
            if (keltix)
                text = oneCamera ? TextWithNumber(kTextCamera, "%02d", number)
                                 : TextWithNumber(kTextCamera, "%02d-%d", number, index);
            else if (oneCamera)
                text = GetText(kTextCamera);
            else
                text = TextWithNumber(kTextCamera, "%d", index);
            break;
        default:
            break;
    }
    SetTitle(text.c_str());
}

int FormatMonitorCallerText(int address) {
    char name[256] = "";
    const int found = MonitorGetNameByAddr(static_cast<std::uint32_t>(address), name);
    // A miss clears the title, so that the previous caller's name does not stay behind.
    SetTitle(found != 0 ? name : "");
    return found;
}

void FormatCallerCameraText(char* out, std::size_t size) {
    // The camera index is added even when there is a single camera, unlike in FormatCallerText.
    const std::string text = TextWithNumber(kTextOutdoorStation, IsKeltixProtocol() ? "%02d-%d" : "%01d-%d",
                                            GetCallerAddrNum(), GetCallVideoIdx());
    std::snprintf(out, size, "%s", text.c_str());
}

void DrawCallTitle(HWND hwnd, const char* title) {
    const HDC hdc = GetClientDC(hwnd);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, title);
    ReleaseDC(hdc);
}

// Composed in a memory DC and copied over in one step, so the box does not flicker between the
// fill and the text. Without a memory DC this tick's drawing is skipped while the countdown itself
// goes on.
void DrawCountDownTime(HWND hwnd, int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%ds", seconds);
    const int w = kCountdownBox.right - kCountdownBox.left;
    const int h = kCountdownBox.bottom - kCountdownBox.top;
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, w, h);
    if (mem == 0 || mem == HDC_INVALID) return;
    SetBrushColor(mem, Background());
    FillBox(mem, 0, 0, w, h);
    SetBkMode(mem, BM_TRANSPARENT);
    SetTextColor(mem, PIXEL_lightwhite);
    SelectFont(mem, GetFont(kCountdownFont));
    RECT rc{0, 0, w, h};
    DrawTextEx2(mem, text, -1, &rc, 0, DT_SINGLELINE, nullptr);
    const HDC hdc = GetClientDC(hwnd);
    BitBlt(mem, 0, 0, w, h, hdc, kCountdownBox.left, kCountdownBox.top, 0);
    ReleaseDC(hdc);
    DeleteMemDC(mem);
}

void ClearCountDownTime(HWND hwnd) {
    const HDC hdc = GetClientDC(hwnd);
    SetBrushColor(hdc, Background());
    FillBox(hdc, kCountdownBox.left, kCountdownBox.top, kCountdownBox.right - kCountdownBox.left,
            kCountdownBox.bottom - kCountdownBox.top);
    ReleaseDC(hdc);
}

void StartCountDown(HWND hwnd, int& timeLeft, int seconds) {
    // A test that shortens the call limits shortens the window's seconds with them.
    static const unsigned period =
        static_cast<unsigned>(ScaleCallLimit(kCountdownUnitTicks, CallLimitDivisor()));
    timeLeft = seconds;
    DrawCountDownTime(hwnd, seconds);
    // The timer may still be running from the ringing phase when the talk begins; it is then
    // restarted, so the first second of the talk is a full one.
    if (IsTimerInstalled(hwnd, TIMER_CALL_COUNTDOWN))
        ResetTimer(hwnd, TIMER_CALL_COUNTDOWN, period);
    else
        SetTimer(hwnd, TIMER_CALL_COUNTDOWN, period);
}

void HangUpCall(HWND hwnd) {
    // The timer goes first, so that no later tick finds the time run out and sends a second
    // hang-up. The window is not closed here.
    KillTimer(hwnd, TIMER_CALL_COUNTDOWN);
    ClearCountDownTime(hwnd);
    phone_call(0, CALL_CMD_HANGUP, 0);
}

// From 30 the ticks draw 29 down to 1, and the thirtieth tick finds 1 and hangs up, so "0s" is not
// drawn.
void CountDownTick(HWND hwnd, int& timeLeft) {
    if (timeLeft <= 1)
        HangUpCall(hwnd);
    else
        DrawCountDownTime(hwnd, --timeLeft);
}

void NormalToFullScreen(HWND hwnd) {
    CALL_VIDEO_STATE& v = CallVideo();
    if (v.shown != 1 || v.fullScreen != 0) return;
    phone_call(0, CALL_CMD_FULLSCREEN, 1);
    v.fullScreen = 1;
    // Gives the picture time to change size before the camera buttons and their OSD squares are
    // put over it.
    OSA_SleepMs(kFullScreenSettleMs);
    ShowCameraCtrlButtons(hwnd, SW_SHOW, 1);
    // The spin boxes take no input while the picture fills the screen. The label colours are left
    // alone, unlike in EnableSelector.
    for (const Selector& s : kSelectors) EnableWindow(GetDlgItem(hwnd, s.spin), FALSE);
}

void FullScreenToNormal(HWND hwnd) {
    CALL_VIDEO_STATE& v = CallVideo();
    // Repeated calls do nothing, since the flag is cleared right after this test.
    if (v.shown != 1 || v.fullScreen != 1) return;
    v.fullScreen = 0;
    // Goes before the shrink command, so the buttons are gone by the time the picture gets small.
    // With fullScreen 0 the show argument has no effect.
    ShowCameraCtrlButtons(hwnd, 0, 0);
    phone_call(0, CALL_CMD_FULLSCREEN, 0);
    for (const Selector& s : kSelectors) EnableWindow(GetDlgItem(hwnd, s.spin), TRUE);
}

// With taps at 1000, 1200 and 1400 ms just the first counts: the third is measured from the
// dropped second one, 200 ms earlier. The screen has to rest before a tap is taken again.
bool TakeTap(std::uint64_t& lastTap) {
    const std::uint64_t now = GUI_PenMs();
    const bool taken = now - lastTap > kTapGapMs;
    lastTap = now;
    return taken;
}

int TapCallVideo(HWND hwnd, LPARAM lParam) {
    const CALL_VIDEO_STATE& video = CallVideo();
    if (video.shown != 1) return 0;
    // Each half is read as a signed 16-bit value, so a point left of or above the window, such as
    // 0xFFFF for -1, stays negative and falls outside the rectangle.
    const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
    if (video.fullScreen) {
        // The area ends about 12 pixels short of the camera buttons: the up arrow stops at y 108,
        // the down arrow starts at 372, and the side arrows stop at x 108 and start at 692.
        const bool centre = x >= 120 && x <= 679 && y >= 120 && y <= 359;
        if (video.cameraMode != 0 && !centre) return 0;
        FullScreenToNormal(hwnd);
        return -1;
    }
    // The right and bottom edges are exclusive: x runs from 6 to 485 and y from 42 to 401.
    if (x < kVideoRect.left || x >= kVideoRect.right || y < kVideoRect.top || y >= kVideoRect.bottom)
        return 0;
    NormalToFullScreen(hwnd);
    return 1;
}

void CreateCameraCtrlButtons(HWND hwnd, bool withView) {
    if (IsKeltixProtocol()) return;
    auto make = [hwnd](int id, const RECT& rc, const char* picture) {
        const HWND button = CreateButtonCtrl(hwnd, &rc, id, "", 0);
        // A button that could not be made is skipped and the remaining ones are still created.
        if (button == HWND_INVALID) return;
        ShowWindow(button, SW_HIDE);
        SetBTBKColor(hwnd, id, Background());
        SetBTFGPicture(hwnd, id, picture);
    };
    for (const CameraButton& b : kArrows) make(b.id, b.rc, b.picture);
    if (withView) make(IDC_CAMERA_VIEW, kViewRect, "./res/control/fullscreen.png");
}

// Shows what a press would do next: mode 1 gets the centre picture, the other modes the
// full-screen one. Has to be called again after cameraMode changes.
void SetCameraViewPicture(HWND hwnd) {
    SetBTFGPicture(hwnd, IDC_CAMERA_VIEW,
                   CallVideo().cameraMode == 1 ? "./res/control/center.png" : "./res/control/fullscreen.png");
}

// Keeps the button windows and the OSD squares over the video in step. Back at normal size the
// buttons are hidden and the OSD is cleared over the whole video rectangle. At full screen, mode 1
// shows the view button alone and the higher modes add the arrows; a show value other than SW_SHOW
// hides them all.
void ShowCameraCtrlButtons(HWND hwnd, int show, int fullScreen) {
    const int mode = CallVideo().cameraMode;
    if (IsKeltixProtocol() || mode == 0) return;
    auto showArrows = [hwnd](bool on) {
        for (const CameraButton& b : kArrows) ShowButton(hwnd, b.id, on);
    };
    if (fullScreen == 0) {
        showArrows(false);
        ShowButton(hwnd, IDC_CAMERA_VIEW, false);
        Set_OsdHide(kVideoRect.left, kVideoRect.top, kVideoRect.right - kVideoRect.left,
                    kVideoRect.bottom - kVideoRect.top, 0);
    } else if (show == SW_SHOW && mode == 1) {
        showArrows(false);
        ShowButton(hwnd, IDC_CAMERA_VIEW, true);
        // The arrow squares are cleared explicitly, because a change from a higher mode to mode 1
        // would leave them on the picture.
        ForEachCameraSquare(false, OsdHide);
        OsdSemiShow(kViewRect);
    } else if (show == SW_SHOW) {
        showArrows(true);
        ShowButton(hwnd, IDC_CAMERA_VIEW, true);
        ForEachCameraSquare(true, OsdSemiShow);
    } else {
        showArrows(false);
        ShowButton(hwnd, IDC_CAMERA_VIEW, false);
        ForEachCameraSquare(true, OsdHide);
    }
}

bool DealCameraCtrlCmd(int id) {
    for (const CameraButton& b : kArrows) {
        if (b.id != id) continue;
        phone_call(0, CALL_CMD_CAMERA, b.command);
        return true;
    }
    if (id != IDC_CAMERA_VIEW) return false;
    // The view button toggles: in mode 1 it sends 9 + (2 << 8) = 521, otherwise 9 + (1 << 8) =
    // 265.
    phone_call(0, CALL_CMD_CAMERA, kCameraView + ((CallVideo().cameraMode == 1 ? 2 : 1) << 8));
    return true;
}

void CreateCallSelectors(HWND hwnd, int cameras, ZEL_SPINBUTTONUPPROC cameraUp, bool withPicture) {
    struct Range {
        int kind, min, max, pos;
        ZEL_SPINBUTTONUPPROC up;
    };
    // One row for each entry of kSelectors, in the same order. The values are read when the window
    // is created, so the volume starts with the ring limits until UseTalkVolume replaces them.
    const Range ranges[] = {
        {SPB_KIND_DIGIT, GetRingVolMin(), GetRingVolMax(), GetRingVolume(), DoSpinUpVolume},
        {SPB_KIND_FRACTION, 1, cameras, 1, cameraUp},
        {SPB_KIND_TEXT, GetSaturationMinVal(), GetSaturationMaxVal(), GetSaturationVal(), DoSpinUpSaturation},
        {SPB_KIND_TEXT, GetContrastMinVal(), GetContrastMaxVal(), GetContrastVal(), DoSpinUpContrast},
    };
    DeclareTitleBar(hwnd);
    // Without the picture just the volume and camera rows are built.
    const std::size_t count = withPicture ? std::size(kSelectors) : 2;
    for (std::size_t i = 0; i < count; ++i) {
        const Selector& s = kSelectors[i];
        CreateStaticCtrl(hwnd, &s.labelRect, s.label, GetText(s.text));
        ZEL_SPINBUTTONINI ini;
        ini.kind = ranges[i].kind;
        ini.min = ranges[i].min;
        ini.max = ranges[i].max;
        ini.pos = ranges[i].pos;
        ini.step = 1;
        ini.pressproc = [] { PlayTouchScreenTone(); };
        CreateZELSpinButtonWindow(hwnd, s.spin, &s.spinRect, &ini);
        SetSPBButtonUpProc(hwnd, s.spin, ranges[i].up);
    }
}

// A selector already in the state repaints nothing: the windows call this on every event.
void EnableSelector(HWND hwnd, int spin, int label, bool enable) {
    EnableWindow(GetDlgItem(hwnd, spin), enable ? TRUE : FALSE);
    const HWND text = GetDlgItem(hwnd, label);
    const DWORD colour = enable ? kLabelEnabled : kLabelDisabled;
    // The label's colour serves as the memory of the current state; when it already matches, the
    // repaint is saved.
    if (text == HWND_INVALID || text == 0 || GetWindowElementAttr(text, WE_FGC_WINDOW) == colour) return;
    SetWindowElementAttr(text, WE_FGC_WINDOW, colour);
    InvalidateRect(text, nullptr, TRUE);
}

void EnableAllSelectors(HWND hwnd, bool enable) {
    for (const Selector& s : kSelectors) EnableSelector(hwnd, s.spin, s.label, enable);
}

void EnableVolumeSpin(HWND hwnd) {
    EnableSelector(hwnd, IDC_CALL_VOLUME, IDC_CALL_VOLUME_LABEL, true);
}

void DisableVolumeSpin(HWND hwnd) {
    EnableSelector(hwnd, IDC_CALL_VOLUME, IDC_CALL_VOLUME_LABEL, false);
}

void EnableCameraSpin(HWND hwnd) {
    // Other callers and a non-zero video mode leave the selector as it is; they do not disable it.
    if (GetCallerAddrType() == PEER_OUTDOOR && GetCallVideoMode() == 0)
        EnableSelector(hwnd, IDC_CALL_CAMERA, IDC_CALL_CAMERA_LABEL, true);
}

void DisableCameraSpin(HWND hwnd) {
    EnableSelector(hwnd, IDC_CALL_CAMERA, IDC_CALL_CAMERA_LABEL, false);
}

void UseTalkVolume(HWND hwnd) {
    const HWND label = GetDlgItem(hwnd, IDC_CALL_VOLUME_LABEL);
    SetWindowText(label, GetText(kTextVoiceVolume));
    const int volume = GetTalkVolume();
    SetCodecTalkVolume(volume);
    // The range is changed before the position, as the talk volume belongs to the new limits. The
    // release handler is not swapped: DoSpinUpVolume goes by the UI state, so that has to be a
    // talk state by now.
    SetSPBRange(hwnd, IDC_CALL_VOLUME, GetTalkVolMin(), GetTalkVolMax());
    SetSPBPos(hwnd, IDC_CALL_VOLUME, volume);
}

// The UI state decides which volume the box stands for. While ringing the value is stored and
// applied as the ring volume, in a talk or manual call as the talk volume. In the remaining
// states, such as CALLING or FAILED, it is dropped.
void DoSpinUpVolume(HWND, ZEL_SPINBUTTON* data, int) {
    if (data == nullptr) return;
    switch (GetPhoneUiState()) {
        case PHONE_UI_CALLIN_RING:
        case PHONE_UI_CALLOUT_RING:
            SetRingVolume(data->pos);
            SetAudioVolume(data->pos);
            break;
        case PHONE_UI_CALLIN_TALK:
        case PHONE_UI_MANUALCALL:
        case PHONE_UI_CALLOUT_TALK:
        case PHONE_UI_MANUALCALL_VIEW:
        case PHONE_UI_MANUALCALL_TALK:
            SetTalkVolume(data->pos);
            SetCodecTalkVolume(data->pos);
            break;
        default:
            break;
    }
}

void DoSpinUpSaturation(HWND spin, ZEL_SPINBUTTON* data, int) {
    if (data == nullptr) return;
    SetSaturationVal(data->pos);
    SetVideoPictureLevel(3, data->pos);
    // Sent after the value is stored, because the text is fetched anew and has to describe the new
    // setting.
    SendMessage(spin, MSG_SPB_SETTEXT, 0, reinterpret_cast<LPARAM>(GetSaturationText()));
}

void DoSpinUpContrast(HWND spin, ZEL_SPINBUTTON* data, int) {
    if (data == nullptr) return;
    SetContrastVal(data->pos);
    SetVideoPictureLevel(2, data->pos);
    SendMessage(spin, MSG_SPB_SETTEXT, 0, reinterpret_cast<LPARAM>(GetContrastText()));
}

void EraseCallWindow(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const HDC hdc = BeginEraseDC(hwnd, wParam, lParam);
    SetBrushColor(hdc, Background());
    FillBox(hdc, 0, 0, 800, 420);
    FillBoxWithBitmap(hdc, kVideoRect.left, kVideoRect.top, kVideoRect.right - kVideoRect.left,
                      kVideoRect.bottom - kVideoRect.top, &g_CallHistoryLargeDefaultBmp);
    // Takes the same wParam as BeginEraseDC, so that the DC is given back the way it was obtained.
    EndEraseDC(hdc, wParam);
}

void CallMicOff() {
    // Acts on status 1 alone, so calling it again, or when the window closes with the microphone
    // already off, does not touch the driver.
    if (GetSTMicStatus() != 1) return;
    MicCtrlOff();
    SetSTMic(0);
}

void CallMicOn() {
    if (GetSTMicStatus() >= 1) return;
    MicCtrlOn();
    SetSTMic(1);
}

void ToggleCallMic() {
    if (GetSTMicStatus() < 1) {
        CallMicOn();
    } else {
        // Switched off directly and not through CallMicOff, which would pass over a status above
        // 1.
        MicCtrlOff();
        SetSTMic(0);
    }
}

bool ToggleRingerMute() {
    if (GetSTMuteStatus() < 1) {
        // The status holds the mute time in minutes, not a plain flag; 0 means not muted.
        SetSTMute(GetMuteTimerMinutes());
        SetAudioVolume(0);
        return true;
    }
    SetSTMute(0);
    // Muting set the output to 0 but left the stored ring volume alone, so the old loudness comes
    // back from there.
    SetAudioVolume(GetRingVolume());
    return false;
}

// With the uptime the window took the message at, as the bus log gives its frames': the call's
// pace can be told from the station's own record of it.
void LogCallWindowMessage(int windowId, int msg, WPARAM wParam, LPARAM lParam) {
    PF_Trace("[callwin %d] msg=%d wParam=%u lParam=%d at %llu ms\n", windowId, msg,
             static_cast<unsigned>(wParam), static_cast<int>(lParam),
             static_cast<unsigned long long>(GetTimeValEx()));
    // Pushes the line out at once, so that whoever follows the log sees the event when it happens
    // and not when the buffer fills.
    std::fflush(stdout);
}

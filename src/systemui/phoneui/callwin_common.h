// src/systemui/phoneui/callwin_common.h — what the call windows share on the GUI thread: the
// title text, the countdown box, full-screen switching of the call video, the camera-control
// buttons over it, and the four selectors (volume, camera, saturation, contrast) with their
// labels and release handlers.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "zel_spinbutton_basic.h"

constexpr int TIMER_CALL_COUNTDOWN = 25001;
constexpr int CALL_RING_SECONDS = 30;
constexpr int CALL_TALK_SECONDS = 120;
constexpr int CALL_TITLE_SIZE = 50;  // 49 bytes and the NUL

// Control ids of the call windows.
enum : int {
    IDC_CALL_VOLUME = 9020,
    IDC_CALL_VOLUME_LABEL = 9021,
    IDC_CALL_CAMERA = 9023,
    IDC_CALL_CAMERA_LABEL = 9024,
    IDC_CALL_CONTRAST = 9025,
    IDC_CALL_CONTRAST_LABEL = 9026,
    IDC_CALL_SATURATION = 9028,
    IDC_CALL_SATURATION_LABEL = 9029,
    IDC_CAMERA_UP = 9081,
    IDC_CAMERA_DOWN = 9082,
    IDC_CAMERA_LEFT = 9083,
    IDC_CAMERA_RIGHT = 9084,
    IDC_CAMERA_VIEW = 9087,
};

// Peer kinds of the call logic.
constexpr int PEER_INDOOR = 1;
constexpr int PEER_OUTDOOR = 2;
constexpr int PEER_GUARD = 17;
constexpr int PEER_CAMERA = 32;

// The video of the call window: shown, full screen, and the caller's camera mode (0 no camera
// control, 1 the view button only, else the arrows too).
struct CALL_VIDEO_STATE {
    int shown = 0;       // 1 while the door's picture is shown
    int fullScreen = 0;  // 1 while it fills the screen
    int cameraMode = 0;
};
CALL_VIDEO_STATE& CallVideo();

// The title text: composed from the peer (kind in bits 16..23, number in bits 0..7), or from a
// monitor-list address (1 when the list has it, else 0 and an empty title).
const char* GetCallerText();
void FormatCallerText(int peer);
int FormatMonitorCallerText(int address);
// "Outdoor Station 03-2" / "Outdoor Station 3-2": the caller with its current camera.
void FormatCallerCameraText(char* out, std::size_t size);
// Draws a title over the title bar, the window's own drawing untouched.
void DrawCallTitle(HWND hwnd, const char* title);

// The countdown box "%ds" at (494, 42); its timer ticks once a (scaled) second.
void DrawCountDownTime(HWND hwnd, int seconds);
void ClearCountDownTime(HWND hwnd);
// Sets the time, draws it and (re)starts TIMER_CALL_COUNTDOWN.
void StartCountDown(HWND hwnd, int& timeLeft, int seconds);
// One tick of the countdown: one second less, or the call hung up when it ran out.
void CountDownTick(HWND hwnd, int& timeLeft);
// The countdown stopped and cleared, and the hang-up sent.
void HangUpCall(HWND hwnd);

void NormalToFullScreen(HWND hwnd);
void FullScreenToNormal(HWND hwnd);
// A tap counts when more than 300 ms passed since the one before; either way it becomes the
// reference for the next.
bool TakeTap(std::uint64_t& lastTap);
// A tap (point in lParam) on the shown video: from the video rectangle to full screen, and back
// from full screen (with camera control only from the middle, the buttons lie at the edges).
// 1 went to full screen, -1 back to normal size, 0 nothing.
int TapCallVideo(HWND hwnd, LPARAM lParam);
// The arrows and, with `withView`, the centre button; hidden until a camera mode is shown.
void CreateCameraCtrlButtons(HWND hwnd, bool withView = true);
void ShowCameraCtrlButtons(HWND hwnd, int show, int fullScreen);
void SetCameraViewPicture(HWND hwnd);
// A camera-control button's command; false for any other control id.
bool DealCameraCtrlCmd(int id);

// The labels and spin boxes 9021, 9020, 9024, 9023 and, with `withPicture`, 9029, 9028, 9026,
// 9025; the camera selector counts 1..cameras, its release handler is the window's own (null:
// none).
void CreateCallSelectors(HWND hwnd, int cameras, ZEL_SPINBUTTONUPPROC cameraUp, bool withPicture = true);
void EnableVolumeSpin(HWND hwnd);
void DisableVolumeSpin(HWND hwnd);
void EnableCameraSpin(HWND hwnd);
void DisableCameraSpin(HWND hwnd);
// Enables or disables a selector and colours its label white or grey.
void EnableSelector(HWND hwnd, int spin, int label, bool enable);
void EnableAllSelectors(HWND hwnd, bool enable);
// The volume selector switched to the talk volume, its label to "Voice Volume:".
void UseTalkVolume(HWND hwnd);
void DoSpinUpVolume(HWND spin, ZEL_SPINBUTTON* data, int button);
void DoSpinUpSaturation(HWND spin, ZEL_SPINBUTTON* data, int button);
void DoSpinUpContrast(HWND spin, ZEL_SPINBUTTON* data, int button);

// Fills the window and the video rectangle's placeholder, clipped to the update rectangle.
void EraseCallWindow(HWND hwnd, WPARAM wParam, LPARAM lParam);
// The microphone on, or back off, when the status bar shows it the other way.
void CallMicOn();
void CallMicOff();
// The microphone mute toggled (status bar and driver).
void ToggleCallMic();
// The ringer mute toggled; true when it is muted now.
bool ToggleRingerMute();

// What the call-out window calls for a call type (0 external, 1 internal, 2 the guard unit)
// and an address (0: the station's own number): kind << 16 | call type << 8 | number.
int CallOutCallee(int callType, int address);

// One log line per event and key a call window gets; the call tests follow them.
void LogCallWindowMessage(int windowId, int msg, WPARAM wParam, LPARAM lParam);

// src/systemui/phoneui/manualcall.h — what the two manual-call windows (monitoring an outdoor
// station or camera without a door call) share: the layout, the station stepping, the title, the
// controls of the connected state and the reconnection to another station. The first window
// follows the Vallorn call machine, the second the Keltix one.
#pragma once
#include <atomic>
#include <cstdint>

#include "minigui.h"
#include "zel_spinbutton_basic.h"

// The type of the open manual-call window (1 talk key, 2 monitor, 4 the stored monitor address,
// 5 camera-mode buttons); 0 when none is open. The second window keeps its own.
extern int sg_iManualCallType;
// 1 while the second window's forced talk is on; written by its hold timer's thread.
extern std::atomic<int> sg_bEnterForceSelfTalk;

constexpr int MANUALCALL_LAST_VALLORN = 10;  // the camera address follows the outdoor stations
constexpr int MANUALCALL_LAST_KELTIX = 18;   // camera stations 10..18 follow stations 1..9

// The station after (arrow 1) or before (arrow 0) `station` in the cycle 1 .. count, then
// `camera` when there is one (not 0), then 1 again.
int StepStation(int station, int arrow, int count, int camera);
// The camera step command: sub-command 6 with the arrow, the talk seconds left and `mark`.
int CameraStepCommand(int arrow, int secondsLeft, int mark);

// What differs between the two windows: their answers to the call logic, keys, countdown, taps
// and the picture's camera buttons. Null handlers mean the window has no such part.
struct MANUALCALL_WINDOW {
    int openCommand;                 // the first monitor command
    bool micOn;                      // the microphone is switched on at the start
    bool cameraButtons;              // camera buttons over the picture; the OSD is restored at closing
    bool takesPressInFullScreen;     // a pen-down in full screen goes no further
    ZEL_SPINBUTTONUPPROC stationUp;  // the station selector's release
    void (*callCmd)(HWND hwnd, int code, LPARAM lParam);
    void (*keyDown)(int key);
    void (*keyUp)(HWND hwnd, int key, LPARAM lParam);
    void (*countDown)(HWND hwnd);
    void (*command)(int id);
    void (*tap)(HWND hwnd, LPARAM lParam);
    void (*extendTalk)(HWND hwnd);
    void (*destroy)(HWND hwnd);
};

// The open window's state; one manual-call window exists at a time.
struct MANUALCALL_STATE {
    const MANUALCALL_WINDOW* window = nullptr;
    int type = 0;          // the window's type (the second window's own variable)
    int station = 0;       // 1..9 outdoor stations, above the camera stations
    bool stepping = true;  // false for the camera-list page's preview: the selector does nothing
    int count = 0;         // the first window's configured outdoor stations
    int result = -1;       // -1 while a command is outstanding, else the last answer
    int talkTime = 0;      // seconds left on the countdown
    std::uint64_t lastTap = 0;
};
MANUALCALL_STATE& ManualCallState();

// The type the window runs (3, the preview, runs as 2 without stepping), stepping noted.
int OpenManualCallType(int type);
// Runs the window modally on the host for the state's type and station.
void RunManualCall(HWND hosting, const MANUALCALL_WINDOW& window);
// The selectors show the picture values and everything is disabled, as before a connection.
void DisableManualCallControls(HWND hwnd);
// Volume and station selectors (not for type 4), picture selectors while the video mode allows
// them, and for type 5 the camera-mode buttons.
void EnableConnectedControls(HWND hwnd, int type);
// The title from the monitor list's name for the station's address, else the station's own.
void ComposeManualCallTitle(int station);
// The station's current camera over the title bar; the stored title stays.
void DrawStationCameraTitle(HWND hwnd, int station);
// The no-reply (1) or busy (2) notice; false for any other result.
bool ShowMonitorRefusal(HWND hwnd, int result);
// The countdown cut to 5 s when more is left.
void CutCountDownTo5(HWND hwnd);
// Picture, controls and countdown stopped before another station or camera is watched.
void StopForReconnect(HWND hwnd);
// The title for the state's station and the monitor command for it; connecting again.
void SendMonitorCommand(HWND hwnd, int command);
// List mode: type 2 steps through the monitor view's entries while the monitor list is on.
bool ManualCallListMode();
// The monitor view's next or previous entry made current, its camera chosen; its address.
std::uint32_t StepMonitorViewEntry(int arrow);

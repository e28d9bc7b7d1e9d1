// controls/zel_rtc_basic.h — the room-thermostat tile: mode, temperature, set-point and fan of a room
// controller, two cells high. Its least form: the creation record is final, the tile is not built yet (no
// window is made, setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_RTCINI {
    int channel = 0;
    const char* caption = nullptr;
    int mode = 0;        // initial mode
    int protection = 0;  // mode-20 icon
    int fanoption = 0;   // non-zero: the controller has a fan
    int fanmin = 0;
    int fanmax = 0;
    int fanstep = 0;
    int fannow = 0;
    int fanselected = 0;
    int fanmanual = 0;
    float setpoint = 0.0F;
    float setpointmin = 0.0F;
    float setpointmax = 0.0F;
    float setpointstep = 0.0F;
    float displaytemp = 0.0F;  // shown until the device reports one
    float setpointdefault = 0.0F;
    int heatcool = 0;  // mode-18 icon
    ZEL_PRESSPROC toneproc = nullptr;
    void (*modeproc)(int channel, int newMode, int oldMode) = nullptr;
    void (*setpointproc)(int channel, float setPoint) = nullptr;
    void (*fanproc)(int channel, int level, int flag) = nullptr;
};

BOOL RegisterZELRtcControl();
BOOL UnregisterZELRtcControl();
HWND CreateZELRtcWindow(HWND hParent, int id, const RECT* rc, const ZEL_RTCINI* pAddData);
void ZEL_RTC_UIInit(int style);
void ZEL_RTC_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetRTCMode(HWND hTile, int value, int feedback = 0);
int SetRTCFanNow(HWND hTile, int value, int feedback = 0);
int SetRTCFanManual(HWND hTile, int value, int feedback = 0);
int SetRTCDisplayTemp(HWND hTile, int value, int feedback = 0);
int SetRTCSetPoint(HWND hTile, int value, int feedback = 0);

// controls/zel_fan_basic.h — the fan-coil tile ("zelfan"): a fan's level in percent under its
// caption, three zones below it: the left one lowers, the middle one switches, the right one
// raises. A click steps, a touch held 1 s moves until the release; the fan picture turns faster
// the higher the level. The tile shows only what the device reports.
#pragma once
#include <cstdint>

#include "zel_tilezones.h"

constexpr int MSG_FAN_SETVALUE = 3609;      // wParam level, lParam 0
constexpr int MSG_FAN_SETVALUEPROC = 3610;  // wParam switch callback; 0 ignored
constexpr int MSG_FAN_SETRANGE = 3611;      // wParam minimum, lParam maximum
constexpr int MSG_FAN_SETSTEP = 3612;       // wParam step; kept, nothing reads it
constexpr int TIMER_FAN_HOLD = 20062;
constexpr int TIMER_FAN_ANIMATION = 20091;  // runs as long as the tile
constexpr unsigned ZEL_FAN_FRAME_TICKS = 20;
constexpr int ZEL_FAN_FRAMES = 3;
// Stepwise codes: bit 3 raises, bits 0..2 the step, 0 stops.
constexpr int ZEL_FAN_STOP = 0, ZEL_FAN_LOWER = 1, ZEL_FAN_RAISE = 9, ZEL_FAN_STEP_DOWN = 7,
              ZEL_FAN_STEP_UP = 15;
constexpr int ZEL_FAN_OFF = 1, ZEL_FAN_ON = 2;

using ZEL_FANPROC = void (*)(int channel, int command);

// The creation record, filled by name.
struct ZEL_FANINI {
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int pos = 0;   // initial level 0..100
    int mode = 0;  // 1: a short touch sends a command
    const char* bkpicture = nullptr;
    int reserved = 0;  // not read
    ZEL_PRESSPROC toneproc = nullptr;
    void (*valueproc)(int channel, int command) = nullptr;  // switches: ZEL_FAN_OFF, ZEL_FAN_ON
};

// The per-window record; the tile frame's part first.
struct ZEL_FAN {
    ZEL_TILE tile;
    ZEL_ZONES zones;
    int level;             // 0..100
    int minimum, maximum;  // 0 and 100 unless set
    int step;
    int limit;  // ZEL_AT_MINIMUM, ZEL_AT_MAXIMUM, both or 0
    int mode;
    int lastswitch;  // the switch sent last, 0 since a level or forced report
    int countdown;   // the animation's ticks to the next speed pick
    int frame;       // 0..2
    RECT valuerc;
    BITMAP *left, *right, *leftdis, *rightdis, *atminimum, *middis, *blocked;
    BITMAP* frames[ZEL_FAN_FRAMES];  // frame 0 the running picture
    ZEL_FANPROC valueproc;
};

// The skin of all fan tiles (section FAN, prefix fan_).
struct ZEL_FANDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE run, atminimum, def, dis, frame1, frame2, blocked;
    BITMAP left, right, leftdis, rightdis;
};
extern ZEL_FANDEFAULT fanDefault;

BOOL RegisterZELFanControl();
BOOL UnregisterZELFanControl();
HWND CreateZELFanWindow(HWND hParent, int id, const RECT* rc, const ZEL_FANINI* pAddData);
LRESULT ZELFanProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Fan_UIInit(int style);
void ZEL_Fan_UIDeInit();
// The stepwise command of every fan tile, the home-automation side's: set before tiles are made.
void ZEL_Fan_SetStepProc(ZEL_FANPROC proc);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0. Levels have no feedback of
// their own: they always apply.
int SetFANValue(HWND hTile, int value, int feedback = 0);
int SetFANForceState(HWND hTile, int value, int feedback = 0);
int GetFANValue(HWND hTile);  // 0 for a bad handle or another window
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetFANPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetFANLongPress(HWND hDlg, int id, int flag);
int SetFANTextColor(HWND hDlg, int id, gal_pixel colour);
int SetFANBKColor(HWND hDlg, int id, gal_pixel colour);
int SetFANBKPicture(HWND hDlg, int id, const char* path);
int SetFANFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetFANBKPictureDisable(HWND hDlg, int id, const char* path);
int SetFANValueProc(HWND hDlg, int id, ZEL_FANPROC proc);
int SetFANRange(HWND hDlg, int id, int minimum, int maximum);
int SetFANStep(HWND hDlg, int id, int step);

// controls/zel_light_basic.h — the light tile ("zellight"): one on/off channel (switched and
// timed lights, door-entry functions) shown by an icon in its on or off look; a touch switches
// the channel through the command callback, and the device's statuses set what it shows.
#pragma once
#include <array>

#include "zel_tile.h"

constexpr int MSG_LT_SETONOFF = 3549;      // wParam on state, lParam feedback mark
constexpr int MSG_LT_SETONOFFPROC = 3550;  // wParam command callback; 0 ignored
constexpr int TIMER_LIGHT_AUTOOFF = 20081;
constexpr int ZEL_LIGHT_ICONS = 14;
constexpr int ZEL_LIGHT_SWITCH = 0, ZEL_LIGHT_TIMED = 1, ZEL_LIGHT_ENTRY = 2;  // kinds
constexpr int ZEL_LIGHT_OFF = 1, ZEL_LIGHT_ON = 2;                             // commands

using ZEL_LIGHTPROC = void (*)(int channel, int command);

// The creation record, filled by name; read only while the tile is created.
struct ZEL_LIGHTINI {
    int funcId = 0;  // the channel's function id: picks the icon
    int kind = ZEL_LIGHT_SWITCH;
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int on = 0;
    int statusdriven = 0;  // non-zero: only statuses change what the tile shows
    const char* bkpicture = nullptr;
    const char* fgpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    ZEL_LIGHTPROC onoffproc = nullptr;
};

// The per-window record; the tile frame's part first.
struct ZEL_LIGHT {
    ZEL_TILE tile;
    int iconindex;
    int kind;
    int on;
    int lastcommand;  // the command last sent before a status answered it: 0 none
    int statusdriven;
    ZEL_LIGHTPROC onoffproc;
    std::array<BITMAP*, ZEL_LIGHT_ICONS> act, deact, def, dis;
    BITMAP* blocked;
};

// The skin of all light tiles (section LIGHT, prefix lt_).
struct ZEL_LIGHTDEFAULT {
    ZEL_TILESKIN tile;
    std::array<ZEL_SKINPICTURE, ZEL_LIGHT_ICONS> act, deact, def, dis;
    ZEL_SKINPICTURE blocked;
};
extern ZEL_LIGHTDEFAULT lightDefault;

BOOL RegisterZELLightControl();
BOOL UnregisterZELLightControl();
HWND CreateZELLightWindow(HWND hParent, int id, const RECT* rc, const ZEL_LIGHTINI* pAddData);
LRESULT ZELLightProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Light_UIInit(int style);
void ZEL_Light_UIDeInit();
// The icon a function id gives a tile of the kind.
int ZEL_LightIcon(int funcId, int kind);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetLTOnOff(HWND hTile, int on, int feedback = 0);
int SetLTForceState(HWND hTile, int state, int feedback = 0);
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetLTOnOffProc(HWND hDlg, int id, ZEL_LIGHTPROC proc);
int GetLTOnOff(HWND hDlg, int id);  // 0 for a bad handle or a missing tile
int SetLTPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetLTLongPress(HWND hDlg, int id, int flag);
int SetLTTextColor(HWND hDlg, int id, gal_pixel colour);
int SetLTBKColor(HWND hDlg, int id, gal_pixel colour);
int SetLTFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetLTBKPicture(HWND hDlg, int id, const char* path);
int SetLTFGPicture(HWND hDlg, int id, const char* path);
int SetLTBKPictureDisable(HWND hDlg, int id, const char* path);
int SetLTFGPictureDisable(HWND hDlg, int id, const char* path);

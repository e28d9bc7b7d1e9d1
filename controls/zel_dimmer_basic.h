// controls/zel_dimmer_basic.h — the dimmer tile ("zeldimmer"): a light's brightness in percent
// under its caption, three zones below it: the left one dims down, the middle one switches, the
// right one dims up. A click steps, a touch held 1 s runs until the release; a glow behind the
// buttons follows the brightness. The tile shows only what the device reports.
#pragma once
#include <cstdint>

#include "zel_tilezones.h"

constexpr int MSG_DM_SETONOFF = 3598;      // wParam on state, lParam feedback mark
constexpr int MSG_DM_SETVALUE = 3599;      // wParam brightness, lParam feedback mark
constexpr int MSG_DM_SETVALUEPROC = 3600;  // wParam step callback; 0 ignored
constexpr int TIMER_DIMMER_HOLD = 20060;
constexpr int TIMER_DIMMER_REDRAW = 20076;  // an on/off report is drawn after this, unless a brightness comes
// Step actions and their percentages.
constexpr int ZEL_DIMMER_UP = 3, ZEL_DIMMER_UP_STOP = 4, ZEL_DIMMER_DOWN = 5, ZEL_DIMMER_DOWN_STOP = 6;
constexpr int ZEL_DIMMER_RUN = 100, ZEL_DIMMER_CLICK = 3;
constexpr int ZEL_DIMMER_GROUP = 13;  // the function id of a group of lights: its own middle pictures

using ZEL_DIMMERSWITCHPROC = void (*)(int channel, int request);  // 2 on, 1 off
using ZEL_DIMMERSTEPPROC = void (*)(int channel, int action, int percent);

// The creation record, filled by name.
struct ZEL_DIMMERINI {
    int funcId = 0;  // the channel's function id
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int pos = 0;   // initial brightness 0..100
    int mode = 0;  // 1: only the device's values are shown
    const char* bkpicture = nullptr;
    const char* fgpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    void (*switchproc)(int channel, int request) = nullptr;
    void (*stepproc)(int channel, int action, int percent) = nullptr;
};

// The per-window record; the tile frame's part first.
struct ZEL_DIMMER {
    ZEL_TILE tile;
    ZEL_ZONES zones;
    int value;       // brightness 0..100
    int limit;       // ZEL_AT_MINIMUM, ZEL_AT_MAXIMUM or 0
    int lastswitch;  // the request sent last, 0 since an on/off report
    RECT valuerc, glowrc;
    BITMAP *on, *off, *middis, *left, *right, *leftdis, *rightdis, *blocked;
    ZEL_DIMMERSWITCHPROC switchproc;
    ZEL_DIMMERSTEPPROC stepproc;
};

// The skin of all dimmer tiles (section DIMMER, prefix dm_).
struct ZEL_DIMMERDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE on, off, def, groupon, groupoff, groupdef, blocked;
    BITMAP left, right, leftdis, rightdis;
};
extern ZEL_DIMMERDEFAULT dimmerDefault;

BOOL RegisterZELDimmerControl();
BOOL UnregisterZELDimmerControl();
HWND CreateZELDimmerWindow(HWND hParent, int id, const RECT* rc, const ZEL_DIMMERINI* pAddData);
LRESULT ZELDimmerProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Dimmer_UIInit(int style);
void ZEL_Dimmer_UIDeInit();
// The glow's alpha at a brightness: a curve with its knee between 9 and 10 %.
int ZEL_DimmerGlowAlpha(int value);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetDMOnOff(HWND hTile, int value, int feedback = 0);
int SetDMValue(HWND hTile, int value, int feedback = 0);
int SetDMForceState(HWND hTile, int value, int feedback = 0);
int GetDMValue(HWND hTile);  // 0 for a bad handle or another window
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetDMPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetDMLongPress(HWND hDlg, int id, int flag);
int SetDMTextColor(HWND hDlg, int id, gal_pixel colour);
int SetDMBKColor(HWND hDlg, int id, gal_pixel colour);
int SetDMBKPicture(HWND hDlg, int id, const char* path);
int SetDMFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetDMFGPicture(HWND hDlg, int id, const char* path);
int SetDMBKPictureDisable(HWND hDlg, int id, const char* path);
int SetDMFGPictureDisable(HWND hDlg, int id, const char* path);
int SetDMValueProc(HWND hDlg, int id, ZEL_DIMMERSTEPPROC proc);

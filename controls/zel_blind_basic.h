// controls/zel_blind_basic.h — the blind tile ("zelblind"): three zones under the caption, the
// left one moves the blind down, the right one up, the middle one shows its position in five
// levels, its movement, an error or the forced state, and stops a movement. A click steps, a touch
// held 1 s moves. The tile shows only what the device reports.
#pragma once
#include <cstdint>

#include "zel_tilezones.h"

constexpr int MSG_BL_SETVALUE = 3619;      // wParam position, lParam feedback mark
constexpr int MSG_BL_SETDIRECTION = 3620;  // wParam direction (ZEL_BLIND_*), lParam feedback mark
constexpr int MSG_BL_SETANGLE = 3621;      // the slat angle: the tile has no way to show it
constexpr int MSG_BL_SETERROR = 3622;      // wParam error state, lParam feedback mark
constexpr int TIMER_BLIND_HOLD = 20064;
constexpr int ZEL_BLIND_SETS = 5;

using ZEL_BLINDPROC = void (*)(int channel, int direction);

// The creation record, filled by name.
struct ZEL_BLINDINI {
    int funcId = 0;
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int reserved = 0;  // not read
    int pos = 0;       // initial position 0..100
    int kept = 0;      // stored, not used
    ZEL_PRESSPROC toneproc = nullptr;
    void (*moveproc)(int channel, int direction) = nullptr;
    void (*stopproc)(int channel, int direction) = nullptr;
    void (*stepproc)(int channel, int zone) = nullptr;
};

// The per-window record; the tile frame's part first.
struct ZEL_BLIND {
    ZEL_TILE tile;
    ZEL_ZONES zones;
    int iconset;  // 0..4 from the function id
    int direction;
    int pos;
    int error;
    int kept;
    BITMAP *left, *right, *leftdis, *rightdis, *up, *down, *blocked, *fault;
    BITMAP* levels[ZEL_BLIND_LEVELS];
    ZEL_BLINDPROC moveproc, stopproc, stepproc;
};

// The skin of all blind tiles (section BLIND, prefix bl_): the middle pictures per icon set.
struct ZEL_BLINDDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE up[ZEL_BLIND_SETS], down[ZEL_BLIND_SETS], forced[ZEL_BLIND_SETS], error[ZEL_BLIND_SETS];
    ZEL_SKINPICTURE levels[ZEL_BLIND_LEVELS][ZEL_BLIND_SETS];
    BITMAP left, right, leftdis, rightdis;
};
extern ZEL_BLINDDEFAULT blindDefault;

BOOL RegisterZELBlindControl();
BOOL UnregisterZELBlindControl();
HWND CreateZELBlindWindow(HWND hParent, int id, const RECT* rc, const ZEL_BLINDINI* pAddData);
LRESULT ZELBlindProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Blind_UIInit(int style);
void ZEL_Blind_UIDeInit();
// The icon set of a function id: its place in {3, 14, 261, 262, 263}, else 0.
int ZEL_BlindIconSet(int funcId);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0. The position, direction and
// angle are posted, in the order given; the error and forced state are applied at once. A stop
// draws the position the tile holds once the statuses posted before it are applied.
int SetBLDirection(HWND hTile, int value, int feedback = 0);
int SetBLValue(HWND hTile, int value, int feedback = 0);
int SetBLAngle(HWND hTile, int value, int feedback = 0);
int SetBLForceState(HWND hTile, int value, int feedback = 0);
int SetBLError(HWND hTile, int value, int feedback = 0);
int GetBLValue(HWND hTile);  // 0 for a bad handle
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetBLPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetBLLongPress(HWND hDlg, int id, int flag);
int SetBLTextColor(HWND hDlg, int id, gal_pixel colour);
int SetBLBKColor(HWND hDlg, int id, gal_pixel colour);
int SetBLBKPicture(HWND hDlg, int id, const char* path);
int SetBLFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetBLBKPictureDisable(HWND hDlg, int id, const char* path);

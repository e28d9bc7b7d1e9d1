// controls/zel_force_basic.h — the forced-operation tile ("zelforce"): a switching or blind
// channel's forced operation, switched on and off by a touch of the whole tile. Its picture tells
// whether the channel is forced and the switch's output, or the blind's position or movement.
#pragma once
#include <cstdint>

#include "zel_tilezones.h"

constexpr int MSG_FO_SETONOFFPROC = 3670;  // wParam command callback; 0 ignored
constexpr int MSG_FO_SETONOFF = 3671;      // wParam output of a switching channel
constexpr int MSG_FO_SETVALUE = 3672;      // wParam blind position
constexpr int MSG_FO_SETDIRECTION = 3673;  // wParam blind direction (ZEL_BLIND_*)
constexpr int MSG_FO_SETANGLE = 3674;      // the slat angle: the tile has no way to show it
constexpr int ZEL_FORCE_KINDS = 5;         // 0 switching, 1..4 blinds
constexpr int ZEL_FORCE_BLINDSETS = 4;
// Command codes: end the forced operation, or start it.
constexpr int ZEL_FORCE_END = 1, ZEL_FORCE_END_OPTION2 = 2, ZEL_FORCE_START_OPTION2 = 11,
              ZEL_FORCE_START = 12;
constexpr int ZEL_FORCE_OPTION2 = 2;  // the option word whose codes differ

using ZEL_FORCEPROC = void (*)(int channel, int code, int kind);

// The creation record, filled by name.
struct ZEL_FORCEINI {
    int funcId = 0;  // 22 switching, 24 or 0x105..0x107 blinds
    int subId = 0;   // the channel's option word
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int forced = 0;     // initial forced state
    int keepstate = 0;  // non-zero: waits for the device's report
    const char* bkpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    void (*commandproc)(int channel, int code, int kind) = nullptr;
};

// The per-window record; the tile frame's part first. The frame's forced state stays 0: a forced
// channel still takes touches here.
struct ZEL_FORCE {
    ZEL_TILE tile;
    int kind;
    int subId;
    int forced;
    int on;
    int direction;
    int pos;
    int keepstate;
    RECT glowrc;
    ZEL_FORCEPROC commandproc;
};

// The skin of all forced-operation tiles (section FORCE, prefix fo_): the switch pictures by kind,
// the blind pictures by set.
struct ZEL_FORCEDEFAULT {
    ZEL_TILESKIN tile;
    gal_pixel switchline, blindline;
    ZEL_SKINPICTURE onforced[ZEL_FORCE_KINDS], on[ZEL_FORCE_KINDS], offforced[ZEL_FORCE_KINDS],
        off[ZEL_FORCE_KINDS];
    ZEL_SKINPICTURE upforced[ZEL_FORCE_BLINDSETS], downforced[ZEL_FORCE_BLINDSETS], up[ZEL_FORCE_BLINDSETS],
        down[ZEL_FORCE_BLINDSETS];
    ZEL_SKINPICTURE levels[ZEL_BLIND_LEVELS][ZEL_FORCE_BLINDSETS];
};
extern ZEL_FORCEDEFAULT forceDefault;

BOOL RegisterZELForceControl();
BOOL UnregisterZELForceControl();
HWND CreateZELForceWindow(HWND hParent, int id, const RECT* rc, const ZEL_FORCEINI* pAddData);
LRESULT ZELForceProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Force_UIInit(int style);
void ZEL_Force_UIDeInit();
// The kind of a function id: its place in {22, 24, 261, 262, 263}, else 0.
int ZEL_ForceKind(int funcId);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0. The output, position and
// direction have no feedback of their own: they always apply. A stop draws the position the tile
// holds.
int SetFOOnOff(HWND hTile, int value, int feedback = 0);
int SetFODirection(HWND hTile, int value, int feedback = 0);
int SetFOValue(HWND hTile, int value, int feedback = 0);
int SetFOAngle(HWND hTile, int value, int feedback = 0);
int SetFOForceState(HWND hTile, int value, int feedback = 0);
int GetFOValue(HWND hTile);  // 0 for a bad handle
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetFOPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetFOTextColor(HWND hDlg, int id, gal_pixel colour);
int SetFOBKColor(HWND hDlg, int id, gal_pixel colour);
int SetFOBKPicture(HWND hDlg, int id, const char* path);
int SetFOFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetFOBKPictureDisable(HWND hDlg, int id, const char* path);
int SetFOOnOffProc(HWND hDlg, int id, ZEL_FORCEPROC proc);
int GetFOForceState(HWND hDlg, int id);  // 0 for a bad handle or a missing tile

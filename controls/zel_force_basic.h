// controls/zel_force_basic.h — the forced-operation tile: a switch or blind channel held in a forced state.
// Its least form: the creation record is final, the tile is not built yet (no window is
// made, setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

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

BOOL RegisterZELForceControl();
BOOL UnregisterZELForceControl();
HWND CreateZELForceWindow(HWND hParent, int id, const RECT* rc, const ZEL_FORCEINI* pAddData);
void ZEL_Force_UIInit(int style);
void ZEL_Force_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetFOOnOff(HWND hTile, int value, int feedback = 0);
int SetFODirection(HWND hTile, int value, int feedback = 0);
int SetFOValue(HWND hTile, int value, int feedback = 0);
int SetFOAngle(HWND hTile, int value, int feedback = 0);
int SetFOForceState(HWND hTile, int value, int feedback = 0);
int GetFOValue(HWND hTile);  // 0 for a bad handle

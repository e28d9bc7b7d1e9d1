// controls/zel_blind_basic.h — the blind tile: a blind's movement, position and slat angle, moved and stepped
// by touch. Its least form: the creation record is final, the tile is not built yet (no window is made,
// setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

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

BOOL RegisterZELBlindControl();
BOOL UnregisterZELBlindControl();
HWND CreateZELBlindWindow(HWND hParent, int id, const RECT* rc, const ZEL_BLINDINI* pAddData);
void ZEL_Blind_UIInit(int style);
void ZEL_Blind_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetBLDirection(HWND hTile, int value, int feedback = 0);
int SetBLValue(HWND hTile, int value, int feedback = 0);
int SetBLAngle(HWND hTile, int value, int feedback = 0);
int SetBLForceState(HWND hTile, int value, int feedback = 0);
int SetBLError(HWND hTile, int value, int feedback = 0);
int GetBLValue(HWND hTile);  // 0 for a bad handle

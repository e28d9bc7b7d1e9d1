// controls/zel_dimmer_basic.h — the dimmer tile: a light's brightness in percent, switched and stepped by
// touch. Its least form: the creation record is final, the tile is not built yet (no window is made, setters
// send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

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

BOOL RegisterZELDimmerControl();
BOOL UnregisterZELDimmerControl();
HWND CreateZELDimmerWindow(HWND hParent, int id, const RECT* rc, const ZEL_DIMMERINI* pAddData);
void ZEL_Dimmer_UIInit(int style);
void ZEL_Dimmer_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetDMOnOff(HWND hTile, int value, int feedback = 0);
int SetDMValue(HWND hTile, int value, int feedback = 0);
int SetDMForceState(HWND hTile, int value, int feedback = 0);

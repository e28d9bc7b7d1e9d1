// controls/zel_vrx_basic.h — the split-unit tile: an air conditioner's state and temperatures; its dialog
// works them. Its least form: the creation record is final, the tile is not built yet (no window is made,
// setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_VRXINI {
    int funcId = 0;
    int reserved = 0;
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int on = 0;
    float reserved2 = 0.0F;  // not read
    float reserved3 = 0.0F;  // not read
    int kept = 0;
    const char* bkpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    void (*onoffproc)(int channel, int request) = nullptr;
};

BOOL RegisterZELVRXControl();
BOOL UnregisterZELVRXControl();
HWND CreateZELVRXWindow(HWND hParent, int id, const RECT* rc, const ZEL_VRXINI* pAddData);
void ZEL_VRX_UIInit(int style);
void ZEL_VRX_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetVRXDisplayTemp(HWND hTile, int value, int feedback = 0);
int SetVRXSetPoint(HWND hTile, int value, int feedback = 0);
int SetVRXFunctions(HWND hTile, int value, int feedback = 0);
int SetVRXStatus(HWND hTile, int value, int feedback = 0);

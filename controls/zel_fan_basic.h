// controls/zel_fan_basic.h — the fan-coil tile: a fan's level, switched and stepped by touch.
// Its least form: the creation record is final, the tile is not built yet (no window is
// made, setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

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
    void (*valueproc)(int channel, int command) = nullptr;
};

BOOL RegisterZELFanControl();
BOOL UnregisterZELFanControl();
HWND CreateZELFanWindow(HWND hParent, int id, const RECT* rc, const ZEL_FANINI* pAddData);
void ZEL_Fan_UIInit(int style);
void ZEL_Fan_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetFANValue(HWND hTile, int value, int feedback = 0);
int SetFANForceState(HWND hTile, int value, int feedback = 0);

// controls/zel_whitegoods_basic.h — the appliance tile: a household appliance's programme state, end time and
// temperatures. Its least form: the creation record is final, the tile is not built yet (no window is made,
// setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_WHITEGOODSINI {
    int funcId = 0;    // selects the icon set
    int reserved = 0;  // not used
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int on = 0;
    int noToggle = 0;  // non-zero: waits for the device's status
    const char* bgbmpfile = nullptr;
    const char* fgbmpfile = nullptr;
    ZEL_PRESSPROC toneProc = nullptr;
    void (*commandProc)(int channel, int value) = nullptr;
};

BOOL RegisterZELWhiteGoodsControl();
BOOL UnregisterZELWhiteGoodsControl();
HWND CreateZELWhiteGoodsWindow(HWND hParent, int id, const RECT* rc, const ZEL_WHITEGOODSINI* pAddData);
void ZEL_WhiteGoods_UIInit(int style);
void ZEL_WhiteGoods_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetWGOnOff(HWND hTile, int value, int feedback = 0);
int SetWGState(HWND hTile, int value, int feedback = 0);
int SetWGEndTime(HWND hTile, int value, int feedback = 0);
int SetWGOpen(HWND hTile, int value, int feedback = 0);
int SetWGTemperature1(HWND hTile, int value, int feedback = 0);
int SetWGTemperature2(HWND hTile, int value, int feedback = 0);
int SetWGError(HWND hTile, int value, int feedback = 0);
int SetWGText(HWND hTile, const char* text, int unused = 0);

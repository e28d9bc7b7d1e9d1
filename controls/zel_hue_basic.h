// controls/zel_hue_basic.h — the colour-light tile: a light's colour, brightness and white temperature; its
// dialog sets them. Its least form: the creation record is final, the tile is not built yet (no window is
// made, setters send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_HUEINI {
    int funcId = 0;
    int hueKind = 0;  // device type minus 58
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int colour = 0;  // initial colour; 0 draws no arcs
    int hue = 0;     // 0..65535
    unsigned char saturation = 0;
    int brightness = 0;  // percent
    int colourtemp = 0;  // 0..255
    int notoggle = 0;    // non-zero: only reports change what is shown
    const char* bkpicture = nullptr;
    const char* fgpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    void (*onoffproc)(int channel, int command) = nullptr;
};

BOOL RegisterZELHueControl();
BOOL UnregisterZELHueControl();
HWND CreateZELHueWindow(HWND hParent, int id, const RECT* rc, const ZEL_HUEINI* pAddData);
void ZEL_Hue_UIInit(int style);
void ZEL_Hue_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetHUEOnOff(HWND hTile, int value, int feedback = 0);
int SetHUEValue(HWND hTile, int value, int feedback = 0);
int SetHUEMode(HWND hTile, int value, int feedback = 0);
int SetHUEColor(HWND hTile, int value, int feedback = 0);
int SetHUEColorTemp(HWND hTile, int value, int feedback = 0);

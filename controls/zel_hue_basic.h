// controls/zel_hue_basic.h — the colour-light tile ("zelhue"): a light of colour and white
// whose glow follows its brightness and whose arcs take its colour; the left area switches it,
// the key on the right opens the colour-light dialog, which works on the tile's record.
#pragma once
#include <array>
#include <cstdint>

#include "zel_tile.h"

constexpr int MSG_HUE_SETONOFF = 3601;      // wParam 1 on, else off; lParam feedback mark
constexpr int MSG_HUE_SETCOLOR = 3602;      // wParam packed HSV
constexpr int MSG_HUE_SETVALUE = 3603;      // wParam brightness in percent
constexpr int MSG_HUE_SETCOLORTEMP = 3604;  // wParam colour temperature 0..255
constexpr int MSG_HUE_SETMODE = 3605;       // wParam mode
constexpr int MSG_HUE_STATECHANGED = 3606;  // to the dialog: lParam the tile's channel
constexpr int TIMER_HUE_REDRAW = 20077;
constexpr int ZEL_HUE_COLOURMODE = 0, ZEL_HUE_WHITEMODE = 1;
constexpr int ZEL_HUE_WHITEKIND = 2;            // device type 60: white only
constexpr int ZEL_HUE_GROUPFUNC = 109;          // a group of lights: the group pictures and two arcs
constexpr int ZEL_HUE_OFF = 1, ZEL_HUE_ON = 2;  // commands

using ZEL_HUEPROC = void (*)(int channel, int command);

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
    ZEL_HUEPROC onoffproc = nullptr;
};

// The per-window record; the tile frame's part first. The colour-light dialog reads it.
struct ZEL_HUE {
    ZEL_TILE tile;
    int funcId;
    int hueKind;
    int colour;     // non-zero: the arcs are drawn
    int arccolour;  // 0xRRGGBB
    int hue;
    unsigned char saturation;
    int brightness;
    int colourtemp;
    int lastcommand;  // the command sent last before an on/off report answered it: 0 none
    int mode;
    int notoggle;
    int zone;  // the area of the press in progress
    BITMAP *midon, *midoff, *middef, *middis;
    BITMAP *righton, *rightoff;
    gal_pixel lineshadow_color, linelight_color;
    ZEL_HUEPROC onoffproc;
};

// The skin of all colour-light tiles (section HUE, prefix hue_).
struct ZEL_HUEDEFAULT {
    ZEL_TILESKIN tile;
    std::array<ZEL_SKINPICTURE, 4> mid, group;  // on, off, default, disabled tile
    ZEL_SKINPICTURE rightstrip, saveok;
    BITMAP right;  // cell 0 of the strip, for the light on and off
    gal_pixel lineshadow, linelight;
};
extern ZEL_HUEDEFAULT hueDefault;

BOOL RegisterZELHueControl();
BOOL UnregisterZELHueControl();
HWND CreateZELHueWindow(HWND hParent, int id, const RECT* rc, const ZEL_HUEINI* pAddData);
LRESULT ZELHueProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Hue_UIInit(int style);
void ZEL_Hue_UIDeInit();

// The perceived level 0..100 of a brightness in percent, which the glow's opacity follows.
int ZEL_HueGlowLevel(int brightness);
// The white of a colour temperature, clamped to 0..255 (warm to cold).
int ZEL_HueWhite(int colourtemp);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetHUEOnOff(HWND hTile, int value, int feedback = 0);
int SetHUEValue(HWND hTile, int value, int feedback = 0);
int SetHUEMode(HWND hTile, int value, int feedback = 0);
int SetHUEColor(HWND hTile, int value, int feedback = 0);
int SetHUEColorTemp(HWND hTile, int value, int feedback = 0);
// Dialog-item setter: 1 for a bad dialog handle, else 0.
int SetHUEOnOffProc(HWND hDlg, int id, ZEL_HUEPROC proc);
int GetHUEValue(HWND hDlg, int id);  // 0 for a bad handle or a missing tile

// 0xRRGGBB of a packed HSV: hue in bits 31..16, saturation 15..8, value 7..0.
int HSVToRGBValue(std::uint32_t hsv);

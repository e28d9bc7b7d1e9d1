// controls/zel_whitegoods_basic.h — the appliance tile ("zelwhitegoods"): a household appliance's
// state by an icon (on, off, door open, information, warning) and one line that turns every 5 s
// between the appliance's text, the time left of its programme, its temperatures and the caption.
// A touch sends the appliance's one command.
#pragma once
#include <array>
#include <cstdint>

#include "zel_tile.h"

constexpr int MSG_WG_SETERROR = 3767;         // wParam error and warning word
constexpr int MSG_WG_SETONOFF = 3768;         // wParam on state
constexpr int MSG_WG_SETCOMMANDPROC = 3769;   // wParam command callback; 0 ignored
constexpr int MSG_WG_SETSTATE = 3770;         // wParam state code
constexpr int MSG_WG_SETOPEN = 3771;          // wParam door open
constexpr int MSG_WG_SETTEXT = 3772;          // wParam the appliance's text
constexpr int MSG_WG_SETENDTIME = 3773;       // wParam end of the programme: hours, minutes, seconds bytes
constexpr int MSG_WG_SETTEMPERATURE1 = 3774;  // wParam two-byte float; 0x7FFF none
constexpr int MSG_WG_SETTEMPERATURE2 = 3775;
constexpr int TIMER_WG_TEXT = 20088;       // the line turns
constexpr int TIMER_WG_COUNTDOWN = 20089;  // the programme's time left counts down
constexpr int ZEL_WG_ICONS = 10;
constexpr int ZEL_WG_TEXT = 64;    // the appliance's text kept, terminator included
constexpr int ZEL_WG_LINE = 32;    // the line shown
constexpr int ZEL_WG_COMMAND = 2;  // what a touch sends
constexpr int ZEL_WG_NO_ENDTIME = 0xFFFFFF;
constexpr int ZEL_WG_NO_TEMPERATURE = 0x7FFF;

using ZEL_WGPROC = void (*)(int channel, int value);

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
    ZEL_WGPROC commandProc = nullptr;
};

// The lines of the rotation.
enum : int { ZEL_WG_LINE_TEXT = 1, ZEL_WG_LINE_TIME, ZEL_WG_LINE_TEMPERATURE, ZEL_WG_LINE_CAPTION };

// The per-window record; the tile frame's part first.
struct ZEL_WHITEGOODS {
    ZEL_TILE tile;
    int iconindex;
    int on;
    int noToggle;
    int remaining;  // seconds until the programme ends
    int holdCount;  // seconds for which the countdown rewrites the time line
    char text[ZEL_WG_TEXT];
    int stateCode;
    int errorBits;
    int doorOpen;
    int lineIndex;
    char line[ZEL_WG_LINE];
    float temp1, temp2;  // degrees Celsius
    int hasTemp1, hasTemp2;
    ZEL_WGPROC commandProc;
    std::array<BITMAP*, ZEL_WG_ICONS> act, deact, def, dis, open;
    BITMAP *info, *warning, *blocked;
};

// The skin of all appliance tiles (section WIGHT_GOODS, prefix wg_).
struct ZEL_WHITEGOODSDEFAULT {
    ZEL_TILESKIN tile;
    std::array<ZEL_SKINPICTURE, ZEL_WG_ICONS> act, deact, def, dis, open;
    ZEL_SKINPICTURE info, warning, blocked;
};
extern ZEL_WHITEGOODSDEFAULT whitegoodsDefault;

BOOL RegisterZELWhiteGoodsControl();
BOOL UnregisterZELWhiteGoodsControl();
HWND CreateZELWhiteGoodsWindow(HWND hParent, int id, const RECT* rc, const ZEL_WHITEGOODSINI* pAddData);
LRESULT ZELWhiteGoodsProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_WhiteGoods_UIInit(int style);
void ZEL_WhiteGoods_UIDeInit();
// The icon set of an appliance function code; 0 for a code without one.
int GetWGIconIndex(int funcId);
// The icon the state shows: warning, information, door open, on or off, the first that applies.
const BITMAP* GetWGStateIcon(const ZEL_WHITEGOODS* wg);
// The next line of the rotation that has something to show.
void RotateWGLine(HWND hwnd, ZEL_WHITEGOODS* wg);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetWGOnOff(HWND hTile, int value, int feedback = 0);
int SetWGState(HWND hTile, int value, int feedback = 0);
int SetWGEndTime(HWND hTile, int value, int feedback = 0);
int SetWGOpen(HWND hTile, int value, int feedback = 0);
int SetWGTemperature1(HWND hTile, int value, int feedback = 0);
int SetWGTemperature2(HWND hTile, int value, int feedback = 0);
int SetWGError(HWND hTile, int value, int feedback = 0);
int SetWGText(HWND hTile, const char* text, int feedback = 0);
// Dialog-item functions: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetWGCommandProc(HWND hDlg, int id, ZEL_WGPROC proc);
int GetWGOnOff(HWND hDlg, int id);  // 0 for a bad handle or a missing tile

// controls/zel_vrx_basic.h — the split-unit tile ("zelvrx"): an air conditioner switched on and
// off on the left, its dialog opened by the key on the right. Its record keeps what the unit
// reports (status word, functions, temperatures), which the split-unit dialog works on.
#pragma once

#include "zel_tile.h"

constexpr int MSG_VRX_SETONOFF = 3778;          // lParam feedback mark
constexpr int MSG_VRX_SETONOFFPROC = 3779;      // wParam callback; 0 ignored
constexpr int MSG_VRX_SETDISPLAYTEMP = 3780;    // lParam two-byte float
constexpr int MSG_VRX_SETSETPOINT = 3781;       // lParam two-byte float
constexpr int MSG_VRX_SETFUNCTIONS = 3782;      // wParam function mask
constexpr int MSG_VRX_SETSTATUS = 3783;         // wParam unit status word
constexpr int MSG_VRX_STATUSCHANGED = 3784;     // to the dialog, lParam the channel
constexpr int MSG_VRX_MODECHANGED = 3785;       // the dialog's own
constexpr int MSG_VRX_TEMPCHANGED = 3786;       // to the dialog
constexpr int MSG_VRX_FANCHANGED = 3787;        // the dialog's own
constexpr int MSG_VRX_SWINGCHANGED = 3788;      // the dialog's own
constexpr int MSG_VRX_FUNCTIONSCHANGED = 3789;  // to the dialog
// The unit status word.
constexpr int ZEL_VRX_MODEBITS = 0x07, ZEL_VRX_FANBITS = 0x18, ZEL_VRX_ONBIT = 0x20, ZEL_VRX_SWINGBITS = 0xC0,
              ZEL_VRX_ANTIFREEZE = 0x200;
constexpr int ZEL_VRX_FANSHIFT = 3;
constexpr int ZEL_VRX_NOSTATUS = 263;           // status last shown before any: mode 7, which no button has
constexpr int ZEL_VRX_OFF = 1, ZEL_VRX_ON = 2;  // requests
constexpr int ZEL_VRX_STATUSPOINT = 49;         // the interface datapoint of the status word

using ZEL_VRXPROC = void (*)(int channel, int request);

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
    ZEL_VRXPROC onoffproc = nullptr;
};

// The per-window record; the tile frame's part first (its touch time is the one press time of
// the tile and its dialog). The split-unit dialog reads it and writes prevstatus, lastonoff,
// the touch time and fansend.
struct ZEL_VRX {
    ZEL_TILE tile;
    int funcId;
    int reserved;
    int on;
    int lastonoff;  // the request sent before a status answered it: 0 none
    int kept;
    int functions;   // bits 0..4 modes 1..5, bit 5 or 6 swing
    int prevstatus;  // the status word the dialog showed last
    int unitstatus;
    float displaytemp;  // degrees Celsius
    float setpoint;
    int fanlevel;  // 0 automatic .. 3
    int fansend;   // the level the dialog asked for last
    int zone;      // the area of the press in progress
    BITMAP *midon, *midoff, *antifreeze, *righton, *rightoff;
    gal_pixel lineshadow_color, linelight_color;
    ZEL_VRXPROC onoffproc;
};

// The skin of all split-unit tiles (section VRX, prefix vrx_).
struct ZEL_VRXDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE midon, midoff, rightstrip, antifreezestrip;
    BITMAP righton, rightoff, antifreeze;  // cells 1 and 0 of the strip, cell 0
    gal_pixel lineshadow, linelight;
};
extern ZEL_VRXDEFAULT vrxDefault;

BOOL RegisterZELVRXControl();
BOOL UnregisterZELVRXControl();
HWND CreateZELVRXWindow(HWND hParent, int id, const RECT* rc, const ZEL_VRXINI* pAddData);
LRESULT ZELVRXProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_VRX_UIInit(int style);
void ZEL_VRX_UIDeInit();

// The on/off request of a touch: by the unit's state, the opposite of the one still unanswered.
int ZEL_VRXNextRequest(ZEL_VRX* vrx);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0. The reports are posted.
int SetVRXDisplayTemp(HWND hTile, int w, int value);
int SetVRXSetPoint(HWND hTile, int w, int value);
int SetVRXFunctions(HWND hTile, int mask, int unused = 0);
int SetVRXStatus(HWND hTile, int bits, int unused = 0);
int SetVRXOnOff(HWND hTile, int w, int mark);
int SetVRXOnOffProc(HWND hDlg, int id, ZEL_VRXPROC proc);

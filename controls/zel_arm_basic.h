// controls/zel_arm_basic.h — the alarm-arming tile ("zelarm"): the mode a security panel is in
// (disarmed, away, home, the fourth mode or mixed), chosen again through the PIN dialog or with
// the PIN the panel just confirmed; the panel's arming countdown and the countdown after a refused
// request; and the alarm, fault and missing-key alerts of its channel.
//
// The countdowns and the status hold run on the layer's monotonic clock: the wall clock, which
// the home-automation module sets, neither ends nor stretches them.
#pragma once
#include <array>
#include <cstdint>

#include "zel_tile.h"

constexpr int MSG_ARM_SETPAINTPROC = 3748;     // wParam paint callback; 0 ignored
constexpr int MSG_ARM_SETTEXTCOLOR = 3750;     // not handled
constexpr int MSG_ARM_SETBKCOLOR = 3751;       // wParam background colour
constexpr int MSG_ARM_SETBKPICTURE = 3752;     // lParam picture file
constexpr int MSG_ARM_SETLINECOLOR = 3753;     // wParam top line colour
constexpr int MSG_ARM_SETBKPICTUREDIS = 3755;  // lParam disabled background file
constexpr int MSG_ARM_SETCOUNTDOWN = 3760;     // wParam seconds of the arming countdown, lParam feedback mark
constexpr int MSG_ARM_SETSTATE = 3761;         // wParam state bits, lParam feedback mark
constexpr int MSG_ARM_SETERROR = 3762;         // wParam fault bits, lParam feedback mark
constexpr int MSG_ARM_SETPANELCOUNTDOWN = 3764;  // wParam seconds, lParam refusal code
constexpr int MSG_ARM_SETSTATUSHOLD = 3765;      // lParam feedback mark
constexpr int TIMER_ARM_TICK = 20086;            // every second, for the tile's life
constexpr int TIMER_ARM_CAROUSEL = 20087;        // 3 s after the last release on the open carousel

// Arm modes; 255 is a report of several modes at once.
constexpr int ZEL_ARM_DISARM = 1, ZEL_ARM_AWAY = 2, ZEL_ARM_HOME = 4, ZEL_ARM_FOURTH = 8, ZEL_ARM_MIXED = 255;
// Layouts (armtype).
constexpr int ZEL_ARM_FACE = 0, ZEL_ARM_BUTTONS = 1, ZEL_ARM_OPEN = 2;
constexpr int ZEL_ARM_MODES = 5;  // disarm, three arm modes and one reported mode not offered
constexpr int ZEL_ARM_MAXCOUNTDOWN = 3600;
constexpr std::uint64_t ZEL_ARM_HOLD_MS = 30000;
constexpr int ZEL_ARM_PIN = 6;
constexpr int ZEL_ARM_KEY = 16;

using ZEL_ARMPROC = void (*)(int channel, const char* pin, std::uint32_t value, int mode,
                             const std::uint8_t* key);

// The creation record, filled by name.
struct ZEL_ARMINI {
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int armModes = 0;          // offered arm modes: bit 0 away, bit 1 home, bit 2 the fourth
    std::uint16_t dictId = 0;  // the channel's security dictionary key: id
    int dictKey = 0;           // and key
    int sendEnable = 0;        // 1: a chosen mode is requested from the panel
    ZEL_PRESSPROC toneproc = nullptr;
    ZEL_ARMPROC armproc = nullptr;
};

// A countdown of the panel, or the status hold, on the layer's clock.
struct ZEL_ARMTIMER {
    int running;
    int seconds;
    std::uint64_t endms;
};

// The pictures of the five modes in one look, by mode.
struct ZEL_ARMLOOK {
    BITMAP *away, *home, *fourth, *disarm, *mixed;
};

// The skin of all arming tiles (section ARM, prefix arm_).
struct ZEL_ARMDEFAULT {
    ZEL_TILESKIN tile;                               // backgrounds, colours, label font, heights
    std::array<ZEL_SKINPICTURE, 5> plain, foc, def;  // away, home, fourth, disarm, mixed
    ZEL_SKINPICTURE leftarrow, rightarrow, countdown;
    gal_pixel lineshadow, linelight;
};
extern ZEL_ARMDEFAULT armDefault;

// The per-window record; the PIN dialog reads channel, armmode, dictId, dictKey, armtype, modes,
// modecount and armproc, and writes modeindex.
struct ZEL_ARM {
    int channel;
    int sendEnable;
    std::uint64_t touchms;  // the layer's clock at the last pen event
    DWORD style;
    int armModes;
    int armmode;  // the mode in force as last reported
    std::uint16_t dictId;
    int dictKey;
    int armtype;  // ZEL_ARM_FACE, _BUTTONS or _OPEN
    int leftmode, rightmode;
    std::array<int, ZEL_ARM_MODES> modes;
    int modecount;
    int modeindex;
    int pressed;  // zone + 1 while a zone is pressed; 7 for a press during the arming countdown
    int enabled;
    ZEL_ARMTIMER arming, refusal, hold;
    int refusalcode;
    int fault;  // 0, 0x20000 (power missing) or 0x200000 (battery)
    int alarm;  // 0 none, 1 intrusion, 2 safety, 3 warning
    int feedback;
    int width, height;
    RECT clientrc, captionrc;
    std::array<RECT, 6> icons, zones;
    ZEL_BMPSLOT bgbmp, bgbmpdis;
    gal_pixel bgcolor, pushcolor, linecolor, bgcolordis, lineshadow, linelight, labelcolor;
    int linehigh, captionhigh;
    PLOGFONT font;
    ZEL_ARMLOOK plain, foc, def;
    BITMAP *leftarrow, *rightarrow, *countdown;
    ZEL_TILEPAINTPROC paintproc;
    ZEL_PRESSPROC toneproc;
    ZEL_ARMPROC armproc;
};

BOOL RegisterZELArmControl();
BOOL UnregisterZELArmControl();
HWND CreateZELArmWindow(HWND hParent, int id, const RECT* rc, const ZEL_ARMINI* pAddData);
LRESULT ZELArmProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Arm_UIInit(int style);
void ZEL_Arm_UIDeInit();
// The arm command's index of a mode: 1 0, 2 1, 4 2, 8 3, any other 0.
int ZEL_ArmModeIndex(int mode);
// The countdown the tile shows: its time left as "m:ss" into `time` (20 bytes) and the id of its
// label; 0 when none runs.
int ZEL_ArmCountdown(const ZEL_ARM* arm, char* time);
// The last position of the mode list holding the mode in force, or -1.
int ZEL_ArmIndexOfMode(const ZEL_ARM* arm);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetARMState(HWND hTile, int value, int feedback = 0);
int SetARMCountdown(HWND hTile, int value, int feedback = 0);
int SetARMError(HWND hTile, int value, int feedback = 0);
int SetARMPanelCountdown(HWND hTile, int value, int feedback = 0);
int SetARMStatusHold(HWND hTile, int value, int feedback = 0);
int GetARMDictId(HWND hTile);   // 0 for a bad handle
int GetARMDictKey(HWND hTile);  // 0 for a bad handle
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetARMPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetARMTextColor(HWND hDlg, int id, gal_pixel colour);
int SetARMBKColor(HWND hDlg, int id, gal_pixel colour);
int SetARMBKPicture(HWND hDlg, int id, const char* path);
int SetARMFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetARMBKPictureDisable(HWND hDlg, int id, const char* path);

// controls/zel_rtc_basic.h — the room-thermostat tile ("zelrtc"), two cells high: the controller's
// mode as a picture, the room temperature and the fan level. Two arrow keys step the mode, minus
// and plus step the set-point (held, they repeat) or, in the fan view, the fan level. The tile
// asks the device and shows what it reports; only the fan view is its own: it opens from the
// normal mode and closes 5 s after the last touch.
#pragma once
#include <cstdint>

#include "zel_tile.h"

constexpr int MSG_RTC_SETMODE = 3639;         // wParam mode, lParam heating/cooling, fan level or protection
constexpr int MSG_RTC_SETFANNOW = 3640;       // wParam current fan level
constexpr int MSG_RTC_SETFANMANUAL = 3641;    // wParam 0: the fan runs by itself
constexpr int MSG_RTC_SETDISPLAYTEMP = 3642;  // lParam a two-byte float of the link
constexpr int MSG_RTC_SETSETPOINT = 3643;     // lParam a two-byte float of the link
constexpr int MSG_RTC_SETMODEPROC = 3644;     // wParam mode callback; 0 ignored
constexpr int MSG_RTC_SETTEMPPROC = 3645;     // wParam set-point callback; 0 ignored
constexpr int MSG_RTC_SETFANPROC = 3646;      // wParam fan callback; 0 ignored
constexpr int TIMER_RTC_LOCKOUT = 20070;      // after a mode key: touches wait
constexpr int TIMER_RTC_FANVIEW = 20071;      // closes the fan view
constexpr int TIMER_RTC_REPEAT_DELAY = 20072;
constexpr int TIMER_RTC_REPEAT = 20073;
constexpr int RTC_MODE_OFF = 0, RTC_MODE_ON = 16, RTC_MODE_ECO = 17, RTC_MODE_NORMAL = 18, RTC_MODE_FAN = 19,
              RTC_MODE_PROTECT = 20;
// Key states: bit 4 the left (minus) key disabled, bit 0 the right (plus) one; the arrows hidden.
constexpr int RTC_KEYS_ENABLED = 0, RTC_LEFT_DISABLED = 0x10, RTC_RIGHT_DISABLED = 0x01,
              RTC_BOTH_DISABLED = 0x11, RTC_KEYS_HIDDEN = 0x1100;
// Keys: the arrows, minus and plus.
constexpr int RTC_KEY_NONE = -1, RTC_KEY_LEFT = 0, RTC_KEY_RIGHT = 1, RTC_KEY_MINUS = 2, RTC_KEY_PLUS = 3;
constexpr int ZEL_RTC_TEXT = 16;

using ZEL_RTCMODEPROC = void (*)(int channel, int newMode, int oldMode);
using ZEL_RTCSETPOINTPROC = void (*)(int channel, float setPoint);
using ZEL_RTCFANPROC = void (*)(int channel, int level, int flag);

// The creation record, filled by name.
struct ZEL_RTCINI {
    int channel = 0;
    const char* caption = nullptr;
    int mode = 0;        // initial mode
    int protection = 0;  // mode-20 icon
    int fanoption = 0;   // non-zero: the controller has a fan
    int fanmin = 0;
    int fanmax = 0;
    int fanstep = 0;
    int fannow = 0;
    int fanselected = 0;
    int fanmanual = 0;
    float setpoint = 0.0F;
    float setpointmin = 0.0F;
    float setpointmax = 0.0F;
    float setpointstep = 0.0F;
    float displaytemp = 0.0F;  // shown until the device reports one
    float setpointdefault = 0.0F;
    int heatcool = 0;  // mode-18 icon
    ZEL_PRESSPROC toneproc = nullptr;
    void (*modeproc)(int channel, int newMode, int oldMode) = nullptr;
    void (*setpointproc)(int channel, float setPoint) = nullptr;
    void (*fanproc)(int channel, int level, int flag) = nullptr;
};

// The per-window record; the tile frame's part first.
struct ZEL_RTC {
    ZEL_TILE tile;
    int mode, protection;
    int fanoption, fanmin, fanmax, fanstep, fannow, fanselected, fanmanual;
    float setpoint, setpointmin, setpointmax, setpointstep, displaytemp, setpointdefault;
    int heatcool;
    int lrstatus, mpstatus;       // the arrows' and minus/plus keys' states
    int arrowpressed, mppressed;  // 1 the left (minus), 2 the right (plus) key; 0 none
    ZEL_RTCMODEPROC modeproc;
    ZEL_RTCSETPOINTPROC setpointproc;
    ZEL_RTCFANPROC fanproc;
};

// The skin of all thermostat tiles (section RTC, prefix rtc_).
struct ZEL_RTCDEFAULT {
    ZEL_TILESKIN tile;
    gal_pixel smallcolor, shadowcolor, lightcolor;
    int smallsize, bottomhigh;
    PLOGFONT smallfont;
    ZEL_SKINPICTURE fanon, fanoff, smallfan;
    BITMAP off, eco, normal, heating, cooling, antifreeze, dewpoint, condense;
    BITMAP left, leftdis, right, rightdis, minus, minusdis, plus, plusdis;
};
extern ZEL_RTCDEFAULT rtcDefault;

// What the tile asks of the home-automation side: the value of a link's two-byte float and whether
// temperatures show in Fahrenheit. Set before tiles are made; without them values read as 0 and
// temperatures show in Celsius.
struct ZEL_RTCSERVICES {
    float (*decode)(std::uint16_t code);
    int (*fahrenheit)();
};
void ZEL_RTC_SetServices(const ZEL_RTCSERVICES& services);

BOOL RegisterZELRtcControl();
BOOL UnregisterZELRtcControl();
HWND CreateZELRtcWindow(HWND hParent, int id, const RECT* rc, const ZEL_RTCINI* pAddData);
LRESULT ZELRtcProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_RTC_UIInit(int style);
void ZEL_RTC_UIDeInit();
// The temperature as the tile shows it: "21.5°C", or in whole degrees "71°F".
void ZEL_RtcTemperatureText(float celsius, bool fahrenheit, char (&text)[ZEL_RTC_TEXT]);

// Tile-handle setters, posted: 1 for a handle of 0 or HWND_INVALID, else 0. The temperatures are
// two-byte floats of the link in the low 16 bits of `code`.
int SetRTCMode(HWND hTile, int mode, int value = 0);
int SetRTCFanNow(HWND hTile, int level, int unused = 0);
int SetRTCFanManual(HWND hTile, int manual, int unused = 0);
int SetRTCDisplayTemp(HWND hTile, int unused, int code);
int SetRTCSetPoint(HWND hTile, int unused, int code);
// Callback setters, sent: 1 also for a null callback.
int SetRTCModeProc(HWND hTile, ZEL_RTCMODEPROC proc);
int SetRTCTempProc(HWND hTile, ZEL_RTCSETPOINTPROC proc);
int SetRTCFanProc(HWND hTile, ZEL_RTCFANPROC proc);
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID (and a null paint callback), else 0.
int SetRTCBKPicture(HWND hDlg, int id, const char* path);
int SetRTCBKColor(HWND hDlg, int id, gal_pixel colour);
int SetRTCFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetRTCPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int GetRtcHeatCoolState(const ZEL_RTC* r);  // the heating/cooling indication
// Compares two temperatures to a tenth of a degree (each cut toward zero): -1, 0 or 1.
int CompareRtcTemp(float a, float b);

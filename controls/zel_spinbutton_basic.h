// controls/zel_spinbutton_basic.h — the spin box ("zelspinbutton"): a value area between (or
// above) two square buttons; button 0 steps down, button 1 up, a tap on release, a held button
// repeating. Kinds: a number, a text the owner chooses from the number, a fraction, and three
// date and time kinds edited field by field. The spin box notifies nothing: the owner hears of
// steps through the button-up callback and reads the value or the date and time itself.
#pragma once
#include <cstdint>

#include "osa_Time.h"
#include "zel_control.h"

constexpr int MSG_SPB_SETRANGE = 3248;  // wParam min, lParam max; min above max: empty, both buttons blocked
constexpr int MSG_SPB_SETSTEP = 3249;   // wParam step; a negative one counts as its size
constexpr int MSG_SPB_SETPOS = 3250;    // wParam value; no callback
constexpr int MSG_SPB_SETTEXT = 3251;   // lParam text of kind 4, copied; shown at the next step
constexpr int MSG_SPB_SETBKCOLOR = 3252;       // lParam colour
constexpr int MSG_SPB_SETDATAFORMAT = 3253;    // lParam date order 0..2; others refused
constexpr int MSG_SPB_SETPAINTPROC = 3254;     // lParam paint callback
constexpr int MSG_SPB_SETBUTTONUPPROC = 3255;  // lParam step callback
constexpr int MSG_SPB_GETPOS = 3256;           // returns the value
constexpr int MSG_SPB_GETTIME = 3257;          // returns the address of the control's date and time
constexpr int MSG_SPB_SETTIME = 3258;          // lParam DATE_TIME_S*: its six fields, weekday not
constexpr int MSG_SPB_CLICKBTN = 3259;         // wParam button 0 or 1: one step as a tap
constexpr int MSG_SPB_SETLOOP = 3260;          // wParam: 0 wraps at the ends, else stops there
constexpr int MSG_SPB_SETFONT = 3261;          // wParam small, lParam big size; below 1 keeps the font

constexpr int TIMER_SPINBUTTON_DOWN = 20055;    // 1 s after a press: start repeating
constexpr int TIMER_SPINBUTTON_REPEAT = 20056;  // every 200 ms while held

constexpr int SPB_KIND_DIGIT = 0;
constexpr int SPB_KIND_TIMESEC = 1;
constexpr int SPB_KIND_DATE = 2;
constexpr int SPB_KIND_TIME = 3;
constexpr int SPB_KIND_TEXT = 4;
constexpr int SPB_KIND_FRACTION = 5;

constexpr int SPB_STATE_BETWEEN = 0;
constexpr int SPB_STATE_ATMIN = 1;  // button 0 blocked
constexpr int SPB_STATE_ATMAX = 2;  // button 1 blocked
constexpr int SPB_STATE_FLAT = 3;   // both blocked

constexpr int ZEL_SPB_FIELDS = 3;

struct ZEL_SPINBUTTON;
using ZEL_SPINBUTTONPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_SPINBUTTON* data);
using ZEL_SPINBUTTONUPPROC = void (*)(HWND hwnd, ZEL_SPINBUTTON* data, int button);

// The creation record, filled by name; the spin box corrects it in place.
struct ZEL_SPINBUTTONINI {
    int layout = 0;      // 0: small font, buttons at both ends; else big font, buttons below
    int kind = 0;        // SPB_KIND_*; negative: 0
    int min = 0;         // kind 2: 0 or less gives 2010; others: negative gives 0
    int max = 0;         // kind 2: 0 or less gives 2038; others: negative gives 100; min above max: 0..100
    int pos = 0;         // held to min..max
    int step = 0;        // below 1 or beyond max - min: 1
    int stopAtEnds = 0;  // 0: wraps from an end; else stops there
    const char* text = nullptr;  // kind 4, copied when not empty
    DATE_TIME_S datetime = {};   // kinds 1 to 3
    ZEL_PRESSPROC pressproc = nullptr;
    ZEL_SPINBUTTONUPPROC buttonupproc = nullptr;
};

// The per-window record, handed to the callbacks.
struct ZEL_SPINBUTTON {
    int kind, min, max, pos, step;
    int state;    // SPB_STATE_*
    int pressed;  // 0 none, 1 button 0 held, 2 button 1 held
    int disabled;
    int stopAtEnds;
    char* text;
    DATE_TIME_S datetime;
    int field;   // the selected date or time field
    int format;  // the date order 0..2
    RECT client, valueRect;
    RECT buttonRect[2], imageRect[2];
    RECT fieldRect[ZEL_SPB_FIELDS];
    int width, height;
    std::uint64_t lastTouch;
    int layout;
    int smallSize, bigSize;
    PLOGFONT smallFont, bigFont;
    BITMAP* bgbmp;
    BITMAP* btnbmp[2];
    gal_pixel bgcolor, bgcolorhighlight, linecolor, textlinecolor, textcolor;
    BITMAP* bgbmpdis;
    BITMAP* btnbmpdis[2];
    gal_pixel bgcolordis, bgcolorhighlightdis, linecolordis, textlinecolordis, textcolordis;
    ZEL_SPINBUTTONPAINTPROC paintproc;
    ZEL_PRESSPROC pressproc;
    ZEL_SPINBUTTONUPPROC buttonupproc;
};

// The skin of all spin boxes (section SPINBUTTON).
struct ZEL_SPINBUTTONDEFAULT {
    int smallSize, bigSize;
    PLOGFONT smallFont, bigFont;
    ZEL_SKINPICTURE bg, leftDIR, rightDIR, left, right;
    gal_pixel bgcolor, bgcolorhighlight, linecolor, textlinecolor, textcolor;
    ZEL_SKINPICTURE bgdis, leftDIRdis, rightDIRdis, leftdis, rightdis;
    gal_pixel bgcolordis, bgcolorhighlightdis, linecolordis, textlinecolordis, textcolordis;
};
extern ZEL_SPINBUTTONDEFAULT spbDefault;

BOOL RegisterZELSpinButtonControl();
BOOL UnregisterZELSpinButtonControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELSpinButtonWindow(HWND parent, int id, const RECT* rc, ZEL_SPINBUTTONINI* pAddData);
LRESULT ZELSpinButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_SpinButton_UIInit(int style);
void ZEL_SpinButton_UIDeInit();

// Days of the month; January 2038 has one (the clock's end).
int GetDaysOfMonth(int year, int month);

// Setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0 (sent when the item exists).
int GetSPBPos(HWND hDlg, int id);            // -1 for a bad handle or a missing item
DATE_TIME_S* GetSPBTime(HWND hDlg, int id);  // null for a bad handle or a missing item
int SetSPBTime(HWND hDlg, int id, const DATE_TIME_S* time);
int SetSPBBKColor(HWND hDlg, int id, gal_pixel color);
int SetSPBFont(HWND hDlg, int id, int small, int big);
int SetSPBRange(HWND hDlg, int id, int min, int max);
int SetSPBStep(HWND hDlg, int id, int step);
int SetSPBPos(HWND hDlg, int id, int pos);
int SetSPBDataFormat(HWND hDlg, int id, int format);
int SetSPBText(HWND hDlg, int id, const char* text);
int SetSPBPaintProc(HWND hDlg, int id, ZEL_SPINBUTTONPAINTPROC proc);  // also 1 for a null callback
int SetSPBButtonUpProc(HWND hDlg, int id, ZEL_SPINBUTTONUPPROC proc);  // also 1 for a null callback
int SetSPBClickBtn(HWND hDlg, int id, int index);                      // posted
int SetSPBLoop(HWND hDlg, int id, int flag);

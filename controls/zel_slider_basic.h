// controls/zel_slider_basic.h — the slider ("zelslider"): a bar, an optional filled part growing
// from the left end and a draggable handle, holding an integer value in a range. Values set by
// touch reach the owner through the value callback only; the slider notifies nothing.
#pragma once
#include <cstdint>

#include "zel_control.h"

constexpr int MSG_SLD_SETRANGE = 3678;      // wParam min, lParam max (not checked against each other)
constexpr int MSG_SLD_SETSTEP = 3679;       // wParam step
constexpr int MSG_SLD_SETVALUE = 3680;      // wParam value; no value callback
constexpr int MSG_SLD_SETTEXT = 3681;       // lParam text, copied; empty: none
constexpr int MSG_SLD_SETBKCOLOR = 3682;    // lParam colour
constexpr int MSG_SLD_SETPAINTPROC = 3684;  // lParam paint callback
constexpr int MSG_SLD_SETVALUEPROC = 3685;  // lParam value callback
constexpr int MSG_SLD_GETVALUE = 3686;      // returns the value
constexpr int MSG_SLD_STOP = 3689;          // applies the touched value and stops following the finger
constexpr int MSG_SLD_SETFONT = 3691;       // wParam small, lParam big size; below 1 keeps the font
constexpr int MSG_SLD_SETBKPICTURE = 3692;  // lParam file: a private bar background
constexpr int MSG_SLD_SETFGPICTURE = 3694;  // lParam file: a private filled part
constexpr int MSG_SLD_SETBITMAP = 3695;     // wParam bar, lParam filled part: borrowed bitmaps

constexpr int TIMER_SLIDER_DELAY = 20074;   // 200 ms after a press: start following the finger
constexpr int TIMER_SLIDER_REPEAT = 20075;  // every 100 ms while held
constexpr std::uint64_t ZEL_SLIDER_DEBOUNCE_MS = 120;

constexpr int SLD_STATE_BETWEEN = 0;
constexpr int SLD_STATE_ATMIN = 1;
constexpr int SLD_STATE_ATMAX = 2;
constexpr int SLD_STATE_FLAT = 3;  // value = min = max: presses are ignored

constexpr int ZEL_SLIDER_HANDLE_W = 43;
constexpr int ZEL_SLIDER_HANDLE_H = 45;
constexpr int ZEL_SLIDER_MARGIN = 21;  // the bar's ends: touches there give min or max

struct ZEL_SLIDER;
using ZEL_SLIDERPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_SLIDER* data);
using ZEL_SLIDERVALUEPROC = void (*)(HWND hwnd, ZEL_SLIDER* data, int zero);

// The creation record, filled by name; the slider corrects it in place.
struct ZEL_SLIDERINI {
    int layout = 0;              // kept, no effect
    int kind = 0;                // 0: the value is classified at creation; negative: 0
    int min = 0;                 // negative: 0
    int max = 0;                 // negative: 100; min above max gives 0..100
    int pos = 0;                 // held to min..max
    int step = 0;                // below 1 or beyond max - min: 1 (kept only)
    const char* text = nullptr;  // copied when not empty
    std::uint16_t reserved16[6] = {};
    std::uint32_t reserved32 = 0;
    ZEL_PRESSPROC pressproc = nullptr;        // every accepted press
    ZEL_SLIDERVALUEPROC valueproc = nullptr;  // callers install it with SetSLDValueProc
};

// The per-window record, handed to the callbacks.
struct ZEL_SLIDER {
    int kind, min, max;
    int value;  // the current value; value callbacks read it here
    int step;
    int state;    // SLD_STATE_*, computed at creation, SETRANGE and SETVALUE only
    int pending;  // the value the last touch points at
    char* text;   // own copy or null
    RECT client, bar, handle;
    int width, height;
    std::uint64_t lastPress;  // the layer's clock at the last press (taken or not) or release
    int layout;
    int smallSize, bigSize;
    PLOGFONT smallFont, bigFont;
    ZEL_BMPSLOT bg, fg;  // a file name: the slider loaded the bitmap and owns it
    BITMAP* handlebmp;
    gal_pixel bkcolor, bkcolorhighlight, linecolor, textlinecolor, textcolor;
    gal_pixel bkcolordis, bkcolorhighlightdis, linecolordis, textlinecolordis, textcolordis;
    ZEL_SLIDERPAINTPROC paintproc;
    ZEL_PRESSPROC pressproc;
    ZEL_SLIDERVALUEPROC valueproc;
};

// The skin of all sliders (section SLIDER, prefix slider_); the bar background and the handle are
// fixed pictures, the arrows are loaded for custom paint procedures.
struct ZEL_SLIDERDEFAULT {
    int smallSize, bigSize;
    PLOGFONT smallFont, bigFont;
    ZEL_SKINPICTURE bgbmp, handlebmp;
    ZEL_SKINPICTURE leftDIR, rightDIR, left, right;
    ZEL_SKINPICTURE bgdis, leftDIRdis, rightDIRdis, leftdis, rightdis;
    gal_pixel bgcolor, bgcolorhighlight, linecolor, textlinecolor, textcolor;
    gal_pixel bgcolordis, bgcolorhighlightdis, linecolordis, textlinecolordis, textcolordis;
};
extern ZEL_SLIDERDEFAULT sliderDefault;

BOOL RegisterZELSliderControl();
BOOL UnregisterZELSliderControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELSliderWindow(HWND parent, int id, const RECT* rc, ZEL_SLIDERINI* ini);
LRESULT ZELSliderProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Slider_UIInit(int style);
void ZEL_Slider_UIDeInit();

// Setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0 (sent when the item exists).
int GetSLDValue(HWND hDlg, int id);  // -1 for a bad handle or a missing item
int SetSLDBKColor(HWND hDlg, int id, gal_pixel color);
int SetSLDBitmap(HWND hDlg, int id, BITMAP* bar, BITMAP* fill);
int SetSLDBKPicture(HWND hDlg, int id, const char* path);
int SetSLDFGPicture(HWND hDlg, int id, const char* path);
int SetSLDFont(HWND hDlg, int id, int small, int big);
int SetSLDRange(HWND hDlg, int id, int min, int max);
int SetSLDStep(HWND hDlg, int id, int step);
int SetSLDValue(HWND hDlg, int id, int value);
int SetSLDText(HWND hDlg, int id, const char* text);
int SetSLDPaintProc(HWND hDlg, int id, ZEL_SLIDERPAINTPROC proc);  // also 1 for a null callback
int SetSLDValueProc(HWND hDlg, int id, ZEL_SLIDERVALUEPROC proc);  // also 1 for a null callback
int StopSLDMove(HWND hDlg, int id, int ignored);                   // posted

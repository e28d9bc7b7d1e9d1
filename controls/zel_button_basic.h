// controls/zel_button_basic.h — the push button ("zelbutton"): a skinned rectangle with an
// optional icon and a caption that reports a click, and optionally a long press, to its parent.
#pragma once
#include "zel_control.h"

constexpr int TIMER_BUTTON_PUSH = 20052;  // the long-press timer of each button window

// The creation record, filled by name; the caller may reuse it once the create function returns.
struct ZEL_BUTTONINI {
    int textid = 0;                     // kept for GetBTTextID; the caption is given below
    const char* caption = nullptr;      // the window caption
    DWORD style = 0;                    // WS_CHILD | WS_VISIBLE, with WS_DISABLED to start disabled
    int textformat = 0;                 // DT_* flags for a caption that fits (37: centred on one line)
    const char* bgbmpfile = nullptr;    // a private normal background; null: the skin's
    const char* fgbmpfile = nullptr;    // a private icon; null: the skin's
    ZEL_PRESSPROC pressproc = nullptr;  // called on every accepted press; null: none
};

struct ZEL_BUTTONUI {
    ZEL_BMPSLOT bgbmp, fgbmp;
    gal_pixel bgcolor, bgcolorhighlight, linecolor, textcolor;
    ZEL_BMPSLOT bgbmpdis, fgbmpdis;
    gal_pixel bgcolordis, linecolordis, textcolordis;
};

struct ZEL_BUTTON;
using ZEL_BUTTONPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_BUTTON* data);

// The per-window record.
struct ZEL_BUTTON {
    int textid;
    ZEL_PUSH push;  // drawing state, long press, touch time, press callback
    int topline;    // 1: a line along the top edge in the normal and disabled states
    int textformat;
    ZEL_BUTTONUI ui;
    RECT rc;  // client rectangle at creation
    ZEL_BUTTONPAINTPROC paintproc;
};

// The skin of all buttons (section BUTTON, prefix bt_).
struct ZEL_BUTTONDEFAULT {
    ZEL_SKINPICTURE bgbmp, fgbmp, bgbmpdis, fgbmpdis;
    gal_pixel bgcolor, bgcolorhighlight, linecolor, textcolor, bgcolordis, linecolordis, textcolordis;
};
extern ZEL_BUTTONDEFAULT buttonDefault;

BOOL RegisterZELButtonControl();
BOOL UnregisterZELButtonControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_BUTTONINI* pAddData);
// A button of the family's dialogs: the skin's pictures, the caption centred on one line.
HWND CreateZELDialogButton(HWND dlg, int id, const RECT& rc, const char* caption, ZEL_PRESSPROC pressproc);
LRESULT ZELButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Button_UIInit(int style);
void ZEL_Button_UIDeInit();

// Setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0 (the message sent when the item exists).
int GetBTTextID(HWND hDlg, int id);  // 0 for a bad handle, a missing item or one without record
int SetBTTextColor(HWND hDlg, int id, gal_pixel colour);
int SetBTBKColor(HWND hDlg, int id, gal_pixel colour);
int SetBTBitmap(HWND hDlg, int id, BITMAP* bk, BITMAP* fg);  // lent for the button's life
int SetBTBitmapDisable(HWND hDlg, int id, BITMAP* bk, BITMAP* fg);
int SetBTBKPicture(HWND hDlg, int id, const char* file);          // the top line on
int SetBTBKPictureBlank(HWND hDlg, int id, const char* ignored);  // the blank picture, no top line
int SetBTFGPicture(HWND hDlg, int id, const char* file);
int SetBTBKPictureDisable(HWND hDlg, int id, const char* file);
int SetBTFGPictureDisable(HWND hDlg, int id, const char* file);
int SetBTFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetBTPaintProc(HWND hDlg, int id, ZEL_BUTTONPAINTPROC proc);  // also 1 for a null callback
int SetBTLongPress(HWND hDlg, int id, int on);
int SetBTLongPressTime(HWND hDlg, int id, int seconds);  // whole seconds; 0 gives 1 s

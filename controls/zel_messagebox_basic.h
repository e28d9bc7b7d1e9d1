// controls/zel_messagebox_basic.h — the message box, the toolkit's modal notice dialog: a title
// strip, a caption, an icon by kind and a message, with no button, one, a pair, a progress bar
// or a bar and a button; it may close after a time or a visible countdown and returns how it
// ended. It enters the window list as a pop window and holds the pointer while open.
#pragma once
#include "zel_messagebox.h"

constexpr int TIMER_MSGBOX_AUTOCLOSE = 20031;
constexpr int TIMER_MSGBOX_COUNTDOWN = 20032;
constexpr int ZEL_MSGBOX_KINDS = 13;
constexpr int ZEL_MSGBOX_COUNTDOWN = 3;  // `autoclose` of a visible countdown

// The skin of all boxes (section MESSAGEBOX, prefix msb_).
struct ZEL_MESSAGEBOXDEFAULT {
    int smallSize, bigSize;
    PLOGFONT smallfont, bigfont;
    ZEL_SKINPICTURE bgbmp;
    ZEL_SKINPICTURE iconbmp[ZEL_MSGBOX_KINDS];
    gal_pixel bgcolor_alarm, bgcolor;
    gal_pixel titlecolor_alarm, titlecolor_error, titlecolor_confirm, titlecolor;
    gal_pixel linecolor, textcolor;
    int titlehigh, captionhigh, iconX, iconY, contentX, contentY, contentW, contentH, buttonW, buttonH;
};
extern ZEL_MESSAGEBOXDEFAULT msbDefault;

// Runs a box over the parent until it ends: 1 OK (or the time-out of set 2), 0 CANCEL (or the
// time-out of sets 3 to 6, or a close from outside with 0), 2 the time-out of sets 1, 7, 8 and
// 9 or the end of a countdown, else the code of a MSG_CLOSE sent to it. 0 at once for a parent
// of 0 or HWND_INVALID or a null record.
int ZELMessageBox(HWND hParentWnd, ZEL_MESSAGEBOXINI* pAddData);
LRESULT ZELMessageBoxProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_MessageBox_UIInit(int style);
void ZEL_MessageBox_UIDeInit();
void InitZELMessageBox(HWND hDlg, ZEL_MESSAGEBOX* box, const ZEL_MESSAGEBOXINI* ini);
// Frees the two text copies; the record itself goes with its window.
void DeInitZELMessageBox(ZEL_MESSAGEBOX* box);

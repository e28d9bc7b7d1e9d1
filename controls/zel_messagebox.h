// controls/zel_messagebox.h — the records of the message box, the toolkit's modal notice dialog.
// The shell's pop-up functions fill the creation record by name; the shell's play and stop
// callbacks read `kind` and write `playresult` and `playprio` in the box's per-window record.
#pragma once
#include "zel_control.h"

constexpr int IDC_DIALOGWIN_BUTTON_OK = 11101;
constexpr int IDC_DIALOGWIN_BUTTON_CANCEL = 11102;
constexpr int IDC_DIALOGWIN_PROGRESS = 11103;

struct ZEL_MESSAGEBOXINI {
    int winid = 0;                // the box's id in the window list (a pop window)
    const char* title = nullptr;  // required, not empty; copied
    const char* text = nullptr;   // may be null for kinds 0 to 7, 11 and 12; copied
    int kind = 0;                 // 0..12: icon, title-strip colour, body colour, text placement
    int buttons = 0;              // button set 0..9: the children and the result of a time-out
    int autoclose = 0;            // 0 never; 3 a visible countdown of `seconds`; other: once after `seconds`
    const char* btntext1 = nullptr;       // the single button, or the left one of a pair
    const char* btntext2 = nullptr;       // the right button of a pair
    int seconds = 0;                      // for `autoclose` and for the progress bar of set 7
    RECT rect = {};                       // the box on the screen before cascading
    ZEL_PRESSPROC pressproc = nullptr;    // handed to the buttons and the bar
    int (*playproc)(HWND box) = nullptr;  // called once when the box is set up; null: none
    int (*stopproc)(HWND box) = nullptr;  // called when the box is destroyed, if playproc gave 0 or more
};

// The per-window record of an open box, its window's additional data.
struct ZEL_MESSAGEBOX {
    int winid;
    char* title;  // own copies; text is null for a null or empty text
    char* text;
    int kind;
    int buttons;
    int autoclose;
    int seconds;  // counted down in countdown mode
    const char* btntext1;
    const char* btntext2;
    RECT rc;  // client rectangle
    RECT iconrc, contentrc, countdownrc;
    int width, height;
    int playresult;  // what playproc gave, -1 until then; the play callback may write it
    int playprio;    // 0 at creation; free for the play callback
    PLOGFONT smallfont, bigfont;
    BITMAP* bgbmp;
    BITMAP* iconbmp;
    gal_pixel bgcolor_alarm, bgcolor;
    gal_pixel titlecolor_alarm, titlecolor_error, titlecolor_confirm, titlecolor;
    gal_pixel linecolor, textcolor;
    int titlehigh, captionhigh, iconX, iconY, contentX, contentY, contentW, contentH, buttonW, buttonH;
    ZEL_PRESSPROC pressproc;
    int (*playproc)(HWND box);
    int (*stopproc)(HWND box);
};

// controls/zel_progressbar_basic.h — the progress bar ("zelprogress"): a track between two end
// caps filled in proportion to a position, with an optional caption band and time labels. In time
// mode it runs by itself on an OSA timer (100 ms ticks) and tells its parent ZELPBN_FINISHED at
// the end; in busy mode a 60-pixel block sweeps along the track.
#pragma once
#include "zel_control.h"

constexpr int MSG_PB_SETRANGE = 3188;    // wParam min, lParam max; time mode: multiples of 100
constexpr int MSG_PB_SETSTEP = 3189;     // wParam step
constexpr int MSG_PB_SETPOS = 3190;      // wParam position
constexpr int MSG_PB_STEPIT = 3191;      // one step; past the maximum it starts again from min + step
constexpr int MSG_PB_AUTOSCROLL = 3192;  // busy mode on or off
constexpr int MSG_PB_PLAY = 3193;        // time mode: run from min
constexpr int MSG_PB_PAUSE = 3194;       // time mode: pause, or resume when paused
constexpr int MSG_PB_STOP = 3195;        // time mode: stop at min; ticks already queued are dropped
constexpr int MSG_PB_SETTEXT = 3196;     // lParam caption text; null or empty: none
constexpr int MSG_PB_SETBKCOLOR = 3197;  // lParam background colour

constexpr int PROGRESS_STATUS_STOP = 0;
constexpr int PROGRESS_STATUS_START = 1;
constexpr int PROGRESS_STATUS_PAUSE = 2;
constexpr unsigned ZEL_PB_TICK_MS = 100;

// The creation record, filled by name. Bad values are repaired and written back into it.
struct ZEL_PROGRESSBARINI {
    int kind = 0;                       // 0 bar; 1 caption band and elapsed time; 2 also min and max labels
    int unit = 0;                       // 0 time mode (milliseconds, 100 a tick); other: plain mode
    int min = 0;                        // below 0: 0
    int max = 0;                        // below 1: 100; min not below max: 0 and 100
    int pos = 0;                        // outside min..max: min
    int step = 0;                       // below 1 or not below max - min: 1
    int textid = 0;                     // caption by text id; 0: the text below
    const char* text = nullptr;         // copied
    ZEL_PRESSPROC pressproc = nullptr;  // kept, never called
};

// The pictures and colours of one look (enabled or disabled).
struct ZEL_PROGRESSLOOK {
    BITMAP *bgbmp, *leftbmp, *rightbmp, *middlebmp, *emptybmp, *fullbmp;
    gal_pixel bgcolor, emptycolor, fullcolor, textcolor;
};

// The per-window record (pbdata).
struct ZEL_PROGRESSBAR {
    int kind, unit, min, max, pos, step;
    int status;  // PROGRESS_STATUS_*
    int disabled;
    int autoscroll;  // busy mode
    int textid;
    char* text;  // own copy; null for none
    RECT rc, textband, barband;
    int width, height;
    int trackwidth, margin;
    int capwidth, capheight, trackheight;
    int hTimerHandle;  // the OSA timer, -1 for none
    ZEL_PROGRESSLOOK look, lookdis;
    ZEL_PRESSPROC pressproc;
};

// The skin of all progress bars (section PROGRESSBAR, prefix pb_).
struct ZEL_PROGRESSSKIN {
    ZEL_SKINPICTURE bgbmp, leftbmp, rightbmp, middlebmp, emptybmp, fullbmp;
    gal_pixel bgcolor, emptycolor, fullcolor, textcolor;
};
struct ZEL_PROGRESSBARDEFAULT {
    ZEL_PROGRESSSKIN normal, disabled;
};
extern ZEL_PROGRESSBARDEFAULT pbDefault;

BOOL RegisterZELProgressBarControl();
BOOL UnregisterZELProgressBarControl();
// HWND_INVALID for a parent of 0 or HWND_INVALID, or a null rectangle or record.
HWND CreateZELProgressBarWindow(HWND parent, int id, const RECT* rc, ZEL_PROGRESSBARINI* pAddData);
LRESULT ZELProgressBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_ProgressBar_UIInit(int style);
void ZEL_ProgressBar_UIDeInit();

// Setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetPBRange(HWND hDlg, int id, int min, int max);  // a negative min: 0; max not above min: 100
int SetPBStep(HWND hDlg, int id, int step);
int SetPBPos(HWND hDlg, int id, int pos);
int SetPBStepIt(HWND hDlg, int id);
int SetPBStatus(HWND hDlg, int id, int message);  // MSG_PB_PLAY, MSG_PB_PAUSE or MSG_PB_STOP; others not sent
int SetPBAutoScroll(HWND hDlg, int id, int value);
int SetPBText(HWND hDlg, int id, const char* text);
int SetPBBKColor(HWND hDlg, int id, gal_pixel colour);

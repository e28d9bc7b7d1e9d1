// controls/zel_messagebox.h — the message box's creation record.
#pragma once
#include "minigui.h"

struct ZEL_MESSAGEBOXINI {
    int winid;
    const char* title;
    const char* text;
    int kind;     // icon and sound: 0 alarm, 1 error, 2 warning, 3 confirm ... 12
    int buttons;  // button set 0..9
    int timermode;
    const char* caption1;
    const char* caption2;
    int seconds;
    RECT rect;
    void (*pressproc)();
    int (*playproc)(HWND box);
    void (*stopproc)(HWND box);
    int playresult;  // the sound's channel, -1 when none plays
    int playprio;    // the sound's priority
};

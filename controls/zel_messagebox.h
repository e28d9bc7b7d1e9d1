// controls/zel_messagebox.h — the message box's records, in their least form until the widget
// toolkit's message box is built: the creation record pop-ups fill, and the per-window record
// whose `kind`, `playresult` and `playprio` the shell's play and stop callbacks use.
#pragma once
#include "minigui.h"

using ZEL_PRESSPROC = void (*)();  // called on every accepted press

struct ZEL_MESSAGEBOXINI {
    int winid = 0;
    const char* title = nullptr;
    const char* text = nullptr;
    int kind = 0;     // 0..12
    int buttons = 0;  // button set 0..9
    int autoclose = 0;
    const char* btntext1 = nullptr;
    const char* btntext2 = nullptr;
    int seconds = 0;
    RECT rect = {};
    ZEL_PRESSPROC pressproc = nullptr;
    int (*playproc)(HWND box) = nullptr;
    int (*stopproc)(HWND box) = nullptr;
};

// The per-window record of an open box, its window's additional data.
struct ZEL_MESSAGEBOX {
    int winid;
    int kind;
    int playresult;  // the play callback's sound channel, -1 when none plays
    int playprio;    // that sound's priority
};

// src/settings/doorpwd_setting.h — the SET DOOR OPEN PASSWORD page (window 138): the code that
// opens the door at the outdoor stations, and its switch, stored and sent on the bus. Only a
// master station changes it. GUI thread only.
#pragma once
#include "minigui.h"

enum : int {
    IDC_DOORPWD_BACK = 10760,
    IDC_DOORPWD_OK = 10761,
    IDC_DOORPWD_SWITCH = 10762,
    IDC_DOORPWD_HINT = 10763,
    IDC_DOORPWD_EDIT = 10764,
    IDC_DOORPWD_KEYPAD = 10765,
};

// Runs the page modally over `host`; returns when it closes. The other two arguments are not used.
int DoorPwdSetting(HWND host, int wparam, int pos);
// 1 when `code` can go out as a door-open code: 3 to 8 decimal digits.
int DoorPwdIsValid(const char* code);

// src/settings/leavehome_setting.h — the LEAVE HOME MANAGEMENT page (window 137): door calls
// forwarded to another indoor station or the guard unit, or a message left after the absence
// message; never both. Only a master station changes it. GUI thread only.
#pragma once
#include "minigui.h"

enum : int {
    IDC_LEAVEHOME_DELAY_LABEL = 10748,
    IDC_LEAVEHOME_DELAY = 10749,
    IDC_LEAVEHOME_BACK = 10750,
    IDC_LEAVEHOME_OK = 10751,
    IDC_LEAVEHOME_FORWARD = 10752,
    IDC_LEAVEHOME_MESSAGES = 10753,
    IDC_LEAVEHOME_TARGET_LABEL = 10754,
    IDC_LEAVEHOME_TARGET = 10755,
    IDC_LEAVEHOME_ADDRESS_LABEL = 10756,
    IDC_LEAVEHOME_ADDRESS = 10757,
    IDC_LEAVEHOME_KEYPAD = 10758,
};
constexpr int LEAVEHOME_GUARD_UNIT = 1;  // the target type of the guard unit

// Runs the page modally over `host`; returns when it closes. The other two arguments are not used.
void LeaveHomeSetting(HWND host, int wparam, int pos);

// src/settings/setup_setting.h — the SETUP page (window 140): the installer's switches. Keltix:
// door status check and, without a hardware indoor number, the station's address; Vallorn: the
// number of outdoor stations and the dedicated outdoor station's unlock outputs, written at each
// spin-button release. Both: automatic snapshots, home automation, key illumination. GUI thread.
#pragma once
#include "minigui.h"
#include "zel_spinbutton_basic.h"

enum : int {
    IDC_SETUP_OUTDOORS_LABEL = 9280,
    IDC_SETUP_OUTDOORS = 9281,
    IDC_SETUP_BACK = 10775,
    IDC_SETUP_OK = 10776,
    IDC_SETUP_AUTOSNAP = 10777,
    IDC_SETUP_DOORCHECK = 10778,
    IDC_SETUP_KEYPAD = 10779,
    IDC_SETUP_ADDRESS_LABEL = 10780,
    IDC_SETUP_ADDRESS = 10781,
    IDC_SETUP_DEDICATED = 10782,
    IDC_SETUP_OUTPUTS = 10783,
    IDC_SETUP_HOMEAUTOMATION = 10784,
    IDC_SETUP_KEYLIGHT = 10785,
};
// The desktop's word to the open page that the bus interface reported the station's address;
// lParam 1 when the number is now set in software, 0 when by hardware.
constexpr int SETUP_CMD_LOCAL_ADDRESS = 17;

// Runs the page modally over `host`; returns when it closes. The other two arguments are not used.
void SetupSetting(HWND host, int wparam, int pos);
// Release callbacks of the Vallorn spin boxes: the number of outdoor stations and of the
// dedicated outdoor station's unlock outputs, stored at once.
void DoChangeOSNum(HWND spin, ZEL_SPINBUTTON* state, int button);
void DoChangeOSUnlockNum(HWND spin, ZEL_SPINBUTTON* state, int button);

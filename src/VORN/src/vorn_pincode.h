// src/VORN/src/vorn_pincode.h — the arming PIN dialog: a keypad for the six digits of the
// security panel's PIN; OK records the request in the security dictionary and sends the
// encrypted arm or disarm command through the arming tile's command callback.
#pragma once
#include "zel_arm_basic.h"

constexpr int IDC_NPIN_DELETE = 11251;
constexpr int IDC_NPIN_CANCEL = 11265;
constexpr int IDC_NPIN_OK = 11266;
constexpr int IDC_NPIN_EDIT = 11267;

// Runs the arming PIN dialog for the tile's record and the requested mode (1, 2, 4 or 8), then
// repaints the host. 0 at once when the dialog is open already; else the dialog's end code (0).
// As it ends, a tile with a list of modes shows its mode in force again.
int NPinCodeDialog(HWND host, ZEL_ARM* tile, int mode);

// src/VORN/src/vorn_vrx_dialog.h — the split-unit dialog (window 253): the unit's modes (as many
// as it offers), swing, on/off, the set point in steps of one degree (a held key repeats every
// second) and the fan level, sent straight to the link. What it shows follows only the unit's
// answers, which reach it through the tile.
#pragma once
#include "zel_vrx_basic.h"

constexpr int IDC_VRX_TITLE = 11270, IDC_VRX_OK = 11271, IDC_VRX_MODE1 = 11272, IDC_VRX_SWING = 11277,
              IDC_VRX_ONOFF = 11278, IDC_VRX_SPMINUS = 11279, IDC_VRX_SPPLUS = 11280,
              IDC_VRX_FANMINUS = 11281, IDC_VRX_FANPLUS = 11282;
constexpr int TIMER_VRX_SETPOINT = 20092;
constexpr RECT VORN_VRX_DIALOGRECT = {170, 115, 629, 365};

LRESULT VRXControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
// The dialog for the tile, modal; 0 at once while one is open.
int VRXControlDialog(HWND hTile, ZEL_VRX* vrx, const char* caption);
// The shown temperature: whole degrees Fahrenheit rounded half away from zero, or Celsius.
void VRXTemperatureText(char (&out)[16], float celsius, bool fahrenheit);

// src/settings/settings.h — the settings pages, as the start-up sees them.
#pragma once
#include "minigui.h"

void LoadLanguageSettingBmp();  // the language icon
void UnloadLanguageSettingBmp();

// 1 while the touch calibration page runs; it takes the raw points (MSG_TSCAL_RAWPOINT).
int IsTouchCalibrating();
// Opens the touch calibration page unless it is open.
void TouchCalibration(HWND host);
// The stored calibration of "./ts_param" (section "param", x0 y0 ... x4 y4) into ten ints:
// 0 when every value is 1..4095, else -1 (the output is then not to be used).
int ReadTouchCalibrationParam(int* values);
// The language page at the first start; returns when the user leaves it.
void LanguageSetting(HWND host, int type, int pos);
// PIN types of the hidden menus' dialog (ePinType): the menu an accepted code opens.
constexpr int eTestMode = 114;      // the test mode, window 193
constexpr int eEngineerMode = 115;  // the engineer page, window 196
// The PIN dialog of the hidden menus over host; blocks until it ends. -1 at once while it is
// open, else its end code: 0 Cancel, eTestMode or eEngineerMode (that menu then requested).
int PinCodeEntry(HWND host, int pinType, int unused);
// 1 in fair mode: the display page then offers "never" one place past the time lists.
int GetFairMode();
void SetFairMode(int on);  // non-zero switches fair mode on
// The factory reset of the settings, lists and records; 1 on success, 0 when the settings
// could not be reset.
int ResetFactoryDefault();
// Switches the ringer mute off at once (a row of the mute menu); 0.
int DoUnmute(HWND host, int wparam, int pos);
// Opens the page of the settings menu's row `row` over `hWnd`; returns when it has closed. A
// negative row, or one whose page does not exist yet, does nothing.
void SettingOnSelectApp(HWND hWnd, short row);
HWND GetSettingsWnd();  // the open settings menu, HWND_INVALID when closed

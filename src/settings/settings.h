// src/settings/settings.h — the settings pages, as the start-up sees them.
#pragma once
#include "minigui.h"
#include "touchcalibration.h"

void LoadLanguageSettingBmp();  // the language icon
void UnloadLanguageSettingBmp();

// The language page at the first start; returns when the user leaves it.
void LanguageSetting(HWND host, int type, int pos);
// PIN types of the hidden menus' dialog (ePinType): the menu an accepted code opens.
constexpr int eTestMode = 114;      // the test mode, window 193
constexpr int eEngineerMode = 115;  // the engineer page, window 196
// The PIN dialog of the hidden menus over host; blocks until it ends. -1 at once while it is
// open, else its end code: 0 Cancel, eTestMode or eEngineerMode (that menu then requested).
int PinCodeEntry(HWND host, int pinType, int unused);
// 1 in fair mode: the display page then offers "never" one place past the saver's delay lists,
// and the delay settings take that place. In memory only, off at start.
int GetFairMode();
void SetFairMode(int on);
// The factory reset of the settings, lists and records; 1 on success, 0 when the settings
// could not be reset.
int ResetFactoryDefault();
// Switches the ringer mute off at once (a row of the mute menu); 0.
int DoUnmute(HWND host, int wparam, int pos);
// Opens the page of the settings menu's row `row` over `hWnd`; returns when it has closed. A
// negative row, or one whose page does not exist yet, does nothing.
void SettingOnSelectApp(HWND hWnd, short row);
HWND GetSettingsWnd();  // the open settings menu, HWND_INVALID when closed

// src/settings/settings.h — the settings pages, as the start-up sees them.
#pragma once
#include "minigui.h"
#include "systemui_neighbours.h"  // the language page's types, the PIN types
#include "touchcalibration.h"
#include "volume_setting.h"

void LoadLanguageSettingBmp();  // the language icon, at start-up
void UnloadLanguageSettingBmp();
const BITMAP* GetLanguageSettingBmp();  // null while not loaded

// The language page (its types LANGUAGE_*) over host, unless one is open; returns when it closes.
void LanguageSetting(HWND host, int type, int pos);
// The PIN dialog of the hidden menus over host; blocks until it ends. -1 at once while it is
// open, else its end code: 0 Cancel, eTestMode or eEngineerMode (that menu then requested).
int PinCodeEntry(HWND host, int pinType, int unused);
// The factory reset of the settings, lists and records, keeping the engineer switches; 1 on
// success, 0 (and nothing reset) when the settings file could not be deleted.
int ResetFactoryDefault();
// Opens the page of the settings menu's row `row` over `hWnd` (the last row starts the firmware
// update); returns when it has closed. A row outside the menu does nothing.
void SettingOnSelectApp(HWND hWnd, short row);
HWND GetSettingsWnd();  // the open settings menu, HWND_INVALID when closed
// 1 while an update package on the SD card may be installed (the last check found one).
int GetUpdateFirmwareFlag();

// The settings menu and the installer's page, opened by request (RequestNewWindow).
int Settings(HWND hosting, int wparam, int pos);
int EngineerSetting(HWND hosting, int wparam, int pos);

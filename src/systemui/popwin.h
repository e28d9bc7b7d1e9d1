// src/systemui/popwin.h — the shell's pop windows: the rules that keep them in check (at most 12
// open, each new one cascaded right and down from the last), the named pop-ups, the public
// message box of the pages, and the two entries of the alarm and warning pop-up. GUI thread.
//
// The named pop-ups that the desktop opens on request are window functions, declared below.
#pragma once
#include "minigui.h"

constexpr int MAX_POPWINDOWS = 12;
constexpr int MAX_ALERTS_PER_PAIR = 300;  // types 0 and 1 together, and types 2 and 3

// 1 while fewer than MAX_POPWINDOWS pop windows are open, else 0.
int CheckPopwinCount();
// Moves the template of a new pop window right and down by (open pop windows mod 5) x 40
// pixels; 1.
int CalculatePopWinRect(DLGTEMPLATE* pDlgTemplate);
// Makes room for one more pop window: when none is left, the oldest is asked to close
// (MSG_CLOSE 0, without waiting).
void MakeRoomForPopWindow();
// 1 while a pop window other than one of this id is open (a box, or a dialog such as the PIN
// dialog): what the resident has in front of them, which a box that comes unasked must neither
// cover nor take the taps of.
int PopWindowOpenBesides(int winid);

// The pages' question and notice box. kind: the icon (7 registers as window 247, others as
// 246); buttons: the button set; timeout: 0 none, 1 30 s (1 s in the auto test), 2 55 s, 3 a
// 60 s countdown, 4 `seconds`, other 30 s. The box's result: 1 the only or right-hand button,
// 0 the left-hand one; 0 with nothing shown while a public box is open or for a bad host.
int MessageBoxEx(HWND hParentWnd, const char* title, const char* text, int kind, int buttons, int timeout,
                 int seconds);
// "Insufficient memory!" under window 246.
int PopWin_DiskFullErrorBox(HWND hosting, int wparam, int pos);
// Why a list page's change was not kept, under window 246: "Insufficient memory!" while the
// user-data volume is within its margin, else that the list could not be read or saved.
int PopWin_ListNotSavedBox(HWND hosting);
// Asks whether to update, with the caller's text; 1 "Yes", 0 "No" or no answer within 30 s.
int PopWin_Update(HWND hosting, int wparam, int pos, const char* text);

constexpr int MSG_ALERT_UPDATE = 9058;  // to the open dialog: wParam the alert type, lParam the level 1 or 2
constexpr int VORN_ZONE_TEXT_SIZE = 257;  // a zone's name or text as the pop-up reads it

// Makes room in the alert history for one alert of the type: 1 when it may be stored, 0 when
// the pair's higher type fills it and the alert is of the lower one.
int CheckAlertInfoCount(int type);
// An alert from a security zone's status (the zone number's low 8 bits count); a zone the zone
// table does not hold is dropped.
void PopWin_AlertInfo(int unused, int zone, int unused2);
// The same once the zone table has given the zone's alert type, name and text.
void PopWin_ZoneAlert(int type, const char* name, const char* text);
// An alert from the arming tile: alarm kind 1 intrusion, 2 safety, 3 warning, 4 missing key,
// other by the fault bits (0x20000 power, 0x200000 battery); name the tile's caption.
void PopWin_ArmAlert(HWND tile, int alarmKind, int faultBits, const char* name);

// The pop windows opened by request (RequestNewWindow).
int PopWin_CleanScreen(HWND hosting, int wparam, int pos);
int PopWin_SOS(HWND hosting, int wparam, int pos);
int PopWin_SdcardOut(HWND hosting, int wparam, int pos);
int PopWin_SystemBusy(HWND hosting, int wparam, int pos);
int PopWin_Please_Wait(HWND hosting, int wparam, int pos);
int PopWin_PhoneErrorNotice(HWND hosting, int wparam, int pos);
int SnapCopyWindow(HWND hosting, int wparam, int pos);
int PopWin_ResetFactory(HWND hosting, int wparam, int pos);
int PopWin_TimeError(HWND hosting, int wparam, int pos);
int PopWin_Camera_Info(HWND hosting, int wparam, int pos);
int PopWin_Version(HWND hosting, int wparam, int pos);

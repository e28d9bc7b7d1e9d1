// src/systemui/popwin.h — the rules that keep the pop windows in check: at most 12 open at a
// time, and each new one cascaded right and down from the last.
#pragma once
#include "minigui.h"

constexpr int MAX_POPWINDOWS = 12;

// 1 while fewer than MAX_POPWINDOWS pop windows are open, else 0.
int CheckPopwinCount();
// Moves the template of a new pop window right and down by (open pop windows mod 5) x 40
// pixels; 1.
int CalculatePopWinRect(DLGTEMPLATE* pDlgTemplate);
// Makes room for one more pop window: when none is left, the oldest is asked to close
// (MSG_CLOSE 0, without waiting).
void MakeRoomForPopWindow();

// ---- for the call windows, until the public message box is built ----
// The public message box: title and text, icon kind, button set, time-out class (seconds for
// class 4); the box's result.
int MessageBoxEx(HWND hParentWnd, const char* title, const char* text, int kind, int buttons, int timeout,
                 int seconds);

// src/autounlock/autounlock_ui.h — the AUTO UNLOCK page (window 135): the switch, two periods with
// start, end and repeat, and which periods apply. GUI thread only.
#pragma once
#include "minigui.h"

enum : int {
    IDC_AUTOUNLOCK_SWITCH = 9273,
    IDC_AUTOUNLOCK_START1 = 10691,
    IDC_AUTOUNLOCK_START2 = 10692,
    IDC_AUTOUNLOCK_END1 = 10693,
    IDC_AUTOUNLOCK_END2 = 10694,
    IDC_AUTOUNLOCK_REPEAT1 = 10695,
    IDC_AUTOUNLOCK_REPEAT2 = 10696,
    IDC_AUTOUNLOCK_ON1 = 10697,
    IDC_AUTOUNLOCK_ON2 = 10698,
    IDC_AUTOUNLOCK_OK = 10699,
    IDC_AUTOUNLOCK_BACK = 10700,
};

// Runs the page modally over the host when the host is a window; the dialog's result, or 0.
int AutoUnlockSetting(HWND hosting, int wparam, int pos);
// Enables (1) or disables (0) the two period check boxes.
void AutoUnlockEnableTimeSelect(HWND page, int enable);
// Enables the start, end and repeat of period 1 when bit 0 of `value` (0..3) is set, of period 2
// when bit 1 is set, and disables the others; another value changes nothing.
void AutoUnlockEnablePeriods(HWND page, int value);
// The period boxes ticked as `enabled` says (1, 2 or 3) and the periods' controls enabled to match.
void AutoUnlockShowPeriodBoxes(HWND page, int enabled);
// The switch unticked and every period control disabled (auto unlock ended by itself).
void AutoUnlockShowSwitchedOff(HWND page);

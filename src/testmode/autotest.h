// src/testmode/autotest.h — the auto-test page of the test-mode menu and the auto-test flag: the
// page starts the automatic phone test and the screen-click test (the key and touch monkeys in
// the background) and opens the results page. GUI thread, apart from the flag.
#pragma once
#include "minigui.h"

void SetAutoTestStateOn();
void SetAutoTestStateOff();
// The phone test has finished or was stopped: the flag goes back to 0 unless monkeys run.
void AutoTestPhoneTestEnded();

// The menu's one-shot timer that starts the monkeys 2 s after "Start" without stalling the GUI
// thread; the menu hands its expiry to AutoTestStartMonkeys.
constexpr int AUTOTEST_MONKEY_TIMER = 9520;
void AutoTestStartMonkeys(HWND menu);

// The edits' notification: on focus the page's keypad types into that edit.
void AutotestNotifyProc(HWND edit, LRESULT id, int code, DWORD data);
// An edit in the page's colours; HWND_INVALID for a bad parent or a null or empty rectangle.
HWND CreateAutoTestEdit(HWND parent, const RECT* rc, int id, const char* text);

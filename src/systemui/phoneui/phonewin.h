// src/systemui/phoneui/phonewin.h — the call window that is open now and its phase, for the call
// logic, the desktop and the automatic phone test. Read from any thread.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "systemui_neighbours.h"  // CUSTOM_KEY_ACTION

// Which call window is open and in which phase.
enum PHONE_UI_STATE {
    PHONE_UI_NONE = 0,
    PHONE_UI_CALLIN_RING = 1,
    PHONE_UI_CALLIN_TALK = 2,
    PHONE_UI_MANUALCALL = 3,
    PHONE_UI_CALLOUT_CALLING = 5,
    PHONE_UI_CALLOUT_RING = 6,
    PHONE_UI_CALLOUT_FAILED = 7,
    PHONE_UI_CALLOUT_TALK = 8,
    PHONE_UI_MANUALCALL_CONNECTING = 9,
    PHONE_UI_MANUALCALL_VIEW = 10,
    PHONE_UI_MANUALCALL_FAILED = 11,
    PHONE_UI_MANUALCALL_TALKREQ = 12,
    PHONE_UI_MANUALCALL_TALK = 13,
    PHONE_UI_MANUALCALL_TALKFAILED = 14,
    PHONE_UI_LEAVEMSG_PLAY = 15,
    PHONE_UI_LEAVEMSG_RECORD = 16,
};

// The handle of the open incoming-call, manual-call or call-out window; 0 when none is open.
std::uintptr_t GetPhoneWindow();
void SetPhoneWindow(std::uintptr_t window);
int GetPhoneUiState();
void SetPhoneUiState(int state);

// 1 when `action` was filled; 0 for null or a stored row past the list's last ("None") row.
int GetCustomKeyAction(CUSTOM_KEY_ACTION* action);

// The call windows, opened by request (RequestNewWindow) or by the call thread.
int ManualCall(HWND hosting, int wparam, int pos);
int ManualCall2(HWND hosting, int wparam, int pos);
int CallOutWindow(HWND hosting, int wparam, int pos);
int CallInWindow(HWND hosting, int wparam, int pos);

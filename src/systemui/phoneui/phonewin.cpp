// src/systemui/phoneui/phonewin.cpp — no call window exists yet: none is ever open, the call
// logic's codes reach the desktop, and the requested call windows open nothing.
#include "phonewin.h"

#include "newwin.h"

std::uintptr_t GetPhoneWindow() {
    return 0;
}

int GetPhoneUiState() {
    return 0;
}

int GetCustomKeyAction(CUSTOM_KEY_ACTION*) {
    return 0;
}

int CallInWindow(HWND, int, int) {
    return 0;
}

int ManualCall(HWND, int, int) {
    return 0;
}

int ManualCall2(HWND, int, int) {
    return 0;
}

int CallOutWindow(HWND, int, int) {
    return 0;
}

// src/autounlock/autounlock.cpp — no unlock schedule and no time list are kept yet: no period
// is selected, nothing is registered or armed, and the page opens nothing.
#include "autounlock.h"

#include "newwin.h"

int IsAutoUnlockActive() {
    return 0;
}

int AutoUnlockTCRegister() {
    return 0;
}

int TCInit() {
    return 0;
}

int AutoUnlockReadCfg() {
    return 0;
}

void TCDeInit() {}

int AutoUnlockWindow(HWND, int, int) {
    return 0;
}

void TCDealRTCAlarm() {}

// controls/zel_fan_basic.cpp
#include "zel_fan_basic.h"

BOOL RegisterZELFanControl() {
    return TRUE;
}

BOOL UnregisterZELFanControl() {
    return TRUE;
}

HWND CreateZELFanWindow(HWND, int, const RECT*, const ZEL_FANINI*) {
    return HWND_INVALID;
}

void ZEL_Fan_UIInit(int) {}

void ZEL_Fan_UIDeInit() {}

int SetFANValue(HWND, int, int) {
    return 1;
}

int SetFANForceState(HWND, int, int) {
    return 1;
}

// controls/zel_blind_basic.cpp
#include "zel_blind_basic.h"

BOOL RegisterZELBlindControl() {
    return TRUE;
}

BOOL UnregisterZELBlindControl() {
    return TRUE;
}

HWND CreateZELBlindWindow(HWND, int, const RECT*, const ZEL_BLINDINI*) {
    return HWND_INVALID;
}

void ZEL_Blind_UIInit(int) {}

void ZEL_Blind_UIDeInit() {}

int SetBLDirection(HWND, int, int) {
    return 1;
}

int SetBLValue(HWND, int, int) {
    return 1;
}

int SetBLAngle(HWND, int, int) {
    return 1;
}

int SetBLForceState(HWND, int, int) {
    return 1;
}

int SetBLError(HWND, int, int) {
    return 1;
}

int GetBLValue(HWND) {
    return 0;
}

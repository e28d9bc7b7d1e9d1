// controls/zel_dimmer_basic.cpp
#include "zel_dimmer_basic.h"

BOOL RegisterZELDimmerControl() {
    return TRUE;
}

BOOL UnregisterZELDimmerControl() {
    return TRUE;
}

HWND CreateZELDimmerWindow(HWND, int, const RECT*, const ZEL_DIMMERINI*) {
    return HWND_INVALID;
}

void ZEL_Dimmer_UIInit(int) {}

void ZEL_Dimmer_UIDeInit() {}

int SetDMOnOff(HWND, int, int) {
    return 1;
}

int SetDMValue(HWND, int, int) {
    return 1;
}

int SetDMForceState(HWND, int, int) {
    return 1;
}

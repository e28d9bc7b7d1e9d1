// controls/zel_vrx_basic.cpp
#include "zel_vrx_basic.h"

BOOL RegisterZELVRXControl() {
    return TRUE;
}

BOOL UnregisterZELVRXControl() {
    return TRUE;
}

HWND CreateZELVRXWindow(HWND, int, const RECT*, const ZEL_VRXINI*) {
    return HWND_INVALID;
}

void ZEL_VRX_UIInit(int) {}

void ZEL_VRX_UIDeInit() {}

int SetVRXDisplayTemp(HWND, int, int) {
    return 1;
}

int SetVRXSetPoint(HWND, int, int) {
    return 1;
}

int SetVRXFunctions(HWND, int, int) {
    return 1;
}

int SetVRXStatus(HWND, int, int) {
    return 1;
}

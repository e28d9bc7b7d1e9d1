// controls/zel_arm_basic.cpp
#include "zel_arm_basic.h"

BOOL RegisterZELArmControl() {
    return TRUE;
}

BOOL UnregisterZELArmControl() {
    return TRUE;
}

HWND CreateZELArmWindow(HWND, int, const RECT*, const ZEL_ARMINI*) {
    return HWND_INVALID;
}

void ZEL_Arm_UIInit(int) {}

void ZEL_Arm_UIDeInit() {}

int SetARMState(HWND, int, int) {
    return 1;
}

int SetARMCountdown(HWND, int, int) {
    return 1;
}

int SetARMError(HWND, int, int) {
    return 1;
}

int SetARMPanelCountdown(HWND, int, int) {
    return 1;
}

int SetARMStatusHold(HWND, int, int) {
    return 1;
}

int GetARMDictId(HWND) {
    return 0;
}

int GetARMDictKey(HWND) {
    return 0;
}

// controls/zel_force_basic.cpp
#include "zel_force_basic.h"

BOOL RegisterZELForceControl() {
    return TRUE;
}

BOOL UnregisterZELForceControl() {
    return TRUE;
}

HWND CreateZELForceWindow(HWND, int, const RECT*, const ZEL_FORCEINI*) {
    return HWND_INVALID;
}

void ZEL_Force_UIInit(int) {}

void ZEL_Force_UIDeInit() {}

int SetFOOnOff(HWND, int, int) {
    return 1;
}

int SetFODirection(HWND, int, int) {
    return 1;
}

int SetFOValue(HWND, int, int) {
    return 1;
}

int SetFOAngle(HWND, int, int) {
    return 1;
}

int SetFOForceState(HWND, int, int) {
    return 1;
}

int GetFOValue(HWND) {
    return 0;
}

// controls/zel_hue_basic.cpp
#include "zel_hue_basic.h"

BOOL RegisterZELHueControl() {
    return TRUE;
}

BOOL UnregisterZELHueControl() {
    return TRUE;
}

HWND CreateZELHueWindow(HWND, int, const RECT*, const ZEL_HUEINI*) {
    return HWND_INVALID;
}

void ZEL_Hue_UIInit(int) {}

void ZEL_Hue_UIDeInit() {}

int SetHUEOnOff(HWND, int, int) {
    return 1;
}

int SetHUEValue(HWND, int, int) {
    return 1;
}

int SetHUEMode(HWND, int, int) {
    return 1;
}

int SetHUEColor(HWND, int, int) {
    return 1;
}

int SetHUEColorTemp(HWND, int, int) {
    return 1;
}

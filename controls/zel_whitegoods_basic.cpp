// controls/zel_whitegoods_basic.cpp
#include "zel_whitegoods_basic.h"

BOOL RegisterZELWhiteGoodsControl() {
    return TRUE;
}

BOOL UnregisterZELWhiteGoodsControl() {
    return TRUE;
}

HWND CreateZELWhiteGoodsWindow(HWND, int, const RECT*, const ZEL_WHITEGOODSINI*) {
    return HWND_INVALID;
}

void ZEL_WhiteGoods_UIInit(int) {}

void ZEL_WhiteGoods_UIDeInit() {}

int SetWGOnOff(HWND, int, int) {
    return 1;
}

int SetWGState(HWND, int, int) {
    return 1;
}

int SetWGEndTime(HWND, int, int) {
    return 1;
}

int SetWGOpen(HWND, int, int) {
    return 1;
}

int SetWGTemperature1(HWND, int, int) {
    return 1;
}

int SetWGTemperature2(HWND, int, int) {
    return 1;
}

int SetWGError(HWND, int, int) {
    return 1;
}

int SetWGText(HWND, const char*, int) {
    return 1;
}

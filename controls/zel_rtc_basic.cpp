// controls/zel_rtc_basic.cpp
#include "zel_rtc_basic.h"

BOOL RegisterZELRtcControl() {
    return TRUE;
}

BOOL UnregisterZELRtcControl() {
    return TRUE;
}

HWND CreateZELRtcWindow(HWND, int, const RECT*, const ZEL_RTCINI*) {
    return HWND_INVALID;
}

void ZEL_RTC_UIInit(int) {}

void ZEL_RTC_UIDeInit() {}

int SetRTCMode(HWND, int, int) {
    return 1;
}

int SetRTCFanNow(HWND, int, int) {
    return 1;
}

int SetRTCFanManual(HWND, int, int) {
    return 1;
}

int SetRTCDisplayTemp(HWND, int, int) {
    return 1;
}

int SetRTCSetPoint(HWND, int, int) {
    return 1;
}

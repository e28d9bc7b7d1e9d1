// controls/zel_sonos_basic.cpp
#include "zel_sonos_basic.h"

BOOL RegisterZELSonosControl() {
    return TRUE;
}

BOOL UnregisterZELSonosControl() {
    return TRUE;
}

HWND CreateZELSonosWindow(HWND, int, const RECT*, const ZEL_SONOSINI*) {
    return HWND_INVALID;
}

void ZEL_Sonos_UIInit(int) {}

void ZEL_Sonos_UIDeInit() {}

int SetSONOSPlayStatus(HWND, int, int) {
    return 1;
}

int SetSONOSPlayMode(HWND, int, int) {
    return 1;
}

int SetSONOSMute(HWND, int, int) {
    return 1;
}

int SetSONOSVolume(HWND, int, int) {
    return 1;
}

int SetSONOSPlayFlags(HWND, int, int) {
    return 1;
}

int SetSONOSGroup(HWND, int, int) {
    return 1;
}

int SetSONOSFavorite(HWND, int, int) {
    return 1;
}

int SetSONOSTitle(HWND, const char*, int) {
    return 1;
}

int SetSONOSArtist(HWND, const char*, int) {
    return 1;
}

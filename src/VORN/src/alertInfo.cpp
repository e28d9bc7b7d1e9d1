// src/VORN/src/alertInfo.cpp — the home-automation dialogs in their least form until they are
// built: the alarm dialog and the weather, window-state and energy pages open nothing, and the
// zone table holds no zone.
#include "alertInfo.h"

#include "newwin.h"

int GetVORNZoneInfo(int, int*, char*, char*) {
    return 0;
}

int AlertDialog(HWND, int, int) {
    return 0;
}

int WeatherInfoWindow(HWND, int, int) {
    return 0;
}

int WindowInfoWindow(HWND, int, int) {
    return 0;
}

int KestroInfoWindow(HWND, int, int) {
    return 0;
}

// src/VORN/src/alertInfo.cpp — the home-automation dialogs in their least form until they are
// built: the alarm dialog and the weather, window-state and energy pages open nothing.
#include "alertInfo.h"

#include "newwin.h"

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

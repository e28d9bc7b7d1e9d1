// src/systemui/screensaver.cpp — until the desktop runs there is no screen saver window and no
// idle count; only the backlight follows the screen state, and the saver opens nothing.
#include "screensaver.h"

#include "driverinterface.h"
#include "newwin.h"

int IsScreenSaverRunning() {
    return 0;
}

void CloseScreenSaver() {}

void SetScreenSleep(int off) {
    EnableLcdBcakLightVallorn(off == 0 ? 1 : 0);
}

int ScreenSaver(HWND, int, int) {
    return 0;
}

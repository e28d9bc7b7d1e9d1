// src/systemui/screensaver.cpp — the screen saver in its least form until it is built: it is
// never allowed, so no idle time counts; only the backlight follows the screen state, and the
// saver opens nothing.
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

int IsScreenSaverAllowed() {
    return 0;
}

int ScreenSaver_UI_Initialize() {
    return 0;
}

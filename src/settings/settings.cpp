// src/settings/settings.cpp — the settings pages in their least form until they are built: the
// pages open nothing.
#include "settings.h"

#include "newwin.h"
#include "statusbar.h"

int VolumeSetting(HWND, int, int) {
    return 0;
}

void LeaveHomeSetting(HWND, int, int) {}

void SetupSetting(HWND, int, int) {}

int DoUnmute(HWND, int, int) {
    SetSTMute(0);
    return 0;
}

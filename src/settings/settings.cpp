// src/settings/settings.cpp — the settings menu and its pages in their least form until they
// are built: nothing is loaded and the pages open nothing.
#include "settings.h"

#include "newwin.h"

void LoadLanguageSettingBmp() {}

void UnloadLanguageSettingBmp() {}

int Settings(HWND, int, int) {
    return 0;
}

int EngineerSetting(HWND, int, int) {
    return 0;
}

int SystemInformation(HWND, int, int) {
    return 0;
}

int TimeSettingWindow(HWND, int, int) {
    return 0;
}

int VolumeSettingWindow(HWND, int, int) {
    return 0;
}

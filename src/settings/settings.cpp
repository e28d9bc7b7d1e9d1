// src/settings/settings.cpp — the settings pages in their least form until they are built: nothing
// is loaded, the pages open nothing, there is no factory reset.
#include "settings.h"

#include "newwin.h"
#include "statusbar.h"

void LoadLanguageSettingBmp() {}

void UnloadLanguageSettingBmp() {}

int EngineerSetting(HWND, int, int) {
    return 0;
}

int SystemInformation(HWND, int, int) {
    return 0;
}

int TimeSetting(HWND, int, int) {
    return 0;
}

int VolumeSetting(HWND, int, int) {
    return 0;
}

int DoUnmute(HWND, int, int) {
    SetSTMute(0);
    return 0;
}

int ResetFactoryDefault() {
    return 0;
}

void LanguageSetting(HWND, int, int) {}

// src/settings/settings_neighbours.h — what the settings call in the libraries above them: the
// call windows', the records' and the home automation's setting pages and stores, the input
// engine and the test mode.
#pragma once
#include "minigui.h"

// Handed over once at start-up, before any thread runs (SetApplicationHooks). Until then each
// does what its default says: the settings alone, with nothing above them.
struct SETTINGS_NEIGHBOURS {
    // The call windows' pages the settings menu opens; none: nothing opens (0).
    int (*intercomSetting)(HWND host, int value, int unused) = [](HWND, int, int) { return 0; };
    int (*relaySetting)(HWND host, int value, int unused) = [](HWND, int, int) { return 0; };
    int (*customKeySetting)(HWND host, int wparam, int pos) = [](HWND, int, int) { return 0; };
    int (*monitorSetting)(HWND host, int value, int unused) = [](HWND, int, int) { return 0; };
    // The factory reset forgets the cameras' own names; none: no names kept (0).
    int (*monitorResetAllRecords)() = [] { return 0; };
    // The records' pages the settings menu opens; none: nothing opens (0).
    int (*voiceMessage)(HWND host, int wparam, int pos) = [](HWND, int, int) { return 0; };
    int (*blackListSetting)(HWND host, int parameter) = [](HWND, int) { return 0; };
    // The factory reset deletes the call history; none: no record kept, nothing to stop, list or
    // delete (0, as before the history's start).
    void (*callHistorySetDeleteAllStop)(int stop) = [](int) {};
    int (*makeCallHis4Ui)(int mode) = [](int) { return 0; };
    int (*callHistoryDelAll)() = [] { return 0; };
    // The newest absence message's recording; none: no message kept (null).
    const char* (*vmGetForOutdoorPath)() = []() -> const char* { return nullptr; };
    // The calibration page's five raw points to the input engine; none: no calibration applied.
    void (*setTouchCalibrationPoints)(const POINT* raw) = [](const POINT*) {};
    // The test mode: 1 while an auto test runs; none: 0.
    int (*getAutoTestState)() = [] { return 0; };
    // The home automation: the first channel of a device type; none: no channel (-1).
    int (*findVORNChannelByType)(int type) = [](int) { return -1; };
    // Its interface module's texts on the system-information page; none: empty.
    const char* (*getVORNInterfaceSN)() = [] { return ""; };
    const char* (*getVORNInterfaceVersion)() = [] { return ""; };
    // A channel switched on or off; none: no channel to tell.
    void (*sendOnOffCommand)(int channel, int onOff) = [](int, int) {};
};
void Settings_SetNeighbours(const SETTINGS_NEIGHBOURS& neighbours);
const SETTINGS_NEIGHBOURS& SettingsNeighbours();

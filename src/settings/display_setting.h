// src/settings/display_setting.h — the DISPLAY SETTINGS page (window 123): brightness, shown at
// once and stored on OK, the screen saver (with "Never" added to its delay lists in fair mode),
// automatic full screen, and the touch calibration. GUI thread only.
#pragma once
#include "minigui.h"

enum : int {
    IDC_DISPLAY_START_LABEL = 9202,
    IDC_DISPLAY_START = 9203,
    IDC_DISPLAY_OFF_LABEL = 9204,
    IDC_DISPLAY_OFF = 9205,
    IDC_DISPLAY_CALIBRATION = 9209,
    IDC_DISPLAY_BACK = 9210,
    IDC_DISPLAY_OK = 9211,
    IDC_DISPLAY_BRIGHTNESS = 9212,
    IDC_DISPLAY_KIND_LABEL = 9215,
    IDC_DISPLAY_KIND = 9216,
    IDC_DISPLAY_FULLSCREEN = 9217,
    IDC_DISPLAY_BRIGHTNESS_LABEL = 9220,
    IDC_DISPLAY_SAVER = 9221,
};

// Runs the page modally over `host`; returns when it closes. The other two arguments are not used.
int DisplaySetting(HWND host, int wparam, int pos);
// The highest brightness the page offers: the configured top, at most the backlight's top level.
int DisplayTopBrightness();

// src/VORN/src/vorn_pages.h — the home-automation pages as the link's modules reach them.
#pragma once
#include "minigui.h"

// Refreshes the weather page for a datapoint (20 temperature, 22 wind ...); `page` is the open
// page, 0 when none. 0 when a message went to the page, 1 when there was none to send to.
int UpdateVORNWeatherPage(HWND page, int datapoint, int unused);
// The same for the energy page (datapoints 61..68).
int UpdateVORNEnergyPage(HWND page, int datapoint, int unused);

constexpr int MSG_WINSTATUS_CHANGED = 3719;  // to the window-state page: wParam group, lParam member

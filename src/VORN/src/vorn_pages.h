// src/VORN/src/vorn_pages.h — the home-automation information pages: the weather station, the
// window sensors of the security system and the energy system. Each has a data-arrival hook,
// called for every new value whether the page is open or not, and a window function
// (WeatherInfoWindow, WindowInfoWindow, KestroInfoWindow) that runs it modally.
//
// Pictures are loaded on the GUI thread only: a hook or LoadWindowStatusBitmaps called from
// another thread has the desktop load them.
#pragma once
#include "desktop.h"  // MSG_VORN_LOAD_PICTURES
#include "minigui.h"

constexpr int MSG_WEATHER_UPDATE = 3693;     // to the weather page: wParam datapoint 20..23
constexpr int MSG_WINSTATUS_CHANGED = 3719;  // to the window-state page: wParam group, lParam member
constexpr int MSG_ENERGY_UPDATE = 3776;      // to the energy page: wParam datapoint 61..68

enum : int { VORN_PAGE_WEATHER = 0, VORN_PAGE_WINDOWS = 1, VORN_PAGE_ENERGY = 2 };

// Refreshes the weather page for a datapoint (20 temperature, 22 wind ...); `page` is the open
// page, 0 when none. The first value shows the page's status-bar icon. 0 when the update went to
// the page, 1 when there was none to send to.
int UpdateVORNWeatherPage(HWND page, int datapoint, int unused);
// The same for the energy page (datapoints 61..68).
int UpdateVORNEnergyPage(HWND page, int datapoint, int unused);
// The window-state pictures, once the window sensors' table is complete.
void LoadWindowStatusBitmaps();
// The desktop's handling of MSG_VORN_LOAD_PICTURES: the page's pictures, once.
void LoadVORNPagePictures(int page);
// The weather page's precipitation row: the text id (0: none) and whether it shows snow, by
// the state and the sign of the temperature.
int GetVORNPrecipitationText(bool* snow);
// The energy page's battery picture of a level in percent (-1: none yet).
const BITMAP* GetVORNBatteryIcon(int level);

// The home-automation information pages, opened by request (RequestNewWindow).
int WeatherInfoWindow(HWND hosting, int wparam, int pos);
int WindowInfoWindow(HWND hosting, int wparam, int pos);
int KestroInfoWindow(HWND hosting, int wparam, int pos);

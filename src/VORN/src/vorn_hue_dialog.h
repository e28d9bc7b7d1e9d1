// src/VORN/src/vorn_hue_dialog.h — the colour-light dialog (window 250): brightness, colour (hue
// and saturation) or white temperature of a colour-light tile's channel, each sent half a second
// after its slider stops; it follows what the tile reports while open.
#pragma once
#include "zel_hue_basic.h"
#include "zel_slider_basic.h"

constexpr int IDC_HUE_TITLE = 11214, IDC_HUE_CLOSE = 11215, IDC_HUE_COLOURMODE = 11216,
              IDC_HUE_WHITEMODE = 11217;
constexpr int IDC_HUE_BRIGHTNESS = 10816, IDC_HUE_HUE = 10817, IDC_HUE_SATURATION = 10818,
              IDC_HUE_TEMPERATURE = 10819;
constexpr int TIMER_HUE_HUE = 25093, TIMER_HUE_SATURATION = 25094, TIMER_HUE_BRIGHTNESS = 25095,
              TIMER_HUE_TEMPERATURE = 25096;
constexpr RECT VORN_HUE_DIALOGRECT = {50, 40, 750, 420};  // on the page, clear of the status bar

// The slider callbacks: the value kept, its wait restarted.
void DoChangeHueBrightness(HWND slider, ZEL_SLIDER* data, int zero);
void DoChangeHueValue(HWND slider, ZEL_SLIDER* data, int zero);
void DoChangeHueSaturation(HWND slider, ZEL_SLIDER* data, int zero);
void DoChangeTemperature(HWND slider, ZEL_SLIDER* data, int zero);
LRESULT HueControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
// The dialog for the tile, modal; 0 at once while one is open.
int HueControlDialog(HWND hTile, ZEL_HUE* hue, const char* caption);

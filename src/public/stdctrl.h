// src/public/stdctrl.h — the standard controls every page places with the station's look.
// Each checks its arguments (a parent other than HWND_INVALID, a rectangle that is given and not
// empty), creates the control at the rectangle in the parent's client coordinates and returns
// it; HWND_INVALID when the check or the creation fails.
#pragma once
#include "minigui.h"

// A page label: wrapped text, left aligned and centred vertically, white in the page font.
HWND CreateStaticCtrl(HWND parent, RECT* rc, int id, const char* caption);
// The same label right aligned.
HWND CreateStaticCtrlB(HWND parent, RECT* rc, int id, const char* caption);

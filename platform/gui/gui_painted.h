// platform/gui/gui_painted.h — what a window's own painting covers, for controls that look for
// room on it.
#pragma once
#include "minigui.h"

// Whether the window's last paint drew a text or a picture reaching into `rc` (client
// coordinates); a picture holding all of `rc` is a background and leaves it free. Nothing is
// painted before the window's first paint.
BOOL IsPaintedWithin(HWND hWnd, const RECT* rc);

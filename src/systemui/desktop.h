// src/systemui/desktop.h — the desktop: the station's main window, host of every page, and the
// GUI thread's message loop.
#pragma once
#include "minigui.h"

// The desktop window (g_DesktopWnd); 0 before it exists.
HWND GetDesktopWnd();
// 1 once the desktop and the status bar have both painted, else 0.
int IsDesktopReady();
// Creates the desktop and runs the GUI loop on the calling thread until quit.
void DesktopMainLoop();

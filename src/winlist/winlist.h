// src/winlist/winlist.h — the touch-capture list: the window on top holds the pointer capture.
//
// Stand-in: only the capture list the controls use, until the shell's window list lands.
#pragma once
#include "minigui.h"

// Puts the window on top of the capture list and gives it the pointer capture; type 1 marks a
// control window, of which the list holds at most one (an earlier one is removed first).
// 1 when added; 0 when hwnd is 0 or already listed.
int CLAddWindow(HWND hwnd, int winid, int type);
// Removes the window's entry and gives the capture to the window now on top, or releases it
// when the list is empty. 1 when an entry was removed, else 0.
int CLDeleteWindow(HWND hwnd);

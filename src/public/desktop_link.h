// src/public/desktop_link.h — how the threads below the shell reach the desktop window.
#pragma once
#include <cstdint>

#include "minigui.h"

constexpr int MSG_DESKTOP_KEYDOWN = 16;  // hardware key pressed, wParam = key code
constexpr int MSG_DESKTOP_KEYUP = 18;    // hardware key released
constexpr int MSG_DESKTOP_COMMAND = 288;
constexpr int MSG_COMMOND_CMD = 4049;  // call events

HWND GetDesktopWnd();  // 0 before the desktop exists
// The window DesktopNotify reaches; the news held for the desktop's start is posted to it first.
void SetDesktopWnd(HWND hwnd);

// Posts a message to the desktop without waiting (SendNotifyMessage); 1 when posted or when
// there is no desktop yet, else 0. Each message is printed ("[desktop] msg=... wParam=...
// lParam=..."), so that a tester can follow what the logic asked.
int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam);
// The same for news the desktop must act on whenever it came (a configuration the home link
// accepted while the station was starting): news sent before the desktop runs is held, and
// posted in order, ahead of any later news, when its window is set (SetDesktopWnd). At most 16
// are held: a 17th drops the oldest, with a line naming it. 1 when posted or held, else 0.
int DesktopNotifyHeld(int msg, std::uintptr_t wParam, std::intptr_t lParam);

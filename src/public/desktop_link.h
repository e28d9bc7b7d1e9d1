// src/public/desktop_link.h — how the threads below the shell reach the desktop window.
//
// Until the desktop exists these messages go nowhere; the debug build prints each one.
#pragma once
#include <cstdint>

constexpr int MSG_DESKTOP_KEYDOWN = 16;  // hardware key pressed, wParam = key code
constexpr int MSG_DESKTOP_KEYUP = 18;    // hardware key released
constexpr int MSG_DESKTOP_COMMAND = 288;
constexpr int MSG_COMMOND_CMD = 4049;       // call events
constexpr int MSG_PHONE2DSK_NEWWIN = 4059;  // window-open answer of the phone thread

// The desktop main window's handle; 0 before the desktop exists.
std::uintptr_t GetDesktopWnd();
// The status bar's handle (g_STBarWnd); 0 until the status bar exists.
std::uintptr_t GetSTBarWnd();

// Posts a message to the desktop without waiting (SendNotifyMessage); 1 when posted or when
// there is no desktop to post to, else 0.
int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam);

// The phone thread's answer to a window-open request: MSG_PHONE2DSK_NEWWIN with wParam = the
// window-function id (0: refused) and lParam = pos << 24 | type << 16 | id << 8 | parameter.
// 1 when posted or when there is no desktop, else 0.
int PhoneThread2Desktop(std::uint32_t function, std::uint32_t packed);

// src/public/desktop_link.cpp
#include "desktop_link.h"

#include <cstdio>

#include "minigui.h"
#include "pf_console.h"

int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    PF_Trace("[desktop] msg=%d wParam=%u lParam=%d\n", msg, static_cast<unsigned>(wParam),
             static_cast<int>(lParam));
    std::fflush(stdout);
    const HWND desktop = GetDesktopWnd();
    if (desktop == 0 || desktop == HWND_INVALID) return 1;
    return SendNotifyMessage(desktop, msg, wParam, lParam) == ERR_OK ? 1 : 0;
}

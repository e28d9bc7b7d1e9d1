// src/public/desktop_link.cpp
#include "desktop_link.h"

#include <cinttypes>
#include <cstdio>

#include "minigui.h"

int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    const HWND desktop = GetDesktopWnd();
    if (desktop == 0 || desktop == HWND_INVALID) {
        std::printf("[desktop] msg=%d wParam=%" PRIuPTR " lParam=%" PRIdPTR "\n", msg, wParam, lParam);
        std::fflush(stdout);
        return 1;
    }
    return SendNotifyMessage(desktop, msg, wParam, lParam) == ERR_OK ? 1 : 0;
}

// src/public/desktop_link.cpp
#include "desktop_link.h"

#include <cinttypes>
#include <cstdio>

std::uintptr_t GetDesktopWnd() {
    return 0;
}

std::uintptr_t GetSTBarWnd() {
    return 0;
}

int DesktopNotify(int msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // No desktop yet: the message is only shown, so a tester can follow what the logic asked.
    std::printf("[desktop] msg=%d wParam=%" PRIuPTR " lParam=%" PRIdPTR "\n", msg, wParam, lParam);
    std::fflush(stdout);
    return 1;
}

int PhoneThread2Desktop(std::uint32_t function, std::uint32_t packed) {
    return DesktopNotify(MSG_PHONE2DSK_NEWWIN, function, static_cast<std::intptr_t>(packed));
}

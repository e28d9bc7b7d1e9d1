// src/miscellan/broadcast.cpp
#include <atomic>

#include "miscellan.h"

namespace {

// Keeps the main window's handle in an atomic shared between threads; a post loads it once, so the
// handle tested against 0 is the one used.
std::atomic<HWND>& target() {
    static std::atomic<HWND> hwnd{0};
    return hwnd;
}

}  // namespace

void SetBroadcastMainWin(HWND hwnd) {
    if (hwnd == 0 || hwnd == HWND_INVALID) return;
    target() = hwnd;
}

HWND GetBroadcastMainWin() {
    return target();
}

int BroadcastMsg2MainWin(int msg, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = target();
    if (hwnd == 0) return 0;
    return SendNotifyMessage(hwnd, msg, wParam, lParam) == ERR_OK ? 1 : 0;
}

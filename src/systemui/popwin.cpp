// src/systemui/popwin.cpp — the pop-window rules, and the pop-up windows in their least form
// until they are built: each opens nothing.
#include "popwin.h"

#include <cstdio>

#include "newwin.h"
#include "winlist.h"

namespace {
constexpr int kCascadeSteps = 5;
constexpr int kCascadePixels = 40;
}  // namespace

int CheckPopwinCount() {
    return WLGetPopWindowCount() < MAX_POPWINDOWS ? 1 : 0;
}

int CalculatePopWinRect(DLGTEMPLATE* pDlgTemplate) {
    if (pDlgTemplate == nullptr) return 0;
    const int shift = WLGetPopWindowCount() % kCascadeSteps * kCascadePixels;
    pDlgTemplate->x += shift;
    pDlgTemplate->y += shift;
    return 1;
}

void MakeRoomForPopWindow() {
    if (CheckPopwinCount()) return;
    const HWND oldest = WLFindFirstPopWindow();
    if (oldest != 0 && oldest != HWND_INVALID) SendNotifyMessage(oldest, MSG_CLOSE, 0, 0);
}

int PopWin_CleanScreen(HWND, int, int) {
    return 0;
}

int PopWin_SOS(HWND, int, int) {
    return 0;
}

int PopWin_SdcardOut(HWND, int, int) {
    return 0;
}

int PopWin_SystemBusy(HWND, int, int) {
    return 0;
}

int PopWin_Please_Wait(HWND, int, int) {
    return 0;
}

int PopWin_PhoneErrorNotice(HWND, int, int) {
    return 0;
}

int PopWin_ResetFactory(HWND, int, int) {
    return 0;
}

int PopWin_TimeError(HWND, int, int) {
    return 0;
}

int PopWin_Camera_Info(HWND, int, int) {
    return 0;
}

int PopWin_Version(HWND, int, int) {
    return 0;
}

// ---- for the call windows, until the public message box is built ----
int MessageBoxEx(HWND, const char* title, const char* text, int, int, int, int) {
    std::printf("[popwin] %s: %s\n", title != nullptr ? title : "", text != nullptr ? text : "");
    std::fflush(stdout);
    return 0;
}

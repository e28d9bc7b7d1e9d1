// src/systemui/popwin.cpp — the pop-up windows in their least form until they are built: each
// opens nothing.
#include "newwin.h"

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

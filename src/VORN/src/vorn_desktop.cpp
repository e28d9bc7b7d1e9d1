// src/VORN/src/vorn_desktop.cpp — the tiles of the start page in their least form until they are
// built: no tile is made and no alert is pending.
#include "vorn_desktop.h"

int CreateVORN_AllControls(HWND) {
    return 0;
}

int GetVORN_ControlCount() {
    return 0;
}

void ShowVORN_AllControls(int) {}

void UpdateVORN_ControlStatus(int, int, int) {}

void BroadcastSceneControlOFF(int) {}

int ALERT_GetTotal() {
    return 0;
}

// src/VORN/src/vorn_desktop.cpp — the device model as the desktop sees it, in its least form
// until the model is built: no channel exists, so no tile is made and no command leaves.
#include "vorn_desktop.h"

#include <cstdio>

namespace {

constexpr int kLastChannel = 93;

bool ValidChannel(int channel) {
    if (channel >= 0 && channel <= kLastChannel) return true;
    std::printf("--ERROR: ChannelNumber=%d is invalid!  \n", channel);
    std::fflush(stdout);
    return false;
}

}  // namespace

void SendOnOffCommand(int channel, int) {
    ValidChannel(channel);
}

void SendOnOffSceneCommand(int channel, int) {
    ValidChannel(channel);
}

int CreateVORN_AllControls(HWND) {
    return 0;
}

int GetVORN_ControlCount() {
    return 0;
}

void ShowVORN_AllControls(int) {}

void UpdateVORN_ControlStatus(int, int, int) {}

void BroadcastSceneControlOFF(int) {}

void SendVORNSystemInfoRequest() {}

void ReadVORNAllChannelStatus() {}

void RequestVORNAlarmInfo(int) {}

void ReadVORNWindowStatus() {}

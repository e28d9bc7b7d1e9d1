// src/settings/settings.cpp — the settings pages in their least form until they are built: the
// pages open nothing and fair mode is kept in memory; the stored touch calibration is read.
#include "settings.h"

#include <array>
#include <atomic>
#include <string>

#include "etcfile.h"
#include "newwin.h"
#include "statusbar.h"

int VolumeSetting(HWND, int, int) {
    return 0;
}

void LeaveHomeSetting(HWND, int, int) {}

void DoorPwdSetting(HWND, int, int) {}

void DisplaySetting(HWND) {}

void SetupSetting(HWND, int, int) {}

int DoUnmute(HWND, int, int) {
    SetSTMute(0);
    return 0;
}

int IsTouchCalibrating() {
    return 0;
}

void TouchCalibration(HWND) {}

namespace {
std::atomic<int> s_fairMode{0};
}  // namespace

int GetFairMode() {
    return s_fairMode;
}

void SetFairMode(int on) {
    s_fairMode = on != 0 ? 1 : 0;
}

int ReadTouchCalibrationParam(int* values) {
    constexpr int kLowest = 1, kHighest = 4095, kValues = 10;
    for (int i = 0; i < kValues; ++i) {
        const std::string key = std::string(i % 2 == 0 ? "x" : "y") + std::to_string(i / 2);
        int v = 0;
        if (GetIntValueFromEtcFile("./ts_param", "param", key.c_str(), &v) != ETC_OK || v < kLowest ||
            v > kHighest)
            return -1;
        values[i] = v;
    }
    return 0;
}

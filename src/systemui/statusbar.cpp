// src/systemui/statusbar.cpp — until the desktop creates the status bar there is no window and
// no icon changes: the states keep their start values, and a busy request is only shown, so a
// tester can follow what the logic asked.
#include "statusbar.h"

#include <cstdio>

int GetSTMuteStatus() {
    return 0;
}

int GetSTMicStatus() {
    return 0;
}

int GetSTUnlockStatus() {
    return 0;
}

int SetSTBusy(int on) {
    std::printf("[statusbar] msg=%d lParam=%d\n", MSG_STBUSY_SET, on);
    std::fflush(stdout);
    return on;
}

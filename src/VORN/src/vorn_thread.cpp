// src/VORN/src/vorn_thread.cpp — the receive task in its least form until it is built: it
// counts as running, with a configuration of no channels.
#include "vorn_thread.h"

int StartVORNRecvThread() {
    return 0;
}

void WaitVORNRecvThread() {}

int GetVORNCfgState() {
    constexpr int kRunning = 2;
    return kRunning;
}

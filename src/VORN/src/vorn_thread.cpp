// src/VORN/src/vorn_thread.cpp — the receive task in its least form until it is built: no
// task runs and the configuration never leaves its start.
#include "vorn_thread.h"

int StartVORNRecvThread() {
    return 0;
}

void WaitVORNRecvThread() {}

int GetVORNCfgState() {
    return 0;
}

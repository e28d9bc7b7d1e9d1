// src/VORN/src/vorn_thread.cpp — the receive task in its least form until it is built: no task
// runs, and the link counts as running with a configuration of no channels, as the task leaves
// it once its socket is ready.
#include "vorn_thread.h"

#include "uart0.h"

int StartVORNRecvThread() {
    SetVORNCfgState(VORN_CFG_RUNNING);
    return 0;
}

void WaitVORNRecvThread() {}

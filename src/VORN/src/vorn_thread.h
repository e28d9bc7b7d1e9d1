// src/VORN/src/vorn_thread.h — the receive task that keeps the home-automation device model.
#pragma once

int StartVORNRecvThread();  // 0, or -1
void WaitVORNRecvThread();  // waits for the task to end
// The configuration state: 0 starting, 1 configuration download, 2 running.
int GetVORNCfgState();

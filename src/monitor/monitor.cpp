// src/monitor/monitor.cpp — the monitor list and the monitor view in their least form until
// they are built: no list is kept and the view opens nothing.
#include "monitor.h"

#include "newwin.h"

int MonitorInit() {
    return 0;
}

int MonitorViewWindow(HWND, int, int) {
    return 0;
}

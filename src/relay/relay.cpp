// src/relay/relay.cpp — the relay list and the actuator window in their least form until they
// are built: no list is kept and the window opens nothing.
#include "relay.h"

#include "newwin.h"

int RelayInit() {
    return 0;
}

void RelayDeInit() {}

int RelayUi(HWND, int, int) {
    return 0;
}

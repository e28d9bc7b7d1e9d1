// src/VORN/src/uart0.cpp — the home-automation link in its least form until it is built: no
// link is opened and no thread runs.
#include "uart0.h"

int StartUart0() {
    return 0;
}

void DeInitUart0() {}

// src/VORN/src/uart0.h — the serial link to the home-automation module.
#pragma once

int StartUart0();  // the link with its receive and send threads; 0, or -1
void DeInitUart0();

// src/bootscreen/bootscreen.cpp — the boot screen in its least form until it is built: the
// station starts without one.
#include "bootscreen.h"

int BootScreen() {
    return 0;
}

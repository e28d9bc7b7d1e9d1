// src/Logic/config_pending.cpp
#include "config_pending.h"

// The configuration's default address.
int GetIndoorStationAddr() {
    return 1;
}

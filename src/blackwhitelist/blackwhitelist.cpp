// src/blackwhitelist/blackwhitelist.cpp — the lists are not kept yet: both are empty, so every
// room may call in.
#include "blackwhitelist.h"

int BWListAllowCallIn(const char*) {
    return 1;
}

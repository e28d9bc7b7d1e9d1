// src/autounlock/autounlock.cpp — no unlock schedule is kept yet, so no period is selected.
#include "autounlock.h"

int IsAutoUnlockActive() {
    return 0;
}

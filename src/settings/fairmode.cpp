// src/settings/fairmode.cpp — the fair-mode switch, alone in its file: the configuration store
// asks it, and every program that stores settings links this and nothing more of the pages.
#include "settings.h"
#include "systemConfig.h"

namespace {

int s_fairMode = 0;

}  // namespace

void SetFairMode(int on) {
    s_fairMode = on != 0 ? 1 : 0;
}

int GetFairMode() {
    return s_fairMode;
}

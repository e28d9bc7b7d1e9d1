// config/fairmode.cpp — the fair-mode switch, which the settings pages and the test mode turn and
// the store asks.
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

// src/systemui/phoneui/phonewin.cpp — no call window exists yet, so none is ever open and the
// call logic's codes reach the desktop.
#include "phonewin.h"

std::uintptr_t GetPhoneWindow() {
    return 0;
}

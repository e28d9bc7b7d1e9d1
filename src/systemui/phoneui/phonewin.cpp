// src/systemui/phoneui/phonewin.cpp — the call windows not built yet: the manual-call windows open
// nothing.
#include "phonewin.h"

#include "newwin.h"

int ManualCall(HWND, int, int) {
    return 0;
}

int ManualCall2(HWND, int, int) {
    return 0;
}

// src/systemui/phoneui/phonewin.cpp — the programmable key until its page is built: it does
// nothing.
#include "phonewin.h"

int GetCustomKeyAction(CUSTOM_KEY_ACTION*) {
    return 0;
}

// src/intercom/intercom.cpp — the call-out list and the intercom view in their least form until
// they are built: no list is kept and the view opens nothing.
#include "intercom.h"

#include "newwin.h"

int CallOutInit() {
    return 0;
}

void CallOutDeInit() {}

int IntercomWindow(HWND, int, int) {
    return 0;
}

// src/systemui/popmenu.cpp — the status-bar pop-up menu in its least form until it is built:
// it opens nothing.
#include "newwin.h"

int STPopMenu(HWND, int, int) {
    return 0;
}

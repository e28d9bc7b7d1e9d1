// src/callhistory/callhistory_page.cpp — the call-history page and the snapshot-copy notice in
// their least form until they are built: no thumbnail state is kept and they open nothing.
#include "callhistory.h"
#include "newwin.h"

void CallHistoryUIInit() {}

void CallHistoryUIDeInit() {}

int CallHistory(HWND, int, int) {
    return 0;
}

int SnapCopyWindow(HWND, int, int) {
    return 0;
}

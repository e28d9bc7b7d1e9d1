// src/callhistory/callhistory_page.cpp — the call-history page in its least form until it is
// built: no thumbnail state is kept and it opens nothing.
#include "callhistory.h"
#include "newwin.h"

void CallHistoryUIInit() {}

void CallHistoryUIDeInit() {}

int CallHistory(HWND, int, int) {
    return 0;
}

// src/callhistory/callhistory_page.cpp — the call-history page: its default thumbnail and the
// thumbnail cache live for the whole run; the page itself opens nothing yet.
#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "newwin.h"

void CallHistoryUIInit() {
    LoadBitmapFromFile(HDC_SCREEN, &s_CallHistoryDefaultBmp, CALLHISTORY_DEFAULT_PICTURE);
    SetQuitDecoding(0);
    DCInit();
}

void CallHistoryUIDeInit() {
    StopImgDecThr();
    DCDeInit();
    UnloadBitmap(&s_CallHistoryDefaultBmp);
    s_CallHistoryDefaultBmp = BITMAP{};
}

int CallHistory(HWND, int, int) {
    return 0;
}

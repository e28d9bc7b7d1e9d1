// src/systemui/desktop.cpp — the desktop in its least form until the desktop window is built:
// there is no desktop window and it never becomes ready. The GUI loop runs on a hidden main
// window of its own, which the services post to, until the loop is told to quit.
#include "desktop.h"

#include <cstdio>

#include "mediainterface.h"
#include "miscellan.h"
#include "phone.h"

HWND GetDesktopWnd() {
    return 0;
}

int IsDesktopReady() {
    return 0;
}

void DesktopMainLoop() {
    MAINWINCREATE create{};
    create.spCaption = "";
    create.MainWindowProc = DefaultMainWinProc;
    const HWND loop = CreateMainWindow(&create);
    SetBroadcastMainWin(loop);

    SetPhoneReadyFlag(1);
    SetSystemState(SYSTEM_IDLE);
    QueryIndoorStationNum();
    std::printf("station ready\n");
    std::fflush(stdout);

    MSG msg{};
    while (GetMessage(&msg, loop)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DestroyMainWindow(loop);
    MainWindowThreadCleanup(loop);
    // The media layer ends with the desktop window.
    ABS_Media_DeInit();
}

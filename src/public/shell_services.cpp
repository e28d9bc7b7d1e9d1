// src/public/shell_services.cpp — the shell's desktop readiness and main-window broadcast, as
// far as the services below the shell need them before the desktop exists: it is never ready,
// and there is no main window to post to.
#include "rtc_common.h"

int IsDesktopReady() {
    return 0;
}

int BroadcastMsg2MainWin(int /*msg*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {
    return 0;
}

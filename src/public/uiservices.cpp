// src/public/uiservices.cpp — the UI services that the media layer's player calls from its own
// threads.
#include "desktop_link.h"
#include "mediainterface.h"

void BroadcastStopAudioNotify(int value) {
    // The desktop is the only main window so far.
    DesktopNotify(MSG_STOPAUDIO_NOTIFY, static_cast<std::uintptr_t>(value), 0);
}

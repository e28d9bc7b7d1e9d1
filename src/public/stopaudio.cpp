// src/public/stopaudio.cpp — the media layer's player tells the pages that a sound ended.
// Apart from the other services: the media layer's own tests stand in for it.
#include "uiservices.h"

void BroadcastStopAudioNotify(int value) {
    BroadcastMessage(MSG_STOPAUDIO_NOTIFY, static_cast<WPARAM>(value), 0);
}

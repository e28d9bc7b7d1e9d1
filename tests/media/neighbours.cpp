// tests/media/neighbours.cpp
#include "neighbours.h"

#include "capture.h"
#include "mediainterface.h"

Neighbours& neighbours() {
    static Neighbours n;
    return n;
}

void BroadcastStopAudioNotify(int value) {
    if (value == 1) ++neighbours().stopNotified;
}
int IsSDCardInserted() {
    return neighbours().sdCardInserted;
}
void NotifyCallThrSpkBeenClosed() {
    ++neighbours().speakerClosed;
}
void NotifyCallThrShowVideo(int on) {
    neighbours().videoShown = on;
}

// The stand-ins are handed to the media before any test runs, as the station's start-up hands
// its own.
const bool kNeighboursHandedOver = [] {
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    return true;
}();

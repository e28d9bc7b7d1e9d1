// tests/media/neighbours.h — what the media layer calls in other subsystems, observed by the
// tests: the shell's notifications and card flag, and the call thread's speaker and video notices.
#pragma once
#include <atomic>

struct Neighbours {
    std::atomic<int> speakerClosed{0};   // NotifyCallThrSpkBeenClosed calls
    std::atomic<int> stopNotified{0};    // BroadcastStopAudioNotify calls
    std::atomic<int> sdCardInserted{1};  // IsSDCardInserted's answer
    std::atomic<int> videoShown{-1};     // the last NotifyCallThrShowVideo report
};
Neighbours& neighbours();

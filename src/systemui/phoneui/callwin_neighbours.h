// src/systemui/phoneui/callwin_neighbours.h — what the call windows call in the records above
// them: the call history's voice recording and its missed-call count on the status bar.
#pragma once
#include <cstdint>

// Handed over once at start-up, before any thread runs (SetApplicationHooks). Until then each
// does what its default says: the call windows alone, with no record kept.
struct CALLWIN_NEIGHBOURS {
    // Where the call's record (its tag, GetCallRecordTag) keeps the recording now started; none:
    // no record, nothing recorded (null).
    const char* (*callHistoryNewTaggedVoiceRecord)(std::uint32_t tag) = [](std::uint32_t) {
        return static_cast<const char*>(nullptr);
    };
    // A call window closed: the status bar's count of unseen missed calls; none: nothing to count.
    void (*callHistoryNotifySTBUi)() = [] {};
};
void CallWin_SetNeighbours(const CALLWIN_NEIGHBOURS& neighbours);
const CALLWIN_NEIGHBOURS& CallWinNeighbours();

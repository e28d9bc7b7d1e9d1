// src/Logic/call_neighbours.h — what the bus link and the call logic call in the libraries above
// them (the status bar and screen saver, the call windows, the records, the settings, the test
// mode), and the record tag and status-bar message they share with them.
#pragma once
#include <cstdint>

#include "bus_msg.h"
#include "minigui.h"

// A record of the call history that a call keeps changing while it runs is named by a tag, given
// when it is added and kept in memory beside it (never in the file). 0 names no record.
using CALLHISTORY_TAG = std::uint32_t;
constexpr CALLHISTORY_TAG CALLHISTORY_NO_TAG = 0;

// The status bar's message that sets the doorbell icon (lParam 1: it blinks), which the call
// thread posts when a door station rings (SendMsgToStatusBar).
constexpr int MSG_STDOORBELL_SET = 4086;

// Handed over once at start-up, before the phone and call threads run (SetApplicationHooks).
// Until then each does what its default says: a bus link alone, with no window, record, setting
// or test above it.
struct CALL_NEIGHBOURS {
    // The call windows: the open call window, which gets the call's news; none: 0, so the
    // news goes to the desktop.
    std::uintptr_t (*getPhoneWindow)() = [] { return std::uintptr_t{0}; };
    // The black and white lists: 1 when the room may call in; without lists every room may.
    int (*bwListAllowCallIn)(const char* room) = [](const char*) { return 1; };
    // The call history, loaded by the call thread at its start and released at its end; none
    // kept: nothing is loaded (0), no record added, changed or tagged (0, CALLHISTORY_NO_TAG).
    void (*callHistoryDeInit)() = [] {};
    int (*callHistoryInit)() = [] { return 0; };
    CALLHISTORY_TAG (*callHistoryNewTag)() = [] { return CALLHISTORY_NO_TAG; };
    int (*callHistoryNewTaggedSnapshot)(CALLHISTORY_TAG tag,
                                        const char* path) = [](CALLHISTORY_TAG, const char*) { return 0; };
    int (*callHistoryAddRecord)(std::uint32_t action, std::uint32_t direction, std::uint32_t entryType,
                                const char* name) = [](std::uint32_t, std::uint32_t, std::uint32_t,
                                                       const char*) { return 0; };
    int (*callHistoryAddTaggedRecord)(CALLHISTORY_TAG tag, std::uint32_t action, std::uint32_t direction,
                                      std::uint32_t entryType, const char* name) =
        [](CALLHISTORY_TAG, std::uint32_t, std::uint32_t, std::uint32_t, const char*) { return 0; };
    int (*callHistoryModifyTaggedRecord)(CALLHISTORY_TAG tag, std::uint32_t action, const char* name) =
        [](CALLHISTORY_TAG, std::uint32_t, const char*) { return 0; };
    // The snapshot folder: the full path of a new snapshot file (256 bytes); none: an empty
    // path (0), so that no snapshot file is written.
    int (*makeFilePath)(char* buffer) = [](char* buffer) {
        if (buffer != nullptr) buffer[0] = '\0';
        return 0;
    };
    // The voice messages: the recording of the absence message for the door; none: null.
    const char* (*vmGetForOutdoorPath)() = [] { return static_cast<const char*>(nullptr); };
    // The settings: 1 while the automatic door unlock applies now; none: 0.
    int (*isAutoUnlockActive)() = [] { return 0; };
    // The settings: the bus interface's version reply for the waiting query; none waits: 0.
    int (*queryVerStub)(const char* text, int length) = [](const char*, int) { return 0; };
    // The screen saver: activity wakes the screen; none: nothing to wake (1, as it answers).
    int (*closeScreenSaver)() = [] { return 1; };
    // The status bar's window, which gets the call's icons; none: HWND_INVALID, as before the
    // bar exists.
    HWND (*getSTBarWnd)() = [] { return HWND_INVALID; };
    // The status bar's microphone-off and ringer-mute states and its unlock icon; none: 0 (the
    // microphone on, the ringer not muted, no unlock shown).
    int (*getSTMicStatus)() = [] { return 0; };
    int (*getSTMuteStatus)() = [] { return 0; };
    int (*getSTUnlockStatus)() = [] { return 0; };
    // The status bar's line-busy icon; none: nothing shown (0).
    int (*setSTBusy)(int on) = [](int) { return 0; };
    // The screen: off 1 sleeps, 0 wakes; none: nothing to switch.
    void (*setScreenSleep)(int off) = [](int) {};
    // The test mode: the PCBA fixture's commands (order 0x31); none: refused (-1).
    int (*dealRdw18PcbaTest)(const CALL_MSG_S* msg) = [](const CALL_MSG_S*) { return -1; };
    int (*dealRdw18PcbaTestEx)(const CALL_MSG_EX_S* msg) = [](const CALL_MSG_EX_S*) { return -1; };
    // The test mode: the fixture's test mode ends; none: nothing to end.
    void (*exitPcbaTestMode)() = [] {};
    // The test mode: 1 while an auto test, or a PCBA fixture's test, runs; none: 0.
    int (*getAutoTestState)() = [] { return 0; };
    int (*getPcbaTestState)() = [] { return 0; };
    // The automatic phone test: counts an acknowledged order, draws the caller number, and is 1
    // while it runs; none: nothing counted, caller 0, not running (0).
    void (*countPhoneTestAck)(int order) = [](int) {};
    int (*getPhoneTestCallerNum)() = [] { return 0; };
    int (*isAutoPhoneTestRunning)() = [] { return 0; };
};
void Call_SetNeighbours(const CALL_NEIGHBOURS& neighbours);
const CALL_NEIGHBOURS& CallNeighbours();

// tests/src/Logic/call_snapshots.h — a snapshot asked for while another is under way, as one table
// both call machines run: one snapshot at a time, and none asked for is lost to the one under way.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "call_records.h"
#include "callorders.h"
#include "callstate.h"
#include "mediainterface.h"
#include "udp_listener.h"
#include "video.h"

// What happens in the call; each machine's test gives the message that makes it happen.
enum class SnapEvent {
    Door1Rings,
    Door2Rings,    // takes over the ringing call
    PictureShown,  // the capture shows the door's picture
    KeyReleased,   // the snapshot key
    AutoDue,       // an automatic snapshot falls due
    AutoWritten,   // the snapshot thread's report of an automatic snapshot written
    KeyWritten,    // ... of the key's, written: its picture is held still for a second
    HoldOver,      // that second is over
};

struct SnapStep {
    SnapEvent event;
    int taken;  // snapshots asked for since the call began, once the event has run
};

struct SnapCase {
    const char* name;
    std::vector<SnapStep> steps;
};

// clang-format off
inline const SnapCase kSnapCases[] = {
    // The key's snapshot of door 1 ends door 1's automatic ones; door 2's are armed all the same.
    {"door 2's first automatic snapshot while the key's of door 1 is held on the screen",
     {{SnapEvent::Door1Rings, 0}, {SnapEvent::PictureShown, 0}, {SnapEvent::KeyReleased, 1},
      {SnapEvent::KeyWritten, 1}, {SnapEvent::Door2Rings, 1}, {SnapEvent::AutoDue, 2}}},
    {"door 2's first automatic snapshot while the key's of door 1 is still being written",
     {{SnapEvent::Door1Rings, 0}, {SnapEvent::PictureShown, 0}, {SnapEvent::KeyReleased, 1},
      {SnapEvent::Door2Rings, 1}, {SnapEvent::AutoDue, 1}, {SnapEvent::KeyWritten, 1}, {SnapEvent::HoldOver, 2}}},
    {"the key's snapshot while an automatic one is being written",
     {{SnapEvent::Door1Rings, 0}, {SnapEvent::PictureShown, 0}, {SnapEvent::AutoDue, 1},
      {SnapEvent::KeyReleased, 1}, {SnapEvent::AutoWritten, 2}, {SnapEvent::KeyWritten, 2}}},
    {"the key's second snapshot while its first is held on the screen",
     {{SnapEvent::Door1Rings, 0}, {SnapEvent::PictureShown, 0}, {SnapEvent::KeyReleased, 1},
      {SnapEvent::KeyWritten, 1}, {SnapEvent::KeyReleased, 1}, {SnapEvent::HoldOver, 2}}},
};
// clang-format on

// The message that makes an event happen on a call machine: the two doors' calls as its bus
// brings them, and its private and timeout messages as the fixture builds them.
template <typename Msg>
Msg SnapMessage(SnapEvent e, const Msg& door1Rings, const Msg& door2Rings,
                Msg (*priv)(std::vector<std::uint8_t>), Msg (*timeout)(int)) {
    switch (e) {
        case SnapEvent::Door1Rings:
            return door1Rings;
        case SnapEvent::Door2Rings:
            return door2Rings;
        case SnapEvent::PictureShown:
            return priv({PRIV_CALL_VIDEO_SHOWN});
        case SnapEvent::KeyReleased:
            return priv({PRIV_PHONE_KEY, 0, 134});
        case SnapEvent::AutoDue:
            return timeout(CALL_TIMEOUT_AUTOSNAP);
        case SnapEvent::AutoWritten:
            return priv({PRIV_CALL_SNAPSHOT_DONE, SNAP_RESULT_WRITTEN, 1});
        case SnapEvent::KeyWritten:
            return priv({PRIV_CALL_SNAPSHOT_DONE, SNAP_RESULT_WRITTEN, 0});
        case SnapEvent::HoldOver:
            break;
    }
    return timeout(CALL_TIMEOUT_SNAPLOCK);
}

// Runs every case on a call machine: `fresh` starts it idle with an empty call history, `happen`
// runs an event's message on it, `end` stops it. After each event the snapshots asked for are
// counted, and the snapshot thread of each new one is waited for (its report, a `Msg` on the
// call port, is the test's to give, as the events above).
template <typename Msg>
void RunSnapCases(UdpListener& call, const std::function<void()>& fresh,
                  const std::function<void(SnapEvent)>& happen, const std::function<void()>& end) {
    const SnapshotsSwitchedOn switched;
    ASSERT_EQ(ABS_Media_Init(), 0);
    for (const SnapCase& c : kSnapCases) {
        SCOPED_TRACE(c.name);
        fresh();
        const int before = GetSnapCount();
        int taken = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const SnapStep& s = c.steps[i];
            happen(s.event);
            EXPECT_EQ(GetSnapCount() - before, s.taken) << "step " << i;
            for (; taken < GetSnapCount() - before; ++taken) {
                EXPECT_TRUE(SnapshotReported<Msg>(call)) << "step " << i;
            }
            if (s.event == SnapEvent::Door2Rings) {
                EXPECT_TRUE(CallTimerArmed(&sg_stCallState.AutoSnapTimer)) << "door 2's automatic snapshots";
            }
            if (s.event == SnapEvent::KeyWritten) {
                EXPECT_EQ(TI_MPI_VO_IsFrozen(), 1) << "the key's picture held still";
            }
        }
        end();
    }
    ABS_Media_DeInit();
}

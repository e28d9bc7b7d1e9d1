// tests/harness/held_settling.h — a page's sound asked for while the codec is slow to settle:
// the codec board's local sound path is held in its first settling pause until the page has done
// what it does meanwhile (its progress bar runs out, say), and what the loudspeaker then played
// is measured.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "driverinterface.h"
#include "held_pause.h"
#include "mediainterface.h"
#include "osa_Time.h"
#include "sim_sound.h"
#include "wait_bound.h"

// Runs `start` (which asks for the sound) with the local sound path's settling held, polls
// `meanwhile` until it holds (on the calling thread), then lets the codec settle and waits until
// nothing plays; the OSA timers (a progress bar's) run meanwhile. The seconds of the sound that
// began after `start`; 0 when none began.
inline double SecondsPlayedOnceSettled(const std::function<void()>& start,
                                       const std::function<bool()>& meanwhile) {
    using namespace std::chrono_literals;
    EXPECT_EQ(InitAudioDevice(), 0);  // the codec at rest: the local sound path is a change
    EXPECT_EQ(GetAudioDeviceFlag(), 1) << "the codec board";
    EXPECT_EQ(OSA_InitTimer(), 1);
    const int streams = SimSpeakerPlayed().streams;
    heldpause::Arm(15ms);  // the local sound path's first settling
    start();
    EXPECT_TRUE(heldpause::AwaitHeld()) << "the codec never began to settle";
    // A page that waits for the codec meanwhile is let go at the bound.
    bool came = false;
    EXPECT_TRUE(ReturnsWhileHeld([&] { came = WaitFor(meanwhile, 5s); }, heldpause::Release, 5s))
        << "the page waited for the codec to settle";
    EXPECT_TRUE(came) << "what the page does meanwhile never came";
    EXPECT_TRUE(WaitFor([] { return GetPlayChannel() == -1; }, 5s)) << "the sound never ended";
    OSA_DeinitTimer();
    const SimSpeakerRecord played = SimSpeakerPlayed();
    return played.streams > streams ? played.Seconds() : 0.0;
}

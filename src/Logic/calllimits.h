// src/Logic/calllimits.h — the long limits of a call, in timer-list ticks (100 ms).
//
// Each limit is the unit's, unless the process runs with VALLORN_LIMIT_DIVISOR=n (set only by
// tests that must see a limit run out): then every limit is the unit's divided by n, so that
// such a test waits seconds instead of minutes and the limits still keep their order.
#pragma once

// The unit's limits.
constexpr int RING_LIMIT_UNIT_TICKS = 350;      // an incoming call rings
constexpr int TALK_LIMIT_UNIT_TICKS = 1230;     // a talk or a recording
constexpr int MONITOR_LIMIT_UNIT_TICKS = 1230;  // a Vallorn monitoring
constexpr int MONITOR_VIEW_UNIT_TICKS = 180;    // a Keltix monitoring without talk
constexpr int AUTO_HOOKOFF_UNIT_TICKS = 100;    // the absence mode answers

// A unit limit divided by `divisor` (1..1000; any other value leaves it whole), never below one
// tick.
constexpr int ScaleCallLimit(int unitTicks, int divisor) {
    if (divisor < 1 || divisor > 1000) return unitTicks;
    return unitTicks / divisor > 0 ? unitTicks / divisor : 1;
}

// VALLORN_LIMIT_DIVISOR of this process; 1 when it is not set or not a number.
int CallLimitDivisor();

// The limits this process keeps.
inline const int RING_LIMIT_TICKS = ScaleCallLimit(RING_LIMIT_UNIT_TICKS, CallLimitDivisor());
inline const int TALK_LIMIT_TICKS = ScaleCallLimit(TALK_LIMIT_UNIT_TICKS, CallLimitDivisor());
inline const int MONITOR_LIMIT_TICKS = ScaleCallLimit(MONITOR_LIMIT_UNIT_TICKS, CallLimitDivisor());
inline const int MONITOR_VIEW_TICKS = ScaleCallLimit(MONITOR_VIEW_UNIT_TICKS, CallLimitDivisor());
inline const int AUTO_HOOKOFF_TICKS = ScaleCallLimit(AUTO_HOOKOFF_UNIT_TICKS, CallLimitDivisor());

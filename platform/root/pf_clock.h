// platform/root/pf_clock.h — the unit's wall clock.
//
// Under a device root the wall clock is the host clock plus an offset kept in "sim/clock", so
// that setting the date or the RTC moves the station's clock and never the host's. On the
// unit these are the system clock itself. Waits and uptimes never use this clock.
#pragma once
#include <sys/time.h>

#include <cstdint>
#include <ctime>

// gettimeofday() of the unit's clock; 0, or -1 with errno set.
int PF_GetTimeOfDay(timeval* tv);

// time() of the unit's clock; -1 on failure.
std::time_t PF_Time();

// Sets the unit's clock to the given seconds since the epoch (stime()); 0, or -1 with errno.
int PF_SetTime(std::time_t seconds);

// The offset of the unit's clock from the host clock in microseconds (0 on the unit).
std::int64_t PF_ClockOffsetUs();

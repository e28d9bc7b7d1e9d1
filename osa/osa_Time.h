// osa/osa_Time.h — calendar records, the wall clock, uptime, and the OSA timer service.
//
// Date and time conversions are zone-free: a record is the unit's wall clock broken down with
// timegm/gmtime, so nothing depends on the host's time zone.
#pragma once
#include <sys/time.h>

#include <cstdint>
#include <ctime>

enum DAY_OF_WEEK_E : std::int32_t {
    DAY_MONDAY = 0, DAY_TUESDAY, DAY_WEDNESDAY, DAY_THURSDAY, DAY_FRIDAY, DAY_SATURDAY, DAY_SUNDAY
};

// 16 bytes, little-endian; stored whole in records and schedules.
struct DATE_TIME_S {
    std::uint16_t u16Year;    // full year
    std::uint16_t u16Month;   // 1..12
    std::uint16_t u16Day;     // 1..31
    std::uint16_t u16Hour;    // 0..23
    std::uint16_t u16Minute;  // 0..59
    std::uint16_t u16Second;  // 0..59
    DAY_OF_WEEK_E eDayOfWeek; // 0 Monday .. 6 Sunday
};
static_assert(sizeof(DATE_TIME_S) == 16);

struct TIME_VAL_S {
    std::uint32_t u32Sec;   // seconds since the epoch
    std::uint32_t u32MSec;  // 0..999
    std::uint32_t u32USec;  // 0..999 within the millisecond
};

void GetSystemDateTime(DATE_TIME_S* dt);               // zeroed when the clock cannot be broken down
int SetSystemDateTime(const DATE_TIME_S* dt);          // clock + RTC; 1 when both succeeded
void SetDefaultSysDateTime(std::uint16_t year);        // raises the clock's year to 2010..2098
int WriteHWRTC(const DATE_TIME_S* dt);                 // 1, or 0
int CampareDateTime(const DATE_TIME_S* a, const DATE_TIME_S* b);  // 1 a later, -1 b later, 0 equal or null
std::uint32_t DiffDateTimeSec(const DATE_TIME_S* a, const DATE_TIME_S* b);
void DateTimeAddSeconds(DATE_TIME_S* dt, int seconds); // only seconds > 0
std::uint32_t TimeVal2Sec(const DATE_TIME_S* dt);      // 0 for null or unconvertible
int Sec2TimeVal(std::uint32_t seconds, DATE_TIME_S* dt);  // 1; 0 for 0 seconds or null
int GetCurTimeVal(TIME_VAL_S* tv);                     // 1, or 0 (all zero)
std::uint32_t GetCurTimeValSec();
std::uint64_t GetCurTimeValMs();
std::uint64_t GetTimeValEx();                          // ms since boot; 0 when /proc/uptime cannot be opened
int _MS2Timeval(std::uint32_t ms, timeval* tv);        // 1; 0 for null or 0 ms
int UTCtoLocalTime(DATE_TIME_S* utc, DATE_TIME_S* local);  // 0, changes nothing
int DateTimeToTm(DATE_TIME_S* dt, std::tm* tm, int direction);  // 1: tm -> record, 0: record -> tm

// The OSA timer service: up to 16 timers, each in a thread of its own.
using OSA_TIMER_CALLBACK = void (*)(int arg);
inline constexpr std::uint32_t OSA_TIMER_MIN_MS = 10;  // the shortest interval a timer takes
int OSA_InitTimer();                                   // 1, or 0 (also when already initialised)
void OSA_DeinitTimer();
int OSA_SetTimer(std::uint32_t intervalMs, int periodic, OSA_TIMER_CALLBACK cb, int arg, int priMode);  // id 0..15, or -1
int OSA_KillTimer(int id);                             // 1 when the slot was taken, else 0
int OSA_SetTimerElapse(int id, std::uint32_t intervalMs);  // 1, or 0

// osa/osa_Time.cpp — calendar records, the wall clock and uptime.
#include "osa_Time.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "pf_clock.h"
#include "pf_dev.h"

namespace {

// Converts between calendar records, struct tm and epoch seconds, and reads or sets the wall clock
// and the RTC. Arithmetic and comparison go through RecordToSeconds, and SecondsToRecord leads
// back; both rely on DateTimeToTm for the field mapping. Setting the time checks the record first,
// then sets the system clock, then writes the RTC. The state kept between calls is the
// /proc/uptime descriptor, opened at first use and read by GetTimeValEx.
struct Uptime {
    int fd = -1;  // -1 when /proc/uptime could not be opened; not retried
    Uptime() { fd = open("/proc/uptime", O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    ~Uptime() {
        if (fd >= 0) close(fd);
    }
};
Uptime& uptime() {
    static Uptime u;
    return u;
}

// Record -> seconds since the epoch, zone-free; nullopt when the record cannot be converted.
std::optional<std::time_t> RecordToSeconds(const DATE_TIME_S& dt) {
    DATE_TIME_S copy = dt;
    std::tm tm{};
    DateTimeToTm(&copy, &tm, 0);
    const std::time_t t = timegm(&tm);
    // timegm reports failure as -1, which is also the value of 1969-12-31 23:59:59, so that one
    // second counts as unconvertible.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

// Seconds since the epoch -> record, zone-free; false when the seconds cannot be broken down.
bool SecondsToRecord(std::time_t seconds, DATE_TIME_S* dt) {
    std::tm tm{};
    if (gmtime_r(&seconds, &tm) == nullptr) return false;
    // gmtime_r counts years from 1900 and months from 0, while direction 1 of DateTimeToTm copies
    // both unchanged. They must be made full here, or 2024 would be stored as 124.
    tm.tm_year += 1900;
    tm.tm_mon += 1;
    DateTimeToTm(dt, &tm, 1);
    return true;
}

// month must be 1..12, as it indexes the table; IsSettable tests the month before it calls this.
// 2000 and 2024 are leap years, 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The clock and the RTC take only a real calendar time; a month 13 is refused, not rolled over.
bool IsSettable(const DATE_TIME_S& dt) {
    return dt.u16Year >= 1970 && dt.u16Month >= 1 && dt.u16Month <= 12 && dt.u16Day >= 1 &&
           dt.u16Day <= DaysInMonth(dt.u16Year, dt.u16Month) && dt.u16Hour < 24 && dt.u16Minute < 60 &&
           dt.u16Second < 60;
}

// The kernel's rtc_time is the first nine fields of struct tm, in the same order.
static_assert(offsetof(rtc_time, tm_sec) == offsetof(std::tm, tm_sec) &&
              offsetof(rtc_time, tm_year) == offsetof(std::tm, tm_year) &&
              offsetof(rtc_time, tm_isdst) == offsetof(std::tm, tm_isdst));

int OpenRtc() {
    const int fd = PF_DevOpen("/dev/rtc", O_RDWR);
    return fd >= 0 ? fd : PF_DevOpen("/dev/misc/rtc", O_RDWR);
}

// "12345.67 ..." -> 12345670: the leading decimal number in milliseconds, without rounding.
std::uint64_t ParseUptimeMs(const char* text) {
    std::uint64_t ms = 0;
    for (; *text >= '0' && *text <= '9'; ++text) ms = ms * 10 + static_cast<std::uint64_t>(*text - '0');
    ms *= 1000;
    if (*text == '.') ++text;
    // The scale runs 100, 10, 1 and then 0, so at most three decimals count: ".67" adds 600 + 70,
    // and a fourth digit is dropped.
    for (std::uint64_t scale = 100; scale > 0 && *text >= '0' && *text <= '9'; scale /= 10, ++text)
        ms += scale * static_cast<std::uint64_t>(*text - '0');
    return ms;
}

}  // namespace

// The two directions are not mirror images. Direction 0 subtracts 1900 and 1 for year and month;
// direction 1 expects a tm that already holds the full year and a month of 1..12.
int DateTimeToTm(DATE_TIME_S* dt, std::tm* tm, int direction) {
    if (dt == nullptr || tm == nullptr) return 0;
    if (direction == 1) {
        dt->u16Year = static_cast<std::uint16_t>(tm->tm_year);
        dt->u16Month = static_cast<std::uint16_t>(tm->tm_mon);
        dt->u16Day = static_cast<std::uint16_t>(tm->tm_mday);
        dt->u16Hour = static_cast<std::uint16_t>(tm->tm_hour);
        dt->u16Minute = static_cast<std::uint16_t>(tm->tm_min);
        dt->u16Second = static_cast<std::uint16_t>(tm->tm_sec);
        const int w = tm->tm_wday;  // 0 Sunday .. 6 Saturday
        // tm counts from Sunday = 0, the record from Monday = 0: Monday 1 becomes 0, Saturday 6
        // becomes 5, Sunday 0 becomes 6. A value outside 0..6 becomes Monday.
        dt->eDayOfWeek = static_cast<DAY_OF_WEEK_E>(w >= 1 && w <= 6 ? w - 1
                                                    : w == 0         ? DAY_SUNDAY
                                                                     : DAY_MONDAY);
        return 1;
    }
    if (direction != 0) return 0;
    *tm = std::tm{};
    tm->tm_year = dt->u16Year - 1900;
    tm->tm_mon = dt->u16Month - 1;
    tm->tm_mday = dt->u16Day;
    tm->tm_hour = dt->u16Hour;
    tm->tm_min = dt->u16Minute;
    tm->tm_sec = dt->u16Second;
    tm->tm_isdst = 0;
    const int e = dt->eDayOfWeek;
    tm->tm_wday = e >= DAY_MONDAY && e <= DAY_SATURDAY ? e + 1 : 0;
    return 1;
}

void GetSystemDateTime(DATE_TIME_S* dt) {
    if (dt == nullptr) return;
    const std::time_t now = PF_Time();
    if (now == static_cast<std::time_t>(-1) || !SecondsToRecord(now, dt)) *dt = DATE_TIME_S{};
}

// A 0 does not mean that nothing changed: if only the RTC write fails, the system clock already
// has the new time.
int SetSystemDateTime(const DATE_TIME_S* dt) {
    if (dt == nullptr || !IsSettable(*dt)) return 0;
    const std::optional<std::time_t> seconds = RecordToSeconds(*dt);
    if (!seconds || PF_SetTime(*seconds) != 0) return 0;
    return WriteHWRTC(dt);
}

void SetDefaultSysDateTime(std::uint16_t year) {
    if (year < 2010 || year > 2098) return;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // The year only moves forward. Year 0 is what GetSystemDateTime leaves when the clock could
    // not be read, and then nothing is set.
    if (now.u16Year == 0 || year <= now.u16Year) return;
    now.u16Year = year;
    // 29 February of a leap year becomes the 28th of a common one.
    if (now.u16Day > DaysInMonth(year, now.u16Month))
        now.u16Day = static_cast<std::uint16_t>(DaysInMonth(year, now.u16Month));
    SetSystemDateTime(&now);
}

int WriteHWRTC(const DATE_TIME_S* dt) {
    if (dt == nullptr || !IsSettable(*dt)) return 0;
    DATE_TIME_S copy = *dt;
    std::tm tm{};
    DateTimeToTm(&copy, &tm, 0);
    rtc_time rtc{};
    // Copies just the leading fields that rtc_time has; the static_assert above guards the
    // matching layout.
    std::memcpy(&rtc, &tm, sizeof rtc);
    const int fd = OpenRtc();
    if (fd < 0) return 0;
    const int rc = PF_DevIoctl(fd, RTC_SET_TIME, &rtc);
    PF_DevClose(fd);
    return rc == 0 ? 1 : 0;
}

// Compares by epoch seconds, so the day of the week plays no part. A record that cannot be
// converted counts as 0, the epoch itself.
int CampareDateTime(const DATE_TIME_S* a, const DATE_TIME_S* b) {
    if (a == nullptr || b == nullptr) return 0;
    const std::time_t sa = RecordToSeconds(*a).value_or(0);
    const std::time_t sb = RecordToSeconds(*b).value_or(0);
    return sa > sb ? 1 : sa < sb ? -1 : 0;
}

std::uint32_t DiffDateTimeSec(const DATE_TIME_S* a, const DATE_TIME_S* b) {
    if (a == nullptr || b == nullptr) return 0;
    const std::time_t sa = RecordToSeconds(*a).value_or(0);
    const std::time_t sb = RecordToSeconds(*b).value_or(0);
    return static_cast<std::uint32_t>(sa > sb ? sa - sb : sb - sa);
}

// Going through epoch seconds carries into every field: 23:59:50 plus 15 becomes 00:00:05 of the
// next day, with the day of the week worked out anew. An unconvertible record stays as it is.
void DateTimeAddSeconds(DATE_TIME_S* dt, int seconds) {
    if (dt == nullptr || seconds <= 0) return;
    const std::optional<std::time_t> base = RecordToSeconds(*dt);
    if (base) SecondsToRecord(*base + seconds, dt);
}

// The result 0 also stands for the epoch itself, so a caller cannot tell 1970-01-01 00:00:00 from
// a refusal.
std::uint32_t TimeVal2Sec(const DATE_TIME_S* dt) {
    if (dt == nullptr) return 0;
    const std::optional<std::time_t> seconds = RecordToSeconds(*dt);
    if (!seconds || *seconds < 0 || *seconds > static_cast<std::time_t>(UINT32_MAX)) return 0;
    return static_cast<std::uint32_t>(*seconds);
}

int Sec2TimeVal(std::uint32_t seconds, DATE_TIME_S* dt) {
    if (seconds == 0 || dt == nullptr) return 0;
    if (SecondsToRecord(static_cast<std::time_t>(seconds), dt)) return 1;
    *dt = DATE_TIME_S{};
    return 0;
}

int GetCurTimeVal(TIME_VAL_S* tv) {
    if (tv == nullptr) return 0;
    *tv = TIME_VAL_S{};
    timeval now{};
    if (PF_GetTimeOfDay(&now) != 0) return 0;
    tv->u32Sec = static_cast<std::uint32_t>(now.tv_sec);
    // The microseconds are split in two: 123456 gives u32MSec 123 and u32USec 456.
    tv->u32MSec = static_cast<std::uint32_t>(now.tv_usec / 1000);
    tv->u32USec = static_cast<std::uint32_t>(now.tv_usec % 1000);
    return 1;
}

std::uint32_t GetCurTimeValSec() {
    TIME_VAL_S tv{};
    GetCurTimeVal(&tv);
    return tv.u32Sec;
}

std::uint64_t GetCurTimeValMs() {
    TIME_VAL_S tv{};
    GetCurTimeVal(&tv);
    // Widened before the multiplication, because present-day seconds times 1000 do not fit in 32
    // bits. After a failed clock read the result is 0, as GetCurTimeVal clears the record first.
    return static_cast<std::uint64_t>(tv.u32Sec) * 1000 + tv.u32MSec;
}

// pread on the kept descriptor: no shared file position, so threads may call it at once.
std::uint64_t GetTimeValEx() {
    const int fd = uptime().fd;
    if (fd < 0) return 0;
    char text[32] = {};
    // One byte is held back so that the zeroed array keeps a terminator for ParseUptimeMs to stop
    // at.
    if (pread(fd, text, sizeof text - 1, 0) <= 0) return 0;
    return ParseUptimeMs(text);
}

// 1500 ms becomes 1 s and 500000 us. For 0 ms tv is left untouched.
int _MS2Timeval(std::uint32_t ms, timeval* tv) {
    if (tv == nullptr || ms == 0) return 0;
    tv->tv_sec = static_cast<time_t>(ms / 1000);
    tv->tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    return 1;
}

int UTCtoLocalTime(DATE_TIME_S*, DATE_TIME_S*) {
    return 0;
}

// Calendar records, the unit's wall clock, the RTC and uptime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "osa_Time.h"
#include "pf_clock.h"
#include "temp_root.h"

namespace {

// Checks the conversions between calendar records, seconds, tm and timeval, then the unit's
// settable clock, the RTC and the uptime. D builds a record and Str prints it, so one comparison
// covers the fields and shows them on failure; the weekday from D is Monday unless given, whatever
// the date. Tests that set the clock create a TempRoot first and allow some slack when they read
// it back, because it runs on. TimeZone shifts the host's zone so that a use of local time would
// show.
DATE_TIME_S D(int y, int mo, int d, int h, int mi, int s, int wd = 0) {
    return DATE_TIME_S{static_cast<std::uint16_t>(y),  static_cast<std::uint16_t>(mo),
                       static_cast<std::uint16_t>(d),  static_cast<std::uint16_t>(h),
                       static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s),
                       static_cast<DAY_OF_WEEK_E>(wd)};
}

std::string Str(const DATE_TIME_S& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u wd%d", d.u16Year, d.u16Month, d.u16Day,
                  d.u16Hour, d.u16Minute, d.u16Second, static_cast<int>(d.eDayOfWeek));
    return buf;
}

// Runs the body with the host in a far-off time zone, to show that nothing depends on it.
class TimeZone : public testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        // POSIX counts the offset westward, so -9:30 is nine and a half hours ahead of UTC.
        setenv("TZ", "XYZ-9:30", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

// The unit's clock in seconds, read through the record interface.
std::int64_t ClockSeconds() {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // Widened to a signed type, so that the tests can take differences below zero; in 32 unsigned
    // bits they would wrap.
    return TimeVal2Sec(&now);
}

}  // namespace

TEST(DateTime, WeekdayMapsMondayFirst) {
    struct Case {
        int tmWday;
        int record;
    };  // tm: 0 Sunday; record: 0 Monday
    const Case cases[] = {{0, 6}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
    for (const auto& c : cases) {
        std::tm tm{};
        // Towards the record, year and month are copied as they stand, so the tm must hold 2011
        // and 5. The way back gives the usual tm form, 2011 - 1900 = 111 and 5 - 1 = 4, so the two
        // directions are not inverse.
        tm.tm_year = 2011;
        tm.tm_mon = 5;
        tm.tm_wday = c.tmWday;
        DATE_TIME_S d{};
        ASSERT_EQ(DateTimeToTm(&d, &tm, 1), 1);
        EXPECT_EQ(d.eDayOfWeek, c.record) << c.tmWday;
        EXPECT_EQ(d.u16Year, 2011);
        EXPECT_EQ(d.u16Month, 5);
        std::tm back{};
        ASSERT_EQ(DateTimeToTm(&d, &back, 0), 1);
        EXPECT_EQ(back.tm_wday, c.tmWday);
        EXPECT_EQ(back.tm_year, 111);
        EXPECT_EQ(back.tm_mon, 4);
    }
    std::tm tm{};
    // A weekday out of range falls back to the first value of the target: 9 gives Monday in the
    // record, and 7 gives Sunday in the tm.
    tm.tm_wday = 9;
    DATE_TIME_S d = D(2011, 1, 1, 0, 0, 0, 4);
    DateTimeToTm(&d, &tm, 1);
    EXPECT_EQ(d.eDayOfWeek, DAY_MONDAY);
    d.eDayOfWeek = static_cast<DAY_OF_WEEK_E>(7);
    DateTimeToTm(&d, &tm, 0);
    EXPECT_EQ(tm.tm_wday, 0);
    EXPECT_EQ(DateTimeToTm(nullptr, &tm, 0), 0);
}

TEST_F(TimeZone, SecondsAndRecordsConvertWithoutZone) {
    struct Case {
        std::uint32_t seconds;
        DATE_TIME_S record;
    };
    // 2000 is a leap year as it divides by 400, and the last value passes the signed 32-bit limit
    // of 2147483647.
    const Case cases[] = {
        {1304244000u, D(2011, 5, 1, 10, 0, 0, DAY_SUNDAY)},
        {1304330400u, D(2011, 5, 2, 10, 0, 0, DAY_MONDAY)},
        {951782400u, D(2000, 2, 29, 0, 0, 0, DAY_TUESDAY)},
        {1u, D(1970, 1, 1, 0, 0, 1, DAY_THURSDAY)},
        {4102444799u, D(2099, 12, 31, 23, 59, 59, DAY_THURSDAY)},
    };
    for (const auto& c : cases) {
        DATE_TIME_S d{};
        ASSERT_EQ(Sec2TimeVal(c.seconds, &d), 1);
        EXPECT_EQ(Str(d), Str(c.record)) << c.seconds;
        EXPECT_EQ(TimeVal2Sec(&c.record), c.seconds) << Str(c.record);
    }
}

TEST(DateTime, ConversionRefusals) {
    DATE_TIME_S d = D(2011, 5, 1, 10, 0, 0, 6);
    const DATE_TIME_S before = d;
    // Second 0 is refused, so the smallest time that converts is 1; the record keeps its old
    // content.
    EXPECT_EQ(Sec2TimeVal(0, &d), 0);
    EXPECT_EQ(Str(d), Str(before));
    EXPECT_EQ(Sec2TimeVal(5, nullptr), 0);
    EXPECT_EQ(TimeVal2Sec(nullptr), 0u);
    const DATE_TIME_S tooEarly = D(1900, 1, 1, 0, 0, 0);
    EXPECT_EQ(TimeVal2Sec(&tooEarly), 0u);
    DATE_TIME_S utc = d;
    DATE_TIME_S local{};
    EXPECT_EQ(UTCtoLocalTime(&utc, &local), 0);
    EXPECT_EQ(Str(utc), Str(d));
}

TEST_F(TimeZone, CompareAndDifference) {
    struct Case {
        DATE_TIME_S a;
        DATE_TIME_S b;
        int cmp;
        std::uint32_t diff;
    };
    // The difference is a distance and has no sign; the order comes from the comparison. The last
    // pair spans 29 February 2012, hence 366 days.
    const Case cases[] = {
        {D(2011, 5, 1, 10, 0, 0), D(2011, 5, 1, 10, 0, 0), 0, 0},
        {D(2011, 5, 1, 10, 0, 0, 6), D(2011, 5, 1, 10, 0, 0, 2), 0, 0},  // the weekday is not compared
        {D(2011, 5, 1, 10, 0, 1), D(2011, 5, 1, 10, 0, 0), 1, 1},
        {D(2011, 5, 1, 10, 0, 0), D(2011, 5, 2, 10, 0, 0), -1, 86400},
        {D(2012, 1, 1, 0, 0, 0), D(2011, 12, 31, 23, 59, 59), 1, 1},
        {D(2011, 3, 1, 0, 0, 0), D(2012, 3, 1, 0, 0, 0), -1, 366u * 86400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CampareDateTime(&c.a, &c.b), c.cmp) << Str(c.a) << " vs " << Str(c.b);
        EXPECT_EQ(CampareDateTime(&c.b, &c.a), -c.cmp) << Str(c.a) << " vs " << Str(c.b);
        EXPECT_EQ(DiffDateTimeSec(&c.a, &c.b), c.diff) << Str(c.a) << " vs " << Str(c.b);
    }
    const DATE_TIME_S a = D(2011, 5, 1, 10, 0, 0);
    EXPECT_EQ(CampareDateTime(&a, nullptr), 0);
    EXPECT_EQ(CampareDateTime(nullptr, &a), 0);
}

TEST_F(TimeZone, AddingSecondsCrossesMonthAndYearEnds) {
    struct Case {
        DATE_TIME_S start;
        int add;
        DATE_TIME_S want;
    };
    // 23:59:30 plus 45 s passes midnight by 15 s, into the new year. The first four starts carry
    // D's default Monday, so the weekday in the result must come from the new date. Zero and
    // negative amounts change nothing.
    const Case cases[] = {
        {D(2011, 1, 31, 23, 59, 59), 1, D(2011, 2, 1, 0, 0, 0, DAY_TUESDAY)},
        {D(2011, 12, 31, 23, 59, 30), 45, D(2012, 1, 1, 0, 0, 15, DAY_SUNDAY)},
        {D(2012, 2, 28, 23, 0, 0), 3600, D(2012, 2, 29, 0, 0, 0, DAY_WEDNESDAY)},
        {D(2011, 2, 28, 23, 0, 0), 3600, D(2011, 3, 1, 0, 0, 0, DAY_TUESDAY)},
        {D(2011, 5, 1, 10, 0, 0, 6), 0, D(2011, 5, 1, 10, 0, 0, 6)},
        {D(2011, 5, 1, 10, 0, 0, 6), -5, D(2011, 5, 1, 10, 0, 0, 6)},
    };
    for (const auto& c : cases) {
        DATE_TIME_S d = c.start;
        DateTimeAddSeconds(&d, c.add);
        EXPECT_EQ(Str(d), Str(c.want)) << Str(c.start) << " + " << c.add;
    }
    DateTimeAddSeconds(nullptr, 5);
}

TEST(DateTime, MillisecondsToTimeval) {
    struct Case {
        std::uint32_t ms;
        int rc;
        long sec;
        long usec;
    };
    // 61001 ms splits into 61 s and 1 ms, which is 1000 us. For 0 the call fails and the 7s put in
    // beforehand stay.
    const Case cases[] = {{1000, 1, 1, 0}, {999, 1, 0, 999000}, {61001, 1, 61, 1000}, {0, 0, 7, 7}};
    for (const auto& c : cases) {
        timeval tv{7, 7};
        EXPECT_EQ(_MS2Timeval(c.ms, &tv), c.rc) << c.ms;
        EXPECT_EQ(tv.tv_sec, c.sec) << c.ms;
        EXPECT_EQ(tv.tv_usec, c.usec) << c.ms;
    }
    EXPECT_EQ(_MS2Timeval(5, nullptr), 0);
}

TEST(SystemClock, DefaultYearOnlyRaisesAnEarlierClock) {
    struct Case {
        DATE_TIME_S clock;
        int year;
        DATE_TIME_S want;
    };
    // Only the year is replaced, and only upwards: 2009 becomes 2011 with the same day and time.
    // 29 February does not exist in 2011 and becomes the 28th. The defaults 2099 and 2009 have no
    // effect here, although both are later than the clock's year.
    const Case cases[] = {
        {D(2009, 5, 1, 10, 0, 0), 2011, D(2011, 5, 1, 10, 0, 0)},
        {D(2012, 1, 1, 0, 0, 0), 2011, D(2012, 1, 1, 0, 0, 0)},
        {D(2009, 5, 1, 10, 0, 0), 2099, D(2009, 5, 1, 10, 0, 0)},
        {D(2005, 5, 1, 10, 0, 0), 2009, D(2005, 5, 1, 10, 0, 0)},
        {D(2008, 2, 29, 12, 0, 0), 2011, D(2011, 2, 28, 12, 0, 0)},
    };
    for (const auto& c : cases) {
        TempRoot root;
        ASSERT_EQ(PF_SetTime(TimeVal2Sec(&c.clock)), 0);
        SetDefaultSysDateTime(static_cast<std::uint16_t>(c.year));
        EXPECT_LE(std::llabs(ClockSeconds() - TimeVal2Sec(&c.want)), 2) << Str(c.clock) << " with " << c.year;
    }
}

TEST(SystemClock, SettingTheDateMovesTheUnitsClockNotTheHost) {
    TempRoot root;
    const DATE_TIME_S want = D(2011, 5, 1, 10, 0, 0, DAY_SUNDAY);
    ASSERT_EQ(SetSystemDateTime(&want), 1);
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    EXPECT_LE(std::llabs(static_cast<long long>(TimeVal2Sec(&now)) - 1304244000), 2) << Str(now);
    EXPECT_EQ(now.eDayOfWeek, DAY_SUNDAY);
    EXPECT_GT(std::llabs(static_cast<long long>(time(nullptr)) - 1304244000), 86400)
        << "the host clock moved";
    EXPECT_LE(std::llabs(static_cast<long long>(GetCurTimeValSec()) - 1304244000), 2);

    const DATE_TIME_S rtc = D(2015, 8, 9, 7, 6, 5);
    ASSERT_EQ(WriteHWRTC(&rtc), 1);
    // WriteHWRTC moves the unit's clock as well, which is what is read here.
    EXPECT_LE(std::llabs(ClockSeconds() - TimeVal2Sec(&rtc)), 2);
}

TEST(SystemClock, ImpossibleDatesChangeNothing) {
    TempRoot root;
    ASSERT_EQ(PF_SetTime(1304244000), 0);
    // Each has one field out of range for its date, or a year before 1970. The calendar has to be
    // checked, as the C library's conversions carry over and would turn 29 February 2011 into 1
    // March.
    const DATE_TIME_S bad[] = {D(2011, 13, 1, 0, 0, 0), D(2011, 0, 1, 0, 0, 0),  D(2011, 2, 29, 0, 0, 0),
                               D(2011, 4, 31, 0, 0, 0), D(2011, 5, 0, 0, 0, 0),  D(2011, 5, 1, 24, 0, 0),
                               D(2011, 5, 1, 0, 60, 0), D(2011, 5, 1, 0, 0, 60), D(1969, 12, 31, 0, 0, 0)};
    for (const auto& d : bad) {
        EXPECT_EQ(SetSystemDateTime(&d), 0) << Str(d);
        EXPECT_EQ(WriteHWRTC(&d), 0) << Str(d);
        EXPECT_LE(std::llabs(ClockSeconds() - 1304244000), 2) << Str(d);
    }
    EXPECT_EQ(SetSystemDateTime(nullptr), 0);
    EXPECT_EQ(WriteHWRTC(nullptr), 0);
    GetSystemDateTime(nullptr);
}

TEST(SystemClock, MissingRtcReportsFailureButTheClockIsSet) {
    TempRoot root;
    ASSERT_EQ(unlink(root.path("/dev/rtc").c_str()), 0);
    const DATE_TIME_S want = D(2013, 3, 4, 5, 6, 7);
    EXPECT_EQ(WriteHWRTC(&want), 0);
    // A result of 0 does not mean that nothing happened: with the RTC gone the clock is still set,
    // unlike for an impossible date.
    EXPECT_EQ(SetSystemDateTime(&want), 0);
    EXPECT_LE(std::llabs(ClockSeconds() - TimeVal2Sec(&want)), 2);
}

TEST(SystemClock, CurrentTimeValueIsSplitIntoParts) {
    TempRoot root;
    ASSERT_EQ(PF_SetTime(1304244000), 0);
    TIME_VAL_S tv{};
    ASSERT_EQ(GetCurTimeVal(&tv), 1);
    EXPECT_LE(std::llabs(static_cast<long long>(tv.u32Sec) - 1304244000), 2);
    EXPECT_LT(tv.u32MSec, 1000u);
    // Microseconds within the millisecond, not within the second: 0.234567 s is 234 and 567.
    EXPECT_LT(tv.u32USec, 1000u);
    const std::uint64_t ms = GetCurTimeValMs();
    // Multiplied in 64 bits, since this count in milliseconds does not fit 32. Being read later,
    // it may not be smaller than the first reading.
    EXPECT_GE(ms, static_cast<std::uint64_t>(tv.u32Sec) * 1000 + tv.u32MSec);
    EXPECT_LT(ms, static_cast<std::uint64_t>(tv.u32Sec) * 1000 + 5000);
    EXPECT_EQ(GetCurTimeVal(nullptr), 0);
}

TEST(Uptime, NeverGoesBackWhileTheClockIsSetBack) {
    TempRoot root;
    ASSERT_EQ(PF_SetTime(1304244000), 0);
    const std::uint64_t before = GetTimeValEx();
    EXPECT_GT(before, 0u);
    ASSERT_EQ(PF_SetTime(1304244000 - 3 * 86400), 0);
    const std::uint64_t after = GetTimeValEx();
    // The order is checked first, because the unsigned difference below would wrap to a huge
    // number if the uptime went back.
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 5000u);

    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto bootMs = static_cast<std::int64_t>(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
    EXPECT_LT(std::llabs(bootMs - static_cast<std::int64_t>(after)), 5000);
}

TEST(Uptime, ManyThreadsReadItAtOnce) {
    std::vector<std::thread> threads;
    // One element for each thread, written by it alone, so no lock is needed; the vector must not
    // be resized while they run.
    std::vector<int> faults(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&faults, t] {
            std::uint64_t last = 0;
            for (int i = 0; i < 2000; ++i) {
                const std::uint64_t now = GetTimeValEx();
                if (now == 0 || now < last) ++faults[t];
                last = now;
            }
        });
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// The time-event list in process on a test root's unit clock: next occurrences, the table's
// capacity, the nearest entry, which client an entry's alarm reaches, alarms handled late, and
// the software clock armed for the entry that comes first.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "eventually.h"
#include "rtc_common.h"
#include "schedule_clock.h"
#include "swrtc.h"
#include "timelist_interface.h"

namespace timelisttest {

using namespace scheduletest;

// What the clients were handed, in order: "slot:hh:mm".
std::vector<std::string> gHandled;
std::mutex gAlarmGuard;
std::vector<int> gAlarmSeconds;

std::string Stamp(const char* slot, const TC_RECORD* r) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", slot, r->stDateTime.u16Hour, r->stDateTime.u16Minute);
    return text;
}
TC_RECORD* SkipTomorrow(TC_RECORD* r) {
    gHandled.push_back(Stamp("(0,0)", r));
    return nullptr;
}
TC_RECORD* NormalClock(TC_RECORD* r) {
    gHandled.push_back(Stamp("(0,1)", r));
    return nullptr;
}
// An alarm handler that deletes its own entry.
TC_RECORD* DeletingAlarm(TC_RECORD* r) {
    gHandled.push_back(Stamp("(2,1)", r));
    TCDelRecord(r);
    return nullptr;
}
int RecordAlarm(int second) {
    std::lock_guard lock(gAlarmGuard);
    gAlarmSeconds.push_back(second);
    return 1;
}

class TimeList : public ScheduleClock {
protected:
    void SetUp() override {
        SetClock(kMonday0000 + 10 * kHour);
        TCClearAll();
        gHandled.clear();
        const TC_CLIENT clients[] = {{0, 0, nullptr, SkipTomorrow, nullptr},
                                     {0, 1, nullptr, NormalClock, nullptr},
                                     {2, 1, nullptr, DeletingAlarm, nullptr}};
        for (const TC_CLIENT& c : clients) TCRegisterClient(&c);
    }
    void TearDown() override {
        const TC_CLIENT none[] = {{0, 0, nullptr, nullptr, nullptr},
                                  {0, 1, nullptr, nullptr, nullptr},
                                  {2, 1, nullptr, nullptr, nullptr}};
        for (const TC_CLIENT& c : none) TCRegisterClient(&c);
        TCClearAll();
    }
};

TEST_F(TimeList, NextWeekDayTimeComesTodayOnlyWhileAhead) {
    // Monday 2024-07-01 10:00 now.
    struct Case {
        int weekday, hour, minute;
        std::time_t want;
    };
    const Case cases[] = {
        {0, 11, 0, kMonday0000 + 11 * kHour},                      // today, later
        {0, 10, 0, kMonday0000 + 7 * kDay + 10 * kHour},           // today, this minute: next week
        {0, 9, 59, kMonday0000 + 7 * kDay + 9 * kHour + 59 * 60},  // today, past
        {2, 8, 30, kMonday0000 + 2 * kDay + 8 * kHour + 30 * 60},  // Wednesday
        {6, 0, 0, kMonday0000 + 6 * kDay},                         // Sunday
        {0, 24, 5, kMonday0000 + kDay + 5 * 60},                   // hour 24: minute 5 of Tuesday
    };
    for (const Case& c : cases) {
        DATE_TIME_S out{};
        ASSERT_EQ(GetNextWeekDayTime(&out, c.weekday, c.hour, c.minute), 1);
        EXPECT_EQ(TimeVal2Sec(&out), c.want) << c.weekday << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(out.eDayOfWeek, At(c.want).eDayOfWeek);
    }
    for (const auto& bad : {std::array{7, 10, 0}, std::array{-1, 10, 0}, std::array{0, 25, 0},
                            std::array{0, 10, 60}, std::array{0, -1, 0}}) {
        DATE_TIME_S out{1999, 1, 2, 3, 4, 5, DAY_FRIDAY};
        const DATE_TIME_S before = out;
        EXPECT_EQ(GetNextWeekDayTime(&out, bad[0], bad[1], bad[2]), 0);
        EXPECT_EQ(TCDateTimeCmpSec(&out, &before), 0);
        EXPECT_EQ(out.eDayOfWeek, before.eDayOfWeek);
    }
    DATE_TIME_S parsed{};
    ASSERT_EQ(GetClockDayTime(&parsed, 2, "08:30"), 1);
    EXPECT_EQ(TimeVal2Sec(&parsed), kMonday0000 + 2 * kDay + 8 * kHour + 30 * 60);
    EXPECT_EQ(GetClockDayTime(&parsed, 2, nullptr), 0);
}

TEST_F(TimeList, DateTimesCompareToTheMinute) {
    const DATE_TIME_S a = At(kMonday0000 + 10 * kHour + 5), b = At(kMonday0000 + 10 * kHour + 50);
    const DATE_TIME_S c = At(kMonday0000 + 10 * kHour + 60);
    EXPECT_EQ(TCDateTimeCmp(&a, &b), 0);
    EXPECT_EQ(TCDateTimeCmpSec(&a, &b), -1);
    EXPECT_EQ(TCDateTimeCmp(&c, &a), 1);
    EXPECT_EQ(TCDateTimeCmp(&a, &c), -1);
    DATE_TIME_S week = a;
    TCAddOneWeek(&week);
    EXPECT_EQ(TimeVal2Sec(&week), TimeVal2Sec(&a) + TC_WEEK_SEC);
}

TEST_F(TimeList, TheThousandAndFirstEntryReplacesTheOldest) {
    for (int i = 0; i < TC_CAPACITY + 1; ++i)
        TCAddRecord(TC_TYPE_CALENDAR, 0, At(kMonday0000 + 11 * kHour + i * 60));
    EXPECT_EQ(TCGetTotal(), TC_CAPACITY);
    // The first entry (11:00) is gone; the newest (the 1001st minute) is there.
    const DATE_TIME_S first = At(kMonday0000 + 11 * kHour), newest = At(kMonday0000 + 11 * kHour + 1000 * 60);
    bool firstThere = false, newestThere = false;
    TC_RECORD out[TC_CAPACITY];
    int count = 0;
    TCGetRecordsByWeekDay(&first, TC_TYPE_CALENDAR, out, &count);
    for (int i = 0; i < count; ++i) {
        firstThere = firstThere || TCDateTimeCmp(&out[i].stDateTime, &first) == 0;
        newestThere = newestThere || TCDateTimeCmp(&out[i].stDateTime, &newest) == 0;
    }
    EXPECT_FALSE(firstThere);
    EXPECT_TRUE(newestThere || newest.eDayOfWeek != first.eDayOfWeek);
    EXPECT_EQ(TCDelAllCalendar(), TC_CAPACITY);
    EXPECT_EQ(TCGetTotal(), 0);
    EXPECT_EQ(TCDelRecord(nullptr), 0);
}

TEST_F(TimeList, NearestIsTheFirstFromThisMinuteAndPastEntriesComeLast) {
    struct Case {
        std::vector<std::time_t> entries;  // from now
        int want;                          // index of the nearest
    };
    const Case cases[] = {
        {{2 * kHour, 1 * kHour, 3 * kHour}, 1},
        {{-kHour, 2 * kHour}, 1},
        {{30, kHour}, 0},     // this minute
        {{kHour, kHour}, 1},  // a tie: the newer entry
    };
    const std::time_t now = kMonday0000 + 10 * kHour;
    for (const Case& c : cases) {
        TCClearAll();
        for (const std::time_t offset : c.entries) TCAddRecord(TC_TYPE_CALENDAR, 0, At(now + offset));
        const TC_RECORD* nearest = TCGetNearestRecord();
        ASSERT_NE(nearest, nullptr);
        const DATE_TIME_S want = At(now + c.entries[static_cast<std::size_t>(c.want)]);
        EXPECT_EQ(TCDateTimeCmp(&nearest->stDateTime, &want), 0) << c.want;
        if (c.want == 1 && c.entries[0] == c.entries[1]) {
            EXPECT_EQ(nearest, TCFindRecordByWeekDay(&want, TC_TYPE_CALENDAR));
        }
    }
    TCClearAll();
    EXPECT_EQ(TCGetNearestRecord(), nullptr);
    EXPECT_EQ(TCStartAlermRTC(), 0);
}

TEST_F(TimeList, AlarmClockSubtypesReachTheirSlotsAndEveryDueEntryRuns) {
    const std::time_t now = kMonday0000 + 10 * kHour;
    TCAddRecord(TC_TYPE_ALARMCLOCK, 1, At(now));          // skip tomorrow: slot (0, 0)
    TCAddRecord(TC_TYPE_ALARMCLOCK, 0, At(now));          // normal: slot (0, 1)
    TCAddRecord(TC_TYPE_ALARMCLOCK, 7, At(now));          // no slot
    TCAddRecord(TC_TYPE_ALARM, 0, At(now));               // deletes itself
    TCAddRecord(TC_TYPE_ALARM, 0, At(now));               // the same minute: runs too
    TCAddRecord(TC_TYPE_ALARM, 0, At(now - 2 * kHour));   // missed: runs first
    TCAddRecord(TC_TYPE_ALARMCLOCK, 0, At(now + kHour));  // not due
    TCDealRTCAlarm();
    // Earliest first; in one minute from the newest entry on.
    EXPECT_EQ(gHandled, (std::vector<std::string>{"(2,1) 08:00", "(2,1) 10:00", "(2,1) 10:00", "(0,1) 10:00",
                                                  "(0,0) 10:00"}));
    EXPECT_EQ(TCGetTotal(), 4);  // the three alarms deleted themselves
}

// The software clock, started as the station starts it, reports the second it was armed for once
// the unit clock is set past it.
class ArmedClock : public TimeList {
protected:
    void SetUp() override {
        TimeList::SetUp();
        {
            std::lock_guard lock(gAlarmGuard);
            gAlarmSeconds.clear();
        }
        ASSERT_EQ(InitSWRtc(nullptr, RecordAlarm), 1);
    }
    void TearDown() override {
        DeInitSWRtc();
        TimeList::TearDown();
    }
    int ArmedSecond() {
        SetClock(kMonday0000 + 30 * kDay);
        const bool fired = Eventually([] {
            std::lock_guard lock(gAlarmGuard);
            return !gAlarmSeconds.empty();
        });
        SetClock(kMonday0000 + 10 * kHour);
        // The clock thread must see the set-back clock before the next jump, or it sees no change.
        EXPECT_TRUE(Eventually([] { return GetSWRtcTime() < kMonday0000 + 10 * kHour + 60; }));
        std::lock_guard lock(gAlarmGuard);
        return fired ? gAlarmSeconds.front() : -1;
    }
};

TEST_F(ArmedClock, ArmsForTheNearestEntryOrTheComingMinuteWhenOneIsOverdue) {
    const std::time_t now = kMonday0000 + 10 * kHour;
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::time_t>> entries;  // type, second from now
        std::time_t want;                                  // from Monday 00:00
    };
    const Case cases[] = {
        {"the nearest ahead", {{TC_TYPE_ALARM, 3 * kHour}, {TC_TYPE_ALARM, kHour + 120}}, 11 * kHour + 120},
        {"one due already: the coming minute",
         {{TC_TYPE_ALARM, -kHour}, {TC_TYPE_ALARM, 3 * kHour}},
         10 * kHour + 60},
        {"an overdue entry without a client does not count",
         {{TC_TYPE_CALENDAR, -kHour}, {TC_TYPE_ALARM, 3 * kHour}},
         13 * kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCClearAll();
        {
            std::lock_guard lock(gAlarmGuard);
            gAlarmSeconds.clear();
        }
        for (const auto& [type, offset] : c.entries) TCAddRecord(type, 0, At(now + offset));
        ASSERT_EQ(TCStartAlermRTC(), 1);
        EXPECT_EQ(ArmedSecond(), kMonday0000 + c.want);
    }
}

}  // namespace timelisttest

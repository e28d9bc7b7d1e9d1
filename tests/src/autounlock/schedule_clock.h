// tests/src/autounlock/schedule_clock.h — the unit clock of a test root set to a known minute, and
// date-time records to compare with.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "osa_Time.h"
#include "pf_clock.h"
#include "temp_root.h"

namespace scheduletest {

constexpr std::time_t kMonday0000 = 1719792000;  // Monday 2024-07-01 00:00:00 UTC
constexpr std::time_t kHour = 3600, kDay = 86400;

inline DATE_TIME_S At(std::time_t second) {
    DATE_TIME_S dt{};
    Sec2TimeVal(static_cast<std::uint32_t>(second), &dt);
    return dt;
}

// A root whose unit clock starts at the given second, with its application folder as working
// directory (the schedule's files are "./" files).
class ScheduleClock : public testing::Test {
protected:
    ScheduleClock() { EXPECT_EQ(chdir(root_.path("/usr/app").c_str()), 0); }
    void SetClock(std::time_t second) { ASSERT_EQ(PF_SetTime(second), 0); }
    TempRoot root_;
};

}  // namespace scheduletest

// The call's long limits: the unit's, or divided for a test that must see them run out.
#include "calllimits.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(CallLimits, DividedLimitsKeepAtLeastOneTick) {
    struct Case {
        int unitTicks, divisor, want;
    };
    const Case cases[] = {
        {RING_LIMIT_UNIT_TICKS, 1, 350},    {RING_LIMIT_UNIT_TICKS, 10, 35},
        {TALK_LIMIT_UNIT_TICKS, 10, 123},   {AUTO_HOOKOFF_UNIT_TICKS, 1000, 1},  // never a limit of no time
        {RING_LIMIT_UNIT_TICKS, 0, 350},    {RING_LIMIT_UNIT_TICKS, -3, 350},
        {RING_LIMIT_UNIT_TICKS, 1001, 350},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleCallLimit(c.unitTicks, c.divisor), c.want) << c.unitTicks << " / " << c.divisor;
}

TEST(CallLimits, OnlyAWholeNumberInRangeDivides) {
    struct Case {
        const char* value;
        int want;
    };
    const Case cases[] = {{"10", 10}, {"1000", 1000}, {"0", 1}, {"1001", 1}, {"ten", 1}, {"5s", 1}, {"", 1}};
    for (const auto& c : cases) {
        setenv("VALLORN_LIMIT_DIVISOR", c.value, 1);
        EXPECT_EQ(CallLimitDivisor(), c.want) << c.value;
    }
    unsetenv("VALLORN_LIMIT_DIVISOR");
    EXPECT_EQ(CallLimitDivisor(), 1);
}

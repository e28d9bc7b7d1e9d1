// The alert history: one list per type, newest first, with the refusals that keep bad texts out.
#include "alertstore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks which alerts the store accepts, how it orders them and from which end it deletes. The
// store outlives a single test, so the fixture empties it before and after; it deletes from a list
// until the count is 0, and would loop forever if a deletion left the count unchanged.
class AlertStore : public testing::Test {
protected:
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }
    static void Empty() {
        for (int type = 0; type < ALERT_TYPES; ++type)
            while (ALERT_GetCount(type) > 0) ALERT_DelLastInfo(type);
    }
};

TEST_F(AlertStore, RefusesOtherTypesAndEmptyOrOverlongTexts) {
    const std::string longest(ALERT_TEXT_MAX, 'n');
    const std::string tooLong(ALERT_TEXT_MAX + 1, 'n');
    struct Case {
        int type;
        const char* name;
        const char* text;
        bool stored;
    };
    // Types 0 to 3 exist. A text of exactly ALERT_TEXT_MAX characters still fits, while one more
    // is refused.
    const Case cases[] = {
        {0, "Door", "Open", true},
        {3, longest.c_str(), longest.c_str(), true},
        {4, "Door", "Open", false},
        {-1, "Door", "Open", false},
        {1, "", "Open", false},
        {1, "Door", "", false},
        {1, nullptr, "Open", false},
        {2, tooLong.c_str(), "Open", false},
        {2, "Door", tooLong.c_str(), false},
    };
    for (const Case& c : cases) {
        // Compared as a difference, because alerts accepted from earlier rows stay in the store.
        const int before = ALERT_GetTotal();
        ALERT_PushInfo(c.type, c.name, c.text, 7, 0);
        EXPECT_EQ(ALERT_GetTotal() - before, c.stored ? 1 : 0) << "type " << c.type;
    }
    EXPECT_EQ(ALERT_GetCount(0), 1);
    EXPECT_EQ(ALERT_GetCount(3), 1);
    EXPECT_EQ(ALERT_GetCount(4), 0);
    ALERT_INFO info{};
    ASSERT_EQ(ALERT_GetInfo(3, 0, &info), 1);
    EXPECT_EQ(std::string(info.name), longest);
}

TEST_F(AlertStore, KeepsTheNewestFirstAndDropsTheOldest) {
    ALERT_PushInfo(2, "first", "a", 100, 0);
    ALERT_PushInfo(2, "second", "b", 200, 1);
    ALERT_PushInfo(2, "third", "c", 300, 0);
    ALERT_INFO info{};
    ASSERT_EQ(ALERT_GetInfo(2, 0, &info), 1);
    EXPECT_STREQ(info.name, "third");
    ASSERT_EQ(ALERT_GetInfo(2, 1, &info), 1);
    EXPECT_STREQ(info.text, "b");
    EXPECT_EQ(info.time, 200u);
    EXPECT_EQ(info.flag, 1);
    EXPECT_EQ(ALERT_GetInfo(2, 3, &info), 0);
    EXPECT_EQ(ALERT_GetInfo(2, -1, &info), 0);

    // The list is third, second, first at this point; the deletion drops first, the oldest, so
    // index 1 is still second.
    ALERT_DelLastInfo(2);
    EXPECT_EQ(ALERT_GetCount(2), 2);
    ASSERT_EQ(ALERT_GetInfo(2, 1, &info), 1);
    EXPECT_STREQ(info.name, "second");
    ALERT_DelLastInfo(0);  // an empty list stays empty
    ALERT_DelLastInfo(7);
    EXPECT_EQ(ALERT_GetCount(0), 0);
    EXPECT_EQ(ALERT_GetTotal(), 2);
}

}  // namespace

// The touch monkey's zone file, weight draw, raw points and taps, driven with scripted services.
#include "touch_monkey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_monkey.h"

namespace {

// These tests drive the touch monkey from its zone text down to the records it writes. Parse,
// WithRates and Repeat build inputs in memory for the parser and the weight draw, while the
// TouchMonkeyRun tests put a real file on disk because RunTouchMonkey takes a path. FakeMonkey
// stands in for the random source, the sleeps, the seeding and the device writes, and records what
// was asked of it. Expected numbers are written out as literals, so a change in scaling, in draw
// order or in a pause shows up as a failed comparison.
TestConfig Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseTestConfig(in, nullptr);
}

// Skips the parser, so the draw can be tested alone. rateTotal has to stay the sum of the rates,
// as ParseTestConfig keeps it, since the draws are taken from 0 up to that total.
TestConfig WithRates(const std::vector<std::int32_t>& rates) {
    TestConfig config;
    for (std::int32_t rate : rates) {
        config.zones.push_back({.rate = rate});
        config.rateTotal += rate;
    }
    return config;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A zone file in the test's own temporary folder.
class TouchMonkeyRun : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder unique, so tests running side by side
        // do not overwrite or remove each other's file.
        dir_ = std::filesystem::temp_directory_path() /
               ("touch-monkey-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string WriteConfig(const std::string& text) {
        const std::string path = (dir_ / "testconfig.ini").string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST(TouchMonkeyConfig, LinesSetTheZonesAsTheyStand) {
    struct Case {
        std::string text;
        std::vector<TouchZone> zones;
    };
    // A key counts only directly before its "=", and its value is the digits directly after it:
    // "x1 =100" sets nothing, "x1= 100" sets 0 over the earlier 5, and "12ab" gives 12. Too large
    // a number stays at INT_MAX. In the length cases, 1020 spaces and "x1=" fill the 1023
    // characters, so the 5 is cut off; 254 zeros and a 7 just fit in 255, while one more zero
    // pushes the 7 out.
    const Case cases[] = {
        {"[z]\nx1=100\n", {{.x1 = 100}}},
        {"[z]\nx1 =100\n", {{}}},
        {"[z]\nx1=5\nx1= 100\n", {{}}},
        {"[z]\nx1=12ab\n", {{.x1 = 12}}},
        {"[z]\ny1=-5\n", {{}}},
        {"[z]\nX1=5\nRate=3\n", {{}}},
        {"x1=5\nrate=2\n[z]\ny1=7\n", {{.y1 = 7}}},
        {"[zone]\nrate=1\n[zone]\nrate=2\n", {{.rate = 1}, {.rate = 2}}},
        {"[z]\nrate=99999999999\n", {{.rate = INT_MAX}}},
        {"  \t[z]\n\t x2=30\n y2=40\nx1=1=2\n", {{.x1 = 1, .x2 = 30, .y2 = 40}}},
        {"[z]\r\nx1=7\r\n", {{.x1 = 7}}},
        {"[a=1]\nrate=3", {{.rate = 3}}},
        {"[z]\nx1=8\n[\nx1=9\n", {{.x1 = 8}, {.x1 = 9}}},
        {"", {}},
        {"x1=1\ny1=2\n", {}},
        // A line counts to 1023 characters, a value to 255.
        {"[z]\n" + std::string(1020, ' ') + "x1=5\n", {{}}},
        {"[z]\nx1=" + std::string(254, '0') + "7\n", {{.x1 = 7}}},
        {"[z]\nx1=" + std::string(255, '0') + "7\n", {{}}},
        // The 1001st section and its keys are ignored.
        {Repeat("[z]\nrate=1\n", 1000) + "[z]\nx1=9\nrate=1\n", std::vector<TouchZone>(1000, {.rate = 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const TestConfig config = Parse(c.text);
        EXPECT_EQ(config.zones, c.zones);
        // Summed in 64 bits from the expected zones, so the parser's own total is checked
        // independently of its zones.
        std::int64_t total = 0;
        for (const TouchZone& z : c.zones) total += z.rate;
        EXPECT_EQ(config.rateTotal, total);
    }
}

TEST(TouchMonkeyConfig, TheRateTotalOfSaturatedRatesDoesNotOverflow) {
    // Each rate is held at INT_MAX, so the sum is 6442450941, which no 32-bit total could hold.
    EXPECT_EQ(Parse(Repeat("[z]\nrate=99999999999\n", 3)).rateTotal, 3LL * INT_MAX);
}

TEST(TouchMonkeyConfig, EveryDigitOfAValueReadIsTraced) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* trace = open_memstream(&text, &size);
    ASSERT_NE(trace, nullptr);
    // Only the digits of x1 leave a trace, as character code and position: '1' is 49 at 0 and '2'
    // is 50 at 1. The y2 line stands before any section, foo is no known key, and the value of
    // rate begins with a space.
    std::istringstream in("y2=4\n[z]\nx1=12ab\nfoo=3\nrate= 5\n");
    ParseTestConfig(in, trace);
    // Closing the stream brings text and size up to date; before that they may not be read. The
    // buffer then belongs to the test, which frees it.
    std::fclose(trace);
    EXPECT_EQ(std::string(text, size), "\n new monkey test value49 0\n\n new monkey test value50 1\n");
    std::free(text);
}

TEST(TouchMonkeyDraw, TheFirstZoneWhoseRunningRateReachesTheDrawIsTapped) {
    struct Case {
        std::vector<std::int32_t> rates;
        std::vector<std::size_t> zoneOfDraw;  // for the draws 0, 1, 2 ...
    };
    // The comparison includes the running sum itself. Rates 3, 5 and 2 run to 3, 8 and 10, so
    // draws 0 to 3 take the first zone, 4 to 8 the second and 9 the third.
    const Case cases[] = {
        {{3, 5, 2}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2}},
        {{0, 4}, {0, 1, 1, 1}},
        {{1, 0, 5}, {0, 0, 2, 2, 2, 2}},
        {{7}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TestConfig config = WithRates(c.rates);
        // One expected zone for each draw from 0 to rateTotal - 1, so the table cannot leave out
        // the last draw.
        ASSERT_EQ(static_cast<std::size_t>(config.rateTotal), c.zoneOfDraw.size());
        for (std::size_t draw = 0; draw < c.zoneOfDraw.size(); ++draw) {
            const TouchZone* zone = PickTouchZone(config, static_cast<std::int64_t>(draw));
            ASSERT_NE(zone, nullptr) << draw;
            // The returned pointer points into config.zones, so subtracting the start of the
            // vector gives the zone's index.
            EXPECT_EQ(zone - config.zones.data(), static_cast<std::ptrdiff_t>(c.zoneOfDraw[draw]))
                << testing::PrintToString(c.rates) << " draw " << draw;
        }
    }
}

TEST(TouchMonkeyCoord, RawCoordinatesRunOppositeToTheScreen) {
    struct Case {
        std::int32_t a, b;
        bool vertical;
        int random;
        std::int32_t raw;
    };
    // The values follow 4095 - (low + draw % span), with the ends scaled to 4095 and taken in
    // either order. For 400 to 800 of 800, low is 400 * 4095 / 800 = 2047 and the span 2048, so
    // draw 0 gives 2048 and draw 2047 gives 1. Equal ends give 4094 whatever is drawn, and an end
    // far off the screen still gives a point on the panel.
    const Case cases[] = {
        {0, 800, false, 0, 4095},     {0, 800, false, 4094, 1},          {0, 800, false, 4095, 4095},
        {800, 0, false, 0, 4095},     {800, 0, false, 4094, 1},          {400, 800, false, 0, 2048},
        {400, 800, false, 2047, 1},   {300, 300, false, 1234, 4094},     {0, 480, true, 0, 4095},
        {0, 480, true, 4094, 1},      {240, 0, true, 2046, 2049},        {240, 240, true, 7, 4094},
        {0, INT_MAX, false, 5000, 0}, {INT_MAX, INT_MAX, true, 3, 4094},
    };
    for (const Case& c : cases) {
        FakeMonkey fake;
        fake.randoms = {c.random};
        EXPECT_EQ(GetRandomTouchCoord(fake.ports(), c.a, c.b, c.vertical), c.raw)
            << c.a << ".." << c.b << (c.vertical ? " vertical" : "") << " random " << c.random;
    }
}

TEST(TouchMonkeyCoord, EveryRawPointOfAZoneLiesInItsRange) {
    struct Case {
        std::int32_t a, b;
        bool vertical;
        std::int32_t lo, hi;
    };
    const Case cases[] = {
        {0, 800, false, 1, 4095},
        {800, 0, false, 1, 4095},
        {400, 800, false, 1, 2048},
        {0, 480, true, 1, 4095},
    };
    for (const Case& c : cases) {
        FakeMonkey fake;
        std::int32_t seenLo = INT_MAX;
        std::int32_t seenHi = INT_MIN;
        // The widest span here is 4095 values, so 10000 consecutive draws go round it more than
        // twice and must meet both ends.
        for (int r = 0; r < 10000; ++r) {
            fake.randoms = {r};
            const std::int32_t raw = GetRandomTouchCoord(fake.ports(), c.a, c.b, c.vertical);
            seenLo = std::min(seenLo, raw);
            seenHi = std::max(seenHi, raw);
        }
        // Equality with the extremes also catches a range that is too narrow, which a bounds check
        // would let pass.
        EXPECT_EQ(seenLo, c.lo) << c.a << ".." << c.b;
        EXPECT_EQ(seenHi, c.hi) << c.a << ".." << c.b;
    }
}

TEST(TouchMonkeyTap, ATapIsSixUntimedRecordsFiveMillisecondsApartThenARest) {
    const TestConfig screen = Parse("[all]\nx1=0\ny1=0\nx2=800\ny2=480\nrate=1\n");
    FakeMonkey fake;
    // Used in order: 0 picks the zone, 100 gives x as 4095 - 100 = 3995, and 200 gives y as 4095 -
    // 200 = 3895.
    fake.randoms = {0, 100, 200};
    EXPECT_TRUE(TouchMonkeyTap(fake.ports(), screen));
    const int want[6][3] = {{EV_ABS, ABS_X, 3995},  {EV_ABS, ABS_Y, 3895},  {EV_ABS, ABS_PRESSURE, 7500},
                            {EV_KEY, BTN_TOUCH, 1}, {EV_KEY, BTN_TOUCH, 0}, {EV_ABS, ABS_PRESSURE, 0}};
    // Must stop the test on a mismatch, since the loop below indexes six records.
    ASSERT_EQ(fake.records.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const input_event& ev = fake.records[i];
        EXPECT_EQ(ev.type, want[i][0]) << i;
        EXPECT_EQ(ev.code, want[i][1]) << i;
        EXPECT_EQ(ev.value, want[i][2]) << i;
        EXPECT_EQ(ev.time.tv_sec, 0) << i;
        EXPECT_EQ(ev.time.tv_usec, 0) << i;
    }
    EXPECT_EQ(fake.sleeps, (std::vector<unsigned>{5, 5, 5, 5, 5, 5, 180}));
}

TEST_F(TouchMonkeyRun, AFailingWriteEndsTheRunWith255) {
    const std::string path = WriteConfig("[all]\nx1=0\ny1=0\nx2=800\ny2=480\nrate=1\n");
    FakeMonkey fake;
    // Six records make the first tap, so the second tap gets two through and its third write
    // fails.
    fake.writesAccepted = 8;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTouchMonkey(fake.ports(), path), kMonkeyFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\nnew monkey test0 800 0 480 1\nwrite /dev/input/event0 failed\n"), std::string::npos)
        << err;
    EXPECT_EQ(fake.records.size(), 8u);
    EXPECT_EQ(fake.seeds, std::vector<unsigned>{1'700'000'002});  // the clock's second after the start pause
    // The start pause, a whole tap with its rest, then the two accepted writes of the second tap.
    // No pause follows the failed write.
    EXPECT_EQ(fake.sleeps, (std::vector<unsigned>{2000, 5, 5, 5, 5, 5, 5, 180, 5, 5}));
}

TEST_F(TouchMonkeyRun, WithoutAWeightedZoneTheRunEndsBeforeAnyTap) {
    const std::string missing = (dir_ / "missing.ini").string();
    struct Case {
        std::string text;  // none: the file is missing
        bool exists;
    };
    // In order: no file, an empty file, keys outside any section, and zones whose rates are both
    // 0, the second because a space stands before its 4.
    const Case cases[] = {
        {"", false},
        {"", true},
        {"x1=5\nrate=3\n", true},
        {"[a]\nrate=0\n[b]\nx1=5\nrate= 4\n", true},
    };
    for (const Case& c : cases) {
        const std::string path = c.exists ? WriteConfig(c.text) : missing;
        FakeMonkey fake;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunTouchMonkey(fake.ports(), path), kMonkeyFailed);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\n" + path + " has no zone with a rate: nothing to tap\n"), std::string::npos)
            << err;
        EXPECT_TRUE(fake.records.empty());
        // The run must give up before drawing, since a total of 0 leaves no range to draw from.
        EXPECT_EQ(fake.randomDraws, 0u);
    }
}

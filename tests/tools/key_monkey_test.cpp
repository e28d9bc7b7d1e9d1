// The key monkey's choices, driven with scripted services.
#include "key_monkey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "fake_monkey.h"

namespace {

// Drives the key monkey through scripted ports, so draws, clock and sleeps are known in advance. A
// cycle seeds from the uptime, draws key, hold and pause in that order, writes a press, sleeps for
// the hold, writes the release and sleeps for a table entry. The real pause table is made
// separately, without seeding. The table made here steps by 111, so a recorded sleep of 1333
// points to index 3 and no other.
KeyPauseTable SteppedPauses() {
    KeyPauseTable pauses{};
    for (std::size_t i = 0; i < pauses.size(); ++i) pauses[i] = static_cast<unsigned>(1000 + i * 111);
    return pauses;
}

}  // namespace

TEST(KeyMonkey, ACyclePressesTheDrawnKeyHoldsItAndRestsAPauseOfTheTable) {
    struct Case {
        int keyDraw, holdDraw, pauseDraw;
        std::uint16_t code;
        unsigned holdMs;
        std::size_t pauseIndex;
    };
    // Draws wrap round: the key by 6, the hold by 500 on top of 50 ms, the pause by 20. So 8 picks
    // the same key as 2, a hold draw of 500 gives 50 ms again, and INT_MAX gives 50 + 147 = 197 ms
    // and index 7.
    const Case cases[] = {
        {0, 0, 0, 11, 50, 0},    {1, 499, 19, 6, 549, 19},
        {2, 1, 1, 3, 51, 1},     {3, 2, 2, 2, 52, 2},
        {4, 3, 3, 1, 53, 3},     {5, 500, 20, 7, 50, 0},
        {8, 123, 27, 3, 173, 7}, {INT_MAX, INT_MAX, INT_MAX, 6, 197, 7},
    };
    const KeyPauseTable pauses = SteppedPauses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyDraw);
        FakeMonkey fake;
        // The uptime is past 32 bits; the seed keeps the low 32, which are 4321.
        fake.uptimeMs = 0x1'0000'0000 + 4321;
        fake.randoms = {c.keyDraw, c.holdDraw, c.pauseDraw};
        const std::int64_t start = fake.clockMs;
        KeyMonkeyCycle(fake.ports(), pauses);

        EXPECT_EQ(fake.seeds, std::vector<unsigned>{4321});
        ASSERT_EQ(fake.records.size(), 2u);
        const input_event& press = fake.records[0];
        const input_event& release = fake.records[1];
        EXPECT_EQ(press.type, EV_KEY);
        EXPECT_EQ(press.code, c.code);
        EXPECT_EQ(press.value, 1);
        EXPECT_EQ(MsOf(press.time), start);
        EXPECT_EQ(release.type, EV_KEY);
        EXPECT_EQ(release.code, c.code);
        EXPECT_EQ(release.value, 0);
        EXPECT_EQ(MsOf(release.time), start + c.holdMs);
        EXPECT_EQ(fake.sleeps, (std::vector<unsigned>{c.holdMs, pauses[c.pauseIndex]}));
    }
}

TEST(KeyMonkey, ThePauseTableIsTheSameAtEveryRun) {
    FakeMonkey fake;
    // An entry is 1000 plus the draw modulo 9000: 17999 leaves 8999 and becomes 9999, 12345 leaves
    // 3345 and becomes 4345.
    fake.randoms = {0, 8999, 9000, 17999, 12345};
    const KeyPauseTable drawn = MakeKeyPauseTable(fake.ports());
    EXPECT_EQ(drawn[0], 1000u);
    EXPECT_EQ(drawn[1], 9999u);
    EXPECT_EQ(drawn[2], 1000u);
    EXPECT_EQ(drawn[3], 9999u);
    EXPECT_EQ(drawn[4], 4345u);
    EXPECT_EQ(fake.randomDraws, drawn.size());
    EXPECT_TRUE(fake.seeds.empty());

    // The C library's generator before any seeding runs as if seeded with 1.
    MonkeyPorts real = fake.ports();
    real.random = [] { return std::rand(); };
    std::srand(1);
    const KeyPauseTable first = MakeKeyPauseTable(real);
    std::srand(1);
    EXPECT_EQ(MakeKeyPauseTable(real), first);
    for (unsigned pause : first) {
        EXPECT_GE(pause, 1000u);
        EXPECT_LE(pause, 9999u);
    }
#ifdef __GLIBC__
    EXPECT_EQ(first[0], 6383u);
    EXPECT_EQ(first[1], 4886u);
    EXPECT_EQ(first[2], 7777u);
#endif
}

TEST(KeyMonkey, ACycleDependsOnlyOnTheMillisecondItStartsAt) {
    FakeMonkey fake;
    MonkeyPorts ports = fake.ports();
    ports.seed = [](unsigned seed) { std::srand(seed); };
    ports.random = [] { return std::rand(); };
    const KeyPauseTable pauses = SteppedPauses();
    fake.uptimeMs = 987654;
    KeyMonkeyCycle(ports, pauses);
    for (int i = 0; i < 7; ++i) std::rand();  // whatever else drew in between
    // The fake's sleeps move the wall clock and not the uptime, so this cycle gets the same seed
    // as the first.
    KeyMonkeyCycle(ports, pauses);

    ASSERT_EQ(fake.records.size(), 4u);
    EXPECT_EQ(fake.records[2].code, fake.records[0].code);
    ASSERT_EQ(fake.sleeps.size(), 4u);
    EXPECT_EQ(fake.sleeps[2], fake.sleeps[0]);
    EXPECT_EQ(fake.sleeps[3], fake.sleeps[1]);
}

TEST(KeyMonkey, ARefusedWriteIsReportedTwiceACycleAndTheMonkeyGoesOn) {
    FakeMonkey fake;
    fake.writesAccepted = 0;
    fake.randoms = {0, 10, 3, 1, 20, 4};
    testing::internal::CaptureStdout();
    KeyMonkeyCycle(fake.ports(), SteppedPauses());
    KeyMonkeyCycle(fake.ports(), SteppedPauses());
    const std::string failed = "write /dev/input/event1 failed\n";
    // Two cycles with a press and a release each make four refused writes. The sleeps still
    // follow: 50 + 10 = 60 ms, then entry 3, 1333 ms.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), failed + failed + failed + failed);
    EXPECT_EQ(fake.sleeps, (std::vector<unsigned>{60, 1333, 70, 1444}));
}

// Tracked memory: the table of live blocks, the guarded copy and fill, the RAM figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "osa_mem.h"

// Checks the tracked allocator, the guarded copy and fill, and the memory figures. MemMalloc
// enters a block in a table with room for 2048, MemFree takes it out again, and releasing a
// pointer that is not in the table ends the program. The table is shared by all tests in the
// process, so a test that fills it must release every block, or later allocations would be
// refused. The two tests that count up to the limit call InitMemManage first.
TEST(MemMalloc, RefusesEmptyAndNegativeSizes) {
    EXPECT_EQ(MemMalloc(0), nullptr);
    EXPECT_EQ(MemMalloc(-1), nullptr);
}

TEST(MemMalloc, FullTableRefusesAndAFreedEntryIsReused) {
    InitMemManage();
    std::vector<void*> blocks;
    while (void* p = MemMalloc(8)) blocks.push_back(p);
    EXPECT_EQ(blocks.size(), 2048u);
    MemFree(blocks[100]);
    // A different size shows that the limit counts blocks, not bytes. The refusal that follows
    // proves that exactly one entry had become free.
    blocks[100] = MemMalloc(16);
    ASSERT_NE(blocks[100], nullptr);
    EXPECT_EQ(MemMalloc(8), nullptr);
    for (void* p : blocks) MemFree(p);
}

// Blocks allocated and released in random order, up to a full table and back: every live
// block stays releasable and the table holds exactly its 2048 blocks at the end.
TEST(MemMalloc, ReleasesInAnyOrderKeepEveryLiveBlockTracked) {
    InitMemManage();
    // The fixed seed gives the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<void*> live;
    for (int step = 0; step < 30000; ++step) {
        // Three draws in five allocate, a net gain of about one block per five steps. Over 30000
        // steps that is far more than 2048, so the run reaches a full table and then keeps working
        // near the limit.
        const bool allocate = live.empty() || (live.size() < 2048 && random() % 5 < 3);
        if (allocate) {
            // Sizes run from 1 to 64; a 0 would be refused and look like a full table.
            void* p = MemMalloc(1 + static_cast<int>(random() % 64));
            ASSERT_NE(p, nullptr) << "step " << step << ", " << live.size() << " live";
            live.push_back(p);
        } else {
            const std::size_t i = random() % live.size();
            MemFree(live[i]);
            // Fills the gap with the last pointer, so removal needs no shifting; when i is the
            // last index this changes nothing.
            live[i] = live.back();
            live.pop_back();
        }
    }
    while (live.size() < 2048) live.push_back(MemMalloc(8));
    // The loop above stores results unchecked, so a null here means the table lost room during the
    // run.
    EXPECT_EQ(std::count(live.begin(), live.end(), nullptr), 0);
    EXPECT_EQ(MemMalloc(8), nullptr);
    for (void* p : live) MemFree(p);
}

TEST(MemFreeDeathTest, ReleasingABlockTwiceOrAForeignOneStopsTheProgram) {
    void* p = MemMalloc(32);
    MemFree(p);
    // EXPECT_DEATH runs the call in a child process, so this process and its table carry on. The
    // pattern needs osa_mem, 124 and MemFree in that order on stderr, so changing that message
    // breaks both checks.
    EXPECT_DEATH(MemFree(p), "osa_mem.*124.*MemFree");
    int local = 0;
    EXPECT_DEATH(MemFree(&local), "osa_mem.*124.*MemFree");
    MemFree(nullptr);
}

TEST(MemMalloc, ManyThreadsAllocateAndReleaseConcurrently) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                void* p = MemMalloc(64);
                // At most eight of these blocks are live at once, so a null does not come from
                // these threads filling the table. A failure leaves only this thread's function.
                ASSERT_NE(p, nullptr);
                MemSet(p, i, 64);
                MemFree(p);
            }
        });
    for (auto& th : threads) th.join();
}

TEST(MemCopy, CopiesOnlyWithBothPointersAndALength) {
    const std::array<std::uint8_t, 4> src{1, 2, 3, 4};
    struct Case {
        bool dst, src;
        int len;
        int want;
        std::array<std::uint8_t, 4> after;
    };
    const Case cases[] = {
        {true, true, 4, 1, {1, 2, 3, 4}},  {true, true, 2, 1, {1, 2, 9, 9}},
        {true, true, 0, 0, {9, 9, 9, 9}},  {true, true, -1, 0, {9, 9, 9, 9}},
        {true, false, 4, 0, {9, 9, 9, 9}}, {false, true, 4, 0, {}},
    };
    for (const auto& c : cases) {
        // The nines show how far a copy reached: length 2 gives 1, 2, 9, 9, and a refused call
        // leaves all four.
        std::array<std::uint8_t, 4> dst{9, 9, 9, 9};
        EXPECT_EQ(MemCopy(c.dst ? dst.data() : nullptr, c.src ? src.data() : nullptr, c.len), c.want)
            << c.len;
        if (c.dst) {
            EXPECT_EQ(dst, c.after) << c.len;
        }
    }
}

TEST(MemSet, FillsWithTheLowByteOfTheValue) {
    std::array<std::uint8_t, 6> buf{};
    // Only the low byte of 0x1FF is used, so four bytes become 0xFF and the last two keep their 0.
    EXPECT_EQ(MemSet(buf.data(), 0x1FF, 4), 1);
    EXPECT_EQ(buf, (std::array<std::uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(MemSet(buf.data(), 1, 0), 0);
    EXPECT_EQ(MemSet(buf.data(), 1, -3), 0);
    EXPECT_EQ(MemSet(nullptr, 1, 4), 0);
    EXPECT_EQ(buf[4], 0);
}

TEST(GetMemInfo, ReportsConsistentFiguresAndRefusesNullOutputs) {
    // Starting at -1 makes the checks for zero or more fail if an output was never written.
    int total = -1, used = -1, free = -1;
    ASSERT_EQ(GetMemInfo(&total, &used, &free), 1);
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_GE(used, 0);
    EXPECT_LE(free, total);
    EXPECT_EQ(GetMemInfo(&total, nullptr, &free), 0);
}

// Media buffers, queues of ids and buffer tables.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "cmem.h"
#include "osa.h"
#include "osa_buf.h"

namespace {

using namespace std::chrono_literals;

// Opens CMEM before each test and closes it afterwards. A fatal failure in SetUp makes gtest skip
// the test body, so no test runs without the memory driver. TearDown does not free the table: a
// test that builds one with Table() ends it itself with Media_bufFree.
class MediaBuffers : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CMEM_init(), 0); }
    void TearDown() override { CMEM_exit(); }

    // A table of count buffers of the memory type, built by Media_bufAlloc.
    OSA_BUFTAB_S* Table(int count, int memType = 0, int noAlloc = 0) {
        // Overwrites the record without freeing what it held, so a second call in one test must
        // come after Media_bufFree. The reset also clears the queues and handles left by an
        // earlier table.
        tab = OSA_BUFTAB_S{};
        tab.numBuf = count;
        // Two bytes for each pixel: 640 * 480 * 2 = 614400, which agrees with the line length
        // below, 1280 * 480 = 614400.
        tab.bufSize = 640 * 480 * 2;
        tab.memType = memType;
        tab.noAlloc = noAlloc;
        attrs = Buffer_Attrs_DEFAULT;
        attrs.colorSpace = 2;
        attrs.x = attrs.y = 7;  // ignored: buffers start at 0, 0
        attrs.width = 640;
        attrs.height = 480;
        attrs.lineLength = 1280;
        // The result points at the member tab, so a test can check for null in one line and then
        // go on using tab directly.
        return Media_bufAlloc(&tab, &attrs) == 0 ? &tab : nullptr;
    }

    // Takes ids with a zero timeout until a get fails, so it never blocks, and returns them in
    // queue order. The ids are really removed: a test that still needs them has to put them back.
    std::vector<int> Drain(OSA_QUE_S* q) {
        std::vector<int> ids;
        int id = -1;
        while (OSA_queGet(q, &id, 0) == 0) ids.push_back(id);
        return ids;
    }

    OSA_BUFTAB_S tab{};
    Buffer_Attrs attrs{};
};

TEST_F(MediaBuffers, NewTableHasEveryIdEmptyInOrder) {
    ASSERT_NE(Table(3), nullptr);
    EXPECT_EQ(Drain(&tab.emptyQue), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Drain(&tab.fullQue), std::vector<int>{});
    // Drain took the three ids out, so this hands each one back and checks that the queue accepts
    // it.
    for (int id = 0; id < 3; ++id) EXPECT_EQ(OSA_bufPutEmpty(&tab, id), 0);
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

TEST_F(MediaBuffers, ContiguousBuffersAreAlignedWithDistinctPhysicalAddresses) {
    ASSERT_NE(Table(4), nullptr);
    // A set drops duplicates, so two buffers sharing an address would leave fewer than four
    // entries at the end.
    std::set<std::uint32_t> phys;
    for (int id = 0; id < 4; ++id) {
        OSA_BUFFER_S* b = OSA_bufGetHandle(&tab, id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(OSA_bufferGetId(b), id);
        EXPECT_EQ(OSA_bufferGetSize(b), 640 * 480 * 2);
        EXPECT_EQ(OSA_bufferGetColorSpace(b), 2);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(OSA_bufferGetUserPtr(b)) % 32, 0u);
        EXPECT_EQ(OSA_bufferGetPhysPtr(b) % 32, 0u);
        // The address stored in the record has to agree with the one CMEM gives for the same user
        // pointer.
        EXPECT_EQ(OSA_bufferGetPhysPtr(b), OSA_cmemGetPhys(OSA_bufferGetUserPtr(b)));
        phys.insert(OSA_bufferGetPhysPtr(b));
        OSA_BUF_DIMS_S d{};
        OSA_bufferGetDimensions(b, &d);
        // Table() asks for x = y = 7, yet 0, 0 is expected here, while width, height and line
        // length come through as given.
        EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height, d.lineLength}),
                  (std::vector<int>{0, 0, 640, 480, 1280}));
    }
    EXPECT_EQ(phys.size(), 4u);
    EXPECT_EQ(phys.count(0), 0u);
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

TEST_F(MediaBuffers, HeapBuffersHaveNoPhysicalAddress) {
    ASSERT_NE(Table(2, OSA_MEM_TYPE_HEAP), nullptr);
    for (int id = 0; id < 2; ++id) {
        EXPECT_NE(OSA_bufGetHandle(&tab, id)->userAddr, nullptr);
        EXPECT_EQ(OSA_bufGetHandle(&tab, id)->physAddr, 0u);
    }
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

// With noAlloc set, the table has records and ids but no memory. The block stays with the caller,
// who attaches it, detaches it and frees it.
TEST_F(MediaBuffers, WithoutAllocationTheOwnerAttachesItsBlocks) {
    ASSERT_NE(Table(2, 0, 1), nullptr);
    OSA_BUFFER_S* b = OSA_bufGetHandle(&tab, 1);
    EXPECT_EQ(b->userAddr, nullptr);
    std::uint8_t* block = OSA_cmemAlloc(4096, 32);
    ASSERT_NE(block, nullptr);
    // The pointer lies 64 bytes into the block, so setting it must also look up the physical
    // address with the same offset: the block's own plus 64.
    EXPECT_EQ(OSA_bufferSetUserPtr(b, block + 64), 0);
    EXPECT_EQ(OSA_bufferGetPhysPtr(b), OSA_cmemGetPhys(block) + 64);
    // Detaching with null also clears the physical address, so the record keeps no stale one.
    EXPECT_EQ(OSA_bufferSetUserPtr(b, nullptr), 0);
    EXPECT_EQ(OSA_bufferGetPhysPtr(b), 0u);
    EXPECT_EQ(Media_bufFree(&tab), 0);  // frees nothing of the owner's
    // Succeeds only if freeing the table left the block allocated.
    EXPECT_EQ(OSA_cmemFree(block), 0);
}

TEST_F(MediaBuffers, TableLimitsAndIdsOutOfRange) {
    OSA_BUFTAB_S big{};
    // One more than the limit, to hit the first count that both the create and the alloc call must
    // refuse.
    big.numBuf = OSA_BUF_NUM_MAX + 1;
    EXPECT_EQ(OSA_bufTabCreate(&big), -1);
    EXPECT_EQ(Media_bufAlloc(&big, nullptr), -1);
    EXPECT_EQ(OSA_bufTabCreate(nullptr), -1);
    ASSERT_NE(Table(3), nullptr);
    // Three buffers have the ids 0 to 2, so 3 is the first id past the end and -1 the one just
    // below the start.
    EXPECT_EQ(OSA_bufPutFull(&tab, 3), -1);
    EXPECT_EQ(OSA_bufPutEmpty(&tab, -1), -1);
    EXPECT_EQ(OSA_bufGetHandle(&tab, 3), nullptr);
    EXPECT_EQ(Media_bufPutFull(&tab, 3), nullptr);
    // A refused id must not have reached the queue, where a consumer would take it for a real
    // buffer.
    EXPECT_EQ(Drain(&tab.fullQue), std::vector<int>{});
    EXPECT_EQ(Media_bufFree(&tab), 0);
    OSA_BUFTAB_S none{};
    EXPECT_EQ(Media_bufFree(&none), -1);
    EXPECT_EQ(Media_bufFree(nullptr), -1);
}

TEST_F(MediaBuffers, EmptyFullQueueTimesOut) {
    ASSERT_NE(Table(2), nullptr);
    // Starts at 5 so that the -1 checked below must have been written by the failed get, and is
    // not a leftover.
    int id = 5;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Media_bufGetFull(&tab, &id, 0), nullptr);
    EXPECT_EQ(id, -1);
    id = 5;
    EXPECT_EQ(Media_bufGetFull(&tab, &id, 40), nullptr);
    EXPECT_EQ(id, -1);
    // The clock started before both gets, and the second waits 40 ms. The bound is 39 ms to leave
    // a little room for rounding of the timer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 39ms);
    // At this level a timeout has its own code, apart from OSA_EPARAM for a null argument; the
    // Media_ call above shows it just as a null buffer.
    EXPECT_EQ(OSA_bufGetFull(&tab, &id, 40), OSA_EQUE_TIMEOUT);
    EXPECT_EQ(OSA_queGet(nullptr, &id, 0), OSA_EPARAM);
    EXPECT_EQ(OSA_queGet(&tab.fullQue, nullptr, 0), OSA_EPARAM);
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

// Sends 200 frames through 3 buffers, so the buffers are reused many times and both threads have
// to wait for each other. The frame number travels in the first byte and in the byte count, which
// shows that order and contents survive the queues.
TEST_F(MediaBuffers, ProducerAndConsumerCycleEveryBuffer) {
    ASSERT_NE(Table(3), nullptr);
    constexpr int kFrames = 200;
    std::thread producer([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            int id = -1;
            // A timeout of -1 waits without limit until the consumer returns a buffer.
            OSA_BUFFER_S* b = Media_bufGetEmpty(&tab, &id, -1);
            ASSERT_NE(b, nullptr);
            // Frame numbers end at 199 and fit in one byte, so no two frames carry the same value.
            b->userAddr[0] = static_cast<std::uint8_t>(frame);
            OSA_bufferSetNumBytesUsed(b, frame + 1);
            ASSERT_EQ(Media_bufPutFull(&tab, id), b);
        }
    });
    for (int frame = 0; frame < kFrames; ++frame) {
        int id = -1;
        // The limit of 5 seconds turns a stalled producer into a failed test rather than a hang.
        OSA_BUFFER_S* b = Media_bufGetFull(&tab, &id, 5000);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->userAddr[0], static_cast<std::uint8_t>(frame));
        EXPECT_EQ(OSA_bufferGetNumBytesUsed(b), frame + 1);
        ASSERT_EQ(Media_bufPutEmpty(&tab, id), b);
    }
    producer.join();
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

TEST_F(MediaBuffers, SwitchTradesAnIdBetweenTheQueues) {
    ASSERT_NE(Table(2), nullptr);
    int id = -1;
    // The switch hands over the id held and takes one from the other queue. From -1 it just takes
    // 0; the next call puts 0 in the full queue and takes 1; the third finds the empty queue
    // drained and leaves id at 1. Switching back then puts 1 among the empty ids and takes 0 from
    // the full ones.
    EXPECT_EQ(OSA_bufSwitchFull(&tab, &id), 0);  // -1: nothing handed over
    EXPECT_EQ(id, 0);
    EXPECT_EQ(OSA_bufSwitchFull(&tab, &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(OSA_bufSwitchFull(&tab, &id), -1);  // no empty id left
    EXPECT_EQ(id, 1);
    EXPECT_EQ(OSA_bufSwitchEmpty(&tab, &id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Drain(&tab.emptyQue), std::vector<int>{1});
    EXPECT_EQ(Media_bufFree(&tab), 0);
}

TEST(MediaQueue, PutWaitsForRoomOrGivesUp) {
    OSA_QUE_S q{};
    EXPECT_EQ(OSA_queCreate(&q, 0), -1);
    ASSERT_EQ(OSA_queCreate(&q, 2), 0);
    EXPECT_EQ(OSA_quePut(&q, 1, 0), 0);
    EXPECT_EQ(OSA_quePut(&q, 2, 0), 0);
    // The queue holds 2 values, so with a zero timeout the third put gives up at once.
    EXPECT_EQ(OSA_quePut(&q, 3, 0), -1);
    std::thread consumer([&] {
        std::this_thread::sleep_for(20ms);
        int v = 0;
        EXPECT_EQ(OSA_queGet(&q, &v, -1), 0);
        EXPECT_EQ(v, 1);
    });
    // Room appears only after the consumer's 20 ms sleep, yet this put must succeed, so a last
    // argument of 1 does not act as a limit of one millisecond.
    EXPECT_EQ(OSA_quePut(&q, 3, 1), 0);
    consumer.join();
    int v = 0;
    EXPECT_EQ(OSA_queGet(&q, &v, 0), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(OSA_queGet(&q, &v, 0), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(OSA_queDelete(&q), 0);
}

TEST(MediaBufferRecord, CreateDimensionsAndNullRecords) {
    // This test does not use the fixture, so it opens CMEM here and closes it at its end.
    ASSERT_EQ(CMEM_init(), 0);
    Buffer_Attrs a = Buffer_Attrs_DEFAULT;
    a.colorSpace = 1;
    a.width = 320;
    a.height = 240;
    a.lineLength = 320;
    OSA_BUFFER_S* b = OSA_bufferCreate(320 * 240 * 2, &a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(OSA_bufferGetPhysPtr(b), 0u);
    const OSA_BUF_DIMS_S set{0, 0, 160, 120, 160};
    OSA_bufferSetDimensions(b, &set);
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(b, &d);
    EXPECT_EQ(d.width, 160);
    const OSA_BUF_DIMS_S sizeless{5, 5, 0, 0, 0};  // no size set: the base ones apply
    OSA_bufferSetDimensions(b, &sizeless);
    OSA_bufferGetDimensions(b, &d);
    // x is 0 and not the 5 passed in: dimensions without a size are dropped as a whole, offsets
    // included.
    EXPECT_EQ((std::vector<int>{d.x, d.width, d.height, d.lineLength}), (std::vector<int>{0, 320, 240, 320}));
    OSA_bufferSetDimensions(b, &set);
    OSA_bufferResetDimensions(b);
    OSA_bufferGetDimensions(b, &d);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(OSA_bufferDelete(b), 0);
    EXPECT_EQ(OSA_bufferCreate(0, &a), nullptr);

    // Null records give an error value that depends on the return type: null, OSA_PHYS_NONE or -1.
    // OSA_cmemGetPhys differs and answers 0 for a null pointer.
    EXPECT_EQ(OSA_bufferDelete(nullptr), -1);
    EXPECT_EQ(OSA_bufferGetUserPtr(nullptr), nullptr);
    EXPECT_EQ(OSA_bufferGetPhysPtr(nullptr), OSA_PHYS_NONE);
    EXPECT_EQ(OSA_bufferGetSize(nullptr), -1);
    EXPECT_EQ(OSA_bufferSetSize(nullptr, 1), -1);
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(nullptr), -1);
    EXPECT_EQ(OSA_bufferSetNumBytesUsed(nullptr, 1), -1);
    EXPECT_EQ(OSA_bufferGetColorSpace(nullptr), -1);
    EXPECT_EQ(OSA_bufferGetId(nullptr), -1);
    EXPECT_EQ(OSA_cmemFree(nullptr), -1);
    EXPECT_EQ(OSA_cmemGetPhys(nullptr), 0u);
    CMEM_exit();
}

}  // namespace

// Contiguous memory of the codec kit: host blocks with physical addresses of their own.
#include "cmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Checks an allocator that gives each block a 32-bit physical address beside its host pointer, and
// the engine's query for the physical address of a buffer. The fixture calls CMEM_init before a
// test and afterwards frees what is listed in blocks before it calls CMEM_exit. Alloc adds each
// block it gets to that list, so a test that frees one itself must also take it out, or the second
// free fails in TearDown. The lifetime test does without the fixture because it has to begin
// before CMEM_init.
class Cmem : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CMEM_init(), 0); }
    void TearDown() override {
        for (void* b : blocks) EXPECT_EQ(CMEM_free(b, &params), 0);
        EXPECT_EQ(CMEM_exit(), 0);
    }
    // Leaves the alignment in the shared params, so TearDown frees all blocks with the last one
    // used, whatever they were allocated with.
    void* Alloc(std::size_t size, std::size_t alignment = 32) {
        params.alignment = alignment;
        void* b = CMEM_alloc(size, &params);
        if (b != nullptr) blocks.push_back(b);
        return b;
    }

    CMEM_AllocParams params{CMEM_POOL, CMEM_NONCACHED, 32};
    std::vector<void*> blocks;
};

TEST_F(Cmem, BlocksAreAlignedAndTheirPhysicalRangesNeverOverlap) {
    struct Range {
        std::uint32_t start, end;
    };
    std::vector<Range> ranges;
    // The sizes run from one byte over both sides of 4096 to 614400. All fifteen blocks stay
    // allocated until TearDown, so their ranges can be compared with each other.
    for (std::size_t size : {1u, 100u, 4096u, 4097u, 640u * 480u * 2u}) {
        for (std::size_t alignment : {32u, 256u, 8192u}) {
            auto* b = static_cast<std::uint8_t*>(Alloc(size, alignment));
            ASSERT_NE(b, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignment, 0u);
            const std::uint32_t phys = CMEM_getPhys(b);
            EXPECT_EQ(phys % alignment, 0u);
            EXPECT_EQ(CMEM_getPhys(b + size - 1), phys + size - 1);  // any byte of the block
            b[size - 1] = 0xA5;                                      // the whole size is usable
            // The end is exclusive, so two blocks that merely touch do not count as overlapping.
            ranges.push_back({phys, static_cast<std::uint32_t>(phys + size)});
        }
    }
    for (std::size_t i = 0; i < ranges.size(); ++i)
        for (std::size_t j = i + 1; j < ranges.size(); ++j)
            EXPECT_TRUE(ranges[i].end <= ranges[j].start || ranges[j].end <= ranges[i].start)
                << i << " " << j;
}

TEST_F(Cmem, AddressStaysWhileTheBlockLivesAndIsReusedAfterItsFree) {
    void* a = Alloc(10000);
    void* b = Alloc(10000);
    const std::uint32_t physB = CMEM_getPhys(b);
    // Read before the free, because a freed block's address translates to 0.
    const std::uint32_t physA = CMEM_getPhys(a);
    ASSERT_EQ(CMEM_free(a, &params), 0);
    // a was allocated first, so it is the front entry.
    blocks.erase(blocks.begin());
    EXPECT_EQ(CMEM_getPhys(a), 0u);
    EXPECT_EQ(CMEM_getPhys(b), physB);
    // 100 bytes fit into the 10000 that a left free below b, and b must keep its address
    // meanwhile.
    void* c = Alloc(100);
    EXPECT_EQ(CMEM_getPhys(c), physA);  // the lowest free range
    EXPECT_EQ(CMEM_getPhys(b), physB);
}

TEST_F(Cmem, RefusesWhatItCannotServe) {
    EXPECT_EQ(Alloc(0), nullptr);
    EXPECT_EQ(Alloc(64, 48), nullptr);  // not a power of two
    int local = 0;
    EXPECT_EQ(CMEM_free(&local, &params), -1);
    EXPECT_EQ(CMEM_free(nullptr, &params), -1);
    EXPECT_EQ(CMEM_getPhys(&local), 0u);
    auto* b = static_cast<std::uint8_t*>(Alloc(64));
    // The refused free leaves the block allocated, and TearDown then frees it by its real address.
    EXPECT_EQ(CMEM_free(b + 1, &params), -1);  // only the block's own address frees it
}

TEST_F(Cmem, EngineSeesContiguityWithinOneBlockOnly) {
    auto* b = static_cast<std::uint8_t*>(Alloc(8192));
    bool contiguous = false;
    EXPECT_EQ(Memory_getBufferPhysicalAddress(b + 16, 4, &contiguous), CMEM_getPhys(b) + 16);
    EXPECT_TRUE(contiguous);
    // 8000 + 1000 = 9000 runs past the block's 8192 bytes, so there is no address to give. The
    // flag was true before, so finding it false shows that a refusal writes it too.
    EXPECT_EQ(Memory_getBufferPhysicalAddress(b + 8000, 1000, &contiguous), 0u);
    EXPECT_FALSE(contiguous);
    int local = 0;
    EXPECT_EQ(Memory_getBufferPhysicalAddress(&local, 4, &contiguous), 0u);
    EXPECT_FALSE(contiguous);
}

TEST(CmemLifetime, AllocationNeedsInitAndBlocksOutliveExit) {
    const CMEM_AllocParams params{CMEM_POOL, CMEM_NONCACHED, 32};
    // Without a preceding CMEM_init the exit is refused, which also shows that the fixture's tests
    // left none open.
    EXPECT_EQ(CMEM_exit(), -1);
    EXPECT_EQ(CMEM_alloc(64, &params), nullptr);
    ASSERT_EQ(CMEM_init(), 0);
    void* b = CMEM_alloc(64, &params);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CMEM_exit(), 0);
    // The exit did not release the block: it still has its address and can be freed afterwards.
    EXPECT_NE(CMEM_getPhys(b), 0u);
    EXPECT_EQ(CMEM_free(b, &params), 0);
}

}  // namespace

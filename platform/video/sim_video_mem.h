// platform/video/sim_video_mem.h — memory of the simulated video hardware.
//
// The video drivers' buffers and every buffer the hardware reads by physical address are
// blocks of contiguous memory (CMEM), so that the application's physical addresses lead the
// simulated resizer and DMA engine to the right host bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// One driver-owned block of contiguous memory (RAII); keeps CMEM initialised while it lives.
class SimDmaBlock {
public:
    explicit SimDmaBlock(std::size_t size);
    ~SimDmaBlock();
    SimDmaBlock(const SimDmaBlock&) = delete;
    SimDmaBlock& operator=(const SimDmaBlock&) = delete;

    std::uint8_t* data() const { return data_; }  // null when the allocation failed
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The host bytes of the physical range [phys, phys + size), or null when the range does not
// lie inside one live block.
std::uint8_t* SimDmaHost(std::uint32_t phys, std::size_t size);

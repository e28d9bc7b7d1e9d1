// platform/video/sim_video_mem.cpp
#include "sim_video_mem.h"

#include "cmem.h"

namespace {
// Ties the simulated video hardware to CMEM, allocating its blocks and finding the host bytes
// behind physical addresses.
constexpr CMEM_AllocParams kParams{CMEM_POOL, CMEM_NONCACHED, 4096};
}  // namespace

SimDmaBlock::SimDmaBlock(std::size_t size) {
    CMEM_init();
    data_ = static_cast<std::uint8_t*>(CMEM_alloc(size, &kParams));
    if (data_ != nullptr) size_ = size;
}

SimDmaBlock::~SimDmaBlock() {
    if (data_ != nullptr) CMEM_free(data_, &kParams);
    // Balances the constructor's CMEM_init, which ran even if the allocation failed.
    CMEM_exit();
}

std::uint8_t* SimDmaHost(std::uint32_t phys, std::size_t size) {
    return static_cast<std::uint8_t*>(CMEM_getUser(phys, size));
}

// platform/codec/cmem.h — contiguous memory of the codec kit.
//
// The codec engine and the video drivers read buffers by physical address, so media buffers come
// from here. On this machine a block is host pages mapped for it alone (given back when it is
// freed), paired with a physical address of its own: stable while the block lives and never
// shared with another live block.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int CMEM_POOL = 0;  // allocation from a pool
constexpr int CMEM_HEAP = 1;  // allocation from the heap
constexpr int CMEM_NONCACHED = 0;
constexpr int CMEM_CACHED = 0x800;

struct CMEM_AllocParams {
    int type;               // CMEM_POOL or CMEM_HEAP
    int flags;              // CMEM_NONCACHED or CMEM_CACHED
    std::size_t alignment;  // a power of two; 0 means 32
};

int CMEM_init();  // 0; every init is matched by one CMEM_exit
int CMEM_exit();  // 0; -1 when not initialised
// A block of at least size bytes; null for size 0, a bad alignment, before CMEM_init or when
// memory is exhausted. Blocks outlive CMEM_exit until they are freed.
void* CMEM_alloc(std::size_t size, const CMEM_AllocParams* params);
int CMEM_free(void* ptr, const CMEM_AllocParams* params);  // 0; -1 for a pointer CMEM_alloc never gave
std::uint32_t CMEM_getPhys(void* ptr);  // physical address of any byte of a block; 0 outside blocks
// The host address of the physical range [phys, phys + size) when it lies inside one live block,
// else null: how the simulated video hardware reaches the memory it is given by address.
void* CMEM_getUser(std::uint32_t phys, std::size_t size);

// The engine's query: the physical address of ptr when [ptr, ptr + size) lies inside one block
// (contiguous), else 0 with *isContiguous false.
std::uint32_t Memory_getBufferPhysicalAddress(void* ptr, int size, bool* isContiguous);

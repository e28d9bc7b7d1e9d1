// platform/codec/cmem.cpp
#include "cmem.h"

#include <sys/mman.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Where the simulated physical blocks lie: above the first 32 MiB of the DDR, as the kernel
// leaves it to the contiguous-memory driver.
constexpr std::uint64_t kPhysBase = 0x82000000;
constexpr std::uint64_t kPhysEnd = 0xF0000000;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kDefaultAlignment = 32;

// Blocks are pages mapped for them alone: the C library's heap would keep a freed block's
// pages, and a call's buffers would stay in the program's memory after the call.
struct Unmap {
    std::size_t size;
    void operator()(void* p) const { munmap(p, size); }
};
using Mapping = std::unique_ptr<void, Unmap>;

// `size` bytes (whole pages) starting on the alignment (a power of two); null when memory is
// exhausted. A larger alignment than a page maps more and gives back what lies outside.
Mapping MapAligned(std::size_t size, std::size_t alignment) {
    const std::size_t slack = alignment > kPage ? alignment - kPage : 0;
    void* at = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return Mapping(nullptr, Unmap{0});
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    if (const std::size_t head = aligned - start; head > 0) munmap(at, head);
    if (const std::size_t tail = slack - (aligned - start); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    return Mapping(reinterpret_cast<void*>(aligned), Unmap{size});
}

struct Block {
    std::uint64_t phys;
    std::size_t size;  // bytes reserved, a whole number of pages
    Mapping host;
};

struct Cmem {
    std::mutex guard;
    int users = 0;
    std::map<std::uintptr_t, Block> blocks;           // by host address
    std::map<std::uint64_t, std::size_t> physRanges;  // start -> size, live blocks only
};
// Like the driver it stands for, the pool outlives every user: devices held in other statics
// free their blocks while the program exits, after a plain static here would be gone.
Cmem& cmem() {
    static Cmem& c = *new Cmem;
    return c;
}

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// The lowest free physical range of the size that starts on the alignment; 0 when none.
std::uint64_t TakePhys(Cmem& c, std::size_t size, std::size_t alignment) {
    std::uint64_t at = kPhysBase;
    for (const auto& [start, len] : c.physRanges) {
        if (at + size <= start) break;
        at = std::max(at,
                      static_cast<std::uint64_t>(RoundUp(static_cast<std::size_t>(start + len), alignment)));
    }
    if (at + size > kPhysEnd) return 0;
    c.physRanges.emplace(at, size);
    return at;
}

// The block holding [p, p + n), or null.
const Block* Find(const Cmem& c, const void* p, std::size_t n) {
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    auto it = c.blocks.upper_bound(addr);
    if (it == c.blocks.begin()) return nullptr;
    --it;
    const std::uintptr_t offset = addr - it->first;
    return offset < it->second.size && n <= it->second.size - offset ? &it->second : nullptr;
}

}  // namespace

int CMEM_init() {
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    ++c.users;
    return 0;
}

int CMEM_exit() {
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    if (c.users == 0) return -1;
    --c.users;
    return 0;
}

void* CMEM_alloc(std::size_t size, const CMEM_AllocParams* params) {
    const std::size_t alignment =
        params == nullptr || params->alignment == 0 ? kDefaultAlignment : params->alignment;
    if (size == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    if (c.users == 0) return nullptr;
    const std::size_t reserved = RoundUp(size, std::max(kPage, alignment));
    Mapping host = MapAligned(reserved, std::max(kPage, alignment));
    if (host == nullptr) return nullptr;
    const std::uint64_t phys = TakePhys(c, reserved, std::max(kPage, alignment));
    if (phys == 0) return nullptr;
    void* user = host.get();
    c.blocks.emplace(reinterpret_cast<std::uintptr_t>(user), Block{phys, reserved, std::move(host)});
    return user;
}

int CMEM_free(void* ptr, const CMEM_AllocParams* /*params*/) {
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    auto it = c.blocks.find(reinterpret_cast<std::uintptr_t>(ptr));
    if (ptr == nullptr || it == c.blocks.end()) return -1;
    c.physRanges.erase(it->second.phys);
    c.blocks.erase(it);
    return 0;
}

std::uint32_t CMEM_getPhys(void* ptr) {
    bool contiguous = false;
    return Memory_getBufferPhysicalAddress(ptr, 1, &contiguous);
}

std::uint32_t Memory_getBufferPhysicalAddress(void* ptr, int size, bool* isContiguous) {
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    const Block* b = ptr == nullptr || size < 1 ? nullptr : Find(c, ptr, static_cast<std::size_t>(size));
    if (isContiguous != nullptr) *isContiguous = b != nullptr;
    if (b == nullptr) return 0;
    const auto offset =
        reinterpret_cast<std::uintptr_t>(ptr) - reinterpret_cast<std::uintptr_t>(b->host.get());
    return static_cast<std::uint32_t>(b->phys + offset);
}

void* CMEM_getUser(std::uint32_t phys, std::size_t size) {
    Cmem& c = cmem();
    std::lock_guard lock(c.guard);
    for (const auto& [host, b] : c.blocks) {
        if (phys >= b.phys && size <= b.size && phys - b.phys <= b.size - size)
            return static_cast<std::uint8_t*>(b.host.get()) + (phys - b.phys);
    }
    return nullptr;
}

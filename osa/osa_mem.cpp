// osa/osa_mem.cpp
#include "osa_mem.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct MEM_MANAGE_S {
    void* Headptr = nullptr;  // null marks a free entry
    int size = 0;
    void* Endptr = nullptr;
};

struct MemTable {
    std::mutex guard;
    std::array<MEM_MANAGE_S, 2048> entries{};
};

MemTable& table() {
    static MemTable t;
    return t;
}

int SaturateInt(std::uint64_t v) {
    return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX));
}

}  // namespace

void InitMemManage() {
    auto& t = table();
    std::lock_guard lock(t.guard);
    t.entries.fill({});
}

int DeInitMemManage() {
    return 0;
}

void* MemMalloc(int size) {
    if (size <= 0) return nullptr;
    void* p = std::malloc(static_cast<std::size_t>(size));
    if (p == nullptr) return nullptr;
    auto& t = table();
    {
        std::lock_guard lock(t.guard);
        auto free = std::find_if(t.entries.begin(), t.entries.end(),
                                 [](const MEM_MANAGE_S& e) { return e.Headptr == nullptr; });
        if (free != t.entries.end()) {
            *free = {p, size, static_cast<char*>(p) + size};
            return p;
        }
    }
    // A full table refuses the block: an untracked block could not be released by MemFree.
    std::free(p);
    return nullptr;
}

void MemFree(void* p) {
    if (p == nullptr) return;
    auto& t = table();
    {
        std::lock_guard lock(t.guard);
        auto it = std::find_if(t.entries.begin(), t.entries.end(),
                               [p](const MEM_MANAGE_S& e) { return e.Headptr == p; });
        // Releasing a block that was never handed out (or twice) is a programming error that
        // must stop the program even in builds without assertions.
        if (it == t.entries.end()) {
            std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", "osa_mem", 124, "MemFree", "0");
            std::abort();
        }
        *it = {};
    }
    std::free(p);
}

int MemCopy(void* dst, const void* src, int len) {
    if (dst == nullptr || src == nullptr || len <= 0) return 0;
    std::memmove(dst, src, static_cast<std::size_t>(len));
    return 1;
}

int MemSet(void* p, int value, int len) {
    if (p == nullptr || len <= 0) return 0;
    std::memset(p, value & 0xFF, static_cast<std::size_t>(len));
    return 1;
}

int GetMemInfo(int* total, int* used, int* free) {
    if (total == nullptr || used == nullptr || free == nullptr) return 0;
    *total = *used = *free = 0;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const std::uint64_t all = std::uint64_t{info.totalram} * unit;
    const std::uint64_t avail = std::uint64_t{info.freeram} * unit;
    *total = SaturateInt(all);
    *free = SaturateInt(avail);
    *used = SaturateInt(all - std::min(avail, all));
    return 1;
}

// osa/osa_mem.cpp
#include "osa_mem.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kEntries = 2048;

struct MEM_MANAGE_S {
    void* Headptr = nullptr;  // null marks a free entry
    int size = 0;
    void* Endptr = nullptr;
};

// Which entries are free, as a bit per entry and a bit per word that still has one, so that
// the lowest free entry is two bit scans away.
class FreeEntries {
public:
    void FillAll() {
        words_.fill(~std::uint64_t{0});
        summary_ = ~std::uint32_t{0};
    }
    // The lowest free entry, now taken; -1 when none is free.
    int TakeLowest() {
        if (summary_ == 0) return -1;
        const int w = std::countr_zero(summary_);
        std::uint64_t& word = words_[static_cast<std::size_t>(w)];
        const int bit = std::countr_zero(word);
        word &= word - 1;
        if (word == 0) summary_ &= ~(std::uint32_t{1} << w);
        return w * 64 + bit;
    }
    void Give(int entry) {
        const int w = entry / 64;
        words_[static_cast<std::size_t>(w)] |= std::uint64_t{1} << (entry % 64);
        summary_ |= std::uint32_t{1} << w;
    }

private:
    static_assert(kEntries == 64 * 32);
    std::array<std::uint64_t, kEntries / 64> words_{};
    std::uint32_t summary_ = 0;
};

// Entry of each live block by its address: open addressing with linear probing in a table
// twice the size of the entries, so that probes stay short even with every entry live.
class EntryIndex {
public:
    static constexpr int kNotLive = -1;

    void Clear() { slots_.fill(kNoSlot); }
    void Insert(const void* p, int entry) {
        std::size_t s = Home(p);
        while (slots_[s] != kNoSlot) s = Next(s);
        slots_[s] = static_cast<std::uint16_t>(entry);
    }
    // Removes the block's slot and gives its entry; kNotLive when the block is not live.
    int Remove(const void* p, const std::array<MEM_MANAGE_S, kEntries>& entries) {
        std::size_t s = Home(p);
        while (slots_[s] != kNoSlot && entries[slots_[s]].Headptr != p) s = Next(s);
        if (slots_[s] == kNoSlot) return kNotLive;
        const int entry = slots_[s];
        // Backward-shift deletion: pull later members of the probe run into the hole, so that
        // every lookup still ends at the first empty slot.
        std::size_t hole = s;
        for (std::size_t j = Next(s); slots_[j] != kNoSlot; j = Next(j)) {
            const std::size_t home = Home(entries[slots_[j]].Headptr);
            if (((j - home) & kMask) >= ((j - hole) & kMask)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = kNoSlot;
        return entry;
    }

private:
    static constexpr std::size_t kSlots = 2 * kEntries;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::uint16_t kNoSlot = 0xFFFF;
    static_assert((kSlots & kMask) == 0 && kEntries < kNoSlot);

    static std::size_t Home(const void* p) {
        // Fibonacci hashing of the address; its low bits carry no information (alignment).
        const auto a = reinterpret_cast<std::uintptr_t>(p) >> 4;
        return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) >> (64 - std::bit_width(kMask)));
    }
    static std::size_t Next(std::size_t s) { return (s + 1) & kMask; }

    std::array<std::uint16_t, kSlots> slots_{};
};

struct MemTable {
    std::mutex guard;
    std::array<MEM_MANAGE_S, kEntries> entries{};
    FreeEntries free;
    EntryIndex index;

    MemTable() { Clear(); }
    void Clear() {
        entries.fill({});
        free.FillAll();
        index.Clear();
    }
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
    t.Clear();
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
        const int entry = t.free.TakeLowest();
        if (entry >= 0) {
            t.entries[static_cast<std::size_t>(entry)] = {p, size, static_cast<char*>(p) + size};
            t.index.Insert(p, entry);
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
        const int entry = t.index.Remove(p, t.entries);
        // Releasing a block that was never handed out (or twice) is a programming error that
        // must stop the program even in builds without assertions.
        if (entry == EntryIndex::kNotLive) {
            std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", "osa_mem", 124, "MemFree", "0");
            std::abort();
        }
        t.entries[static_cast<std::size_t>(entry)] = {};
        t.free.Give(entry);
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

// platform/display/pf_flush_record.cpp
#include "pf_flush_record.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "pf_root.h"

namespace {

// Keeps a small record of GUI drawing in a file mapping that other processes can read. The drawing
// program calls PF_NoteGuiFlush, which holds its mapping while the root stays the same and updates
// it in place. A reader calls PF_ReadFlushRecord for a copy, then may pass that copy to
// PF_ReadGuiPlane to fetch the pixels from the drawing process itself.
constexpr const char* kFile = "flushes";

// The layout both processes map. A newly made file reads as zeros, while an existing one keeps its
// count.
struct Shared {
    std::uint64_t flushes;
    std::uint64_t lastNs;
    std::uint64_t guiPlane;
};

// The record mapped from sim/flushes (made when missing, sized to hold it); nullptr when
// there is no root or it cannot be mapped.
Shared* Map(bool create) {
    const std::string path = PF_SimPath(kFile);
    if (path.empty()) return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return nullptr;
    // A reader may find the file before its writer has sized it.
    struct stat st {};
    // The writer sets the size; a reader only checks it, because touching a mapping of a still
    // empty file would raise SIGBUS.
    const bool sized = create ? ::ftruncate(fd, sizeof(Shared)) == 0
                              : ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(Shared));
    void* at = MAP_FAILED;
    // The mapping stays valid after the descriptor is closed.
    if (sized) at = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<Shared*>(at);
}

std::uint64_t NowNs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void PF_NoteGuiFlush() {
    // Mapped once per root (a test process makes several): the record outlives every window.
    static std::mutex mutex;
    static std::string mappedRoot;
    static Shared* record = nullptr;
    std::lock_guard lock(mutex);
    if (const std::string root = PF_RootDir(); root != mappedRoot) {
        if (record != nullptr) ::munmap(record, sizeof(Shared));
        record = Map(true);
        // Remembered even when mapping failed, so the next attempt comes only with another root.
        mappedRoot = root;
        if (record != nullptr) record->guiPlane = reinterpret_cast<std::uintptr_t>(PF_GuiPlane().data());
    }
    if (record == nullptr) return;
    std::atomic_ref(record->lastNs).store(NowNs(), std::memory_order_relaxed);
    // Counted last, with release order: a reader whose acquire load sees this count also sees the
    // time and plane address stored before it.
    std::atomic_ref(record->flushes).fetch_add(1, std::memory_order_release);
}

std::optional<PF_FlushRecord> PF_ReadFlushRecord() {
    Shared* const record = Map(false);
    if (record == nullptr) return std::nullopt;
    PF_FlushRecord r;
    r.flushes = std::atomic_ref(record->flushes).load(std::memory_order_acquire);
    r.lastNs = std::atomic_ref(record->lastNs).load(std::memory_order_relaxed);
    r.guiPlane = record->guiPlane;
    ::munmap(record, sizeof(Shared));
    // A zero count means the file was sized but no flush noted yet, so the other fields may not be
    // filled in.
    if (r.flushes == 0) return std::nullopt;
    return r;
}

bool PF_ReadGuiPlane(int pid, const PF_FlushRecord& record, std::span<std::uint32_t, PF_SCREEN_PIXELS> out) {
    if (record.guiPlane == 0) return false;
    const iovec local{out.data(), out.size_bytes()};
    const iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(record.guiPlane)), out.size_bytes()};
    // A short read counts as failure too, and `out` may then be partly overwritten.
    return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(out.size_bytes());
}

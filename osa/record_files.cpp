// osa/record_files.cpp
#include "record_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "osa_dir.h"
#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

// The files whose loads found them Unusable: what they hold is still there for a later start.
struct Unwritable {
    std::mutex guard;
    std::set<std::string> paths;  // host paths
};
// Built on first use; load, write and remove must all key it by the host path for a mark to match.
Unwritable& unwritable() {
    static Unwritable u;
    return u;
}

void MarkWritable(const std::string& hostPath, bool writable) {
    Unwritable& u = unwritable();
    const std::lock_guard lock(u.guard);
    if (writable)
        u.paths.erase(hostPath);
    else
        u.paths.insert(hostPath);
}

bool IsWritable(const std::string& hostPath) {
    Unwritable& u = unwritable();
    const std::lock_guard lock(u.guard);
    return !u.paths.contains(hostPath);
}

struct Forgetters {
    std::mutex guard;
    std::vector<std::pair<const void*, std::function<void()>>> stores;  // in the order registered
};
Forgetters& forgetters() {
    static Forgetters f;
    return f;
}

}  // namespace

RecordFileContent RecordFileLoad(const std::string& path, std::size_t most) {
    const std::string host = PF_Path(path);
    std::string bytes;
    RecordFileContent file;
    // Size is not judged here: with `most` at 100, 101 returned bytes still count as Read, and the
    // caller must see that the file is too long.
    switch (PF_ReadStoredFile(host, most + 1, bytes)) {
        case PF_StoredRead::Read:
            file.state = RecordFileState::Read;
            file.bytes.assign(bytes.begin(), bytes.end());
            break;
        case PF_StoredRead::Missing:
            file.state = RecordFileState::New;
            break;
        case PF_StoredRead::Unreadable:
            file.unreadable = true;
            // Only a file that was kept aside frees the path for a new one; otherwise the path is
            // blocked below.
            file.state = PF_KeepFileAside(host, most) ? RecordFileState::New : RecordFileState::Unusable;
            break;
        case PF_StoredRead::Unavailable:
            // Most likely intact: kept where it is, and no empty store is written over it.
            file.unreadable = true;
            file.state = RecordFileState::Unusable;
            break;
    }
    // Each load decides the mark afresh, so a later load that succeeds lifts an earlier block.
    MarkWritable(host, file.state != RecordFileState::Unusable);
    return file;
}

bool RecordFileSetAside(const std::string& path, std::size_t length, std::size_t most) {
    return length == 0 || PF_KeepFileAside(PF_Path(path), most);
}

bool RecordFileWrite(const std::string& path, std::string_view bytes) {
    const std::string host = PF_Path(path);
    // Only blocked paths are listed, so a path that was never loaded passes.
    if (!IsWritable(host)) return false;
    if (OSA_MakeFolderOf(path.c_str()) && PF_WriteFileAtomic(host, bytes, PF_STORED_FILE_MODE)) return true;
    std::printf("records: %s not written\n", path.c_str());
    return false;
}

bool RecordFileRemove(const std::string& path) {
    const std::string host = PF_Path(path);
    // Lifted whatever the unlink returns, so the store's next write is not refused.
    MarkWritable(host, true);
    return unlink(host.c_str()) == 0 || errno == ENOENT;
}

void RecordStoreRegister(const void* owner, std::function<void()> forget) {
    Forgetters& f = forgetters();
    const std::lock_guard lock(f.guard);
    // A known owner keeps its place and gets the new callback: after A, B and A again, A still
    // runs first.
    for (auto& [registered, known] : f.stores)
        if (registered == owner) {
            known = std::move(forget);
            return;
        }
    f.stores.emplace_back(owner, std::move(forget));
}

void RecordStoreUnregister(const void* owner) {
    Forgetters& f = forgetters();
    const std::lock_guard lock(f.guard);
    // An unknown owner changes nothing. A RecordStoresForget already under way works from its own
    // copy and may still call the removed callback.
    std::erase_if(f.stores, [owner](const auto& entry) { return entry.first == owner; });
}

void RecordStoresForget() {
    decltype(Forgetters::stores) stores;
    {
        // A store may register again while it forgets.
        Forgetters& f = forgetters();
        const std::lock_guard lock(f.guard);
        stores = f.stores;
    }
    // Runs with the lock released, because std::mutex is not recursive and a callback that
    // registers would block on itself. A store first registered during this pass is not called
    // until the next one.
    for (const auto& [owner, forget] : stores) forget();
}

// osa/record_files.cpp
#include "record_files.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

// The files whose loads found them Unusable: what they hold is still there for a later start.
struct Unwritable {
    std::mutex guard;
    std::set<std::string> paths;  // host paths
};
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

}  // namespace

RecordFileContent RecordFileLoad(const std::string& path, std::size_t most) {
    const std::string host = PF_Path(path);
    std::string bytes;
    RecordFileContent file;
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
            file.state = PF_KeepFileAside(host, most) ? RecordFileState::New : RecordFileState::Unusable;
            break;
    }
    MarkWritable(host, file.state != RecordFileState::Unusable);
    return file;
}

bool RecordFileSetAside(const std::string& path, std::size_t length, std::size_t most) {
    return length == 0 || PF_KeepFileAside(PF_Path(path), most);
}

bool RecordFileWrite(const std::string& path, std::string_view bytes) {
    const std::string host = PF_Path(path);
    if (!IsWritable(host)) return false;
    if (PF_WriteFileAtomic(host, bytes, PF_STORED_FILE_MODE)) return true;
    std::printf("records: %s not written\n", path.c_str());
    return false;
}

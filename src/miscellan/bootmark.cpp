// src/miscellan/bootmark.cpp — the boot counter, the first-boot marker, the language-reset flag
// and the reboot request.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "miscellan.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "pf_atomic_file.h"
#include "pf_root.h"
#include "public_neighbours.h"
#include "record_codec.h"
#include "record_files.h"

namespace {

constexpr const char* kBootCountFile = "bootcount.dat";
constexpr const char* kFirstBootFile = ".__firstboot";
constexpr std::size_t kBootCountPathMax = 128;  // with the terminator
constexpr std::size_t kFirstBootPathMax = 256;
constexpr std::size_t kBootCountBytes = 4;
// The bus interface's restart order ('E', INTRA_CMD_REBOOT of the bus messages).
constexpr std::uint8_t kIntraCmdReboot = 69;

struct BootMarks {
    std::mutex guard;
    int bootCount = -1;  // -1 until the first query of the run
    std::atomic<int> resetLanguage{0};
};

BootMarks& marks() {
    static BootMarks m;
    return m;
}

// The file's path in the work directory; nothing when it does not fit the limit.
std::optional<std::string> WorkPath(const char* name, std::size_t max) {
    std::string path = std::string(OSA_GetWorkDir()) + name;
    if (path.size() + 1 > max) return std::nullopt;
    return path;
}

// The count stored in the file's bytes: 0 for a file shorter than 4 bytes.
std::uint32_t StoredCount(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kBootCountBytes) return 0;
    return RecordReader(bytes).U32();
}

}  // namespace

int QueryAppBootCount() {
    auto& m = marks();
    std::lock_guard lock(m.guard);
    if (m.bootCount != -1) return m.bootCount;
    const auto path = WorkPath(kBootCountFile, kBootCountPathMax);
    if (!path) return -1;
    const RecordFileContent file = RecordFileLoad(*path, kBootCountBytes);
    if (file.state == RecordFileState::Unusable) return -1;
    std::uint32_t count = 1;
    if (file.state == RecordFileState::Read)
        count = StoredCount(file.bytes) + 1;
    else
        m.bootCount = 0;  // a file that cannot be made answers 0 for the rest of the run
    std::string bytes;
    RecordWriter(bytes).U32(count);
    if (!RecordFileWrite(*path, bytes)) return -1;
    m.bootCount = static_cast<int>(count);
    return m.bootCount;
}

int DeleteAppBootCount() {
    const auto path = WorkPath(kBootCountFile, kBootCountPathMax);
    return path ? OSA_FileDel(path->c_str()) : 0;
}

int IsFirstBoot() {
    const auto path = WorkPath(kFirstBootFile, kFirstBootPathMax);
    // The marker is its being there: one that cannot be read marks as well.
    std::string nothing;
    return path && PF_ReadStoredFile(PF_Path(*path), 0, nothing) != PF_StoredRead::Missing ? 0 : 1;
}

int SetFirstBoot() {
    const auto path = WorkPath(kFirstBootFile, kFirstBootPathMax);
    if (!path) return -1;
    const int fd = OSA_FileOpen(path->c_str(), OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE);
    if (fd < 0) return -1;
    OSA_FileClose(fd);
    return 0;
}

int ResetFirstBoot() {
    const auto path = WorkPath(kFirstBootFile, kFirstBootPathMax);
    return path ? OSA_FileDel(path->c_str()) : 0;
}

void SetLanguageReset(int flag) {
    marks().resetLanguage = flag;
}

int GetLanguageReset() {
    return marks().resetLanguage;
}

int SendRebootIntraCmd() {
    const std::uint8_t reboot = kIntraCmdReboot;
    return PublicNeighbours().sendIntraCmd(&reboot, 1);
}

// osa/record_files.cpp
#include "record_files.h"

#include <sys/types.h>

#include <cstdio>

#include "osa_file.h"
#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

constexpr mode_t kFileMode = 0600;  // calls, rooms and messages of the household

}  // namespace

std::optional<std::size_t> RecordFileRead(const std::string& path, std::span<std::uint8_t> buffer) {
    int length = 0;
    if (OSA_ReadWholeFile(path.c_str(), buffer.data(), static_cast<int>(buffer.size()), &length) != 0)
        return std::nullopt;
    return static_cast<std::size_t>(length);
}

std::optional<std::vector<std::uint8_t>> RecordFileLoad(const std::string& path, std::size_t most) {
    std::vector<std::uint8_t> bytes(most + 1);
    const auto length = RecordFileRead(path, bytes);
    if (!length) return std::nullopt;
    bytes.resize(*length);
    return bytes;
}

bool RecordFileSetAside(const std::string& path, std::size_t length, std::size_t most) {
    return length == 0 || PF_KeepFileAside(PF_Path(path), most);
}

bool RecordFileWrite(const std::string& path, std::string_view bytes) {
    if (PF_WriteFileAtomic(PF_Path(path), bytes, kFileMode)) return true;
    std::printf("records: %s not written\n", path.c_str());
    return false;
}

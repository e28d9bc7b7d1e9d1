// src/settings/vallorn_update.cpp
#include "vallorn_update.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "osa_dir.h"
#include "osa_file.h"
#include "pf_root.h"
#include "protocol.h"
#include "updatefirmware.h"

namespace {

constexpr std::string_view kKeltixModel = "KTV52";
constexpr std::string_view kVallornModel = "RDW52";
constexpr std::string_view kFixtureModel = "RDW18";
constexpr std::string_view kUpdateEnd = "update.img";
constexpr std::string_view kVersionMark = "_V";
constexpr std::string_view kAppPackageEnd = "_TIDM365_update.img";
constexpr std::string_view kFsImageEnd = "filesystem.img";
constexpr std::string_view kFsImageMark = "_filesystem.img";
constexpr std::string_view kFsArchiveStart = "filesystem";
constexpr std::string_view kFsArchiveMark = ".tar";
constexpr const char* kAppSuffixes = "img|gz||";
constexpr const char* kFsSuffixes = "img|tar||";
constexpr const char* kUpdateScript = "/etc/init.d/runtimeUpdate.sh";
// The search's paths: the card's folder, "/" and a file name of up to 255 bytes.
constexpr std::size_t kFoundPathSize = 512;

constexpr auto npos = std::string_view::npos;

std::string_view FileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == npos ? path : path.substr(slash + 1);
}

std::size_t FileNameStart(std::string_view path) {
    return path.size() - FileName(path).size();
}

// The word's first occurrence in the path is where the file name begins.
bool StartsFileName(std::string_view path, std::string_view word) {
    return path.find(word) == FileNameStart(path);
}

// The path ends with `end` and holds it nowhere else.
bool EndsWithOnly(std::string_view path, std::string_view end) {
    return path.size() >= end.size() && path.find(end) == path.size() - end.size();
}

// The text from the "V" of the first "_V" up to the first "_TIDM365_update.img".
std::optional<std::string_view> AppVersion(std::string_view path) {
    const auto mark = path.find(kVersionMark);
    const auto end = path.find(kAppPackageEnd);
    if (mark == npos || end == npos || end < mark + 1) return std::nullopt;
    return path.substr(mark + 1, end - mark - 1);
}

void Store(std::string_view path, std::string_view version) {
    SetUpdatePackageName(std::string(path).c_str());
    SetUpdatePackageVer(std::string(version).c_str());
}

std::optional<std::string_view> AppPackageVersion(std::string_view path) {
    const std::string_view model = IsKeltixProtocol() ? kKeltixModel : kVallornModel;
    if (StartsFileName(path, model) && EndsWithOnly(path, kUpdateEnd)) return AppVersion(path);
    // The test fixture's packages keep no naming rule; they are named after the fixture.
    if (!IsKeltixProtocol() && path.find(kFixtureModel) != npos) {
        if (const auto version = AppVersion(path)) return version;
        return FileName(path);
    }
    return std::nullopt;
}

std::optional<std::string_view> FileSystemVersion(std::string_view path) {
    const std::string_view name = FileName(path);
    for (const std::string_view model : {kKeltixModel, kVallornModel})
        if (StartsFileName(path, model) && EndsWithOnly(path, kFsImageEnd) && name.find(kFsImageMark) != npos)
            return name.substr(0, name.find(kFsImageMark));
    if (StartsFileName(path, kFsArchiveStart) && name.find(kFsArchiveMark) != npos)
        return name.substr(0, name.find(kFsArchiveMark));
    return std::nullopt;
}

// 1 and the path and version stored when the rule gives the path a version, else 0.
int StoreWhenMatched(const char* path, std::optional<std::string_view> (*versionOf)(std::string_view)) {
    if (path == nullptr) return 0;
    const auto version = versionOf(path);
    if (!version) return 0;
    Store(path, *version);
    return 1;
}

// Tests every file of the folder with the suffixes against the rule; the last match stays.
int SearchCard(const char* dir, const char* suffixes, int (*rule)(const char*)) {
    if (dir == nullptr) return -1;
    std::array<char, kFoundPathSize> found{};
    int isDir = 0;
    const OSA_FIND_HANDLE search = OSA_FileFindFirst(dir, suffixes, found.data(), &isDir);
    if (search == OSA_FIND_INVALID || search == nullptr) return -1;
    bool matched = false;
    do {
        if (isDir == 0 && std::strlen(found.data()) <= UPDATE_PACKAGE_NAME_MAX && rule(found.data()) == 1)
            matched = true;
    } while (OSA_FileFindNext(search, found.data(), &isDir) == 1);
    OSA_FindFinalize(search);
    return matched ? 0 : -1;
}

}  // namespace

int IsUpdatePackageName(const char* path) {
    return StoreWhenMatched(path, AppPackageVersion);
}

int IsUpateFileSystem(const char* path) {
    return StoreWhenMatched(path, FileSystemVersion);
}

int check_update_package(const char* dir) {
    return SearchCard(dir, kAppSuffixes, IsUpdatePackageName);
}

int check_update_filesystem_package(const char* dir) {
    return SearchCard(dir, kFsSuffixes, IsUpateFileSystem);
}

int UpdateSpaceVerdict(std::uint64_t freeBytes, std::uint64_t packageSize) {
    // 2 x size / 1024 without overflowing for any 64-bit size.
    const std::uint64_t neededKiB = packageSize / 1024 * 2 + (packageSize % 1024) * 2 / 1024;
    return neededKiB <= freeBytes / 1024 ? 0 : -1;
}

int check_remaining_space_for_update(const char* path) {
    std::uint64_t freeBytes = 0;
    struct stat st {};
    if (path == nullptr || OSA_GetDiskFreeBytes("/", &freeBytes) != 1 ||
        stat(PF_Path(path).c_str(), &st) != 0)
        return -1;
    return UpdateSpaceVerdict(freeBytes, static_cast<std::uint64_t>(st.st_size));
}

int RunUpdateScript() {
    const std::string_view path = GetUpdatePackageName();
    const auto slash = path.rfind('/');
    if (slash == npos) return -1;
    const std::string dir(path.substr(0, slash));
    const std::string file(path.substr(slash + 1));
    return OSA_SourceShellScript(kUpdateScript, {dir, file}, 0) == 0 ? 0 : -1;
}

// osa/osa_dir.cpp
#include "osa_dir.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "osa_file.h"
#include "osa_mem.h"
#include "pf_atomic_file.h"
#include "pf_passing.h"
#include "pf_root.h"
#include "pf_shell.h"

namespace {

constexpr std::size_t kMaxPathLen = 255;
constexpr std::size_t kMaxPrefixLen = 128;
constexpr std::size_t kSuffixRows = 16;
constexpr std::size_t kSuffixWidth = 129;
constexpr std::uint32_t kFindMagic = 0x8A1B2C3D;
constexpr const char* kUserDir = "/usr/mnt/userdata/";
constexpr const char* kVfatDir = "/vfat";

// One running search; the handle is its address. Plain data, so tracked memory holds it.
struct OSA_FIND_S {
    std::uint32_t magic;
    char suffixes[kSuffixRows][kSuffixWidth];
    int suffixCount;
    char dirPath[kMaxPrefixLen + kMaxPathLen + 2];  // with its trailing "/"
    char prefix[kMaxPrefixLen + 1];
    int prefixLen;
    int foundCount;
    int running;  // cleared by OSA_FileFindStop, possibly from another thread
    dirent* entry;
    DIR* dir;
};

struct DirState {
    std::mutex guard;
    std::array<char, kMaxPathLen + 2> workDir{};
    std::set<const OSA_FIND_S*> searches;  // live handles: stale and foreign ones are never read
};

DirState& state() {
    static DirState s;
    return s;
}

std::uint32_t MagicOf(const OSA_FIND_S* f) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(f)) | kFindMagic;
}

std::atomic_ref<int> Running(OSA_FIND_S* f) {
    return std::atomic_ref<int>(f->running);
}

// The live search behind a handle, or null for -1, null, a finished or a foreign handle.
// The caller holds the state's lock.
OSA_FIND_S* LookupLocked(OSA_FIND_HANDLE h) {
    auto* f = static_cast<OSA_FIND_S*>(h);
    if (h == nullptr || h == OSA_FIND_INVALID || state().searches.count(f) == 0) return nullptr;
    return f->magic == MagicOf(f) ? f : nullptr;
}

OSA_FIND_S* Lookup(OSA_FIND_HANDLE h) {
    std::lock_guard lock(state().guard);
    return LookupLocked(h);
}

// Whether `path` is `dir` or lies below it: "/vfatx" is not below "/vfat".
bool IsBelow(std::string_view path, std::string_view dir) {
    if (path.substr(0, dir.size()) != dir) return false;
    return dir.empty() || dir.back() == '/' || path.size() == dir.size() || path[dir.size()] == '/';
}

bool EnsureDir(const std::string& path) {
    return OSA_DirIsExist(path.c_str()) || CreateDir(path.c_str());
}

const char* EnsuredDir(const char* path) {
    return OSA_DirIsExist(path) || CreateDirEx(path) ? path : "";
}

// "img|gz||" -> rows "img", "gz". Each suffix ends with "|"; an empty one ends the list.
bool MakeSuffixArray(OSA_FIND_S* f, std::string_view list) {
    if (list.size() <= 2 || (list.back() != '|' && list[list.size() - 2] != '|')) return false;
    const auto store = [f](std::string_view row) {
        if (f->suffixCount + 1 >= static_cast<int>(kSuffixRows) || row.size() >= kSuffixWidth) return false;
        row.copy(f->suffixes[f->suffixCount], row.size());
        ++f->suffixCount;
        return true;
    };
    std::size_t bar = list.find('|');
    if (bar == std::string_view::npos || bar + 1 == list.size() || !store(list.substr(0, bar))) return false;
    for (;;) {
        const std::size_t next = list.find('|', bar + 1);
        if (next == std::string_view::npos || next == bar + 1) return true;
        if (!store(list.substr(bar + 1, next - bar - 1))) return false;
        bar = next;
    }
}

bool MatchesSuffix(const OSA_FIND_S* f, std::string_view path) {
    if (f->suffixes[0][0] == '*') return true;
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string ext(path.substr(dot + 1));
    for (int i = 0; i < f->suffixCount; ++i)
        if (f->suffixes[i][0] != '\0' && strcasecmp(ext.c_str(), f->suffixes[i]) == 0) return true;
    return false;
}

void FindFileDeinit(OSA_FIND_S* f) {
    {
        auto& s = state();
        std::lock_guard lock(s.guard);
        s.searches.erase(f);
    }
    if (f->dir != nullptr) closedir(f->dir);
    MemFree(f);
}

OSA_FIND_S* FindFileInit(const char* dir, const char* suffixes, const char* prefix) {
    if (dir == nullptr || suffixes == nullptr || suffixes[0] == '\0') return nullptr;
    const std::string_view pre = prefix == nullptr ? "" : prefix;
    const std::string_view path = dir;
    if (pre.size() > kMaxPrefixLen || !IsBelow(path, pre)) return nullptr;
    if (path.empty() || path.size() > pre.size() + kMaxPathLen) return nullptr;

    auto* f = static_cast<OSA_FIND_S*>(MemMalloc(sizeof(OSA_FIND_S)));
    if (f == nullptr) return nullptr;
    *f = OSA_FIND_S{};
    f->magic = MagicOf(f);
    path.copy(f->dirPath, path.size());
    if (path.back() != '/') f->dirPath[path.size()] = '/';
    pre.copy(f->prefix, pre.size());
    f->prefixLen = static_cast<int>(pre.size());
    if (!MakeSuffixArray(f, suffixes) || (f->dir = opendir(PF_Path(f->dirPath).c_str())) == nullptr) {
        FindFileDeinit(f);
        return nullptr;
    }
    f->running = 1;
    {
        auto& s = state();
        std::lock_guard lock(s.guard);
        s.searches.insert(f);
    }
    return f;
}

// One search step: the next entry that is a folder or has a listed suffix.
int DoFileSearch(OSA_FIND_S* f, char* out, int* isDir) {
    const std::string_view dirPath = f->dirPath;
    const std::size_t maxLen = static_cast<std::size_t>(f->prefixLen) + kMaxPathLen + 1;
    do {
        f->entry = readdir(f->dir);
        if (f->entry == nullptr) break;
        const std::string_view name = f->entry->d_name;
        if (name == "." || name == ".." || dirPath.size() + name.size() >= maxLen) continue;
        const std::string full = std::string(dirPath) + std::string(name);
        struct stat st {};
        if (stat(PF_Path(full).c_str(), &st) != 0) {
            // A vanished entry on the card means the card went away: the search ends here.
            if (IsBelow(dirPath, kVfatDir) || errno != ENOENT) return 0;
            continue;
        }
        const bool folder = S_ISDIR(st.st_mode);
        if (folder || MatchesSuffix(f, full)) {
            full.copy(out, full.size());
            out[full.size()] = '\0';
            if (isDir != nullptr) *isDir = folder ? 1 : 0;
            ++f->foundCount;
            return 1;
        }
    } while (Running(f).load() != 0);
    out[0] = '\0';
    if (isDir != nullptr) *isDir = 0;
    return 0;
}

}  // namespace

const char* OSA_GetWorkDir() {
    auto& s = state();
    std::lock_guard lock(s.guard);
    // Kept for the device root it was made under: a process that moves to another root (a test
    // after another) works in the new root's folder, not in the last one's.
    const std::string dir = PF_AppDir();
    if (dir != s.workDir.data()) {
        s.workDir.fill('\0');
        if (dir.empty() || dir.size() > kMaxPathLen || chdir(dir.c_str()) != 0) return "";
        dir.copy(s.workDir.data(), dir.size());
    }
    return s.workDir.data();
}

int CreateDir(const char* path) {
    if (path == nullptr || std::strlen(path) > kMaxPathLen) return 0;
    if (mkdir(PF_Path(path).c_str(), 0755) == 0) return 1;
    PF_NotePassingRefusal(errno);
    return 0;
}

// Asked of the folder's entry, which takes no file handle: a process out of them still finds
// its folders.
int OSA_DirIsExist(const char* path) {
    if (path == nullptr) return 0;
    struct stat st {};
    if (stat(PF_Path(path).c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    PF_NotePassingRefusal(errno);
    return 0;
}

int CreateDirEx(const char* path) {
    if (path == nullptr) return 0;
    std::string p = path;
    if (p.empty() || p.size() > kMaxPathLen) return 0;
    // Relative paths stay relative: the kernel resolves them against the working directory.
    for (std::size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
        if (slash + 1 < p.size() && !EnsureDir(p.substr(0, slash))) return 0;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return EnsureDir(p) ? 1 : 0;
}

int OSA_MakeFolderOf(const char* path) {
    if (path == nullptr) return 0;
    const std::string_view file(path);
    const auto slash = file.rfind('/');
    // A name without a folder lies in the working directory; "/name" in the root.
    if (slash == std::string_view::npos || slash == 0) return 1;
    const std::string folder(file.substr(0, slash));
    return OSA_DirIsExist(folder.c_str()) || CreateDirEx(folder.c_str()) ? 1 : 0;
}

const char* OSA_GetUserDir() {
    return EnsuredDir(kUserDir);
}

const char* OSA_GetVFAT() {
    return EnsuredDir(kVfatDir);
}

void OSA_RemoveLeftOverTemporaries() {
    const std::string work = OSA_GetWorkDir();
    const std::string user = OSA_GetUserDir();
    if (!work.empty()) PF_RemoveLeftOverTemporaries(PF_Path(work), false);
    if (!user.empty()) PF_RemoveLeftOverTemporaries(PF_Path(user), true);
}

int OSA_MountUserVolum(int mount) {
    if (mount != 0) return OSA_ExecShellCmd({"mount", "-t", "yaffs2", "/dev/mtd6", "/usr/mnt"}, 0);
    return PF_Umount("/usr/mnt", true);
}

OSA_FIND_HANDLE OSA_FileFindOpen(const char* dir, const char* suffixes, const char* prefix) {
    OSA_FIND_S* f = FindFileInit(dir, suffixes, prefix);
    return f != nullptr ? f : OSA_FIND_INVALID;
}

int OSA_FileFindStart(OSA_FIND_HANDLE h, char* out, int* isDir) {
    OSA_FIND_S* f = Lookup(h);
    if (f == nullptr || out == nullptr) return 0;
    return DoFileSearch(f, out, isDir);
}

OSA_FIND_HANDLE OSA_FileFindFirstEx(const char* dir, const char* suffixes, char* out, int* isDir,
                                    const char* prefix) {
    if (out == nullptr) return OSA_FIND_INVALID;
    OSA_FIND_S* f = FindFileInit(dir, suffixes, prefix);
    if (f == nullptr) return OSA_FIND_INVALID;
    int folder = 0;
    int found = 0;
    // Without a flag to report folders, only files count as a first match.
    do {
        found = DoFileSearch(f, out, &folder);
    } while (found == 1 && isDir == nullptr && folder == 1);
    if (found == 1) {
        if (isDir != nullptr) *isDir = folder;
        return f;
    }
    out[0] = '\0';
    if (isDir != nullptr) *isDir = 0;
    FindFileDeinit(f);
    return OSA_FIND_INVALID;
}

OSA_FIND_HANDLE OSA_FileFindFirst(const char* dir, const char* suffixes, char* out, int* isDir) {
    // Without the card's folder there is no prefix to hold the search to.
    const char* vfat = OSA_GetVFAT();
    if (vfat[0] == '\0') return OSA_FIND_INVALID;
    return OSA_FileFindFirstEx(dir, suffixes, out, isDir, vfat);
}

int OSA_FileFindNext(OSA_FIND_HANDLE h, char* out, int* isDir) {
    return OSA_FileFindStart(h, out, isDir);
}

int OSA_FileFindCounts(OSA_FIND_HANDLE h) {
    const OSA_FIND_S* f = Lookup(h);
    return f != nullptr ? f->foundCount : 0;
}

int OSA_FileFindStop(OSA_FIND_HANDLE h) {
    // Under the lock: the owner may finalize the search meanwhile.
    std::lock_guard lock(state().guard);
    OSA_FIND_S* f = LookupLocked(h);
    if (f == nullptr) return 0;
    Running(f).store(0);
    return 1;
}

int OSA_FindFinalize(OSA_FIND_HANDLE h) {
    OSA_FIND_S* f = Lookup(h);
    if (f == nullptr) return 0;
    FindFileDeinit(f);
    return 1;
}

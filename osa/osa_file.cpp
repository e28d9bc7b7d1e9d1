// osa/osa_file.cpp
#include "osa_file.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "osa.h"
#include "osa_dir.h"
#include "osa_mem.h"
#include "pf_capacity.h"
#include "pf_console.h"
#include "pf_root.h"
#include "pf_shell.h"

namespace {

// Wraps file, disk-space, mount and command calls for the station. Paths go through PF_Path before
// they reach the system, and free space comes from QueryPath or QueryFd. OSA_FileOpen and
// OSA_FileWrite both ask the margin rule first, so copies and whole-file saves built on them obey
// it chunk by chunk. Commands are started from separate words, echoed while they talk and then
// waited for. Success is 1 for the basic file and mount calls, but 0 for the whole-file and
// command calls, with -1 as their failure.
constexpr int kCopyChunk = 128 * 1024;
constexpr int kReadChunk = 102400;
constexpr int kWriteChunk = 0x18000;
constexpr int kMaxPathLen = 255;

struct DiskBytes {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // the root reserve counts as free
};

DiskBytes FromStatfs(const struct statfs& s) {
    const auto bsize = static_cast<std::uint64_t>(s.f_bsize);
    return {static_cast<std::uint64_t>(s.f_blocks) * bsize, static_cast<std::uint64_t>(s.f_bfree) * bsize};
}

// Free counts of flash file systems lag behind buffered writes until they are synced; only the
// volume asked about is synced, never every volume of the machine. Under a device root the
// volume is a folder of the host, whose counts do not lag: syncing the host's file system would
// only wait for every other program's writes.
std::optional<DiskBytes> QueryFd(int fd) {
    // A simulated capacity wins before the descriptor is even checked; without one, a negative
    // descriptor or a failed sync gives no answer.
    if (const auto sim = PF_SimCapacityOfFd(fd)) return DiskBytes{sim->total, sim->free};
    if (fd < 0 || (PF_RootDir().empty() && syncfs(fd) != 0)) return std::nullopt;
    struct statfs s {};
    if (fstatfs(fd, &s) != 0) return std::nullopt;
    return FromStatfs(s);
}

// A path that does not exist gives no answer, which callers take as "unknown", not as "full". When
// the open or the query through the descriptor fails, plain statfs still answers, only without the
// sync.
std::optional<DiskBytes> QueryPath(const std::string& hostPath) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    if (const auto sim = PF_SimCapacity(hostPath)) return DiskBytes{sim->total, sim->free};
    // Only files and folders are opened for the sync: opening a device may act on it.
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            const auto d = QueryFd(fd);
            close(fd);
            if (d) return d;
        }
    }
    struct statfs s {};
    if (statfs(hostPath.c_str(), &s) != 0) return std::nullopt;
    return FromStatfs(s);
}

// Clamps instead of wrapping: 5 GiB becomes 0xFFFFFFFF, where a plain cast would report 1 GiB.
std::uint32_t Saturate32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
}

// Used space is worked out in 64 bits before clamping. With 6 GiB total and 5 GiB free, both of
// those clamp to 0xFFFFFFFF, yet used is still a correct 1 GiB. A null output leaves the others
// untouched; an unknown volume sets all three to 0.
int ReportDisk(const std::optional<DiskBytes>& d, std::uint32_t* total, std::uint32_t* used,
               std::uint32_t* free) {
    if (total == nullptr || used == nullptr || free == nullptr) return 0;
    if (!d) {
        *total = *used = *free = 0;
        return 0;
    }
    *total = Saturate32(d->total);
    *free = Saturate32(d->free);
    *used = Saturate32(d->total - std::min(d->free, d->total));
    return 1;
}

bool IsNonEmpty(const char* p) {
    return p != nullptr && p[0] != '\0';
}

// Sizes in full: a file above 4 GiB must neither pass the margin rule nor be copied in part.
std::optional<std::uint64_t> SizeOfPath(const char* path) {
    struct stat st {};
    if (!IsNonEmpty(path) || stat(PF_Path(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::uint64_t> SizeOfFd(int fd) {
    struct stat st {};
    if (fd == -1 || fstat(fd, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// The unique_ptr holds the address of a local descriptor, so that int must be declared before the
// pointer and keep its value until the pointer is gone.
struct FdCloser {
    void operator()(const int* fd) const { OSA_FileClose(*fd); }
};

struct MemDeleter {
    void operator()(void* p) const { MemFree(p); }
};

// Writes all of `len` bytes through the margin rule; false as soon as a write is refused.
bool WriteAll(int fd, const char* data, int len) {
    while (len > 0) {
        // A write may take only part of the data: if 100000 of 131072 bytes go out, the next round
        // offers the remaining 31072.
        const int n = OSA_FileWrite(fd, data, len);
        if (n <= 0) return false;
        data += n;
        len -= n;
    }
    return true;
}

// Copies exactly `size` bytes, as measured by the caller: 300000 go as 131072, 131072 and 37856. A
// source that shrinks meanwhile makes a read return 0 and fails the copy; what is appended
// meanwhile is left out. Size 0 skips straight to the sync.
bool CopyContents(int from, int to, std::uint64_t size) {
    std::unique_ptr<char, MemDeleter> buf(static_cast<char*>(MemMalloc(kCopyChunk)));
    if (buf == nullptr) return false;
    std::uint64_t left = size;
    while (left > 0) {
        const int want = static_cast<int>(std::min<std::uint64_t>(left, kCopyChunk));
        const int n = OSA_FileRead(from, buf.get(), want);
        if (n <= 0 || !WriteAll(to, buf.get(), n)) return false;
        left -= static_cast<std::uint64_t>(n);
    }
    // The copy counts as done only after the sync, since OSA_FileMove deletes the source on the
    // strength of this result.
    return OSA_FileSync(to) == 1;
}

// For messages only: words are joined without quoting, so the line must not be run as a command.
std::string JoinWords(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& w : argv) line += (line.empty() ? "" : " ") + w;
    return line;
}

// Echoes the command's output until it ends or stays silent for `silenceSec`; after a silence
// what it still writes is read and dropped, so that a talkative command never blocks on a full
// pipe. Returns once the command has ended, whatever children it left holding the output.
void EchoUntilSilentThenDrop(PF_Child* child, int silenceSec) {
    char buf[200];
    // The cap keeps the product within an int: at most 2147483 s, or 2147483000 ms.
    const int silenceMs = std::min(silenceSec, INT_MAX / 1000) * 1000;
    long n;
    for (;;) {
        // Flushed before each read that may block, so that output already echoed is visible while
        // the command is silent.
        std::fflush(stdout);
        n = PF_ShellRead(child, buf, sizeof buf, silenceMs);
        if (n <= 0) break;
        if (std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout) != static_cast<std::size_t>(n))
            std::printf("fputs error to pipe\n");
    }
    // Only a silence leads to the dropping loop; an ended output or another error returns at once.
    // errno is still that of the last read, as nothing runs between it and this test.
    if (n < 0 && errno == ETIMEDOUT)
        while (PF_ShellRead(child, buf, sizeof buf, -1) > 0) {
        }
}

// mount(2) takes the generic words of an option text as flags; only the rest is the file
// system's.
struct MountArgs {
    unsigned long flags = 0;
    std::string data;
};

// "ro,iocharset=utf8,nodev" gives the flags MS_RDONLY and MS_NODEV and the data "iocharset=utf8".
// Words must match exactly, empty ones are skipped, and the rest keep their order.
MountArgs SplitMountOptions(std::string_view options) {
    static constexpr std::pair<std::string_view, unsigned long> kFlags[] = {
        {"ro", MS_RDONLY}, {"nosuid", MS_NOSUID}, {"nodev", MS_NODEV}, {"noexec", MS_NOEXEC}};
    MountArgs args;
    while (!options.empty()) {
        const auto comma = options.find(',');
        const std::string_view word = options.substr(0, comma);
        options = comma == std::string_view::npos ? std::string_view{} : options.substr(comma + 1);
        const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                       [&](const auto& f) { return f.first == word; });
        if (flag != std::end(kFlags)) {
            args.flags |= flag->second;
        } else if (!word.empty()) {
            if (!args.data.empty()) args.data += ',';
            args.data += word;
        }
    }
    return args;
}

}  // namespace

bool OSA_DiskHasRoom(std::uint64_t freeBytes, std::uint64_t len) {
    return PF_DiskHasRoom(freeBytes, len);
}

// An unknown capacity counts as room, also for a path that does not exist yet; the write itself
// then decides.
bool OSA_VolumeHasRoom(const char* path, std::uint64_t len) {
    const auto d = IsNonEmpty(path) ? QueryPath(PF_Path(path)) : std::nullopt;
    return !d || OSA_DiskHasRoom(d->free, len);
}

// The margin rule is asked with length 0 for every access, reading included. A folder is refused,
// and so is a path whose state cannot be read for a reason other than its absence.
int OSA_FileOpen(const char* path, int mode, int access) {
    if (!IsNonEmpty(path)) return -1;
    const std::string host = PF_Path(path);
    // The query fails for a path that does not exist yet: a new file may still be created.
    if (const auto d = QueryPath(host); d && !OSA_DiskHasRoom(d->free, 0)) return -1;
    struct stat st {};
    if (stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return -1;
    } else if (errno != ENOENT) {
        return -1;
    }
    // An access value other than write or read means both. No mode truncates, so callers that
    // replace a file's contents call ftruncate themselves.
    int flags = access == OSA_FILE_WRITE ? O_WRONLY : access == OSA_FILE_READ ? O_RDONLY : O_RDWR;
    if (mode == OSA_FILE_CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (mode == OSA_FILE_OPEN_ALWAYS) flags |= O_CREAT;
    return open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
}

int OSA_FileClose(int fd) {
    if (fd == -1) return 0;
    return close(fd) == 0 ? 1 : 0;
}

// A file that is there but not readable counts as missing; a readable folder counts as existing.
int OSA_FileIsExist(const char* path) {
    if (!IsNonEmpty(path)) return 0;
    const std::string host = PF_Path(path);
    return access(host.c_str(), F_OK) == 0 && access(host.c_str(), R_OK) == 0 ? 1 : 0;
}

// 0 stands for end of file, an error and bad arguments alike, so a caller cannot tell them apart
// by the result.
int OSA_FileRead(int fd, void* buf, int size) {
    if (fd == -1 || buf == nullptr || size <= 0) return 0;
    const ssize_t n = read(fd, buf, static_cast<std::size_t>(size));
    return n > 0 ? static_cast<int>(n) : 0;
}

int OSA_FileWrite(int fd, const void* data, int len) {
    if (fd == -1 || data == nullptr || len <= 0) return 0;
    // Asked for every write, and with no device root or simulated capacity it syncs the volume
    // each time: many small writes cost far more than a few large ones. When the free space is
    // unknown the write is tried anyway.
    if (const auto d = QueryFd(fd); d && !OSA_DiskHasRoom(d->free, static_cast<std::uint64_t>(len))) return 0;
    const ssize_t n = write(fd, data, static_cast<std::size_t>(len));
    return n > 0 ? static_cast<int>(n) : 0;
}

// Origin 1 is the current position, 2 the end, and any other value the start.
int OSA_FileSeek(int fd, int offset, int origin) {
    if (fd == -1) return 0;
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return lseek(fd, offset, whence) < 0 ? 0 : 1;
}

// 0 means an empty file or a failed query; sizes above the 32-bit range read as 0xFFFFFFFF.
std::uint32_t OSA_FileGetSizeEx(const char* path) {
    return Saturate32(SizeOfPath(path).value_or(0));
}

std::uint32_t OSA_FileGetSize(int fd) {
    return Saturate32(SizeOfFd(fd).value_or(0));
}

int OSA_FileGetPos(int fd) {
    if (fd == -1) return -1;
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    // A position beyond INT32_MAX is reported as -1, like a failure, rather than cut to a wrong
    // offset.
    return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int>(pos);
}

int OSA_FileDel(const char* path) {
    if (!IsNonEmpty(path)) return 0;
    return unlink(PF_Path(path).c_str()) == 0 ? 1 : 0;
}

int OSA_FileSync(int fd) {
    if (fd == -1) return 0;
    return fsync(fd) == 0 ? 1 : 0;
}

int OSA_FileMove(const char* from, const char* to) {
    if (!IsNonEmpty(from) || !IsNonEmpty(to)) return 0;
    if (rename(PF_Path(from).c_str(), PF_Path(to).c_str()) == 0) return 1;
    // Across volumes the source goes only once the copy is complete.
    if (errno != EXDEV || OSA_FileCopy(from, to) != 1) return 0;
    // If the source cannot be deleted the result is 0, although the complete copy is in place.
    return OSA_FileDel(from);
}

int OSA_FileCopy(const char* from, const char* to) {
    if (!OSA_FileIsExist(from) || !IsNonEmpty(to)) return 0;
    struct stat src {
    }, dst{};
    // Truncating the destination would destroy a source that is the same file.
    if (stat(PF_Path(from).c_str(), &src) != 0) return 0;
    if (stat(PF_Path(to).c_str(), &dst) == 0 && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino)
        return 0;

    int inFd = OSA_FileOpen(from, OSA_FILE_OPEN_EXISTING, OSA_FILE_READ);
    if (inFd < 0) return 0;
    std::unique_ptr<int, FdCloser> in(&inFd);
    int outFd = OSA_FileOpen(to, OSA_FILE_OPEN_ALWAYS, OSA_FILE_READWRITE);
    if (outFd < 0) return 0;
    bool copied = false;
    {
        // This scope closes the destination before a failed copy is deleted below.
        std::unique_ptr<int, FdCloser> out(&outFd);
        const auto size = SizeOfFd(inFd);
        copied = size && ftruncate(outFd, 0) == 0 && CopyContents(inFd, outFd, *size);
    }
    // Removes the partial result, so a file at the destination is never left half copied by a
    // failed read or write; contents that were there before are gone too.
    if (!copied) OSA_FileDel(to);
    return copied ? 1 : 0;
}

int OSA_FileCopyEx(const char* from, const char* to) {
    const auto lengthOk = [](const char* p) {
        return IsNonEmpty(p) && std::strlen(p) <= static_cast<std::size_t>(kMaxPathLen);
    };
    if (!lengthOk(from) || !lengthOk(to) || !OSA_FileIsExist(from)) return 0;
    std::string dest = to;
    // Into a folder the source keeps its name: "/a/b.img" to "/vfat" becomes "/vfat/b.img". Room
    // for the whole file is checked here up front, while OSA_FileCopy only meets the rule chunk by
    // chunk.
    if (OSA_DirIsExist(to)) {
        const auto d = QueryPath(PF_Path(to));
        if (d && !OSA_DiskHasRoom(d->free, SizeOfPath(from).value_or(0))) return 0;
        const std::string src = from;
        const auto slash = src.rfind('/');
        if (dest.back() != '/') dest += '/';
        dest += slash == std::string::npos ? src : src.substr(slash + 1);
    }
    return OSA_FileCopy(from, dest.c_str());
}

// A positive len caps the read: 150000 goes as 102400 and 47600. With 0 or less it runs to the end
// of the file, so the buffer must hold all of it. Once the file is open the result is 0 even for a
// short read; `count` tells how much arrived, and no terminator is added.
int OSA_ReadWholeFile(const char* path, void* buf, int len, int* count) {
    if (count != nullptr) *count = 0;
    if (buf == nullptr) return -1;
    int fd = OSA_FileOpen(path, OSA_FILE_OPEN_EXISTING, OSA_FILE_READ);
    if (fd < 0) return -1;
    std::unique_ptr<int, FdCloser> closer(&fd);
    auto* out = static_cast<char*>(buf);
    int total = 0;
    for (;;) {
        const int want = len > 0 ? std::min(kReadChunk, len - total) : kReadChunk;
        if (want <= 0) break;
        const int n = OSA_FileRead(fd, out + total, want);
        if (n <= 0) break;
        total += n;
    }
    if (count != nullptr) *count = total;
    return 0;
}

int OSA_WriteWholeFile(const char* path, const void* data, int len) {
    // Length 0 succeeds without touching the path: the file is neither created nor emptied.
    if (len == 0) return 0;
    if (data == nullptr || len < 0) return -1;
    int fd = OSA_FileOpen(path, OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE);
    if (fd < 0) return -1;
    std::unique_ptr<int, FdCloser> closer(&fd);
    if (ftruncate(fd, 0) != 0) return -1;
    const auto* in = static_cast<const char*>(data);
    for (int done = 0; done < len;) {
        const int chunk = std::min(kWriteChunk, len - done);
        // Unlike WriteAll, a short write is a failure here and is not continued.
        if (OSA_FileWrite(fd, in + done, chunk) != chunk) return -1;
        done += chunk;
    }
    return OSA_FileSync(fd) == 1 ? 0 : -1;
}

int OSA_GetDiskInfo(const char* path, std::uint32_t* total, std::uint32_t* used, std::uint32_t* free) {
    return ReportDisk(IsNonEmpty(path) ? QueryPath(PF_Path(path)) : std::nullopt, total, used, free);
}

int OSA_GetDiskInfoEx(int fd, std::uint32_t* total, std::uint32_t* used, std::uint32_t* free) {
    return ReportDisk(QueryFd(fd), total, used, free);
}

// Gives the free bytes in full 64 bits, for volumes whose figures OSA_GetDiskInfo would clamp.
int OSA_GetDiskFreeBytes(const char* path, std::uint64_t* freeBytes) {
    const auto d = IsNonEmpty(path) ? QueryPath(PF_Path(path)) : std::nullopt;
    if (!d || freeBytes == nullptr) return 0;
    *freeBytes = d->free;
    return 1;
}

// The device name is required even for an unmount, which then ignores it and the options. For a
// mount, OSA_GetVFAT first makes the mount point if it is missing.
int OSA_MountVFatEx(const char* device, int mount, const char* options) {
    if (!IsNonEmpty(device)) return 0;
    if (mount == 0) return OSA_UMountVFat();
    const std::string vfat = OSA_GetVFAT();
    if (vfat.empty()) return 0;
    const MountArgs args = SplitMountOptions(options == nullptr ? "" : options);
    return PF_Mount(device, vfat, "vfat", args.flags, args.data) == 0 ? 1 : 0;
}

int OSA_MountVFat(const char* device, int mount) {
    return OSA_MountVFatEx(device, mount, "");
}

int OSA_UMountVFat() {
    const std::string vfat = OSA_GetVFAT();
    return !vfat.empty() && PF_Umount(vfat, false) == 0 ? 1 : 0;
}

// timeoutSec limits the silence after which echoing stops, not the running time; below 1 it means
// 2 s. The call returns only when the command has ended, with 0 for status 0 and -1 for anything
// else.
int OSA_ExecShellCmd(const std::vector<std::string>& argv, int timeoutSec) {
    const std::string line = JoinWords(argv);
    PF_Trace("\n\n\nbefore popen(%s), timeout=%d\n", line.c_str(), timeoutSec);
    int result = -1;
    int err = 0;
    PF_Child child;
    if (!PF_ShellStart(argv, &child)) {
        // Saved at once, since the printf that follows may change errno.
        err = errno;
        std::printf("popen %s failed, errno(%d)\n", line.c_str(), err);
    } else {
        EchoUntilSilentThenDrop(&child, timeoutSec < 1 ? 2 : timeoutSec);
        const int status = PF_ShellWait(&child);
        err = errno;
        result = status == 0 ? 0 : -1;
    }
    PF_Trace("after pclose(%s), ret(%d)\n\n\n", line.c_str(), result);
    if (result == -1) std::printf("\nsystem call cmd:[%s] failed. errno(%d)\n", line.c_str(), err);
    std::fflush(stdout);
    return result;
}

// 0 says only that the command was started; its own outcome is not reported.
int OSA_ExecShellCmdBackground(const std::vector<std::string>& argv) {
    const std::string line = JoinWords(argv);
    PF_Trace("\n\n\nstarting (%s) in the background\n", line.c_str());
    const bool started = PF_ShellStartBackground(argv);
    if (!started) std::printf("\nsystem call cmd:[%s] failed. errno(%d)\n", line.c_str(), errno);
    std::fflush(stdout);
    return started ? 0 : -1;
}

// Runs one cp per entry, in name order, with the time-out applying to each. A failed entry makes
// the result -1 but the remaining ones are still copied; a folder with nothing to copy gives 0.
int OSA_CopyDirEntries(const char* fromDir, const char* toDir, int timeoutSec) {
    if (!IsNonEmpty(fromDir) || !IsNonEmpty(toDir)) return -1;
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PF_Path(fromDir), ec)) {
        std::string name = entry.path().filename();
        if (name[0] != '.') names.push_back(std::move(name));  // as "*" matches them
    }
    if (ec) return -1;
    std::sort(names.begin(), names.end());
    std::string from = fromDir;
    if (from.back() != '/') from += '/';
    int result = 0;
    for (const auto& name : names)
        if (OSA_ExecShellCmd({"cp", "-a", from + name, toDir}, timeoutSec) != 0) result = -1;
    return result;
}

// After `sh -c`, the word behind the command text becomes $0 and the next ones $1 onwards. So the
// fixed text sources the script, and a space or quote in a path or argument is not parsed as shell
// syntax.
int OSA_SourceShellScript(const char* script, const std::vector<std::string>& args, int timeoutSec) {
    if (!IsNonEmpty(script)) return -1;
    // The script's path and arguments are positional parameters, never text of the line.
    std::vector<std::string> argv = {"sh", "-c", ". \"$0\"", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return OSA_ExecShellCmd(argv, timeoutSec);
}

// The task folder has one entry per thread of this process. Both commands only print, and their
// failures do not change the result.
int OSA_DumpProcInfo() {
    OSA_ExecShellCmd({"cat", "/proc/meminfo"}, 0);
    OSA_ExecShellCmd({"ls", "-l", "/proc/" + std::to_string(getpid()) + "/task"}, 0);
    return 1;
}

// platform/root/pf_atomic_file.cpp
#include "pf_atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "pf_capacity.h"
#include "pf_console.h"
#include "pf_passing.h"

namespace {

constexpr std::array<const char*, 3> kKeptSuffixes = {".bad", ".bad.1", ".bad.2"};

// A temporary file is its file's name and this; mkostemp fills the X with letters and digits.
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::string_view kTemporaryFill = "XXXXXX";

std::string TemporaryFor(const std::string& path) {
    return path + std::string(kTemporaryMark) + std::string(kTemporaryFill);
}

bool IsTemporaryName(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kTemporaryFill.size();
    if (name.size() <= tail) return false;
    const std::string_view mark = name.substr(name.size() - tail, kTemporaryMark.size());
    const std::string_view fill = name.substr(name.size() - kTemporaryFill.size());
    return mark == kTemporaryMark && std::all_of(fill.begin(), fill.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Copies the first `most` bytes (all of a shorter file). The buffer is not on the stack: the
// stores' owners include threads with small stacks.
bool CopyStart(int from, int to, std::uint64_t most) {
    std::vector<char> buf(64 * 1024);
    while (most > 0) {
        const ssize_t n =
            read(from, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), most)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, std::string_view(buf.data(), static_cast<std::size_t>(n)))) return false;
        most -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Whether a copy of `bytes` leaves the volume room for a save of `most` bytes; true when its
// free space cannot be read, as for every other write.
bool LeavesRoom(const std::string& path, std::uint64_t bytes, std::uint64_t most) {
    const auto free = PF_FreeBytes(path);
    return !free || PF_DiskHasRoom(*free, bytes + most);
}

void SyncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A temporary file in the same folder renamed over `path`: readers see the old or the new
// bytes whole. `durable` syncs the file and the folder, so that a power cut keeps one of them.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, bool durable) {
    if (path.empty()) return false;
    std::string tmp = TemporaryFor(path);
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && (!durable || fsync(fd) == 0);
    if (close(fd) != 0 || !ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    if (durable) SyncFolderOf(path);
    return true;
}

constexpr int kReadTries = 5;
constexpr std::chrono::milliseconds kFirstRetryWait{20};  // doubled after each try: 300 ms in all

int SystemOpen(const char* path, int flags) {
    return open(path, flags);
}
ssize_t SystemRead(int fd, void* buffer, std::size_t count) {
    return read(fd, buffer, count);
}
constexpr PF_StoredFileCalls kSystemCalls{SystemOpen, SystemRead};
std::atomic<const PF_StoredFileCalls*>& storedFileCalls() {
    static std::atomic<const PF_StoredFileCalls*> calls{&kSystemCalls};
    return calls;
}

// One try at reading the file: what it found, or nothing for a passing refusal (kept in `error`).
std::optional<PF_StoredRead> ReadOnce(const PF_StoredFileCalls& calls, const std::string& path,
                                      std::size_t most, std::string& bytes, int& error) {
    bytes.clear();
    const Fd in{calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    const auto refused = [&]() -> std::optional<PF_StoredRead> {
        error = errno;
        bytes.clear();
        if (PF_IsPassingRefusal(error)) return std::nullopt;
        return in.fd < 0 && error == ENOENT ? PF_StoredRead::Missing : PF_StoredRead::Unreadable;
    };
    if (in.fd < 0) return refused();
    // Read straight into `bytes`: the readers include threads with small stacks (the simulated
    // devices answer on the caller's). Each chunk is zeroed before the read fills it, and most
    // files read are a few words read many times a second (a simulated chip's state at every
    // request): chunks start small and double.
    constexpr std::size_t kFirstChunk = 4 * 1024, kChunk = 64 * 1024;
    while (bytes.size() < most) {
        const std::size_t had = bytes.size();
        bytes.resize(had + std::min(std::clamp(had, kFirstChunk, kChunk), most - had));
        const ssize_t n = calls.read(in.fd, bytes.data() + had, bytes.size() - had);
        bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused();
        if (n == 0) break;
    }
    return PF_StoredRead::Read;
}

}  // namespace

bool PF_WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
    return ReplaceFile(path, bytes, mode, true);
}

bool PF_ReplaceFileUnsynced(const std::string& path, std::string_view bytes, mode_t mode) {
    return ReplaceFile(path, bytes, mode, false);
}

bool PF_KeepFileAside(const std::string& path, std::uint64_t most) {
    if (path.empty()) return false;
    std::string tmp = TemporaryFor(path + kKeptSuffixes[0]);
    bool copied = false;
    bool cut = false;
    {
        const Fd in{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
        struct stat st {};
        const bool file = in.fd >= 0 && fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode);
        cut = file && static_cast<std::uint64_t>(st.st_size) > most;
        if (file && !LeavesRoom(path, std::min(static_cast<std::uint64_t>(st.st_size), most), most)) {
            std::printf("%s could not be read whole, and the volume has no room to keep it aside\n",
                        path.c_str());
            return false;
        }
        const Fd out{in.fd < 0 ? -1 : mkostemp(tmp.data(), O_CLOEXEC)};
        copied = out.fd >= 0 && fchmod(out.fd, PF_STORED_FILE_MODE) == 0 && CopyStart(in.fd, out.fd, most) &&
                 fsync(out.fd) == 0;
        if (!copied && out.fd >= 0) unlink(tmp.c_str());
    }
    // A file that cannot be read is moved aside itself: its owner is about to write a new one.
    const std::string& from = copied ? tmp : path;
    // The oldest copy goes; a missing one leaves a gap that the next copy fills.
    const std::string kept = path + kKeptSuffixes[0];
    if (access(from.c_str(), F_OK) == 0) {
        for (std::size_t i = kKeptSuffixes.size() - 1; i > 0; --i)
            rename((path + kKeptSuffixes[i - 1]).c_str(), (path + kKeptSuffixes[i]).c_str());
    }
    if (rename(from.c_str(), kept.c_str()) != 0) {
        if (copied) {
            unlink(tmp.c_str());
            std::printf("%s could not be read whole, and it could not be kept aside\n", path.c_str());
        } else {
            std::printf("%s cannot be read, and it could not be moved aside: left as it is\n", path.c_str());
        }
        return false;
    }
    SyncFolderOf(path);
    if (!copied)
        std::printf("%s cannot be read, moved to %s\n", path.c_str(), kept.c_str());
    else if (cut)
        std::printf("%s could not be read whole, its first %llu bytes kept as %s\n", path.c_str(),
                    static_cast<unsigned long long>(most), kept.c_str());
    else
        std::printf("%s could not be read whole, kept as %s\n", path.c_str(), kept.c_str());
    return true;
}

void PF_SetStoredFileCalls(const PF_StoredFileCalls* calls) {
    storedFileCalls().store(calls != nullptr ? calls : &kSystemCalls);
}

PF_StoredRead PF_ReadStoredFile(const std::string& path, std::size_t most, std::string& bytes) {
    int error = 0;
    auto wait = kFirstRetryWait;
    for (int tries = 1;; ++tries) {
        if (const auto found = ReadOnce(*storedFileCalls().load(), path, most, bytes, error)) {
            if (*found == PF_StoredRead::Read)
                PF_SayOver(path, "%s can be read again\n", path.c_str());
            else
                errno = error;
            return *found;
        }
        if (tries == kReadTries) break;
        std::this_thread::sleep_for(wait);
        wait *= 2;
    }
    PF_NotePassingRefusal(error);
    PF_SayLasting(path, error, "%s could not be read for now (%s): left as it is\n", path.c_str(),
                  std::strerror(error));
    errno = error;
    return PF_StoredRead::Unavailable;
}

std::size_t PF_RemoveLeftOverTemporaries(const std::string& folder, bool subfolders) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::size_t removed = 0;
    const auto removeIfLeftOver = [&removed](const fs::directory_entry& entry) {
        std::error_code statError;
        if (!entry.is_regular_file(statError) || entry.is_symlink(statError) ||
            !IsTemporaryName(entry.path().filename().native()))
            return;
        if (unlink(entry.path().c_str()) != 0) return;
        std::printf("%s: a save cut short left it, removed\n", entry.path().c_str());
        ++removed;
    };
    if (subfolders) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            removeIfLeftOver(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            removeIfLeftOver(*it);
    }
    return removed;
}

bool PF_RewriteFileInPlace(const std::string& path, std::string_view bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    return close(fd) == 0 && ok;
}

// platform/root/pf_clock.cpp
#include "pf_clock.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>

#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

// The fields below guard are one cache entry, read and written only with guard held.
struct ClockState {
    std::mutex guard;
    std::string file;          // the sim/clock this cache was read from
    timespec mtime{};
    ino_t inode = 0;
    std::int64_t offsetUs = 0;
};
// Never destroyed: a thread may still read the clock while the program's exit handlers run.
ClockState& state() {
    static ClockState& s = *new ClockState;
    return s;
}

std::int64_t HostNowUs() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// Reads the offset again only when another program (or we) rewrote the file.
std::int64_t LoadOffsetUs(const std::string& file) {
    ClockState& s = state();
    std::lock_guard lock(s.guard);
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        // Forgetting the name makes the next call that finds a file read it, even if its inode and
        // time stamp equal the cached ones.
        s.file.clear();
        return 0;
    }
    // The inode is compared too, as a replacement by rename can carry the same time stamp as the
    // file it replaced.
    if (s.file == file && s.inode == st.st_ino && s.mtime.tv_sec == st.st_mtim.tv_sec &&
        s.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return s.offsetUs;
    std::ifstream in(file);
    long long value = 0;
    if (!(in >> value)) value = 0;
    s.file = file;
    // These come from the stat made before the read. If the file is replaced in between, the new
    // value is kept under the old stamp, and the next call sees the difference and reads again.
    s.inode = st.st_ino;
    s.mtime = st.st_mtim;
    s.offsetUs = value;
    return value;
}

}  // namespace

std::int64_t PF_ClockOffsetUs() {
    const std::string file = PF_SimPath("clock");
    return file.empty() ? 0 : LoadOffsetUs(file);
}

int PF_GetTimeOfDay(timeval* tv) {
    if (tv == nullptr) {
        errno = EFAULT;
        return -1;
    }
    if (PF_RootDir().empty()) return gettimeofday(tv, nullptr);
    const std::int64_t now = HostNowUs() + PF_ClockOffsetUs();
    tv->tv_sec = static_cast<time_t>(now / 1000000);
    tv->tv_usec = static_cast<suseconds_t>(now % 1000000);
    // Division rounds towards zero, so a time before 1970 leaves a negative remainder: -1,500,000
    // gives -1 s and -500,000 us, which becomes -2 s and 500,000 us.
    if (tv->tv_usec < 0) {
        tv->tv_sec -= 1;
        tv->tv_usec += 1000000;
    }
    return 0;
}

std::time_t PF_Time() {
    timeval tv{};
    if (PF_GetTimeOfDay(&tv) != 0) return static_cast<std::time_t>(-1);
    return tv.tv_sec;
}

int PF_SetTime(std::time_t seconds) {
    if (PF_RootDir().empty()) {
        const timeval tv{seconds, 0};
        return settimeofday(&tv, nullptr);
    }
    // With the host at 1,000 s, setting 4,600 s stores 3,600,000,000; the clock then runs on with
    // the host's.
    const std::int64_t offset = static_cast<std::int64_t>(seconds) * 1000000 - HostNowUs();
    if (!PF_WriteFileAtomic(PF_SimPath("clock"), std::to_string(offset) + "\n", 0644)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

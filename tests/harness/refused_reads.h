// tests/harness/refused_reads.h — the stored-file reader's open or read refused with an error
// of the kernel's (EMFILE, ENFILE, ENOMEM, EIO ...) for the next few calls or for good, while the
// object lives. What is not refused goes to the system. One at a time, set while no other thread
// reads a stored file.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <utility>

#include "pf_atomic_file.h"

class RefusedReads {
public:
    enum class At { Open, Read };
    static constexpr int kForGood = INT_MAX;

    RefusedReads(At at, int error, int times = kForGood) {
        Refusal& r = refusal();
        r.at = at;
        r.error = error;
        r.left = times;
        r.opens = 0;
        PF_SetStoredFileCalls(&kCalls);
    }
    ~RefusedReads() { PF_SetStoredFileCalls(nullptr); }
    RefusedReads(const RefusedReads&) = delete;
    RefusedReads& operator=(const RefusedReads&) = delete;

    // How many times the reader opened (or tried to open) a file.
    int opens() const { return refusal().opens; }

private:
    struct Refusal {
        At at = At::Open;
        int error = 0;
        std::atomic<int> left{0};
        std::atomic<int> opens{0};
    };
    static Refusal& refusal() {
        static Refusal r;
        return r;
    }
    static bool Refuses(At at) {
        Refusal& r = refusal();
        if (r.at != at || r.left <= 0) return false;
        if (r.left != kForGood) --r.left;
        errno = r.error;
        return true;
    }
    static int Open(const char* path, int flags) {
        ++refusal().opens;
        return Refuses(At::Open) ? -1 : open(path, flags);
    }
    static ssize_t Read(int fd, void* buffer, std::size_t count) {
        return Refuses(At::Read) ? -1 : read(fd, buffer, count);
    }
    static constexpr PF_StoredFileCalls kCalls{Open, Read};
};

// The ways a device's state file can be there and not be read, for now or for good.
struct StateReadRefusal {
    const char* what;
    RefusedReads::At at;
    int error;
};
inline constexpr StateReadRefusal kStateReadRefusals[] = {
    {"out of file handles", RefusedReads::At::Open, EMFILE},
    {"the system out of file handles", RefusedReads::At::Open, ENFILE},
    {"no right to read it", RefusedReads::At::Open, EACCES},
    {"an I/O error", RefusedReads::At::Read, EIO},
};

// What request() returned under the refusal, and the errno it left.
template <typename Request>
std::pair<int, int> UnderRefusal(const StateReadRefusal& r, Request&& request) {
    const RefusedReads refused(r.at, r.error);
    const int rc = request();
    return {rc, errno};
}

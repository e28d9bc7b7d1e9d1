// osa/watchdog.cpp
#include "watchdog.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

#include "pf_console.h"
#include "pf_dev.h"
#include "pf_root.h"

namespace {

constexpr int kFirstBit = 1;
constexpr int kLastBit = 13;
constexpr int kFeedCountWrap = 100;
constexpr const char* kDevice = "/dev/watchdog";

struct Watchdog {
    std::mutex device;  // keeps a close from racing a write onto a reused descriptor
    int fd = -1;
    std::mutex reports;  // the watchdog lock: mask and reported bits
    int mask = WATCHDOG_MASK_DEFAULT;
    int reported = 0;
    int feeds = 0;  // guarded by device
};
Watchdog& watchdog() {
    static Watchdog w;
    return w;
}

}  // namespace

int StartWatchDogEx(int mask) {
    {
        Watchdog& w = watchdog();
        std::lock_guard lock(w.reports);
        w.mask = mask;
        w.reported = 0;
    }
    return StartWatchDog();
}

int StartWatchDog() {
    Watchdog& w = watchdog();
    std::lock_guard lock(w.device);
    if (w.fd >= 0) return 0;
    const int fd = PF_DevOpen(kDevice, O_RDWR);
    // Said once while a cause lasts: a start-up that could not open it tries again.
    const std::string subject = PF_Path(kDevice);
    if (fd < 0) {
        PF_SayLasting(subject, errno, "open /dev/watchdog error\n");
        return 0;
    }
    PF_SayOver(subject, "/dev/watchdog opened\n");
    w.fd = fd;
    return 1;
}

int FeedWatchDog() {
    Watchdog& w = watchdog();
    std::lock_guard lock(w.device);
    if (w.fd < 0 || PF_DevWrite(w.fd, "1", 1) != 1) return 0;
    w.feeds = (w.feeds + 1) % kFeedCountWrap;
    return 1;
}

int FeedWatchDogEx(int bit) {
    if (bit < kFirstBit || bit > kLastBit) return 0;
    Watchdog& w = watchdog();
    std::lock_guard lock(w.reports);
    const int flag = 1 << bit;
    // A bit outside the mask would keep the set from ever equalling it and starve the device.
    if ((w.mask & flag) == 0) return 0;
    w.reported |= flag;
    if (w.reported != w.mask) return 0;
    FeedWatchDog();
    w.reported = 0;
    return 1;
}

int CloseWatchDog() {
    Watchdog& w = watchdog();
    std::lock_guard lock(w.device);
    if (w.fd < 0) return 0;
    PF_DevClose(w.fd);
    w.fd = -1;
    return 1;
}

int GetWatchDogVal() {
    Watchdog& w = watchdog();
    std::lock_guard lock(w.device);
    std::uint8_t word[4] = {};
    if (w.fd < 0 || PF_DevRead(w.fd, word, sizeof word) != static_cast<ssize_t>(sizeof word)) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(word[0]) | static_cast<std::uint32_t>(word[1]) << 8 |
                            static_cast<std::uint32_t>(word[2]) << 16 |
                            static_cast<std::uint32_t>(word[3]) << 24);
}

int GetWatchDogFeedCount() {
    Watchdog& w = watchdog();
    std::lock_guard lock(w.device);
    return w.feeds;
}

// platform/board/sim_watchdog.cpp — the hardware watchdog: every write is a feed, appended to
// "sim/watchdog" as one line "<unit seconds>.<microseconds> <bytes written>" (a log bounded as
// the board's trace is).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "pf_clock.h"
#include "sim_chip.h"
#include "sim_device.h"

namespace {

struct SimWatchdog final : SimDevice {
    ssize_t write(const void* buf, std::size_t n) override {
        if (buf == nullptr) {
            errno = EFAULT;
            return -1;
        }
        timeval now{};
        if (PF_GetTimeOfDay(&now) != 0) return -1;
        char stamp[48];
        const int len = std::snprintf(stamp, sizeof stamp, "%lld.%06ld ", static_cast<long long>(now.tv_sec),
                                      static_cast<long>(now.tv_usec));
        std::string line(stamp, static_cast<std::size_t>(len));
        line.append(static_cast<const char*>(buf), n);
        line.push_back('\n');
        if (!SimAppendLog("watchdog", line)) return -1;
        ++feeds;
        return static_cast<ssize_t>(n);
    }

    // A read gives the number of feeds made through this descriptor, as a little-endian word.
    ssize_t read(void* buf, std::size_t n) override {
        if (buf == nullptr || n < 4) {
            errno = EINVAL;
            return -1;
        }
        const std::uint8_t word[4] = {static_cast<std::uint8_t>(feeds), static_cast<std::uint8_t>(feeds >> 8),
                                      static_cast<std::uint8_t>(feeds >> 16),
                                      static_cast<std::uint8_t>(feeds >> 24)};
        std::memcpy(buf, word, sizeof word);
        return 4;
    }

    std::uint32_t feeds = 0;
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/watchdog", SimWatchdog);

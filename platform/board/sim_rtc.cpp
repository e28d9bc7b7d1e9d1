// platform/board/sim_rtc.cpp — the real-time clock: it reads and sets the unit's virtual clock.
#include <linux/rtc.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "pf_atomic_file.h"
#include "pf_clock.h"
#include "pf_root.h"
#include "sim_device.h"

namespace {

// The stopped clock's time is a line of digits at the file's start.
constexpr std::size_t kMostTextBytes = 64;

struct SimRtc final : SimDevice {
    int ioctl(unsigned long request, void* arg) override {
        auto* rtc = static_cast<rtc_time*>(arg);
        if (rtc == nullptr) {
            errno = EFAULT;
            return -1;
        }
        if (request == RTC_RD_TIME) return Read(rtc);
        if (request == RTC_SET_TIME) return Set(*rtc);
        return Unsupported();
    }

private:
    // While "sim/rtc.stopped" exists the clock stands: it reads the time the file holds
    // (seconds since the epoch; 0 when empty). A file there that cannot be read refuses the
    // read with the reader's error: the clock is not taken for running.
    static std::optional<std::time_t> Now() {
        std::string text;
        switch (PF_ReadStoredFile(PF_SimPath("rtc.stopped"), kMostTextBytes, text)) {
            case PF_StoredRead::Missing:
                return PF_Time();
            case PF_StoredRead::Read:
                return static_cast<std::time_t>(std::strtoll(text.c_str(), nullptr, 10));
            case PF_StoredRead::Unreadable:
            case PF_StoredRead::Unavailable:
                break;
        }
        return std::nullopt;
    }
    static int Read(rtc_time* rtc) {
        const std::optional<std::time_t> now = Now();
        if (!now) return -1;
        std::tm tm{};
        if (gmtime_r(&*now, &tm) == nullptr) return -1;
        *rtc = rtc_time{tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
                        tm.tm_year, tm.tm_wday, tm.tm_yday, 0};
        return 0;
    }

    static int Set(const rtc_time& rtc) {
        std::tm tm{};
        tm.tm_sec = rtc.tm_sec;
        tm.tm_min = rtc.tm_min;
        tm.tm_hour = rtc.tm_hour;
        tm.tm_mday = rtc.tm_mday;
        tm.tm_mon = rtc.tm_mon;
        tm.tm_year = rtc.tm_year;
        const std::time_t t = timegm(&tm);
        if (t == static_cast<std::time_t>(-1)) {
            errno = EINVAL;
            return -1;
        }
        return PF_SetTime(t);
    }
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/rtc", SimRtc);

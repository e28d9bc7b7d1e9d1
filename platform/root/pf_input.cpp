// platform/root/pf_input.cpp
#include "pf_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "pf_root.h"

namespace {

constexpr PF_StationKey kKeys[] = {
    {"talk", 3}, {"unlock", 2}, {"mute", 1}, {"light", 7}, {"snapshot", 11}, {"settings", 6},
};

}  // namespace

std::span<const PF_StationKey> PF_StationKeys() {
    return kKeys;
}

int PF_OpenInputFifo(const char* unitPath) {
    const int fd = open(PF_Path(unitPath).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

bool PF_InputFifoUnread(const char* unitPath) {
    // A writer that would not wait is refused while no reader holds the FIFO open.
    const int fd = open(PF_Path(unitPath).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd < 0 && errno == ENXIO;
}

timeval PF_InputClockNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return timeval{now.tv_sec, static_cast<suseconds_t>(now.tv_nsec / 1000)};
}

timeval PF_InputEventTime(const input_event& ev) {
    return timeval{static_cast<time_t>(ev.input_event_sec), static_cast<suseconds_t>(ev.input_event_usec)};
}

std::uint64_t PF_InputEventAgeMs(const timeval& stamp) {
    constexpr std::int64_t kLongestAgeMs = 10000;
    const timeval now = PF_InputClockNow();
    // The device's stamp is checked before any sum: it can hold any bytes.
    constexpr std::int64_t kLongestSeconds = kLongestAgeMs / 1000 + 1;
    if (stamp.tv_sec > now.tv_sec || stamp.tv_sec < now.tv_sec - kLongestSeconds) return 0;
    if (stamp.tv_usec < 0 || stamp.tv_usec >= 1000000) return 0;
    const std::int64_t age =
        (std::int64_t{now.tv_sec} - stamp.tv_sec) * 1000 + (now.tv_usec - stamp.tv_usec) / 1000;
    return age > 0 && age <= kLongestAgeMs ? static_cast<std::uint64_t>(age) : 0;
}

bool PF_WriteInputReport(int fd, std::initializer_list<std::array<int, 3>> records) {
    PF_InputRecords report(records);
    report.push_back({EV_SYN, SYN_REPORT, 0});
    return PF_WriteInputRecords(fd, report);
}

bool PF_WriteInputRecords(int fd, const PF_InputRecords& records) {
    if (fd < 0) return false;
    const timeval now = PF_InputClockNow();
    std::vector<input_event> out;
    for (const auto& r : records) {
        input_event ev{};
        ev.input_event_sec = now.tv_sec;
        ev.input_event_usec = now.tv_usec;
        ev.type = static_cast<std::uint16_t>(r[0]);
        ev.code = static_cast<std::uint16_t>(r[1]);
        ev.value = r[2];
        out.push_back(ev);
    }
    const auto bytes = static_cast<ssize_t>(out.size() * sizeof(input_event));
    return write(fd, out.data(), static_cast<std::size_t>(bytes)) == bytes;
}

// platform/root/pf_input.cpp
#include "pf_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

constexpr PF_StationKey kKeys[] = {
    {"talk", 3}, {"unlock", 2}, {"mute", 1}, {"light", 7}, {"snapshot", 11}, {"settings", 6},
};

// The root's input FIFO is there and nothing reads it: what is written into it now is lost.
bool FifoUnread(const char* unitPath) {
    // A writer that would not wait is refused while no reader holds the FIFO open.
    const int fd = open(PF_Path(unitPath).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd < 0 && errno == ENXIO;
}

constexpr const char* kTakenMark = "input-taken";

// The process the mark names; 0 without one.
pid_t MarkingProcess() {
    std::ifstream mark(PF_SimPath(kTakenMark));
    long pid = 0;
    return mark >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Runs, and has not ended: a process ended but not yet reaped keeps its entry, in state Z.
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z';
}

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

void PF_MarkInputTaken(bool taken) {
    const std::string mark = PF_SimPath(kTakenMark);
    if (mark.empty()) return;
    if (taken)
        PF_ReplaceFileUnsynced(mark, std::to_string(getpid()) + "\n", 0644);
    else if (MarkingProcess() == getpid())
        unlink(mark.c_str());
}

bool PF_InputTaken() {
    const pid_t marking = MarkingProcess();
    return marking > 0 && Runs(marking) && !FifoUnread(PF_KEY_DEVICE) && !FifoUnread(PF_TOUCH_DEVICE);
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

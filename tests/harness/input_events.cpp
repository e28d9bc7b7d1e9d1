// tests/harness/input_events.cpp
#include "input_events.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "gui_calibration.h"
#include "temp_root.h"
#include "wait_bound.h"

bool WriteInputEvents(const std::string& fifo, const std::vector<std::array<int, 3>>& records) {
    std::vector<input_event> events;
    for (const auto& r : records) {
        input_event ev{};
        ev.type = static_cast<std::uint16_t>(r[0]);
        ev.code = static_cast<std::uint16_t>(r[1]);
        ev.value = r[2];
        events.push_back(ev);
    }
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const auto bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    const bool ok = write(fd, events.data(), bytes) == bytes;
    close(fd);
    return ok;
}

namespace {

constexpr const char* kTouchFifo = "/dev/input/event0";
constexpr const char* kKeyFifo = "/dev/input/event1";
constexpr int kPenPressure = 255;

POINT Raw(int x, int y) {
    return gui::FactoryRawPoint({x, y});
}

// The panel's report of the pen put down at a screen point, and of its lifting.
std::vector<std::array<int, 3>> PenDown(int x, int y) {
    const POINT raw = Raw(x, y);
    return {{EV_ABS, ABS_X, raw.x},
            {EV_ABS, ABS_Y, raw.y},
            {EV_ABS, ABS_PRESSURE, kPenPressure},
            {EV_KEY, BTN_TOUCH, 1}};
}
const std::vector<std::array<int, 3>> kPenUp = {{EV_ABS, ABS_PRESSURE, 0}, {EV_KEY, BTN_TOUCH, 0}};

}  // namespace

bool StationKey(const TempRoot& root, int code, int value) {
    return WriteInputEvents(root.path(kKeyFifo), {{EV_KEY, code, value}});
}

bool StationKeys(const TempRoot& root, std::initializer_list<std::array<int, 2>> events) {
    std::vector<std::array<int, 3>> records;
    for (const auto& [code, value] : events) records.push_back({EV_KEY, code, value});
    return WriteInputEvents(root.path(kKeyFifo), records);
}

bool PressStationKey(const TempRoot& root, int code) {
    return StationKey(root, code, 1) && StationKey(root, code, 0);
}

bool PressStationKeyAgain(const TempRoot& root, int code) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return PressStationKey(root, code);
}

bool TouchDown(const TempRoot& root, int x, int y) {
    return WriteInputEvents(root.path(kTouchFifo), PenDown(x, y));
}

bool TouchMove(const TempRoot& root, int x, int y) {
    const POINT raw = Raw(x, y);
    return WriteInputEvents(root.path(kTouchFifo), {{EV_ABS, ABS_X, raw.x}, {EV_ABS, ABS_Y, raw.y}});
}

bool TouchUp(const TempRoot& root) {
    return WriteInputEvents(root.path(kTouchFifo), kPenUp);
}

bool TapScreenPoint(const TempRoot& root, int x, int y) {
    return TouchDown(root, x, y) && TouchUp(root);
}

bool TouchTaken(const TempRoot& root, std::chrono::milliseconds within) {
    const int fd = open(root.path(kTouchFifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const auto until = DeadlineAfter(within);
    int unread = 0;
    while (ioctl(fd, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(fd);
    return unread == 0;
}

bool TapScreenPointsAtOnce(const TempRoot& root, std::initializer_list<std::array<int, 2>> points) {
    std::vector<std::array<int, 3>> records;
    for (const auto& [x, y] : points) {
        const auto down = PenDown(x, y);
        records.insert(records.end(), down.begin(), down.end());
        records.insert(records.end(), kPenUp.begin(), kPenUp.end());
    }
    return WriteInputEvents(root.path(kTouchFifo), records);
}

// tests/harness/input_events.cpp
#include "input_events.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "gui_touch_panel.h"
#include "pf_input.h"
#include "temp_root.h"
#include "wait_bound.h"

// Turns screen points and key codes into input records and writes them into the FIFOs under a
// test's root. Each sender ends here, where the FIFO is opened for a single write and closed
// again. Touch positions first pass through a panel built from the root's calibration, while key
// events go out as given. Nothing is remembered between calls, so the caller keeps the order of
// down, move and up. The drain checks open the same FIFOs, only to ask how much is still unread.
bool WriteInputEvents(const std::string& fifo, const std::vector<std::array<int, 3>>& records) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = PF_WriteInputRecords(fd, records);
    close(fd);
    return ok;
}

namespace {

constexpr const char* kTouchFifo = "/dev/input/event0";
constexpr const char* kKeyFifo = "/dev/input/event1";

// The panel as the root's stored calibration has it now.
gui::TouchPanel Panel(const TempRoot& root) {
    return gui::TouchPanel(root.path("/usr/app/ts_param"));
}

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
    // Two separate writes, so the station may read the press well before the release; when the
    // press fails, no release is sent.
    return StationKey(root, code, 1) && StationKey(root, code, 0);
}

bool PressStationKeyAgain(const TempRoot& root, int code) {
    // 100 ms more than the 500 ms in which a repeated press is dropped. The wait counts from this
    // call, not from when the station read the earlier press; waiting for KeysTaken first covers a
    // slow station.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return PressStationKey(root, code);
}

bool TouchDown(const TempRoot& root, int x, int y) {
    return WriteInputEvents(root.path(kTouchFifo), Panel(root).Down({x, y}));
}

bool TouchMove(const TempRoot& root, int x, int y) {
    return WriteInputEvents(root.path(kTouchFifo), Panel(root).Move({x, y}));
}

bool TouchUp(const TempRoot& root) {
    return WriteInputEvents(root.path(kTouchFifo), gui::TouchPanel::Up());
}

bool TapScreenPoint(const TempRoot& root, int x, int y) {
    return TapScreenPointsAtOnce(root, {{x, y}});
}

namespace {

// Whether the station has read everything written to the root's input FIFO within `within`.
bool Drained(const TempRoot& root, const char* fifo, std::chrono::milliseconds within) {
    // Opened for writing only to query it: nothing is written, and without a reader the open fails
    // at once instead of blocking.
    const int fd = open(root.path(fifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const auto until = DeadlineAfter(within);
    int unread = 0;
    // FIONREAD gives the bytes still in the pipe. It is asked before the clock is looked at, so
    // even a zero wait checks once, and a FIFO found empty after the deadline still counts as
    // drained.
    while (ioctl(fd, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(fd);
    return unread == 0;
}

}  // namespace

bool TouchTaken(const TempRoot& root, std::chrono::milliseconds within) {
    return Drained(root, kTouchFifo, within);
}

bool KeysTaken(const TempRoot& root, std::chrono::milliseconds within) {
    return Drained(root, kKeyFifo, within);
}

bool TapScreenPointsAtOnce(const TempRoot& root, std::initializer_list<std::array<int, 2>> points) {
    const gui::TouchPanel panel = Panel(root);
    const PF_InputRecords up = gui::TouchPanel::Up();
    PF_InputRecords records;
    // Two points give down A, up, down B, up, all computed with the one calibration loaded above.
    for (const auto& [x, y] : points) {
        const PF_InputRecords down = panel.Down({x, y});
        records.insert(records.end(), down.begin(), down.end());
        records.insert(records.end(), up.begin(), up.end());
    }
    return WriteInputEvents(root.path(kTouchFifo), records);
}

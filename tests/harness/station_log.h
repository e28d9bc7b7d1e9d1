// tests/harness/station_log.h — the times the station's console gives its own events, read back
// from its output: the uptime (ms) at which its bus thread read or wrote each frame, and at
// which a call window took each message. A bound on the station's pace is taken between two of
// these, on the station's own clock: the delays between the station and the test, which a loaded
// machine stretches, are not in it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LoggedBusFrame {
    long ms;                          // the station's uptime when its thread read or wrote it
    bool sent;                        // written by the station, else read
    std::vector<std::uint8_t> bytes;  // the bytes the log masks (a door code's) read as 0
};

// Every frame of the station's bus log in `output`, in the order logged.
std::vector<LoggedBusFrame> LoggedBusFrames(const std::string& output);

// The uptime (ms) at which the station logged the first call-window line holding `text` ("[callwin
// 4] msg=4049 wParam=6 lParam=0"), or nothing.
std::optional<long> CallWindowLoggedAt(const std::string& output, const std::string& text);

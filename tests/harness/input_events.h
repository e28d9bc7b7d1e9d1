// tests/harness/input_events.h — writing what the touch panel and the keys report into the
// root's input FIFOs (/dev/input/event0, /dev/input/event1), as the real devices deliver it.
#pragma once
#include <array>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

// Writes one input_event per {type, code, value} in one write; false when the FIFO has no reader
// or the write fell short.
bool WriteInputEvents(const std::string& fifo, const std::vector<std::array<int, 3>>& records);

class TempRoot;

// The key device's codes of the six station keys.
enum StationKeyCode : int {
    STATION_KEY_MUTE = 1,
    STATION_KEY_UNLOCK = 2,
    STATION_KEY_TALK = 3,
    STATION_KEY_SETTINGS = 6,
    STATION_KEY_LIGHT = 7,
    STATION_KEY_MONITOR = 11,
};

// One key event on the root's key FIFO: value 1 press, 0 release, 2 auto-repeat.
bool StationKey(const TempRoot& root, int code, int value);
// Key events {code, value} in one write, so that the station reads them one right after the
// other, however loaded the machine.
bool StationKeys(const TempRoot& root, std::initializer_list<std::array<int, 2>> events);
// A station key pressed and released.
bool PressStationKey(const TempRoot& root, int code);
// The same, after waiting out the input engine's repeat time (it drops a press that follows
// the last one of that key within 500 ms).
bool PressStationKeyAgain(const TempRoot& root, int code);
// The pen put down at a screen point (raw, through the calibration the root's usr/app/ts_param
// holds, or the factory one), moved and lifted, on the root's touch FIFO, as the panel reports
// them.
bool TouchDown(const TempRoot& root, int x, int y);
bool TouchMove(const TempRoot& root, int x, int y);
bool TouchUp(const TempRoot& root);
// A tap: down and up in one write, so that a test held up between the two never makes it a
// long press.
bool TapScreenPoint(const TempRoot& root, int x, int y);
// Whether the station has read everything written to the root's touch FIFO within `within`:
// what it reads is handled before any message another thread posts to its windows later.
bool TouchTaken(const TempRoot& root, std::chrono::milliseconds within = std::chrono::seconds(10));
// The same for the root's key FIFO: the input engine times a key's repeat from when it read it.
bool KeysTaken(const TempRoot& root, std::chrono::milliseconds within = std::chrono::seconds(10));
// Taps at these points {x, y} in one write, so that the station reads them one right after the
// other, however loaded the machine.
bool TapScreenPointsAtOnce(const TempRoot& root, std::initializer_list<std::array<int, 2>> points);

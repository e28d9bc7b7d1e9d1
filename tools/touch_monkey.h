// tools/touch_monkey.h — the touch monkey's decisions: the screen zones of "testconfig.ini", the
// zone drawn by weight, the raw point inside it and the records of a tap.
#pragma once
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "monkey.h"

// Two opposite corners in screen pixels (800 x 480), in either order, and the zone's weight.
struct TouchZone {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::int32_t rate = 0;
    bool operator==(const TouchZone&) const = default;
};

constexpr std::size_t kMaxTouchZones = 1000;

struct TestConfig {
    std::vector<TouchZone> zones;  // in file order
    std::int64_t rateTotal = 0;
};

// Reads the zones from the text of a "testconfig.ini": every "[" line starts a zone, "key=value"
// lines set x1, y1, x2, y2 and rate, keys and values taken untrimmed; a value is its leading
// digits, saturated at the int range. Writes a line to `trace` (unless null) for every digit of
// a value read.
TestConfig ParseTestConfig(std::istream& in, std::FILE* trace);

// Prints the path on stderr and reads the file; no zones when it cannot be opened.
TestConfig ReadTestConfig(const std::string& path);

// The zone of the draw `randNum`: the first whose running sum of rates reaches it; null when
// none does.
const TouchZone* PickTouchZone(const TestConfig& config, std::int64_t randNum);

// A random raw panel coordinate between two screen coordinates; the panel's raw axes run
// opposite to the screen's, 1 .. 4095, and 4094 for a zone of no extent.
std::int32_t GetRandomTouchCoord(const MonkeyPorts& ports, std::int32_t a, std::int32_t b, bool vertical);

// One tap at a random point of a zone drawn by weight (rateTotal above 0): six records 5 ms
// apart, then 180 ms of rest. False, with the failure on stderr, when a write fell short.
bool TouchMonkeyTap(const MonkeyPorts& ports, const TestConfig& config);

// The monkey's run once its device is open: reads the zones of `configPath` and taps until a
// write fails. Returns kMonkeyFailed then, or at once when no zone has weight.
int RunTouchMonkey(const MonkeyPorts& ports, const std::string& configPath);

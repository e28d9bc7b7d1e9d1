// platform/root/pf_input.h — the station's key device and touch panel as a writer of the root's
// input FIFOs ("/dev/input/event1" keys, "/dev/input/event0" touch) sees them: the six keys'
// names and codes, and whole device reports. The SDL window and the bus peer both press keys
// this way, so that the station's input engine reads them as on the unit.
#pragma once
#include <linux/input.h>
#include <sys/time.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

constexpr const char* PF_KEY_DEVICE = "/dev/input/event1";
constexpr const char* PF_TOUCH_DEVICE = "/dev/input/event0";

struct PF_StationKey {
    const char* name;    // as a person names it: "talk", "unlock" ...
    std::uint16_t code;  // what the key device reports
};

// The six keys, in the order of the SDL window's F1 .. F6.
std::span<const PF_StationKey> PF_StationKeys();

// A writer of the root's input FIFO, opened read-write and non-blocking so that it never waits
// for the reader; -1 when the path is missing or no FIFO, so that nothing is ever written into
// a real input device.
int PF_OpenInputFifo(const char* unitPath);
// The program that reads the root's input FIFOs marks when its windows take keys and touches
// (true) and when they no longer do (false): before the mark a key or touch written into the
// FIFOs is read and lost. The mark (sim/input-taken) names the process; only that process takes
// it back.
void PF_MarkInputTaken(bool taken);
// Keys and touches written now are taken: the marking process runs and reads the FIFOs.
bool PF_InputTaken();
// {type, code, value} of input_event records, in the order the device reports them.
using PF_InputRecords = std::vector<std::array<int, 3>>;

// The clock input events are stamped on: the monotonic one, which setting the unit's clock leaves
// alone, so that the age of a report read after the clock was set is still its own.
timeval PF_InputClockNow();
// A record's time stamp (input_event_sec, input_event_usec: the record's layout on the host).
timeval PF_InputEventTime(const input_event& ev);
// How long ago, on PF_InputClockNow, a report stamped `stamp` happened: what a busy reader adds
// to it by reading it late. 0, as for a report just made, when the stamp cannot be right (ahead
// of the clock, or further back than 10 s: a writer on another clock).
std::uint64_t PF_InputEventAgeMs(const timeval& stamp);

// One device report: an input_event per {type, code, value}, then the report's end, stamped with
// PF_InputClockNow. False when the descriptor is -1 or the write fell short.
bool PF_WriteInputReport(int fd, std::initializer_list<std::array<int, 3>> records);
// Records as they stand (whole reports carry their own ends), stamped with PF_InputClockNow, in
// one write so that the reader takes them one right after the other. False as above.
bool PF_WriteInputRecords(int fd, const PF_InputRecords& records);

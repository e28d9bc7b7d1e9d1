// platform/display/pf_flush_record.h — when the windows last put pixels on the screen, kept
// where programs beside the station (benchmarks, tests) read it without asking the station.
//
// Under a root the record lives in sim/flushes, a small file that the GUI program maps and
// updates in memory: noting a flush is two stores and a clock read, no system call while the
// root stays the same.
#pragma once
#include <cstdint>
#include <optional>

struct PF_FlushRecord {
    std::uint64_t flushes = 0;  // drawings done since the file was made
    std::uint64_t lastNs = 0;   // CLOCK_MONOTONIC (std::chrono::steady_clock) of the last one
};

// A window's drawing on the screen is done (its DC released). Nothing on the unit.
void PF_NoteGuiFlush();

// The record of the GUI program on the current root; nullopt when none has drawn yet.
std::optional<PF_FlushRecord> PF_ReadFlushRecord();

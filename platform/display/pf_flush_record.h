// platform/display/pf_flush_record.h — when the windows last put pixels on the screen, kept
// where programs beside the station (benchmarks, tests) read it without asking the station.
//
// Under a root the record lives in sim/flushes, a small file that the GUI program maps and
// updates in memory: noting a flush is two stores and a clock read, no system call while the
// root stays the same. It also holds where the GUI plane lies in that program's memory, so
// that a reader allowed to (process_vm_readv) can look at the pixels the windows drew.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "pf_display.h"

struct PF_FlushRecord {
    std::uint64_t flushes = 0;  // drawings done since the file was made
    std::uint64_t lastNs = 0;   // CLOCK_MONOTONIC (std::chrono::steady_clock) of the last one
    std::uint64_t guiPlane = 0;  // the address of PF_GuiPlane() in the drawing program
};

// A window's drawing on the screen is done (its DC released). Nothing on the unit.
void PF_NoteGuiFlush();

// The record of the GUI program on the current root; nullopt when none has drawn yet.
std::optional<PF_FlushRecord> PF_ReadFlushRecord();

// The GUI plane of process `pid`, whose record is `record`, into `out`; false when it cannot be
// read (the process ended, or reading another process's memory is not allowed). A read while
// the program draws may hold part of a drawing.
bool PF_ReadGuiPlane(int pid, const PF_FlushRecord& record, std::span<std::uint32_t, PF_SCREEN_PIXELS> out);

// tests/harness/input_events.h — writing what the touch panel and the keys report into the
// root's input FIFOs (/dev/input/event0, /dev/input/event1), as the real devices deliver it.
#pragma once
#include <array>
#include <initializer_list>
#include <string>

// Writes one input_event per {type, code, value}; false when the FIFO has no reader or a
// write fell short.
bool WriteInputEvents(const std::string& fifo, std::initializer_list<std::array<int, 3>> records);

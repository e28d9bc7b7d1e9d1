// osa/record_files.h — the record stores' files on the flash: read whole and
// replaced whole. A damaged one is kept aside (PF_KeepFileAside) before it is written over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reads at most buffer.size() bytes of the file (a unit path); how many, or nothing when it
// cannot be read.
std::optional<std::size_t> RecordFileRead(const std::string& path, std::span<std::uint8_t> buffer);
// Replaces the file so that a power cut leaves the old or the new one; false (with a log line)
// when it cannot be written.
bool RecordFileWrite(const std::string& path, std::string_view bytes);

// osa/record_files.h — the record stores' files on the flash: read whole and
// replaced whole. A damaged one is kept aside (PF_KeepFileAside) before it is written over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads at most buffer.size() bytes of the file (a unit path); how many, or nothing when it
// cannot be read.
std::optional<std::size_t> RecordFileRead(const std::string& path, std::span<std::uint8_t> buffer);
// Reads a store's file (a unit path) whose largest intact form is `most` bytes: at most one byte
// more, so that a longer file shows as damaged and is never read further whatever it grew to.
// Nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> RecordFileLoad(const std::string& path, std::size_t most);
// Before a file its store did not find intact is written anew with what it held intact: keeps
// it aside, its first `most` bytes (PF_KeepFileAside). True when the rewrite may go ahead: the
// file was kept, or it was empty (a new file) and holds nothing to keep.
bool RecordFileSetAside(const std::string& path, std::size_t length, std::size_t most);
// Replaces the file so that a power cut leaves the old or the new one; false (with a log line)
// when it cannot be written.
bool RecordFileWrite(const std::string& path, std::string_view bytes);

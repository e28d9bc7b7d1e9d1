// tools/codec_reg.h — what the two codec register tools share: their arguments and the one
// request each makes on the codec.
#pragma once
#include <cstdint>
#include <optional>

// The exit status of either tool on any failure.
constexpr int kCodecRegFailed = 255;

// A register address "0x" + four hex digits; prints the reason and gives nullopt otherwise.
std::optional<std::uint32_t> CodecRegAddress(const char* arg);
// A register value "0x" + two hex digits; prints the reason and gives nullopt otherwise.
std::optional<std::uint32_t> CodecRegValue(const char* arg);

// Opens /dev/cx20707 and issues the request on the word. True when it succeeded; otherwise
// the failure (the open's, or `failText`) is written to stderr.
bool CodecRegRequest(unsigned long request, std::uint32_t* word, const char* failText);

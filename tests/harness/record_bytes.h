// tests/harness/record_bytes.h — little-endian fields of the record files, written by hand at
// their offsets so that the tests check a layout rather than the code under test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "osa_Time.h"

namespace recordbytes {

inline void PutLe(std::string& out, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 16-byte DATE_TIME_S: six uint16 (year .. second), then the uint32 weekday.
inline void PutDateTime(std::string& out, std::size_t at, const DATE_TIME_S& when) {
    const std::uint16_t fields[] = {when.u16Year, when.u16Month,  when.u16Day,
                                    when.u16Hour, when.u16Minute, when.u16Second};
    for (std::size_t i = 0; i < 6; ++i) PutLe(out, at + 2 * i, fields[i], 2);
    PutLe(out, at + 12, static_cast<std::uint32_t>(when.eDayOfWeek), 4);
}

}  // namespace recordbytes

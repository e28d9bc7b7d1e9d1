// tests/src/blackwhitelist/bwlist_bytes.h — list-file bytes written out by hand, so that the
// tests check the layout rather than the store's own serialiser.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace bwtest {

// The 4-byte header: count, then the header length 4, both uint16 little-endian.
inline std::string Head(std::uint16_t count) {
    return {static_cast<char>(count & 0xFF), static_cast<char>(count >> 8), 4, 0};
}

// One 16-byte entry: kind as int32 little-endian, the room NUL-padded to 12 bytes.
inline std::string Entry(std::int32_t kind, std::string_view room) {
    std::string e(16, '\0');
    const auto k = static_cast<std::uint32_t>(kind);
    for (int i = 0; i < 4; ++i) e[static_cast<std::size_t>(i)] = static_cast<char>((k >> (8 * i)) & 0xFF);
    e.replace(4, room.size(), room);
    return e;
}

}  // namespace bwtest

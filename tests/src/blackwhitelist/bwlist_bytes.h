// tests/src/blackwhitelist/bwlist_bytes.h — list-file bytes written out by hand, so that the
// tests check the layout rather than the store's own serialiser.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "record_bytes.h"

namespace bwtest {

// The 4-byte header: count, then the header length 4, both uint16 little-endian.
inline std::string Head(std::uint16_t count) {
    std::string h(4, '\0');
    recordbytes::PutLe(h, 0, count, 2);
    recordbytes::PutLe(h, 2, 4, 2);
    return h;
}

// One 16-byte entry: kind as int32 little-endian, the room NUL-padded to 12 bytes.
inline std::string Entry(std::int32_t kind, std::string_view room) {
    std::string e(16, '\0');
    recordbytes::PutLe(e, 0, static_cast<std::uint32_t>(kind), 4);
    e.replace(4, room.size(), room);
    return e;
}

}  // namespace bwtest

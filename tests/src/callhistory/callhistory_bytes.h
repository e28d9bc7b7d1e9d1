// tests/src/callhistory/callhistory_bytes.h — call-history file bytes written out by hand, so
// that the tests check the layout rather than the store's own serialiser.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "osa_Time.h"
#include "record_bytes.h"

namespace chtest {

using recordbytes::PutLe;

// The 8-byte header: "HC", kind 0x01 0xB0, the count and the header length 8 (uint16 each).
inline std::string Head(std::uint16_t count, std::string_view mark = "HC") {
    std::string h(8, '\0');
    h.replace(0, 2, mark);
    h[2] = 0x01;
    h[3] = static_cast<char>(0xB0);
    PutLe(h, 4, count, 2);
    PutLe(h, 6, 8, 2);
    return h;
}

struct Record {
    std::uint32_t read = 0, action = 0, direction = 0, entry = 0;
    std::string name;
    DATE_TIME_S when{};
    std::uint32_t snapshots = 0;
    std::array<std::string, 3> snapshot;
    std::string voice;
};

// One 142-byte record at the offsets of the file layout; texts NUL-padded in their fields.
inline std::string Bytes(const Record& r) {
    std::string b(142, '\0');
    PutLe(b, 0, r.read, 4);
    PutLe(b, 4, r.action, 4);
    PutLe(b, 8, r.direction, 4);
    PutLe(b, 12, r.entry, 4);
    b.replace(16, r.name.size(), r.name);
    recordbytes::PutDateTime(b, 25, r.when);
    PutLe(b, 45, r.snapshots, 4);
    for (std::size_t i = 0; i < 3; ++i) b.replace(49 + 23 * i, r.snapshot[i].size(), r.snapshot[i]);
    b.replace(118, r.voice.size(), r.voice);
    return b;
}

}  // namespace chtest

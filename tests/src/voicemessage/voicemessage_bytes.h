// tests/src/voicemessage/voicemessage_bytes.h — voice-message file bytes written out by hand, so
// that the tests check the layout rather than the store's own serialiser.
#pragma once
#include <cstdint>
#include <string>

#include "osa_Time.h"
#include "record_bytes.h"

namespace vmtest {

using recordbytes::PutLe;

struct Record {
    std::uint32_t flag = 1, read = 0, absence = 0, source = 0;
    DATE_TIME_S when{};
    std::int32_t playTime = 0;
    std::string path;
};

// One 304-byte record at the offsets of the file layout; the path NUL-padded to 256 bytes and
// the last 12 bytes zero.
inline std::string Bytes(const Record& r) {
    std::string b(304, '\0');
    PutLe(b, 0, r.flag, 4);
    PutLe(b, 4, r.read, 4);
    PutLe(b, 8, r.absence, 4);
    PutLe(b, 12, r.source, 4);
    recordbytes::PutDateTime(b, 16, r.when);
    PutLe(b, 32, static_cast<std::uint32_t>(r.playTime), 4);
    b.replace(36, r.path.size(), r.path);
    return b;
}

}  // namespace vmtest

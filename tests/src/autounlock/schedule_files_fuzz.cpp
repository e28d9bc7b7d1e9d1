// Any bytes, taken as "./autounlock.cfg" or as "./autounlock_time_list.dat", either load as a
// schedule or list whose fields are all in range, or are refused; a list is the records its header
// counts, never what follows them; what loads writes back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "autounlock_interface.h"

namespace {

constexpr std::size_t kListHead = 2;
// The fields of a switch point that a load keeps: in use and the date-time; period, start and
// repeat.
constexpr std::pair<std::size_t, std::size_t> kKeptFields[] = {{0, 20}, {28, 12}};

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto cfg = AutoUnlockDecodeCfg(bytes)) {
        if (cfg->enabled < 0 || cfg->enabled > 3) std::abort();
        for (const AUTOUNLOCK_PERIOD& p : cfg->period)
            if (p.startHour < 0 || p.startHour > 23 || p.endMinute < 0 || p.endMinute > 59 || p.repeat < 0 ||
                p.repeat > 2)
                std::abort();
        const std::string written = AutoUnlockEncodeCfg(*cfg);
        if (written.size() != AUTOUNLOCK_CFG_SIZE) std::abort();
        if (size >= AUTOUNLOCK_CFG_SIZE &&
            written != std::string(reinterpret_cast<const char*>(data), AUTOUNLOCK_CFG_SIZE))
            std::abort();
    }
    if (const auto list = AutoUnlockDecodeList(bytes)) {
        if (list->size() > AUTOUNLOCK_MAX_RECORDS) std::abort();
        for (const AUTOUNLOCK_RECORD& r : *list)
            if (r.inUse != 1 || (r.period != 1 && r.period != 2) || r.stDateTime.u16Hour > 23) std::abort();
        const std::string written = AutoUnlockEncodeList(*list);
        const auto again = AutoUnlockDecodeList(Bytes(written));
        if (!again || AutoUnlockEncodeList(*again) != written) std::abort();
        // The records the header counts, and only they, within a full list's size: each as the
        // file holds it, but for the links of the list in memory and the field never read.
        const std::size_t count = static_cast<std::size_t>(data[0] | data[1] << 8);
        if (list->size() != count || size > kListHead + AUTOUNLOCK_RECORD_SIZE * AUTOUNLOCK_MAX_RECORDS)
            std::abort();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = kListHead + i * AUTOUNLOCK_RECORD_SIZE;
            const std::string stored(reinterpret_cast<const char*>(data) + at, AUTOUNLOCK_RECORD_SIZE);
            for (const auto& [from, length] : kKeptFields)
                if (written.compare(at + from, length, stored, from, length) != 0) std::abort();
        }
    }
    return 0;
}

// Any bytes, taken as "./autounlock.cfg" or as "./autounlock_time_list.dat", either load as a
// schedule or list whose fields are all in range, or are refused; what loads writes back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "autounlock_interface.h"

namespace {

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
        if (!again || AutoUnlockEncodeList(*again) != written || written.size() != size) std::abort();
    }
    return 0;
}

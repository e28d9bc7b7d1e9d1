// Random dictionary files into the loader: what it takes is the entries the header counts (never
// what follows them), it fits the file and the table, a file is intact only within the table,
// and no arm request (nor its PIN) comes back from the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DictionaryCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ARM_DICTIONARY_FILE file = ParseArmDictionary(std::span(data, size));
    if (!file.valid) {
        if (file.intact || !file.entries.empty()) std::abort();
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(data[4] | data[5] << 8);
    const std::size_t held = 8 + file.entries.size() * sizeof(DICT_ENTRY);
    if (file.entries.size() != count || file.entries.size() > DICT_MAX_ENTRIES || size < held) std::abort();
    // Intact only within the table: the counted entries, and at most stale ones behind them.
    if (file.intact && size > DICT_FILE_MOST) std::abort();
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const DICT_ENTRY& e = file.entries[i];
        if (e.armStatus != 0) std::abort();
        for (const std::uint8_t b : e.pin)
            if (b != 0) std::abort();
        // The stored entry as it was, up to the PIN that follows what the file keeps.
        if (std::memcmp(&e, data + 8 + i * sizeof(DICT_ENTRY), offsetof(DICT_ENTRY, pin)) != 0) std::abort();
    }
    return 0;
}

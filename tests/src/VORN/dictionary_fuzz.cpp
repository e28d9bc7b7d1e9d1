// Random dictionary files into the loader: what it takes fits the file and the table, a file is
// intact only within the table, and no arm request (nor its PIN) comes back from the disk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DictionaryCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ARM_DICTIONARY_FILE file = ParseArmDictionary(std::span(data, size));
    if (!file.valid) {
        if (file.intact || !file.entries.empty()) std::abort();
        return 0;
    }
    const std::size_t held = 8 + file.entries.size() * sizeof(DICT_ENTRY);
    if (file.entries.size() > DICT_MAX_ENTRIES || size < held) std::abort();
    // Intact only within the table: the counted entries, and at most stale ones behind them.
    if (file.intact && size > DICT_FILE_MOST) std::abort();
    for (const DICT_ENTRY& e : file.entries) {
        if (e.armStatus != 0) std::abort();
        for (const std::uint8_t b : e.pin)
            if (b != 0) std::abort();
    }
    return 0;
}

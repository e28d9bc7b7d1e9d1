// Random dictionary files into the loader: what it takes fits the file and the table, a file is
// intact only in a form the store writes, and no arm request (nor its PIN) comes back from the disk.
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
    // Intact only as written: the counted entries, or the whole table behind a count of 0.
    if (file.intact && size != held && !(file.entries.empty() && size == DICT_FILE_MOST)) std::abort();
    for (const DICT_ENTRY& e : file.entries) {
        if (e.armStatus != 0) std::abort();
        for (const std::uint8_t b : e.pin)
            if (b != 0) std::abort();
    }
    return 0;
}

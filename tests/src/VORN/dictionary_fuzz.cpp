// Random dictionary files into the loader: what it takes fits the file and the table, and no
// arm request (nor its PIN) comes back from the disk.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DictionaryCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<DICT_ENTRY> entries;
    if (!ParseArmDictionary(std::span(data, size), entries)) return 0;
    if (entries.size() > DICT_MAX_ENTRIES || size < 8 + entries.size() * sizeof(DICT_ENTRY)) std::abort();
    for (const DICT_ENTRY& e : entries) {
        if (e.armStatus != 0) std::abort();
        for (const std::uint8_t b : e.pin)
            if (b != 0) std::abort();
    }
    return 0;
}

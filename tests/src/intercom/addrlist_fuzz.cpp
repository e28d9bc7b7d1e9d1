// Any bytes load without harm into at most the list's capacity of terminated entries, never
// more than the header counts, intact only within the list's bound, and what the store writes
// for them loads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "addrlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::size_t capacity : {10u, 32u, 171u}) {
        const ADDRLIST_FILE_CONTENT content = AddrListParseFile({data, size}, capacity);
        if (content.items.size() > capacity || (content.whole && size > AddrListFileMost(capacity)))
            std::abort();
        if (!content.items.empty() && content.items.size() > static_cast<std::size_t>(data[4] | data[5] << 8))
            std::abort();
        for (const ADDRLIST_ITEM& item : content.items)
            if (strnlen(item.szName, sizeof item.szName) == sizeof item.szName) std::abort();
        const std::string written = AddrListFormatFile(content.items, capacity);
        const ADDRLIST_FILE_CONTENT again = AddrListParseFile(
            {reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, capacity);
        if (!again.whole || again.items.size() != content.items.size() ||
            AddrListFormatFile(again.items, capacity) != written)
            std::abort();
    }
    return 0;
}

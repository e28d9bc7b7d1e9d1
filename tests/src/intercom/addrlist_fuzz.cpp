// Any bytes load without harm into at most the list's capacity of terminated entries, which are
// the entries the header counts (never what follows them), intact only within the list's bound,
// and what the store writes for them loads back the same.
#include <algorithm>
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
        for (const ADDRLIST_ITEM& item : content.items)
            if (strnlen(item.szName, sizeof item.szName) == sizeof item.szName) std::abort();
        const std::string written = AddrListFormatFile(content.items, capacity);
        // The counted entries the file holds whole, in order, byte for byte but for the name's
        // last byte, which always ends it; none behind a bad header or a count above the capacity.
        const bool headed = size >= LIST_FILE_HEAD_SIZE && data[0] == 'H' && data[1] == 'C';
        const std::size_t count = headed ? static_cast<std::size_t>(data[4] | data[5] << 8) : 0;
        const std::size_t counted =
            count <= capacity ? std::min(count, (size - LIST_FILE_HEAD_SIZE) / ADDRLIST_ITEM_SIZE) : 0;
        if (content.items.size() != counted) std::abort();
        for (std::size_t i = 0; i < counted; ++i) {
            std::string stored(reinterpret_cast<const char*>(data) + LIST_FILE_HEAD_SIZE + i * ADDRLIST_ITEM_SIZE,
                               ADDRLIST_ITEM_SIZE);
            stored[ADDRLIST_NAME_FIELD - 1] = '\0';
            if (written.compare(LIST_FILE_HEAD_SIZE + i * ADDRLIST_ITEM_SIZE, ADDRLIST_ITEM_SIZE, stored) != 0)
                std::abort();
        }
        const ADDRLIST_FILE_CONTENT again = AddrListParseFile(
            {reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, capacity);
        if (!again.whole || again.items.size() != content.items.size() ||
            AddrListFormatFile(again.items, capacity) != written)
            std::abort();
    }
    return 0;
}

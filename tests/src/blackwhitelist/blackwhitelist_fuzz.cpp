// Any bytes load without harm into at most 32 well-formed entries, which are the entries the
// header counts (judged, never what follows them), and what the store writes for them loads back
// as the same entries.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blackwhitelist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BWLIST_FILE_CONTENT content = BWListParseFile({data, size});
    if (content.items.size() > BWLIST_MAX_ITEMS || (!content.headerValid && !content.items.empty())) std::abort();
    for (const BWLIST_ITEM& item : content.items) {
        const std::size_t len = BWListRoomText(item).size();
        if (len == 0 || len > BWLIST_ROOM_MAX) std::abort();
    }
    const std::string written = BWListFormatFile(content.items);
    if (content.headerValid) {
        // Every counted entry the file holds whole is taken or dropped, and nothing else: the
        // entries taken are counted ones, in their order, byte for byte.
        const std::size_t count = static_cast<std::size_t>(data[0] | data[1] << 8);
        const std::size_t counted =
            std::min({count, (size - BWLIST_HEAD_SIZE) / BWLIST_ITEM_SIZE, std::size_t{BWLIST_MAX_ITEMS}});
        if (content.items.size() + static_cast<std::size_t>(content.dropped) != counted) std::abort();
        if (content.countedWhole && (counted != count || size > BWLIST_FILE_MAX)) std::abort();
        std::size_t entry = 0;
        for (std::size_t i = 0; i < content.items.size(); ++i, ++entry) {
            const char* taken = written.data() + BWLIST_HEAD_SIZE + i * BWLIST_ITEM_SIZE;
            while (entry < counted &&
                   std::memcmp(taken, data + BWLIST_HEAD_SIZE + entry * BWLIST_ITEM_SIZE, BWLIST_ITEM_SIZE) != 0)
                ++entry;
            if (entry == counted) std::abort();
        }
    }
    const BWLIST_FILE_CONTENT again =
        BWListParseFile({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
    if (!again.headerValid || !again.countedWhole || again.dropped != 0 || BWListFormatFile(again.items) != written)
        std::abort();
    return 0;
}

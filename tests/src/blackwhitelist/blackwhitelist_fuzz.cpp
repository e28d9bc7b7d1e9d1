// Any bytes load without harm into at most 32 well-formed entries, and what the store writes
// for them loads back as the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "blackwhitelist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BWLIST_FILE_CONTENT content = BWListParseFile({data, size});
    if (content.items.size() > BWLIST_MAX_ITEMS) std::abort();
    for (const BWLIST_ITEM& item : content.items) {
        const std::size_t len = BWListRoomText(item).size();
        if (len == 0 || len > BWLIST_ROOM_MAX) std::abort();
    }
    const std::string written = BWListFormatFile(content.items);
    const BWLIST_FILE_CONTENT again =
        BWListParseFile({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
    if (!again.headerValid || again.dropped != 0 || BWListFormatFile(again.items) != written) std::abort();
    return 0;
}

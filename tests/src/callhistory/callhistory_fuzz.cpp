// Any bytes load without harm into at most 100 records, which are the records the header counts
// (judged, never what follows them), and what the store writes for them loads back as the same
// records, none dropped.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "callhistory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile({data, size});
    if (content.items.size() > CALLHISTORY_MAX || (!content.headerValid && !content.items.empty()))
        std::abort();
    if (content.headerValid) {
        // Every counted record the file holds whole is taken or dropped, and nothing else: the
        // records taken are counted ones, in their order, byte for byte.
        const std::size_t count = static_cast<std::size_t>(data[4] | data[5] << 8);
        const std::size_t counted = std::min(
            {count, (size - LIST_FILE_HEAD_SIZE) / CALLHISTORY_ITEM_SIZE, std::size_t{CALLHISTORY_MAX}});
        if (content.items.size() + static_cast<std::size_t>(content.dropped) != counted) std::abort();
        if (content.countedWhole && (counted != count || size > CALLHISTORY_FILE_MAX)) std::abort();
        const auto record = [data](std::size_t i) {
            return std::string(reinterpret_cast<const char*>(data) + LIST_FILE_HEAD_SIZE + i * CALLHISTORY_ITEM_SIZE,
                               CALLHISTORY_ITEM_SIZE);
        };
        std::size_t at = 0;
        for (const CALLHISTORY_ITEM& item : content.items) {
            const std::string taken = CallHistoryFormatItem(item);
            while (at < counted && record(at) != taken) ++at;
            if (at++ == counted) std::abort();
        }
    }
    const std::string written = CallHistoryFormatFile(content.items);
    if (written.size() != LIST_FILE_HEAD_SIZE + content.items.size() * CALLHISTORY_ITEM_SIZE) std::abort();
    const CALLHISTORY_FILE_CONTENT again =
        CallHistoryParseFile({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
    if (!again.headerValid || !again.countedWhole || again.dropped != 0 ||
        CallHistoryFormatFile(again.items) != written)
        std::abort();
    return 0;
}

// Any bytes load without harm into at most 100 records, and what the store writes for them
// loads back as the same records, none dropped.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "callhistory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile({data, size});
    if (content.items.size() > CALLHISTORY_MAX || (!content.headerValid && !content.items.empty()))
        std::abort();
    const std::string written = CallHistoryFormatFile(content.items);
    if (written.size() != LIST_FILE_HEAD_SIZE + content.items.size() * CALLHISTORY_ITEM_SIZE) std::abort();
    const CALLHISTORY_FILE_CONTENT again =
        CallHistoryParseFile({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
    if (!again.headerValid || again.dropped != 0 || CallHistoryFormatFile(again.items) != written)
        std::abort();
    return 0;
}

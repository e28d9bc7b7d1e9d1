// src/blackwhitelist/blackwhitelist_file.cpp
#include "blackwhitelist_file.h"

#include "record_codec.h"

namespace {

// Takes the fields in file order, type before room, from a span that the caller has cut to exactly
// one 16-byte entry.
BWLIST_ITEM ItemAt(std::span<const std::uint8_t> b) {
    RecordReader r(b);
    BWLIST_ITEM item{};
    item.iListType = static_cast<std::int32_t>(r.U32());
    r.Bytes(item.szRoomNo, BWLIST_ROOM_FIELD);
    return item;
}

// The field has 12 bytes but a room at most 10 characters, so an empty field and one with 11 or 12
// characters are both rejected.
bool RoomIsValid(const BWLIST_ITEM& item) {
    const std::size_t len = BWListRoomText(item).size();
    return len >= 1 && len <= BWLIST_ROOM_MAX;
}

}  // namespace

std::string BWListRoomText(const BWLIST_ITEM& item) {
    return std::string(FieldText(item.szRoomNo, BWLIST_ROOM_FIELD));
}

BWLIST_FILE_CONTENT BWListParseFile(std::span<const std::uint8_t> bytes) {
    BWLIST_FILE_CONTENT content;
    if (bytes.size() < BWLIST_HEAD_SIZE) return content;
    RecordReader r(bytes);
    // Braces evaluate their members from left to right, so the count is read before the header
    // length, as the file has them.
    const BWLIST_FILE_HEAD head{r.U16(), r.U16()};
    if (head.u16HeadLen != BWLIST_HEAD_SIZE) return content;
    content.headerValid = true;
    const RecordSpan span = CountedRecordsBehindHeader(bytes.size(), BWLIST_HEAD_SIZE, BWLIST_ITEM_SIZE,
                                                       head.u16Count, BWLIST_MAX_ITEMS);
    content.countedWhole = span.intact;
    for (std::size_t i = 0; i < span.records; ++i) {
        // Entry i starts at 4 + 16 * i, so entry 2 is at byte 36. A malformed entry is counted and
        // skipped, and the ones behind it are still taken.
        const BWLIST_ITEM item =
            ItemAt(bytes.subspan(BWLIST_HEAD_SIZE + i * BWLIST_ITEM_SIZE, BWLIST_ITEM_SIZE));
        if (RoomIsValid(item))
            content.items.push_back(item);
        else
            ++content.dropped;
    }
    return content;
}

// Writes the exact counterpart of what BWListParseFile reads: two entries give 4 + 2 * 16 = 36
// bytes.
std::string BWListFormatFile(std::span<const BWLIST_ITEM> items) {
    const BWLIST_FILE_HEAD head{static_cast<std::uint16_t>(items.size()), BWLIST_HEAD_SIZE};
    std::string out;
    out.reserve(BWLIST_HEAD_SIZE + items.size() * BWLIST_ITEM_SIZE);
    RecordWriter w(out);
    w.U16(head.u16Count);
    w.U16(head.u16HeadLen);
    for (const BWLIST_ITEM& item : items) {
        w.U32(static_cast<std::uint32_t>(item.iListType));
        w.Bytes(item.szRoomNo, BWLIST_ROOM_FIELD);
    }
    return out;
}

// src/blackwhitelist/blackwhitelist_file.cpp
#include "blackwhitelist_file.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint16_t GetU16(std::span<const std::uint8_t> b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::int32_t GetI32(std::span<const std::uint8_t> b) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutI32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

BWLIST_ITEM ItemAt(std::span<const std::uint8_t> b) {
    BWLIST_ITEM item{};
    item.iListType = GetI32(b.first(4));
    std::memcpy(item.szRoomNo, b.data() + 4, BWLIST_ROOM_FIELD);
    return item;
}

bool RoomIsValid(const BWLIST_ITEM& item) {
    const std::size_t len = BWListRoomText(item).size();
    return len >= 1 && len <= BWLIST_ROOM_MAX;
}

}  // namespace

std::string BWListRoomText(const BWLIST_ITEM& item) {
    return {item.szRoomNo, strnlen(item.szRoomNo, BWLIST_ROOM_FIELD)};
}

BWLIST_FILE_CONTENT BWListParseFile(std::span<const std::uint8_t> bytes) {
    BWLIST_FILE_CONTENT content;
    if (bytes.size() < BWLIST_HEAD_SIZE) return content;
    const BWLIST_FILE_HEAD head{GetU16(bytes.first(2)), GetU16(bytes.subspan(2, 2))};
    if (head.u16Count > BWLIST_MAX_ITEMS) return content;
    content.headerValid = true;
    const std::size_t complete = (bytes.size() - BWLIST_HEAD_SIZE) / BWLIST_ITEM_SIZE;
    const std::size_t present = std::min<std::size_t>(head.u16Count, complete);
    content.dropped = head.u16Count - static_cast<int>(present);
    for (std::size_t i = 0; i < present; ++i) {
        const BWLIST_ITEM item =
            ItemAt(bytes.subspan(BWLIST_HEAD_SIZE + i * BWLIST_ITEM_SIZE, BWLIST_ITEM_SIZE));
        if (RoomIsValid(item))
            content.items.push_back(item);
        else
            ++content.dropped;
    }
    return content;
}

std::string BWListFormatFile(std::span<const BWLIST_ITEM> items) {
    const BWLIST_FILE_HEAD head{static_cast<std::uint16_t>(items.size()), BWLIST_HEAD_SIZE};
    std::string out;
    out.reserve(BWLIST_HEAD_SIZE + items.size() * BWLIST_ITEM_SIZE);
    PutU16(out, head.u16Count);
    PutU16(out, head.u16HeadLen);
    for (const BWLIST_ITEM& item : items) {
        PutI32(out, item.iListType);
        out.append(item.szRoomNo, BWLIST_ROOM_FIELD);
    }
    return out;
}

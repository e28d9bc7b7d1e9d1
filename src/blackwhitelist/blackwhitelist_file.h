// src/blackwhitelist/blackwhitelist_file.h — the bytes of a list file: a 4-byte header
// {uint16 count, uint16 header length 4}, then `count` entries of 16 bytes, newest first, all
// little-endian. Bytes after the last counted entry are left over from a longer list: never an
// entry, and no damage while the file is no longer than a full list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "blackwhitelist.h"

struct BWLIST_FILE_HEAD {
    std::uint16_t u16Count;    // the entries that follow
    std::uint16_t u16HeadLen;  // always BWLIST_HEAD_SIZE: the file's mark
};

constexpr std::size_t BWLIST_HEAD_SIZE = 4;
constexpr std::size_t BWLIST_ITEM_SIZE = sizeof(BWLIST_ITEM);
constexpr std::size_t BWLIST_FILE_MAX = BWLIST_HEAD_SIZE + BWLIST_MAX_ITEMS * BWLIST_ITEM_SIZE;

// What a file holds. A file that the device or a user placed may be short or damaged: behind a
// header whose length field is 4, the counted entries the file holds whole are taken, at most 32,
// when their room has 1..10 characters, in file order.
struct BWLIST_FILE_CONTENT {
    bool headerValid = false;  // 4 bytes with the header length 4
    bool countedWhole = true;  // every counted entry was there whole, within a full list's size
    std::vector<BWLIST_ITEM> items;
    int dropped = 0;  // whole entries that were malformed
};

BWLIST_FILE_CONTENT BWListParseFile(std::span<const std::uint8_t> bytes);
// The whole file for these entries (at most BWLIST_MAX_ITEMS).
std::string BWListFormatFile(std::span<const BWLIST_ITEM> items);
// The room number of an entry, never reading past its field.
std::string BWListRoomText(const BWLIST_ITEM& item);

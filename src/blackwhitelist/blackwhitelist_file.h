// src/blackwhitelist/blackwhitelist_file.h — the bytes of a list file: a 4-byte header
// {uint16 count, uint16 header length 4}, then `count` entries of 16 bytes, newest first, all
// little-endian. Bytes after the last counted entry are a sign of damage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "blackwhitelist.h"

struct BWLIST_FILE_HEAD {
    std::uint16_t u16Count;    // checked against the file's length
    std::uint16_t u16HeadLen;  // always BWLIST_HEAD_SIZE: the file's mark
};

constexpr std::size_t BWLIST_HEAD_SIZE = 4;
constexpr std::size_t BWLIST_ITEM_SIZE = sizeof(BWLIST_ITEM);
constexpr std::size_t BWLIST_FILE_MAX = BWLIST_HEAD_SIZE + BWLIST_MAX_ITEMS * BWLIST_ITEM_SIZE;

// What a file holds. A file that the device or a user placed may be short or damaged: behind a
// header whose length field is 4, the whole entries the file holds are taken, at most 32,
// whatever the count says, when their room has 1..10 characters, in file order.
struct BWLIST_FILE_CONTENT {
    bool headerValid = false;  // 4 bytes with the header length 4
    bool countAgrees = true;   // the count matched the file's length
    std::vector<BWLIST_ITEM> items;
    int dropped = 0;  // whole entries that were malformed
};

BWLIST_FILE_CONTENT BWListParseFile(std::span<const std::uint8_t> bytes);
// The whole file for these entries (at most BWLIST_MAX_ITEMS).
std::string BWListFormatFile(std::span<const BWLIST_ITEM> items);
// The room number of an entry, never reading past its field.
std::string BWListRoomText(const BWLIST_ITEM& item);

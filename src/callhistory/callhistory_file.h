// src/callhistory/callhistory_file.h — the bytes of the list files: the 8-byte LIST_FILE_HEAD
// {"HC", kind, uint16 count, uint16 8}, and for "call_history_list.dat" `count` records of 142
// bytes behind it, newest first, all little-endian. Bytes after the last counted record are left
// over from a longer list: never a record, and no damage while the file is no longer than a full
// list.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "callhistory.h"

constexpr std::size_t CALLHISTORY_FILE_MAX = LIST_FILE_HEAD_SIZE + CALLHISTORY_MAX * CALLHISTORY_ITEM_SIZE;

// What a call-history file holds. The file lives on the flash and may be cut short or
// damaged: behind a header with the mark, the counted records the file holds whole are taken, at
// most 100, when they are well-formed (actions, directions and kinds in
// range, at most 3 snapshots, every text terminated within its field, media names that stay
// inside their folder), in file order.
struct CALLHISTORY_FILE_CONTENT {
    bool headerValid = false;
    bool countedWhole = true;  // every counted record was there whole, within a full list's size
    std::vector<CALLHISTORY_ITEM> items;
    int dropped = 0;  // whole records that were malformed
};

CALLHISTORY_FILE_CONTENT CallHistoryParseFile(std::span<const std::uint8_t> bytes);
// The whole file for these records (at most CALLHISTORY_MAX).
std::string CallHistoryFormatFile(std::span<const CALLHISTORY_ITEM> items);
// The 142 file bytes of one record.
std::string CallHistoryFormatItem(const CALLHISTORY_ITEM& item);

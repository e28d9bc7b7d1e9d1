// src/intercom/addrlist_file.h — the bytes of the list files. Every list file starts with the
// 8-byte LIST_FILE_HEAD {"HC", kind, uint16 count, uint16 8}; the address lists ("call_out_list.dat",
// "relay_list.dat", "monitor_list.dat" / "monitor_list2.dat") follow it with `count` records of
// 152 bytes {char name[144], int32 address, int32 type}, all little-endian. An empty list is
// written as its whole zeroed record array.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The 8-byte header of the call-history and address-list files.
struct LIST_FILE_HEAD {
    std::uint16_t u16Mark;     // LIST_FILE_MARK, the bytes "HC"
    std::uint8_t au8Kind[2];   // which list; written, never checked
    std::uint16_t u16Count;    // records that follow
    std::uint16_t u16HeadLen;  // LIST_FILE_HEAD_SIZE; written, never checked
};
constexpr std::uint16_t LIST_FILE_MARK = 0x4348;
constexpr std::size_t LIST_FILE_HEAD_SIZE = 8;

// The header when 8 bytes are there and the mark matches; the reader of the records takes the
// count's records (CountedRecordsBehindHeader).
std::optional<LIST_FILE_HEAD> ListFileHeadParse(std::span<const std::uint8_t> bytes);
void ListFileHeadAppend(std::string& out, const LIST_FILE_HEAD& head);

constexpr std::size_t ADDRLIST_NAME_FIELD = 144;  // 143 bytes of UTF-8 and the NUL
constexpr std::size_t ADDRLIST_ITEM_SIZE = 152;

// One entry of the call-out, relay or monitor list.
struct ADDRLIST_ITEM {
    char szName[ADDRLIST_NAME_FIELD];  // empty: no own name, the pages show a default
    std::int32_t iAddr;
    std::int32_t iType;
};
using CALLOUT_ITEM = ADDRLIST_ITEM;  // iType 0 external (iAddr 1..250), 1 internal (iAddr 0)
using RELAY_ITEM = ADDRLIST_ITEM;    // iAddr the actuator 1..199
using MONITOR_ITEM = ADDRLIST_ITEM;  // iAddr station x 256 + camera, iType 1 shown, 0 hidden

// What an address-list file holds. `whole` is false when the header is bad (short, no mark,
// a count above the capacity), the file holds fewer records than its count, or bytes follow
// them (other than the zeroed array an empty list is written with): what loaded is then all
// there is of it, and the file should be kept aside before it is replaced. Never more records
// than the count names; every name is terminated.
struct ADDRLIST_FILE_CONTENT {
    bool whole = false;
    std::vector<ADDRLIST_ITEM> items;
};
ADDRLIST_FILE_CONTENT AddrListParseFile(std::span<const std::uint8_t> bytes, std::size_t capacity);
// The file for these records: the header and the records, or the header and `capacity` zeroed
// records when there is none.
std::string AddrListFormatFile(std::span<const ADDRLIST_ITEM> items, std::size_t capacity);
// The header of an empty list, alone: what a new or unreadable file starts as.
std::string AddrListEmptyFile();
// The largest intact file of a list of this capacity: the header and a full record array.
constexpr std::size_t AddrListFileMost(std::size_t capacity) {
    return LIST_FILE_HEAD_SIZE + capacity * ADDRLIST_ITEM_SIZE;
}

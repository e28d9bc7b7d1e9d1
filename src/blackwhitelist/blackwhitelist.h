// src/blackwhitelist/blackwhitelist.h — the black and white lists of rooms that may call in.
//
// Each list keeps at most 32 room numbers, newest first, in memory and in a file of its own
// under the user-data folder; every change is written at once. One lock guards both lists, so
// the call logic and the pages may use them from their own threads.
#pragma once
#include <cstdint>

// List kinds; no other value names a list, and an operation given one changes nothing.
constexpr int TYPE_BLACKLIST = 0;
constexpr int TYPE_WHITELIST = 1;

constexpr int BWLIST_MAX_ITEMS = 32;
constexpr int BWLIST_ROOM_FIELD = 12;  // bytes of the room field, NUL-padded
constexpr int BWLIST_ROOM_MAX = 10;    // characters of a stored room number

// One entry, as it lies in a list file (little-endian).
struct BWLIST_ITEM {
    std::int32_t iListType;            // the kind of the list it was added to
    char szRoomNo[BWLIST_ROOM_FIELD];  // 1..10 characters, the rest NUL
};
static_assert(sizeof(BWLIST_ITEM) == 16);

// Loads both lists (creating the folder and missing files); 1, or 0 on failure or when
// already initialised. A failed start leaves both lists empty, so every room may call in.
int BWListInit();
// Forgets both lists until the next BWListInit.
void BWListDeInit();

std::int16_t BWListGetTotal(int kind);  // entries of the list; 0 for a bad kind
// Stores the room (1..10 characters) as the newest entry; 1 when stored and written, 0 when
// refused (bad text, full list, not initialised) or not written (nothing changes then).
int BWList_AddOne(int kind, const char* room);
// Removes the entry at `index`; 1 when removed and written, 0 when refused or not written.
int BWList_DelOne(int kind, std::uint16_t index);
int BWList_DelAll(int kind);  // empties one list; 1 when written
int BWList_ClearBoth();       // empties the white, then the black list; 1 when both were written
// Copies the room of the entry at `index` into `buffer` (at least 10 bytes: at most 9
// characters and a NUL); 1 when the copy is not empty, 0 for a bad kind, index or buffer.
int GetBWDepartmentNO(int kind, std::uint16_t index, char* buffer);
// 1 when an entry equals the room by numeric value ("0101" matches "101"); 0 for an empty
// list or a null, empty or over-long (more than 9 characters) room.
int BWListIsExist(int kind, const char* room);
// 1 when the room (decimal text) may call in: always for null, empty or over-long (more than
// 9 characters) text; with a white list only listed rooms; else with a black list all but the
// listed rooms; with both lists empty every room.
int BWListAllowCallIn(const char* room);
// Rewrites one list file from memory; 1 when written, 0 when not written or not initialised.
int BWListSave2File(int kind);

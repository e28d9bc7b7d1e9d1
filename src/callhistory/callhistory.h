// src/callhistory/callhistory.h — the call history: the last 100 calls and unlocks with up to
// three snapshots and one voice recording each, kept in "call_history_list.dat" in the
// user-data folder and rewritten whole after every change.
//
// Rows are row numbers of the UI list (the records the history page shows), indexes are
// positions in the record table (0 the newest). Results are 1 for success and 0 for failure
// unless a line says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

#include "addrlist_file.h"
#include "call_neighbours.h"  // IWYU pragma: export (CALLHISTORY_TAG)
#include "osa_Time.h"

constexpr int CALLHISTORY_MAX = 100;
constexpr int CALLHISTORY_SNAPSHOT_MAX = 3;
constexpr std::size_t CALLHISTORY_NAME_FIELD = 9;       // 8 characters and the NUL
constexpr std::size_t CALLHISTORY_SNAPSHOT_FIELD = 23;  // 22 characters and the NUL
constexpr std::size_t CALLHISTORY_VOICE_FIELD = 24;     // 23 characters and the NUL
constexpr std::size_t CALLHISTORY_PATH_LEN = 257;       // a full media path and its NUL

enum CALLHISTORY_ACTION_E : std::uint32_t {
    CALLHISTORY_ACTION_UNKNOWN,
    CALLHISTORY_ACTION_ANSWERED,
    CALLHISTORY_ACTION_CONNECTED,
    CALLHISTORY_ACTION_UNLOCKED,
    CALLHISTORY_ACTION_DISMISSED,
    CALLHISTORY_ACTION_MISSED,
    CALLHISTORY_ACTION_INTERCOM,
    CALLHISTORY_ACTION_DIALLED,
    CALLHISTORY_ACTION_COUNT
};
enum CALLHISTORY_DIRECTION_E : std::uint32_t {
    CALLHISTORY_DIR_INCOMING,
    CALLHISTORY_DIR_OUTGOING,
    CALLHISTORY_DIR_SURVEILLANCE,
    CALLHISTORY_DIR_COUNT
};
enum CALLHISTORY_ENTRY_E : std::uint32_t {
    CALLHISTORY_ENTRY_OUTDOOR,
    CALLHISTORY_ENTRY_GATE,
    CALLHISTORY_ENTRY_GUARD,
    CALLHISTORY_ENTRY_INDOOR,
    CALLHISTORY_ENTRY_INTERCOM,
    CALLHISTORY_ENTRY_UNUSED,
    CALLHISTORY_ENTRY_CAMERA,
    CALLHISTORY_ENTRY_COUNT
};

// One record; the file holds it as 142 little-endian bytes (callhistory_file.h).
struct CALLHISTORY_ITEM {
    std::uint32_t bRead;       // 0 not yet seen in the history page
    std::uint32_t eAction;     // what was done in the call: CALLHISTORY_ACTION_E
    std::uint32_t eDirection;  // in, out or watching: CALLHISTORY_DIRECTION_E
    std::uint32_t eEntryType;  // who called: CALLHISTORY_ENTRY_E
    char szEntryName[CALLHISTORY_NAME_FIELD];
    DATE_TIME_S stDateTime;  // when the record was added
    std::uint32_t u32Reserved;
    std::uint32_t u32SnapshotNum;                                           // slots in use, oldest first
    char szSnapshot[CALLHISTORY_SNAPSHOT_MAX][CALLHISTORY_SNAPSHOT_FIELD];  // names in "photo/snapshot/"
    char szVoiceRecord[CALLHISTORY_VOICE_FIELD];                            // name in "audio/voicerecord/"
};
constexpr std::size_t CALLHISTORY_ITEM_SIZE = 142;

// A record that a call keeps changing while it runs is named by a tag (CALLHISTORY_TAG, shared
// with the call logic), so that the call changes its own record whatever was added, deleted or
// dropped since.

// Life cycle (the call thread at its start and end). Init: 1 when loaded; 0 when already
// initialised or the file cannot be opened or made.
int CallHistoryInit();
void CallHistoryDeInit();

// What the call logic changes. Each saves the file and tells the status bar the missed calls.
// Adds the newest record, unread and stamped now; the oldest of 100 goes with its files. 0 for
// a value out of range or before init, else the save result.
int CallHistory_AddRecord(std::uint32_t action, std::uint32_t direction, std::uint32_t entryType,
                          const char* name);
// The same, the record carrying `tag`.
int CallHistory_AddTaggedRecord(CALLHISTORY_TAG tag, std::uint32_t action, std::uint32_t direction,
                                std::uint32_t entryType, const char* name);
// A tag that no record has carried since start; never CALLHISTORY_NO_TAG.
CALLHISTORY_TAG CallHistoryNewTag();
// Sets the newest record's action and, when name is not empty, its name (at most 8 characters).
// 0 for a bad action, before init or with no record, else the save result.
int CallHistory_ModifyRecord(std::uint32_t action, const char* name);
// Attaches the file name of a snapshot just written to the newest record, which keeps its last
// three (the file of the one dropped is deleted). 0 for no path, a path without a file name of
// at most 22 characters, before init or with no record, else the save result.
int CallHistoryNewSnapshotEx(const char* path);
// Replaces the newest record's voice recording by a new ".g711" name and returns its full path
// (a static buffer); null before init or with no record.
const char* CallHistoryNewVoiceRecord();
// The three above on the record carrying `tag` in place of the newest; 0 (null) also when no
// record carries it.
int CallHistory_ModifyTaggedRecord(CALLHISTORY_TAG tag, std::uint32_t action, const char* name);
int CallHistoryNewTaggedSnapshot(CALLHISTORY_TAG tag, const char* path);
const char* CallHistoryNewTaggedVoiceRecord(CALLHISTORY_TAG tag);
// Writes the full path of a new ".jpg" name in the snapshot folder into 256 bytes; 0 for null.
int MakeFilePath(char* buffer);
// Writes "YYYYMMDDhhmmss_xyz" and the extension (".jpg", ".g711") into `name`; the length of
// the name, or 0 when it does not fit `size` with its NUL.
int __AutoMakeFileName(char* name, std::size_t size, const char* extension);

// The page's default thumbnail and decoder state, loaded at start-up and released at the end.
void CallHistoryUIInit();
void CallHistoryUIDeInit();

// Rewrites the file from the table; 0 before init or when it cannot be written.
int CallHistorySave2File();
// Sends the number of unseen missed calls to the status bar (category 0).
void CallHistoryNotifySTBUi();

// The UI list. Mode 1 lists only the intercom records (entry type 3 or 4), any other mode all.
int MakeCallHis4Ui(int mode);  // 0 before init
int CallHistoryGetTotal();     // rows of the UI list; 0 before init
int CallHistoryClearUi();      // empties the UI list; 1

// Row accessors: 0 (or the value given) for a row outside 0..99 or naming no record, a null
// out-argument, or before init.
int CallHistoryGetMisc(int row, DATE_TIME_S* dateTime, int* action, int* direction, int* read);
int CallHistoryGetEntry(int row, std::uint32_t* entryType, char* name);  // name: 9 bytes
// The record's snapshot count (0..3); -1 for a bad row or before init.
int CallHistoryGetSnapshotNum(int row);
// 1 and the full path of snapshot n (path: 257 bytes); else 0 and an empty text (the path is
// left alone for a row outside 0..99, n above 2 or a null path).
int CallHisGetSnapshotFile(int row, int n, char* path);
// The full path of the record's voice recording in a static buffer; "" when it has none; null
// for a bad row or before init.
const char* CallHistoryQueryVoice(int row);
// Marks the row's record seen, tells the status bar and saves; 0 for a bad row.
int CallHistorySetRead(int row);
// Marks every record of the UI list seen, tells the status bar and saves; 0 before init.
int CallHistorySetAllRead();

// Counts of the records.
int CallHistoryGetNewTotal();        // unread; 0 before init
int CallHistoryMissCallTotal();      // unread missed incoming calls with a snapshot; -1 before init
int CallHistoryMissInterComTotal();  // unread missed incoming intercoms; -1 before init
int CallHistoryInterComTotal();      // intercoms; -1 before init
int CallHistoryGetSnapshotTotal();   // snapshots; 0 before init
// Writes the full path of every snapshot file that exists into at most `capacity` entries,
// newest record first; how many, or -1 for null.
int GetImageList(char (*list)[CALLHISTORY_PATH_LEN], int capacity);

// Deleting. Each record goes with its snapshot and voice files.
// Deletes the row's record; rows after it move up. 0 for a bad row or before init, else the
// save result.
int CallHistory_Del(int row);
// Deletes the records of all rows, last row first, pausing 200 ms every 20 records, until a
// stop is asked. 0 before init, else the save result.
int CallHistory_DelAll();
// Asks a running CallHistory_DelAll to stop (1) before its next record; whoever starts a run
// sets 0 first. The flag g_bDeleteAll_Stop.
void CallHistorySetDeleteAllStop(int stop);
// Deletes snapshot n of the record at index; memory only, the caller saves. 1 after a deletion
// or for a record without snapshots; 0 for a bad index, n not below the count, or before init.
int CallHistoryDelSnapshot(int index, int n);
// Copies the record at index as its 142 file bytes; 0 for null, no record there, or before init.
int CallHistory_GetData(int index, std::uint8_t* buffer);

// src/voicemessage/voicemessage.h — the voice messages: up to 30 recordings of the station,
// newest first, with the one chosen as the absence message that a visitor hears while the
// resident is away. Kept in "voice_message_list.dat" beside the recordings in the user-data
// folder's "audio/mleaveword/", rewritten whole after every change. Loaded only under the
// Keltix protocol.
//
// A position counts from the newest message (0). Record pointers come from this store and stay
// valid until that message is deleted. Results are 1 for success and 0 for failure unless a
// line says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

#include "osa_Time.h"

constexpr int VOICEMESSAGE_MAX = 30;
constexpr std::size_t VOICEMESSAGE_PATH_FIELD = 256;  // 255 characters and the NUL
constexpr int VOICEMESSAGE_PLAYTIME_MAX = 60000;      // ms

enum VOICEMESSAGE_SOURCE_E : std::uint32_t {
    VOICEMESSAGE_SOURCE_LOCAL,
    VOICEMESSAGE_SOURCE_OUTDOOR,
    VOICEMESSAGE_SOURCE_GATE,
    VOICEMESSAGE_SOURCE_GUARD,
    VOICEMESSAGE_SOURCE_NEIGHBOR
};

// One message; the file holds it as 304 little-endian bytes (voicemessage_file.h).
struct VOICEMESSAGE_ITEM {
    std::uint32_t flag;         // 1 while the slot holds a message
    std::uint32_t bRead;        // 0 not yet heard
    std::uint32_t bForOutdoor;  // 1 for the absence message
    std::uint32_t eSource;      // who left it: VOICEMESSAGE_SOURCE_E
    DATE_TIME_S stDateTime;     // when it was recorded
    std::int32_t iPlayTime;     // ms, at most 60000; -1 when the file could not be measured
    char szFilePath[VOICEMESSAGE_PATH_FIELD];
    std::int32_t iItem;       // the page's list-view row while it shows the list
    VOICEMESSAGE_ITEM* next;  // the next older message
    VOICEMESSAGE_ITEM* prev;  // the next newer message
};

// Loads the store (start-up, Keltix only); a missing file is made empty. 0 when the folder
// cannot be made or the file cannot be read or made.
int VMInit();
// Rewrites the file from the list; 0 when it cannot be written.
int VMSave2File();
// The list file's path, making the folder when it is missing; "" when it cannot be made.
const char* __InitRecrodVoiceDir();
// Writes the full path of a new ".g711" recording into buf (256 bytes); the length of the file
// name (23), or 0 for null.
int VMCreateNewFileName(char* buf);

// Changes; each saves the file.
// Adds a recording (a file of the voice-message folder) as the newest, unread message; a full
// store reuses its oldest message other than the absence message. The save's result, or 0
// for a path outside the folder.
int VMAddRecord(int eSource, const char* path);
// The same for a copy of a message (read flag, absence flag, source, time, play time and
// path); a full store reuses its oldest message.
int VMAddRecordCopy(const VOICEMESSAGE_ITEM* src);
// Removes one message with its recording; 0 when rec is not a stored message.
int VMDel(VOICEMESSAGE_ITEM* rec);
// Removes every message with its recording; 1.
int VMDelAll();
int VMClear();  // the same
// Keeps only the message at pos, deleting all others with their recordings; 0 (and nothing
// deleted) when there is no message at pos.
int VMKeepOnly(int pos);
int VMSetRead(VOICEMESSAGE_ITEM* rec);  // 1 when saved
// Stores the absence flag; the caller clears the previous absence message first. 1 when saved.
int VMSetForOutdoor(VOICEMESSAGE_ITEM* rec, int value);
// Notes the page's list-view row of the message at pos (not saved); 0 when there is none.
int VMSetItemByPos(int pos, int item);

// Queries. A position with no message or a pointer that is not a stored message gives 0
// (null for texts and records).
std::int16_t VMGetTotal();
std::int16_t VMGetNewTotal();  // messages not yet heard
int VMGetFreeSlot();           // first free slot, or -1 when the store is full
int VMGetReadByPos(int pos);
int VMGetRead(const VOICEMESSAGE_ITEM* rec);
int VMGetForOutdoorByPos(int pos);
// The position of the newest absence message with its list-view row in *item; -1 (and *item
// untouched) when there is none.
int VMFindForOutdoor(int* item);
// The recording of the newest absence message, copied for the calling thread (valid until its
// next call); null when there is none.
const char* VMGetForOutdoorPath();
std::uint16_t VMGetSourceByPos(int pos);
std::uint16_t VMGetSource(const VOICEMESSAGE_ITEM* rec);
// The source's text ("Local", "Outdoor Station Message" ...) into buf (256 bytes, zero-padded;
// "" for an unknown source); 0 for a null buf, else 1.
int VMGetSourceText(std::uint32_t eSource, char* buf);
int VMGetDateTimeByPos(int pos, DATE_TIME_S* out);
int VMGetDateTime(const VOICEMESSAGE_ITEM* rec, DATE_TIME_S* out);
int VMGetPlayTimeByPos(int pos);
int VMGetPlayTime(const VOICEMESSAGE_ITEM* rec);
const char* VMGetFilePathByPos(int pos);
const char* VMGetFilePath(const VOICEMESSAGE_ITEM* rec);
VOICEMESSAGE_ITEM* VMGetRecordByItem(int item);
int VMGetPosByItem(int item);  // the message count when no message has that row
VOICEMESSAGE_ITEM* VMGetRecordByPos(int pos);

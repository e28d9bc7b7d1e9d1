// src/VORN/src/DictionaryCfg.h — what the station keeps of the security panel: the arming
// dictionary (one entry per pair of 16-bit id and 32-bit key, kept in arm_sysinfo_list.dat in
// the user-data folder), the information tables the panel pages out (groups, members, zones,
// the media lists), and the window groups and window states built from them.
//
// Every accessor takes the dictionary's lock; texts are copied into the caller's buffers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One dictionary entry; also the 64-byte little-endian record of the file.
struct DICT_ENTRY {
    std::int16_t id;
    std::int32_t key;
    std::uint32_t value;      // security datapoint 24
    std::uint8_t stateFlag;   // the flag of the last state
    std::uint32_t repeat;     // 1 when flag 0 came twice in a row
    std::uint32_t state;      // security datapoint 25
    std::uint8_t cipher[16];  // security datapoint 26
    std::uint32_t keyPresent;
    std::uint8_t pin[6];      // of the last arm request; never written to the file
    std::uint32_t armStatus;  // 0 none, 1 sent, 2 confirmed
    std::uint32_t armMode;
    std::uint32_t channel;
};
static_assert(sizeof(DICT_ENTRY) == 64);

constexpr int DICT_MAX_ENTRIES = 255;
constexpr const char* DICT_FILE_NAME = "arm_sysinfo_list.dat";

// What a dictionary file holds, arm requests forgotten. Not `valid` (no entries) for a short or
// foreign header, a count of 256 or more, or fewer bytes than the count needs. Not `intact`
// either when bytes follow the counted entries (other than the whole table an empty dictionary
// is written with): the entries are taken, and the file is to be replaced.
struct ARM_DICTIONARY_FILE {
    bool valid = false;
    bool intact = false;
    std::vector<DICT_ENTRY> entries;
};
ARM_DICTIONARY_FILE ParseArmDictionary(std::span<const std::uint8_t> bytes);
// The largest intact file: the header and the whole table.
constexpr std::size_t DICT_FILE_MOST = 8 + sizeof(DICT_ENTRY) * DICT_MAX_ENTRIES;

// Loads the dictionary from its file; one that is not intact is kept aside as ".bad" and
// written anew with what it held (nothing, when it was not valid), and one that cannot be read
// is moved there and a new one started. 1 ready, 0 when the folder or the file cannot be made,
// or the file can neither be read nor be moved aside (the dictionary then stays in memory only,
// and the file as it is).
int DictionaryCfgInit();
void DictionaryCfgDeInit();  // forgets the dictionary; the file stays as written

// Setters: the entry (a pointer for the status message), or null when the pair is new and the
// dictionary full. SetArmRequest and SetArmStatus change existing entries only.
DICT_ENTRY* DictionaryCfgSetValue(int id, int key, std::uint32_t value);
DICT_ENTRY* DictionaryCfgSetState(int id, int key, std::uint32_t state, int flag);
DICT_ENTRY* DictionaryCfgSetKey(int id, int key, const std::uint8_t* cipher);  // then saves the file
DICT_ENTRY* DictionaryCfgSetArmRequest(int id, int key, const std::uint8_t* pin, int mode, int channel);
DICT_ENTRY* DictionaryCfgSetArmStatus(int id, int key, int status);
// Getters: 1 and the field, or 0 (out untouched) for an unknown pair.
int DictionaryCfgGetKey(int id, int key, std::uint8_t* cipher);  // 0 too while no key came
int DictionaryCfgGetArmPin(int id, int key, std::uint8_t* pin);  // six bytes; 0 unless confirmed
int DictionaryCfgGetArmMode(int id, int key, int* mode);
int DictionaryCfgGetValue(int id, int key, std::uint32_t* value);
int DictionaryCfgGetArmStatus(int id, int key, int* status);
int DictionaryCfgGetArmChannel(int id, int key, int* channel);
int DictionaryCfgGetCount();
// A copy of the entry a setter gave, taken under the dictionary's lock, without its PIN; 0 (out
// untouched) when the pointer is not one of the dictionary's entries in use.
int DictionaryCfgCopyEntry(const DICT_ENTRY* entry, DICT_ENTRY* out);

// ---- the information tables of the security panel ----

constexpr std::size_t VORN_INFO_TEXT = 51;
constexpr int VORN_WINDOW_GROUPS = 6;
constexpr int VORN_WINDOW_MEMBERS = 64;

constexpr std::uint8_t VORN_WINDOW_CLOSED = 0;
constexpr std::uint8_t VORN_WINDOW_TILTED = 50;
constexpr std::uint8_t VORN_WINDOW_OPEN = 255;

void ResetVORNAlarmTables();         // empties the tables of types 1, 2, 3, 4, 6 and 7
void ClearVORNAlarmTable(int type);  // empties one of them
// Stores the entry of a SecurityInfo payload of n bytes (from its command byte). 1 stored; 0
// for a type outside 1..7 or 5, an entry number outside the type's table, or a short payload.
int StoreVORNAlarmEntry(const std::uint8_t* payload, int n);
void SetVORNInfoCount1(int count);  // kept within 0..6
void SetVORNInfoCount2(int count);  // 0..64
void SetVORNInfoCount6(int count);  // 0..32
int GetVORNInfoCount1();
int GetVORNInfoCount2();
int GetVORNInfoCount6();
int GetVORNInfoCount12();
void BuildVORNWindowTables();  // the window groups, from tables 1 and 2; all states closed
void BuildVORNInfoList6();
void BuildVORNInfoList7();

// Window datapoints 24 and 26 of channel 30..93, key = its option value + 2. 1 when a window
// entry changed; 0 for another channel, key 0 or a key no member carries.
int SetVORNWindowState24(int channel, int key, int value);
int SetVORNWindowState26(int channel, int key, int value);
// 1 with the group 0..5 and member 1..64 carrying the key, else 0.
int FindVORNWindowEntry(int key, int* group, int* member);
// Entry 0 (the group) .. 63 of a group. name holds VORN_INFO_TEXT bytes. 1, or 0 out of range.
int GetVORNWindowEntry(int group, int entry, int* key, int* state, char* name);
// A security zone 0..32 in the zone table: 1 with its alert class (the low byte of its number)
// in *type and its name and text (VORN_INFO_TEXT bytes each, empty when none); 0 for any other
// zone, or one without its second entry.
int GetVORNZoneInfo(int zone, int* type, char* name, char* text);
int GetVORNInfoList6Entry(int index, int* number, char* name);  // 0..31
int GetVORNInfoList7Entry(int index, int* number, char* name);  // 0..29

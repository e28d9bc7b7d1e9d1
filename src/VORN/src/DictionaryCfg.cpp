// src/VORN/src/DictionaryCfg.cpp
#include "DictionaryCfg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

#include "osa_dir.h"
#include "record_codec.h"
#include "record_files.h"
#include "vorn_devicemodel.h"
#include "vorn_text.h"

namespace {

constexpr std::uint8_t kFileHead[] = {'H', 'C', 0x05, 0xC0};
// The header is the four head bytes, the entry count in bytes 4 and 5 (low byte first) and the
// header's own size in bytes 6 and 7. The records follow without gaps.
constexpr std::size_t kHeader = 8;

// Clearing fills a whole table with this byte, so a row whose type is 0xFF is free. Text and
// numbers of such a row mean nothing and must not be read.
constexpr std::uint8_t kEmpty = 0xFF;
// Window sensors are numbered from this channel on: channel 30 has index 0 in the windows table,
// channel 33 index 3.
constexpr int kFirstWindowChannel = 30;
constexpr int kWindowChannels = VORN_CHANNELS - kFirstWindowChannel;

// Entries are written to the file as they lie in memory. A field that moves would make existing
// files read wrongly, so the layout is pinned here at compile time.
static_assert(offsetof(DICT_ENTRY, key) == 4 && offsetof(DICT_ENTRY, value) == 8 &&
              offsetof(DICT_ENTRY, stateFlag) == 12 && offsetof(DICT_ENTRY, repeat) == 16 &&
              offsetof(DICT_ENTRY, state) == 20 && offsetof(DICT_ENTRY, cipher) == 24 &&
              offsetof(DICT_ENTRY, keyPresent) == 40 && offsetof(DICT_ENTRY, pin) == 44 &&
              offsetof(DICT_ENTRY, armStatus) == 52 && offsetof(DICT_ENTRY, armMode) == 56 &&
              offsetof(DICT_ENTRY, channel) == 60);
static_assert(std::endian::native == std::endian::little, "the file's records are the entries' bytes");

// One row for all information tables, with a meaning that depends on the table. In t1 item is a
// group's number and digit its rank; in t2 the low byte of digit names the group the row belongs
// to; in t3 item is the zone and digit its type.
struct InfoEntry {
    std::uint8_t type;
    std::uint8_t item;
    std::uint16_t digit;
    char text[VORN_INFO_TEXT];
    std::uint8_t spare;
};

// Serves for groups (kind 1), their members (kind 2) and the lists of types 6 and 7. A key of 0
// marks an entry not in use.
struct WindowEntry {
    char name[VORN_INFO_TEXT];
    std::uint8_t kind;
    std::uint16_t key;
    std::uint8_t state;
    std::uint8_t spare;
};

// The last report of one sensor. dp26 turns 1 with the first datapoint 26 and stays so until the
// window tables are built again; from then on datapoint 24 no longer moves the window.
struct WindowChannel {
    std::uint16_t key;
    std::uint8_t value;
    std::uint8_t dp26;
};

template <std::size_t N>
using InfoTable = std::array<InfoEntry, N>;

struct Store {
    std::mutex lock;  // every table and the dictionary, and the file's writes
    std::array<DICT_ENTRY, DICT_MAX_ENTRIES> dict{};
    int count = 0;
    // Permits writing the file, nothing else: while it is false the dictionary still works, but in
    // memory only.
    bool ready = false;
    std::string path;  // the unit's

    InfoTable<6> t1;
    InfoTable<64> t2;
    InfoTable<32> t3;
    InfoTable<32> t4;
    InfoTable<32> t6;
    InfoTable<30> t7;
    std::uint8_t count1 = 0, count2 = 0, count6 = 0;
    // Entry 0 of each row is the group itself with the state summed up from its members; the
    // members start at index 1.
    std::array<std::array<WindowEntry, VORN_WINDOW_MEMBERS + 1>, VORN_WINDOW_GROUPS> groups{};
    std::array<WindowChannel, kWindowChannels> windows{};
    std::array<WindowEntry, 32> list6{};
    std::array<WindowEntry, 30> list7{};

    // The information tables have to start as 0xFF: with zeros every row would look used, with
    // type 0.
    Store() {
        std::memset(t1.data(), kEmpty, sizeof t1);
        std::memset(t2.data(), kEmpty, sizeof t2);
        std::memset(t3.data(), kEmpty, sizeof t3);
        std::memset(t4.data(), kEmpty, sizeof t4);
        std::memset(t6.data(), kEmpty, sizeof t6);
        std::memset(t7.data(), kEmpty, sizeof t7);
    }
};

Store& store() {
    static Store s;
    return s;
}

// ---- dictionary ----

void ForgetRequest(DICT_ENTRY& e) {
    e.armStatus = 0;
    std::memset(e.pin, 0, sizeof e.pin);
}

// The caller holds the store's lock. The id is compared as the 16 bits that are stored, so 65537
// finds the entry of id 1.
DICT_ENTRY* Find(int id, int key) {
    auto& s = store();
    const auto end = s.dict.begin() + s.count;
    const auto it = std::find_if(s.dict.begin(), end, [&](const DICT_ENTRY& e) {
        return e.id == static_cast<std::int16_t>(id) && e.key == static_cast<std::int32_t>(key);
    });
    return it == end ? nullptr : &*it;
}

// Null only when the table is full. Entries never move, since the array is fixed and nothing is
// removed singly, so a pointer handed out keeps naming the same id and key until the dictionary is
// emptied or loaded again.
DICT_ENTRY* FindOrAdd(int id, int key) {
    auto& s = store();
    if (DICT_ENTRY* e = Find(id, key)) return e;
    if (s.count >= DICT_MAX_ENTRIES) return nullptr;
    DICT_ENTRY& e = s.dict[static_cast<std::size_t>(s.count++)];
    // The place may still hold bytes of an earlier use, so it is cleared before it gets its id and
    // key.
    e = DICT_ENTRY{};
    e.id = static_cast<std::int16_t>(id);
    e.key = static_cast<std::int32_t>(key);
    return &e;
}

std::string FileBytes() {
    auto& s = store();
    // An empty dictionary is written with all its places but a count of 0, so reading it back
    // gives no entries.
    const int n = s.count == 0 ? DICT_MAX_ENTRIES : s.count;
    std::string bytes(kHeader + sizeof(DICT_ENTRY) * static_cast<std::size_t>(n), '\0');
    std::copy(std::begin(kFileHead), std::end(kFileHead), bytes.begin());
    bytes[4] = static_cast<char>(s.count & 0xFF);
    bytes[6] = static_cast<char>(kHeader);
    for (int i = 0; i < n; ++i) {
        // Works on a copy: blanking the PIN in the table itself would end a request that is still
        // waiting for it.
        DICT_ENTRY e = s.dict[static_cast<std::size_t>(i)];
        std::memset(e.pin, 0, sizeof e.pin);  // the PIN never reaches the disk
        std::memcpy(bytes.data() + kHeader + sizeof e * static_cast<std::size_t>(i), &e, sizeof e);
    }
    return bytes;
}

// The caller holds the lock, which also keeps two writes of the file apart. False when writing is
// not permitted or failed.
bool Save() {
    auto& s = store();
    return s.ready && RecordFileWrite(s.path, FileBytes());
}

// Common path of the getters. 0 stands alike for an unknown entry, a null target and a reader that
// refuses; in each of these cases the target is left as it was.
template <typename T, typename Read>
int Get(int id, int key, T* out, Read&& read) {
    std::lock_guard lock(store().lock);
    const DICT_ENTRY* e = Find(id, key);
    if (e == nullptr || out == nullptr) return 0;
    return read(*e, *out) ? 1 : 0;
}

template <typename T, typename F>
int GetField(int id, int key, T* out, F DICT_ENTRY::*field) {
    return Get(id, key, out, [field](const DICT_ENTRY& e, T& o) {
        o = static_cast<T>(e.*field);
        return true;
    });
}

// ---- information tables ----

bool Empty(const InfoEntry& e) {
    return e.type == kEmpty;
}

// The table of a type and its size; null for type 5 and unknown types.
InfoEntry* Table(int type, std::size_t& size) {
    auto& s = store();
    const auto pick = [&size](auto& t) {
        size = t.size();
        return t.data();
    };
    switch (type) {
        case 1:
            return pick(s.t1);
        case 2:
            return pick(s.t2);
        case 3:
            return pick(s.t3);
        case 4:
            return pick(s.t4);
        case 6:
            return pick(s.t6);
        case 7:
            return pick(s.t7);
        default:
            size = 0;
            return nullptr;
    }
}

// Copies the full VORN_INFO_TEXT bytes whatever the text's length, so both sides need that much
// room. The last byte is forced to zero, which ends even an unterminated source.
void CopyText(char* dst, const char* src) {
    std::memcpy(dst, src, VORN_INFO_TEXT);
    dst[VORN_INFO_TEXT - 1] = '\0';
}

// Stops at the first free row, so rows stored behind a gap do not appear. The number shown is the
// item plus one: item 0 becomes 1.
template <std::size_t N, std::size_t M>
void BuildList(const InfoTable<N>& from, std::array<WindowEntry, M>& list, std::uint8_t kind) {
    list = {};
    for (std::size_t i = 0; i < N && i < M && !Empty(from[i]); ++i) {
        CopyText(list[i].name, from[i].text);
        list[i].kind = kind;
        list[i].key = static_cast<std::uint16_t>(from[i].item + 1);
        list[i].spare = 1;
    }
}

// An index inside the list but behind its last row still gives 1, with number 0 and an empty name;
// the caller sees the end by these.
template <std::size_t M>
int ListEntry(const std::array<WindowEntry, M>& list, int index, int* number, char* name) {
    if (index < 0 || index >= static_cast<int>(M)) return 0;
    const WindowEntry& e = list[static_cast<std::size_t>(index)];
    if (number != nullptr) *number = e.key;
    if (name != nullptr) CopyText(name, e.name);
    return 1;
}

// The search starts at member 1, so a group's own key finds nothing. Key 0 is refused first
// because every unused entry would match it.
bool FindMember(int key, int& group, int& member) {
    if (key == 0) return false;
    const auto& groups = store().groups;
    for (int g = 0; g < VORN_WINDOW_GROUPS; ++g)
        for (int m = 1; m <= VORN_WINDOW_MEMBERS; ++m)
            if (groups[g][m].key == key) {
                group = g;
                member = m;
                return true;
            }
    return false;
}

// Other sensors on the same key: an open one keeps the window open, a tilted one tilted. A
// sensor that never sent datapoint 26 counts when its value is non-zero (onlyOne: exactly 1).
void ScanOthers(int self, int key, WindowEntry& member, WindowEntry& group, bool onlyOne) {
    const auto& windows = store().windows;
    for (int i = 0; i < kWindowChannels; ++i) {
        const WindowChannel& w = windows[static_cast<std::size_t>(i)];
        // The reporting sensor is left out: its value has been handled by the caller, and only the
        // others can still hold the window open.
        if (i == self || w.key != key) continue;
        const bool counts = onlyOne ? w.value == 1 : w.value != 0;
        if (w.dp26 != 0 && w.value == VORN_WINDOW_OPEN) {
            member.state = group.state = VORN_WINDOW_OPEN;
            return;
        }
        // No return here: a sensor further on may be open, which outranks tilted.
        if (w.dp26 != 0 && w.value != 0) {
            member.state = group.state = VORN_WINDOW_TILTED;
        } else if (w.dp26 == 0 && counts) {
            member.state = group.state = VORN_WINDOW_OPEN;
            return;
        }
    }
}

// Open beats tilted beats closed. With members closed, tilted, open the state goes from closed to
// tilted to open and the loop ends; with closed and tilted alone it stays tilted.
void RecomputeGroup(std::array<WindowEntry, VORN_WINDOW_MEMBERS + 1>& g) {
    g[0].state = VORN_WINDOW_CLOSED;
    for (int m = 1; m <= VORN_WINDOW_MEMBERS; ++m) {
        if (g[m].key == 0 || g[m].state == 0) continue;
        if (g[m].state == VORN_WINDOW_OPEN) {
            g[0].state = VORN_WINDOW_OPEN;
            return;
        }
        g[0].state = VORN_WINDOW_TILTED;
    }
}

}  // namespace

ARM_DICTIONARY_FILE ParseArmDictionary(std::span<const std::uint8_t> bytes) {
    ARM_DICTIONARY_FILE file;
    // A file of another kind or header size is refused as a whole; entries are not picked out of
    // it.
    if (bytes.size() < kHeader || !std::equal(std::begin(kFileHead), std::end(kFileHead), bytes.begin()) ||
        bytes[6] != kHeader || bytes[7] != 0)
        return file;
    // The low byte comes first: 0x0C, 0x00 is 12 entries. The limit is checked before the count is
    // used for a size, so a damaged count cannot ask for more than the table holds.
    const std::size_t count = static_cast<std::size_t>(bytes[4] | bytes[5] << 8);
    if (count > DICT_MAX_ENTRIES) return file;
    const RecordSpan span =
        CountedRecordsBehindHeader(bytes.size(), kHeader, sizeof(DICT_ENTRY), count, DICT_MAX_ENTRIES);
    // Fewer whole records than the header promises makes the file invalid. A file can also be
    // valid without being intact: its entries are used, and DictionaryCfgInit writes them anew.
    if (span.records < count) return file;
    file.valid = true;
    file.intact = span.intact;
    file.entries.assign(count, DICT_ENTRY{});
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&file.entries[i], bytes.data() + kHeader + i * sizeof(DICT_ENTRY), sizeof(DICT_ENTRY));
        // An arm request belongs to the running session; one found in a file is dropped so that it
        // cannot take effect after a restart.
        ForgetRequest(file.entries[i]);
    }
    return file;
}

namespace {

// Clear all data erased the dictionary's file: it starts empty, as on an erased flash, and its
// next change writes the file anew.
void Forget() {
    auto& s = store();
    std::lock_guard lock(s.lock);
    RecordFileRemove(s.path);
    s.count = 0;
    s.dict = {};
    // Writing is permitted again even if the old file could not be used before, because that file
    // has been removed.
    s.ready = true;
}

}  // namespace

// 1 when the dictionary can be used as loaded or begun anew, 0 when there is no directory, the
// file is unusable or the new one cannot be written. The dictionary works in memory after a 0 as
// well.
int DictionaryCfgInit() {
    auto& s = store();
    std::lock_guard lock(s.lock);
    s.ready = false;
    s.count = 0;
    s.dict = {};  // an empty dictionary is written as its whole table
    const std::string dir = OSA_GetUserDir();
    if (dir.empty()) return 0;
    s.path = dir + DICT_FILE_NAME;
    RecordStoreRegister(&s, Forget);
    const RecordFileContent file = RecordFileLoad(s.path, DICT_FILE_MOST);
    // ready is still false here, so later changes do not write over a file that could not be read.
    if (file.state == RecordFileState::Unusable) return 0;
    const ARM_DICTIONARY_FILE dictionary =
        file.state == RecordFileState::Read ? ParseArmDictionary(file.bytes) : ARM_DICTIONARY_FILE{};
    std::copy(dictionary.entries.begin(), dictionary.entries.end(), s.dict.begin());
    s.count = static_cast<int>(dictionary.entries.size());
    s.ready = true;
    // An intact file is left untouched; the steps below run only when it has to be written anew.
    if (dictionary.intact) return 1;
    // Without any bytes there was nothing to be damaged, so a first start prints no message.
    if (!file.bytes.empty())
        std::printf("DictionaryCfgInit: %s is damaged; %s\n", s.path.c_str(),
                    dictionary.valid ? "its entries are written anew" : "started afresh");
    // A file that could not be kept aside stays as it is: the dictionary lives in memory.
    if (!RecordFileSetAside(s.path, file.bytes.size(), DICT_FILE_MOST)) return 1;
    if (Save()) return 1;
    // The first write failed, so later changes are not written either and stay in memory.
    s.ready = false;
    return 0;
}

// The entries stay readable, but nothing is written any more and no PIN remains in memory.
void DictionaryCfgDeInit() {
    auto& s = store();
    std::lock_guard lock(s.lock);
    RecordStoreUnregister(&s);
    s.ready = false;
    for (int i = 0; i < s.count; ++i) ForgetRequest(s.dict[static_cast<std::size_t>(i)]);
}

// Creates the entry when needed and changes memory only; the value reaches the file with the next
// write that a new key causes. The pointer leads into the shared table and the lock is gone on
// return, so the contents are better taken with DictionaryCfgCopyEntry.
DICT_ENTRY* DictionaryCfgSetValue(int id, int key, std::uint32_t value) {
    std::lock_guard lock(store().lock);
    DICT_ENTRY* e = FindOrAdd(id, key);
    if (e != nullptr) e->value = value;
    return e;
}

DICT_ENTRY* DictionaryCfgSetState(int id, int key, std::uint32_t state, int flag) {
    std::lock_guard lock(store().lock);
    DICT_ENTRY* e = FindOrAdd(id, key);
    if (e == nullptr) return nullptr;
    e->state = state;
    const auto f = static_cast<std::uint8_t>(flag);
    // A changed flag starts a new phase: the repeat mark falls and a pending arm request is
    // dropped, as it was made for the state before.
    if (f != e->stateFlag) {
        e->repeat = 0;
        e->stateFlag = f;
        ForgetRequest(*e);
    } else if (f == 0) {
        e->repeat = 1;
        // Flag 0 reported again moves a request from status 1 to 2, and only at 2 does
        // DictionaryCfgGetArmPin give the PIN out. Example: flag 1 then 0 clears the request;
        // status set to 1 and flag 0 once more gives 2.
        if (e->armStatus == 1) e->armStatus = 2;
    }
    return e;
}

DICT_ENTRY* DictionaryCfgSetKey(int id, int key, const std::uint8_t* cipher) {
    if (cipher == nullptr) return nullptr;
    std::lock_guard lock(store().lock);
    DICT_ENTRY* e = FindOrAdd(id, key);
    if (e == nullptr) return nullptr;
    std::memcpy(e->cipher, cipher, sizeof e->cipher);
    e->keyPresent = 1;
    // Of the setters this is the one that writes the file, with all entries in it. The entry is
    // returned even when the write fails; the key then holds in memory.
    Save();
    return e;
}

// Only an entry that exists already can take a request. The status is not touched: the request
// becomes pending when DictionaryCfgSetArmStatus sets 1. pin must hold as many bytes as the
// entry's field.
DICT_ENTRY* DictionaryCfgSetArmRequest(int id, int key, const std::uint8_t* pin, int mode, int channel) {
    if (pin == nullptr) return nullptr;
    std::lock_guard lock(store().lock);
    DICT_ENTRY* e = Find(id, key);
    if (e == nullptr) return nullptr;
    std::memcpy(e->pin, pin, sizeof e->pin);
    e->armMode = static_cast<std::uint32_t>(mode);
    e->channel = static_cast<std::uint32_t>(channel);
    return e;
}

DICT_ENTRY* DictionaryCfgSetArmStatus(int id, int key, int status) {
    std::lock_guard lock(store().lock);
    DICT_ENTRY* e = Find(id, key);
    if (e == nullptr) return nullptr;
    // Status 0 ends the request, so the PIN goes with it instead of lingering in the table.
    if (status == 0)
        ForgetRequest(*e);
    else
        e->armStatus = static_cast<std::uint32_t>(status);
    return e;
}

// cipher points to a buffer as large as the entry's cipher field; the reference the reader gets is
// just its first byte. 0 also when the entry exists but has no key yet.
int DictionaryCfgGetKey(int id, int key, std::uint8_t* cipher) {
    return Get(id, key, cipher, [](const DICT_ENTRY& e, std::uint8_t& out) {
        if (e.keyPresent == 0) return false;
        std::memcpy(&out, e.cipher, sizeof e.cipher);
        return true;
    });
}

int DictionaryCfgGetArmStatus(int id, int key, int* status) {
    return GetField(id, key, status, &DICT_ENTRY::armStatus);
}

int DictionaryCfgGetArmPin(int id, int key, std::uint8_t* pin) {
    return Get(id, key, pin, [](const DICT_ENTRY& e, std::uint8_t& out) {
        // The PIN is held back until the state has been reported a second time
        // (DictionaryCfgSetState); before that the caller gets 0.
        if (e.armStatus != 2) return false;
        std::memcpy(&out, e.pin, sizeof e.pin);
        return true;
    });
}

int DictionaryCfgGetArmMode(int id, int key, int* mode) {
    return GetField(id, key, mode, &DICT_ENTRY::armMode);
}

int DictionaryCfgGetArmChannel(int id, int key, int* channel) {
    return GetField(id, key, channel, &DICT_ENTRY::channel);
}

int DictionaryCfgGetValue(int id, int key, std::uint32_t* value) {
    return GetField(id, key, value, &DICT_ENTRY::value);
}

int DictionaryCfgCopyEntry(const DICT_ENTRY* entry, DICT_ENTRY* out) {
    Store& s = store();
    std::lock_guard lock(s.lock);
    // The pointer is compared with the addresses of the entries in use before anything is read
    // through it, so one that names no current entry gives 0.
    const auto in = std::find_if(s.dict.begin(), s.dict.begin() + s.count,
                                 [entry](const DICT_ENTRY& e) { return &e == entry; });
    if (in == s.dict.begin() + s.count || out == nullptr) return 0;
    *out = *in;
    // The copy leaves the store, so the PIN is taken out; DictionaryCfgGetArmPin is the way to it.
    std::memset(out->pin, 0, sizeof out->pin);
    return 1;
}

int DictionaryCfgGetCount() {
    std::lock_guard lock(store().lock);
    return store().count;
}

void ResetVORNAlarmTables() {
    // Each table is cleared under its own hold of the lock, so a reader in between may see some
    // empty and others not. The counts and the window tables built earlier stay.
    for (const int t : {1, 2, 3, 4, 6, 7}) ClearVORNAlarmTable(t);
}

void ClearVORNAlarmTable(int type) {
    std::lock_guard lock(store().lock);
    std::size_t size = 0;
    if (InfoEntry* t = Table(type, size)) std::memset(t, kEmpty, sizeof(InfoEntry) * size);
}

// The record has its row in p[6], counted from 1, the type in p[7] and the item in p[8]. Types 1
// to 3 carry a digit in p[10] and text from p[11]; the others have their text from p[9]. The
// length checks ensure that the text length below is not negative.
int StoreVORNAlarmEntry(const std::uint8_t* p, int n) {
    if (p == nullptr || n < 9) return 0;
    const int type = p[7];
    const bool digit = type >= 1 && type <= 3;
    const int textAt = digit ? 11 : 9;
    if (digit && n < 11) return 0;
    std::lock_guard lock(store().lock);
    std::size_t size = 0;
    InfoEntry* table = Table(type, size);
    // Row 0 becomes -1 and is refused below, as is a row beyond the table of its type.
    const int index = p[6] - 1;
    if (table == nullptr || index < 0 || index >= static_cast<int>(size)) return 0;
    InfoEntry& e = table[index];
    e.type = static_cast<std::uint8_t>(type);
    e.item = p[8];
    // One hexadecimal character becomes its number: '5' (0x35) gives 5, 'A' (0x41) gives 0x41 -
    // 0x37 = 10.
    if (digit) e.digit = static_cast<std::uint16_t>(p[10] <= 0x40 ? p[10] - 0x30 : p[10] - 0x37);
    CopyVORNText(e.text, sizeof e.text, p + textAt, static_cast<std::size_t>(n - textAt));
    return 1;
}

// The count is kept apart from the rows really stored. One beyond the table's size is ignored and
// the previous count stays; the other two setters do the same with their limits.
void SetVORNInfoCount1(int count) {
    std::lock_guard lock(store().lock);
    if (count >= 0 && count <= 6) store().count1 = static_cast<std::uint8_t>(count);
}

void SetVORNInfoCount2(int count) {
    std::lock_guard lock(store().lock);
    if (count >= 0 && count <= 64) store().count2 = static_cast<std::uint8_t>(count);
}

void SetVORNInfoCount6(int count) {
    std::lock_guard lock(store().lock);
    if (count >= 0 && count <= 32) store().count6 = static_cast<std::uint8_t>(count);
}

int GetVORNInfoCount1() {
    std::lock_guard lock(store().lock);
    return store().count1;
}

int GetVORNInfoCount2() {
    std::lock_guard lock(store().lock);
    return store().count2;
}

int GetVORNInfoCount6() {
    std::lock_guard lock(store().lock);
    return store().count6;
}

int GetVORNInfoCount12() {
    std::lock_guard lock(store().lock);
    // Both counts are read under one hold of the lock, which two separate getter calls would not
    // give.
    return store().count1 + store().count2;
}

void BuildVORNWindowTables() {
    auto& s = store();
    std::lock_guard lock(s.lock);
    // Building forgets all sensor reports and states along with the names, so every window reads
    // closed until its sensor reports again.
    s.windows = {};
    s.groups = {};
    int g = 0;
    // Groups take their places by digit, highest first, and within one digit in the order of the
    // table. A group with a digit above 5 gets no place.
    for (int order = 5; order >= 0; --order) {
        for (const InfoEntry& e : s.t1) {
            if (Empty(e)) break;
            if (e.digit != order || g >= VORN_WINDOW_GROUPS) continue;
            auto& group = s.groups[static_cast<std::size_t>(g++)];
            CopyText(group[0].name, e.text);
            group[0].kind = 1;
            // The item is the high byte of the key: item 3 gives 3 * 256 + 1 = 769.
            group[0].key = static_cast<std::uint16_t>(e.item * 256 + 1);
            for (std::size_t k = 0; k < s.t2.size(); ++k) {
                const InfoEntry& m = s.t2[k];
                if (Empty(m)) break;
                if ((m.digit & 0xFF) != e.item) continue;
                // The member keeps the position of its row in t2, so a group has gaps where rows
                // belong to other groups; loops over members therefore skip key 0 instead of
                // stopping there.
                WindowEntry& w = group[k + 1];
                CopyText(w.name, m.text);
                w.kind = 2;
                // The 2 added keeps members above the group's own key: group item 3 with member
                // item 0 gives 770, with member item 5 it gives 773.
                w.key = static_cast<std::uint16_t>(((e.item * 256) | m.item) + 2);
            }
        }
    }
}

// The list is a snapshot: rows stored or cleared afterwards show only after it is built again. The
// same holds for list 7.
void BuildVORNInfoList6() {
    std::lock_guard lock(store().lock);
    BuildList(store().t6, store().list6, 6);
}

void BuildVORNInfoList7() {
    std::lock_guard lock(store().lock);
    BuildList(store().t7, store().list7, 7);
}

namespace {

// A window sensor's report: its channel's record (key and value stored), its group and its
// member entry.
struct WindowReport {
    int self;
    WindowChannel& window;
    std::array<WindowEntry, VORN_WINDOW_MEMBERS + 1>& group;
    WindowEntry& member;
};

// Stores the report on the sensor's channel record; nothing when the channel or the key names
// no sensor. The caller holds the store's lock.
std::optional<WindowReport> RecordWindowReport(int channel, int key, int value) {
    if (channel < kFirstWindowChannel || channel >= VORN_CHANNELS || key == 0) return std::nullopt;
    int g = 0, m = 0;
    // Looked up before anything is stored, so a report with an unknown key leaves the channel's
    // last record as it was.
    if (!FindMember(key, g, m)) return std::nullopt;
    auto& s = store();
    const int self = channel - kFirstWindowChannel;
    WindowChannel& w = s.windows[static_cast<std::size_t>(self)];
    // The key is stored with every report: a sensor assigned to another window counts for the new
    // one from then on, and no longer for the old.
    w.key = static_cast<std::uint16_t>(key);
    w.value = static_cast<std::uint8_t>(value);
    auto& group = s.groups[static_cast<std::size_t>(g)];
    return WindowReport{self, w, group, group[static_cast<std::size_t>(m)]};
}

}  // namespace

int SetVORNWindowState24(int channel, int key, int value) {
    std::lock_guard lock(store().lock);
    const auto report = RecordWindowReport(channel, key, value);
    if (!report) return 0;
    const auto& [self, w, group, member] = *report;
    if (w.dp26 != 0) return 0;  // the finer datapoint 26 decides for this sensor
    member.state = w.value;
    // Any value but 0 is open here, since datapoint 24 knows no tilted state; one open sensor
    // settles member and group without looking further.
    if (w.value != 0) {
        member.state = group[0].state = VORN_WINDOW_OPEN;
        return 1;
    }
    // This sensor is closed, but another one on the same window may not be. The scan puts the
    // member's state right first, because the group is then worked out from the members.
    ScanOthers(self, key, member, group[0], false);
    RecomputeGroup(group);
    return 1;
}

int SetVORNWindowState26(int channel, int key, int value) {
    std::lock_guard lock(store().lock);
    const auto report = RecordWindowReport(channel, key, value);
    if (!report) return 0;
    const auto& [self, w, group, member] = *report;
    // Set before the value is judged, so a closed report also makes this datapoint the deciding
    // one for the sensor.
    w.dp26 = 1;
    member.state = w.value;
    if (w.value == VORN_WINDOW_OPEN) {
        group[0].state = VORN_WINDOW_OPEN;
        return 1;
    }
    if (w.value != 0) {
        ScanOthers(self, key, member, group[0], false);
        // Tilted is the least the group can be now; the loop raises it to open when any member is
        // open, including this one if the scan found another open sensor.
        group[0].state = VORN_WINDOW_TILTED;
        for (int i = 1; i <= VORN_WINDOW_MEMBERS; ++i)
            if (group[i].key != 0 && group[i].state == VORN_WINDOW_OPEN) {
                group[0].state = VORN_WINDOW_OPEN;
                break;
            }
        return 1;
    }
    // With this datapoint reporting closed, a sensor known only by datapoint 24 holds the window
    // open just with the value 1; other non-zero values do not count.
    ScanOthers(self, key, member, group[0], true);
    RecomputeGroup(group);
    return 1;
}

int FindVORNWindowEntry(int key, int* group, int* member) {
    std::lock_guard lock(store().lock);
    int g = 0, m = 0;
    if (!FindMember(key, g, m)) return 0;
    if (group != nullptr) *group = g;
    if (member != nullptr) *member = m;
    return 1;
}

// Entry 0 gives the group's own name and state. An entry not in use still returns 1, with key 0,
// so callers have to look at the key.
int GetVORNWindowEntry(int group, int entry, int* key, int* state, char* name) {
    if (group < 0 || group >= VORN_WINDOW_GROUPS || entry < 0 || entry >= VORN_WINDOW_MEMBERS) return 0;
    std::lock_guard lock(store().lock);
    const WindowEntry& e = store().groups[static_cast<std::size_t>(group)][static_cast<std::size_t>(entry)];
    if (key != nullptr) *key = e.key;
    if (state != nullptr) *state = e.state;
    if (name != nullptr) CopyText(name, e.name);
    return 1;
}

int GetVORNZoneInfo(int zone, int* type, char* name, char* text) {
    if (zone < 0 || zone > 32) return 0;
    auto& s = store();
    std::lock_guard lock(s.lock);
    for (std::size_t i = 0; i < s.t3.size(); ++i) {
        const InfoEntry& z = s.t3[i];
        // Free rows are passed over rather than ending the search, so zones behind a gap are found
        // as well.
        if (Empty(z) || z.item != zone) continue;
        // Tables 3 and 4 belong together row by row: the text of the zone in row i is in row i of
        // t4. Until that row has arrived the zone counts as unknown and no target is written.
        if (Empty(s.t4[i])) return 0;
        if (type != nullptr) *type = z.digit & 0xFF;
        if (name != nullptr) CopyText(name, z.text);
        if (text != nullptr) CopyText(text, s.t4[i].text);
        return 1;
    }
    return 0;
}

int GetVORNInfoList6Entry(int index, int* number, char* name) {
    std::lock_guard lock(store().lock);
    return ListEntry(store().list6, index, number, name);
}

int GetVORNInfoList7Entry(int index, int* number, char* name) {
    std::lock_guard lock(store().lock);
    return ListEntry(store().list7, index, number, name);
}

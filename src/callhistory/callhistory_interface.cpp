// src/callhistory/callhistory_interface.cpp — the call-history store: a table of at most 100
// records in memory, the master copy, mirrored whole to its file after every change.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "callhistory_file.h"
#include "osa.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "record_codec.h"
#include "record_files.h"
#include "statusbar.h"
#include "watchdog.h"

namespace {

// Keeps the call records in one locked table and serves the call side and the history page from
// it. A change runs through ChangeStore, which edits the table under the lock, writes the whole
// file and, with the lock released, refreshes the status bar. The page addresses records by row:
// MakeCallHis4Ui fills the rows with record indexes, and inserting or removing a record shifts
// them so that they follow their records. Calls use the newest record or a tag to reach the record
// of a call in progress. CallHistoryInit must succeed, or Forget run, before records can be added
// or read.
constexpr const char* kFileName = "call_history_list.dat";
constexpr const char* kSnapshotFolder = "photo/snapshot/";
constexpr const char* kVoiceFolder = "audio/voicerecord/";
constexpr std::int16_t kNoRecord = -1;
constexpr int kMakePathSize = 256;
constexpr int kDeletePauseEvery = 20;  // records between two pauses of a delete-all
constexpr unsigned kDeletePauseMs = 200;

// The helpers that take a Store& do not lock; their caller must hold the guard. The mutex is not
// recursive, so code holding it must not call a function that locks it again.
struct Store {
    std::mutex guard;  // the table, the count, the UI list and the file
    bool initialised = false;
    std::array<CALLHISTORY_ITEM, CALLHISTORY_MAX> table{};  // entries from `count` on are zero
    std::array<CALLHISTORY_TAG, CALLHISTORY_MAX> tags{};    // the tag of each record, moved with it
    int count = 0;
    std::array<std::int16_t, CALLHISTORY_MAX> rows{};  // the UI list: record indexes from the top
    std::string path;                                  // the unit's path of the file
    // The two path buffers back the pointers handed to callers, so a returned path lasts only
    // until the next call that fills the same buffer.
    std::array<char, CALLHISTORY_PATH_LEN> newVoicePath{};
    std::array<char, CALLHISTORY_PATH_LEN> queriedVoicePath{};
    // Atomic because the delete-all loop reads it between records, without the guard.
    std::atomic<int> g_bDeleteAll_Stop{0};
    std::atomic<CALLHISTORY_TAG> lastTag{CALLHISTORY_NO_TAG};
};

// The local static is built at the first call, so there is no dependence on the start-up order of
// other globals.
Store& store() {
    static Store s;
    return s;
}

// No separator is added between the parts: the folder constants end in a slash, and the user
// directory must bring its own.
std::string MediaPath(const char* folder, std::string_view name) {
    return std::string(OSA_GetUserDir()) + folder + std::string(name);
}

// A path too long for the buffer is cut so that the last byte stays zero: 256 bytes take at most
// 255 characters. The buffer must not be empty.
void CopyPath(std::span<char> out, const std::string& path) {
    std::memset(out.data(), 0, out.size());
    path.copy(out.data(), out.size() - 1);
}

// A missing file or an empty name deletes nothing.
void DeleteMediaFile(const char* folder, const char* field, std::size_t size) {
    const std::string_view name = FieldText(field, size);
    if (!name.empty()) OSA_FileDel(MediaPath(folder, name).c_str());
}

// Deletes snapshot n's file; the later names move down and the freed slot is zeroed.
void DropSnapshot(CALLHISTORY_ITEM& item, std::uint32_t n) {
    // The file goes first, while its name is still in the slot. Needs n below the snapshot count.
    // With three snapshots and n = 0, names 1 and 2 move to slots 0 and 1, slot 2 is zeroed and
    // the count becomes 2.
    DeleteMediaFile(kSnapshotFolder, item.szSnapshot[n], CALLHISTORY_SNAPSHOT_FIELD);
    for (std::uint32_t i = n; i + 1 < item.u32SnapshotNum; ++i)
        std::memcpy(item.szSnapshot[i], item.szSnapshot[i + 1], CALLHISTORY_SNAPSHOT_FIELD);
    std::memset(item.szSnapshot[item.u32SnapshotNum - 1], 0, CALLHISTORY_SNAPSHOT_FIELD);
    --item.u32SnapshotNum;
}

// The field is cleared first because it is saved whole, and a shorter name would otherwise leave
// the tail of the old one in the file. A long name is cut to keep the terminator.
void CopyName(CALLHISTORY_ITEM& item, const char* name) {
    std::memset(item.szEntryName, 0, sizeof item.szEntryName);
    std::memcpy(item.szEntryName, name, strnlen(name, sizeof item.szEntryName - 1));
}

bool IsIntercom(const CALLHISTORY_ITEM& item) {
    return item.eEntryType == CALLHISTORY_ENTRY_INDOOR || item.eEntryType == CALLHISTORY_ENTRY_INTERCOM;
}

bool IsUnreadMissedIncoming(const CALLHISTORY_ITEM& item) {
    return item.eAction == CALLHISTORY_ACTION_MISSED && item.eDirection == CALLHISTORY_DIR_INCOMING &&
           item.bRead == 0;
}

void ClearRows(Store& s) {
    s.rows.fill(kNoRecord);
}

// The rows that name a record; the list is filled from the top and closes up behind a removed
// row, so these are the first rows.
int RowCount(const Store& s) {
    // Looking at the first `count` rows is enough: a record has at most one row, so there are
    // never more rows than records.
    const auto rows = std::span(s.rows).first(static_cast<std::size_t>(s.count));
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](std::int16_t r) { return r != kNoRecord; }));
}

// Turns a page row into a record index. The index holds only while the guard is held, as an insert
// or a removal shifts it.
std::optional<int> RecordOfRow(const Store& s, int row) {
    if (!s.initialised || row < 0 || row >= CALLHISTORY_MAX || row >= RowCount(s)) return std::nullopt;
    const int index = s.rows[static_cast<std::size_t>(row)];
    if (index == kNoRecord || index >= s.count) return std::nullopt;
    return index;
}

// Removes the record with its files. Its row leaves the UI list and the rows of older records
// follow it down, so that every row keeps naming the record it showed.
void RemoveRecord(Store& s, int index) {
    // This reference names a table position, not a record: after the move below it would show the
    // next older record, so the media files must be deleted before it.
    CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(index)];
    DeleteMediaFile(kVoiceFolder, item.szVoiceRecord, sizeof item.szVoiceRecord);
    for (std::uint32_t n = 0; n < item.u32SnapshotNum; ++n)
        DeleteMediaFile(kSnapshotFolder, item.szSnapshot[n], CALLHISTORY_SNAPSHOT_FIELD);
    const auto table = s.table.begin();
    std::move(table + index + 1, table + s.count, table + index);
    const auto tags = s.tags.begin();
    std::move(tags + index + 1, tags + s.count, tags + index);
    --s.count;
    // Zeroes the vacated tail, which still holds a copy of the last record, to keep entries from
    // `count` on empty.
    std::fill(table + s.count, s.table.end(), CALLHISTORY_ITEM{});
    std::fill(tags + s.count, s.tags.end(), CALLHISTORY_NO_TAG);
    // With rows 0, 2, 5 and record 2 removed, the middle row goes, leaving 0, 5, and the loop
    // below turns 5 into 4. Empty rows hold -1, which is never above the index, so they stay as
    // they are. A record the list does not show has no row to remove, but the later indexes still
    // drop.
    if (const auto row = std::find(s.rows.begin(), s.rows.end(), index); row != s.rows.end()) {
        std::move(row + 1, s.rows.end(), row);
        s.rows.back() = kNoRecord;
    }
    for (std::int16_t& r : s.rows)
        if (r > index) --r;
}

// Puts a zeroed record carrying `tag` at index 0; the oldest of a full table goes first. The
// rows follow their records up by one.
CALLHISTORY_ITEM& InsertNewest(Store& s, CALLHISTORY_TAG tag) {
    // Makes room before the shift, which writes one entry past the current count. The removed
    // record's snapshots and voice file are deleted with it.
    if (s.count == CALLHISTORY_MAX) RemoveRecord(s, CALLHISTORY_MAX - 1);
    const auto table = s.table.begin();
    std::move_backward(table, table + s.count, table + s.count + 1);
    const auto tags = s.tags.begin();
    std::move_backward(tags, tags + s.count, tags + s.count + 1);
    ++s.count;
    // Rows 0, 1 become 1, 2. The new record gets no row of its own until the list is built again.
    for (std::int16_t& r : s.rows)
        if (r != kNoRecord) ++r;
    // Position 0 still holds the former newest record after the shift, so it is cleared before the
    // caller fills it in.
    s.table[0] = CALLHISTORY_ITEM{};
    s.tags[0] = tag;
    return s.table[0];
}

// The record a change is for: the newest, or the one carrying a tag.
struct Target {
    bool newest;
    CALLHISTORY_TAG tag;
};
constexpr Target kNewest{true, CALLHISTORY_NO_TAG};
Target Tagged(CALLHISTORY_TAG tag) {
    return {false, tag};
}

// Gives null when there is no such record, for instance when a tagged one has meanwhile been
// pushed out of a full table. The pointer is good only under the guard and until the next insert
// or removal.
CALLHISTORY_ITEM* RecordOf(Store& s, Target target) {
    if (target.newest) return s.count > 0 ? &s.table[0] : nullptr;
    // Records added without a tag carry this value too, so searching for it could hit an unrelated
    // call.
    if (target.tag == CALLHISTORY_NO_TAG) return nullptr;
    const auto tags = std::span(s.tags).first(static_cast<std::size_t>(s.count));
    const auto found = std::find(tags.begin(), tags.end(), target.tag);
    return found == tags.end() ? nullptr : &s.table[static_cast<std::size_t>(found - tags.begin())];
}

int WriteFile(const Store& s) {
    const auto records = std::span(s.table).first(static_cast<std::size_t>(s.count));
    return RecordFileWrite(s.path, CallHistoryFormatFile(records)) ? 1 : 0;
}

// Loads the file into the empty table; a new file is made.
bool LoadFile(Store& s) {
    // An unusable file fails the load and is not written over; a new one must be writable, or the
    // load fails as well.
    const RecordFileContent file = RecordFileLoad(s.path, CALLHISTORY_FILE_MAX);
    if (file.state == RecordFileState::Unusable) return false;
    if (file.state == RecordFileState::New) return WriteFile(s) == 1;
    const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile(file.bytes);
    const bool intact = content.headerValid && content.countedWhole && content.dropped == 0;
    // Fits the table because the parser takes at most CALLHISTORY_MAX records.
    std::copy(content.items.begin(), content.items.end(), s.table.begin());
    s.count = static_cast<int>(content.items.size());
    if (intact) return true;
    // An empty file gets its header; a damaged one is kept aside and rewritten with what it held
    // intact (nothing, behind a bad mark).
    if (RecordFileSetAside(s.path, file.bytes.size(), CALLHISTORY_FILE_MAX)) WriteFile(s);
    return true;
}

// A failure is only reported: the store works without the folder, though media cannot be kept
// there.
void MakeFolder(const std::string& path) {
    if (!OSA_DirIsExist(path.c_str()) && !CreateDirEx(path.c_str()))
        std::printf("callhistory: folder %s cannot be made\n", path.c_str());
}

void Empty(Store& s) {
    s.table = {};
    s.tags = {};
    s.count = 0;
    ClearRows(s);
}

// Clear all data erased the records and their pictures and voices: the store starts empty, as
// on an erased flash, and stays in use; its next change writes a new file.
void Forget() {
    // Takes the guard itself, so it must not be called with the guard held.
    Store& s = store();
    {
        const std::lock_guard lock(s.guard);
        RecordFileRemove(s.path);
        Empty(s);
        // Set even if the store was not in use, so a store whose file could not be loaded works
        // again after the data is cleared.
        s.initialised = true;
    }
    CallHistoryNotifySTBUi();
}

// Runs `change` on the initialised store under its lock and saves the file; then tells the
// status bar. Nothing when the store is not initialised or `change` refuses; else the save's
// result. The change stays in memory when the save fails and reaches the file with the next.
template <typename Change>
std::optional<int> ChangeStore(Change&& change) {
    // `change` runs with the guard held and must not call the public functions that lock. It
    // should refuse before it alters anything, since a refusal skips the save but undoes nothing.
    Store& s = store();
    std::optional<int> saved;
    {
        const std::lock_guard lock(s.guard);
        if (!s.initialised || !change(s)) return std::nullopt;
        saved = WriteFile(s);
    }
    // Stands outside the locked block because it counts the missed calls under the same guard and
    // would deadlock inside it.
    CallHistoryNotifySTBUi();
    return saved;
}

// Counts the records for which `pred` holds; `uninitialised` before init.
template <typename Pred>
int CountRecords(Pred&& pred, int uninitialised) {
    // Looks at the whole table, whatever the UI list shows. The caller picks the value for an
    // uninitialised store, so -1 can be told from a true count of 0.
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised) return uninitialised;
    const auto records = std::span(s.table).first(static_cast<std::size_t>(s.count));
    return static_cast<int>(std::count_if(records.begin(), records.end(), pred));
}

}  // namespace

// Returns 1 only for the call that brings the store up; a repeated call returns 0 and leaves the
// loaded records alone.
int CallHistoryInit() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (s.initialised) return 0;
    const std::string userDir = OSA_GetUserDir();
    if (userDir.empty() || (!OSA_DirIsExist(userDir.c_str()) && !CreateDirEx(userDir.c_str()))) {
        std::printf("callhistory: no user-data folder\n");
        return 0;
    }
    s.path = userDir + kFileName;
    // The rows start out as zeros, which would all name record 0; this sets them to kNoRecord.
    Empty(s);
    // Registered before the load, so that Forget can still reach the store when the load fails.
    RecordStoreRegister(&s, Forget);
    if (!LoadFile(s)) {
        Empty(s);
        return 0;
    }
    MakeFolder(userDir + kSnapshotFolder);
    MakeFolder(userDir + kVoiceFolder);
    s.initialised = true;
    return 1;
}

// Clears memory only; the file and the media stay for the next init. Later changes are refused
// because the store is no longer initialised.
void CallHistoryDeInit() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    RecordStoreUnregister(&s);
    s.initialised = false;
    Empty(s);
}

int CallHistory_AddRecord(std::uint32_t action, std::uint32_t direction, std::uint32_t entryType,
                          const char* name) {
    return CallHistory_AddTaggedRecord(CALLHISTORY_NO_TAG, action, direction, entryType, name);
}

// The values are checked against the same limits the parser applies, so a record saved here is not
// dropped at the next load. A result of 0 can also mean that the record is in memory but could not
// be saved.
int CallHistory_AddTaggedRecord(CALLHISTORY_TAG tag, std::uint32_t action, std::uint32_t direction,
                                std::uint32_t entryType, const char* name) {
    if (action >= CALLHISTORY_ACTION_COUNT || direction >= CALLHISTORY_DIR_COUNT ||
        entryType >= CALLHISTORY_ENTRY_COUNT)
        return 0;
    const auto saved = ChangeStore([&](Store& s) {
        // The record comes back zeroed, so it starts unread, without snapshots or voice, and with
        // an empty name when `name` is null.
        CALLHISTORY_ITEM& item = InsertNewest(s, tag);
        item.eAction = action;
        item.eDirection = direction;
        item.eEntryType = entryType;
        GetSystemDateTime(&item.stDateTime);
        if (name != nullptr) CopyName(item, name);
        return true;
    });
    if (!saved) return 0;
    // Runs even when the save failed, because the indexes in memory have moved either way.
    DCSyncIndex();
    return *saved;
}

// The atomic increment gives two threads different tags without the guard. Tags live in memory
// only and are not saved with the records.
CALLHISTORY_TAG CallHistoryNewTag() {
    auto& last = store().lastTag;
    CALLHISTORY_TAG tag = ++last;
    while (tag == CALLHISTORY_NO_TAG) tag = ++last;  // after 2^32 tags
    return tag;
}

namespace {

// A null or empty name keeps the one the record has. The result 0 covers a bad action, no matching
// record and a failed save.
int ModifyRecord(Target target, std::uint32_t action, const char* name) {
    if (action >= CALLHISTORY_ACTION_COUNT) return 0;
    return ChangeStore([&](Store& s) {
               CALLHISTORY_ITEM* item = RecordOf(s, target);
               if (item == nullptr) return false;
               item->eAction = action;
               if (name != nullptr && name[0] != '\0') CopyName(*item, name);
               return true;
           })
        .value_or(0);
}

// Only the part behind the last slash is stored, and later lookups put the snapshot folder in
// front of it, so the picture must lie there. A path without a slash is refused.
int NewSnapshot(Target target, const char* path) {
    if (path == nullptr) return 0;
    const std::string_view full(path);
    const auto slash = full.rfind('/');
    if (slash == std::string_view::npos) return 0;
    const std::string_view name = full.substr(slash + 1);
    // A name as long as the field is refused too, as it would leave no room for the terminator.
    if (!IsPlainFileName(name) || name.size() >= CALLHISTORY_SNAPSHOT_FIELD) return 0;
    return ChangeStore([&](Store& s) {
               CALLHISTORY_ITEM* item = RecordOf(s, target);
               if (item == nullptr) return false;
               // A fourth snapshot replaces the oldest: slot 0 is dropped with its file, the other
               // two move down, and the new name goes into slot 2.
               if (item->u32SnapshotNum == CALLHISTORY_SNAPSHOT_MAX) DropSnapshot(*item, 0);
               char* slot = item->szSnapshot[item->u32SnapshotNum++];
               std::memset(slot, 0, CALLHISTORY_SNAPSHOT_FIELD);
               name.copy(slot, name.size());
               return true;
           })
        .value_or(0);
}

// Gives the record a fresh voice file name and returns the full path; the file itself is not
// created here.
const char* NewVoiceRecord(Target target) {
    std::array<char, CALLHISTORY_VOICE_FIELD> name{};
    if (__AutoMakeFileName(name.data(), name.size(), ".g711") == 0) return nullptr;
    Store& s = store();
    const auto saved = ChangeStore([&](Store& st) {
        CALLHISTORY_ITEM* item = RecordOf(st, target);
        if (item == nullptr) return false;
        // A record has one voice file, so the former one is deleted while its name is still known.
        DeleteMediaFile(kVoiceFolder, item->szVoiceRecord, sizeof item->szVoiceRecord);
        // The whole zero-padded array is copied, which also wipes the rest of a longer old name.
        std::memcpy(item->szVoiceRecord, name.data(), name.size());
        CopyPath(st.newVoicePath, MediaPath(kVoiceFolder, name.data()));
        return true;
    });
    // Tests whether the change was made, not whether it was saved: after a failed save `saved`
    // holds 0 and the path is still returned. The next new voice record overwrites the buffer.
    return saved ? s.newVoicePath.data() : nullptr;
}

}  // namespace

int CallHistory_ModifyRecord(std::uint32_t action, const char* name) {
    return ModifyRecord(kNewest, action, name);
}

int CallHistory_ModifyTaggedRecord(CALLHISTORY_TAG tag, std::uint32_t action, const char* name) {
    return ModifyRecord(Tagged(tag), action, name);
}

int CallHistoryNewSnapshotEx(const char* path) {
    return NewSnapshot(kNewest, path);
}

int CallHistoryNewTaggedSnapshot(CALLHISTORY_TAG tag, const char* path) {
    return NewSnapshot(Tagged(tag), path);
}

const char* CallHistoryNewVoiceRecord() {
    return NewVoiceRecord(kNewest);
}

const char* CallHistoryNewTaggedVoiceRecord(CALLHISTORY_TAG tag) {
    return NewVoiceRecord(Tagged(tag));
}

// Builds a name from 14 digits of date and time, an underscore, three letters and the extension.
// With ".g711" that is 23 characters, so 24 bytes are needed.
int __AutoMakeFileName(char* name, std::size_t size, const char* extension) {
    if (name == nullptr || extension == nullptr || size == 0) return 0;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // The letters tell apart names made within the same second; they make a clash unlikely, not
    // impossible.
    std::minstd_rand random(static_cast<std::uint32_t>(GetTimeValEx()));
    std::array<char, 3> letters{};
    for (char& c : letters) c = static_cast<char>('a' + random() % 26);
    const int length = std::snprintf(name, size, "%04d%02d%02d%02d%02d%02d_%c%c%c%s", now.u16Year,
                                     now.u16Month, now.u16Day, now.u16Hour, now.u16Minute, now.u16Second,
                                     letters[0], letters[1], letters[2], extension);
    // snprintf returns the length it wanted to write, so a value at or above the size means a cut
    // name, which is emptied rather than used.
    if (length <= 0 || static_cast<std::size_t>(length) >= size) {
        name[0] = '\0';
        return 0;
    }
    return length;
}

// The buffer must hold kMakePathSize bytes, all of which are written. Only a path is made: no file
// is created and no record changes.
int MakeFilePath(char* buffer) {
    if (buffer == nullptr) return 0;
    std::memset(buffer, 0, kMakePathSize);
    std::array<char, CALLHISTORY_SNAPSHOT_FIELD> name{};
    __AutoMakeFileName(name.data(), name.size(), ".jpg");
    CopyPath(std::span(buffer, kMakePathSize), MediaPath(kSnapshotFolder, name.data()));
    return 1;
}

// Writes the table as it stands, for changes made in memory alone, such as those of
// CallHistoryDelSnapshot.
int CallHistorySave2File() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return s.initialised ? WriteFile(s) : 0;
}

// Takes the guard through the count, so call it only with the guard released. Before init the
// count is -1 and the status bar is left alone.
void CallHistoryNotifySTBUi() {
    const int missed = CallHistoryMissCallTotal();
    if (missed >= 0) SetSTMessage(ST_MESSAGE_MISSED_CALLS, missed);
}

// Mode 1 lists the intercom records only, any other mode all of them. If records 2 and 5 are the
// intercom ones, row 0 names 2 and row 1 names 5; the order stays newest first.
int MakeCallHis4Ui(int mode) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised) return 0;
    ClearRows(s);
    std::size_t next = 0;
    for (int index = 0; index < s.count; ++index)
        if (mode != 1 || IsIntercom(s.table[static_cast<std::size_t>(index)]))
            s.rows[next++] = static_cast<std::int16_t>(index);
    return 1;
}

// Counts the rows of the UI list, not the records: it is 0 until MakeCallHis4Ui has run, and
// smaller than the table under the intercom filter.
int CallHistoryGetTotal() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return s.initialised ? RowCount(s) : 0;
}

int CallHistoryClearUi() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    ClearRows(s);
    return 1;
}

// The outputs are written only on success; on 0 they keep what the caller had in them.
int CallHistoryGetMisc(int row, DATE_TIME_S* dateTime, int* action, int* direction, int* read) {
    if (dateTime == nullptr || action == nullptr || direction == nullptr || read == nullptr) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const auto index = RecordOfRow(s, row);
    if (!index) return 0;
    const CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(*index)];
    *dateTime = item.stDateTime;
    *action = static_cast<int>(item.eAction);
    *direction = static_cast<int>(item.eDirection);
    *read = static_cast<int>(item.bRead);
    return 1;
}

int CallHistoryGetEntry(int row, std::uint32_t* entryType, char* name) {
    if (entryType == nullptr || name == nullptr) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const auto index = RecordOfRow(s, row);
    if (!index) return 0;
    const CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(*index)];
    *entryType = item.eEntryType;
    // Copies the full field, so the caller's buffer must be at least as large as szEntryName,
    // however short the name is.
    std::memcpy(name, item.szEntryName, sizeof item.szEntryName);
    return 1;
}

// A row without a record gives -1, a record without snapshots 0.
int CallHistoryGetSnapshotNum(int row) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const auto index = RecordOfRow(s, row);
    return index ? static_cast<int>(s.table[static_cast<std::size_t>(*index)].u32SnapshotNum) : -1;
}

int CallHisGetSnapshotFile(int row, int n, char* path) {
    if (path == nullptr || row < 0 || row >= CALLHISTORY_MAX || n < 0 || n >= CALLHISTORY_SNAPSHOT_MAX)
        return 0;
    // From here on a failure leaves an empty path; arguments refused above leave the buffer
    // untouched. It must hold CALLHISTORY_PATH_LEN bytes.
    path[0] = '\0';
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const auto index = RecordOfRow(s, row);
    if (!index) return 0;
    const CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(*index)];
    if (static_cast<std::uint32_t>(n) >= item.u32SnapshotNum) return 0;
    CopyPath(std::span(path, CALLHISTORY_PATH_LEN),
             MediaPath(kSnapshotFolder, FieldText(item.szSnapshot[n], CALLHISTORY_SNAPSHOT_FIELD)));
    return 1;
}

// Null means no such row, an empty string a record without a voice file. The next query overwrites
// the returned text.
const char* CallHistoryQueryVoice(int row) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const auto index = RecordOfRow(s, row);
    if (!index) return nullptr;
    const CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(*index)];
    const std::string_view name = FieldText(item.szVoiceRecord, sizeof item.szVoiceRecord);
    CopyPath(s.queriedVoicePath, name.empty() ? std::string() : MediaPath(kVoiceFolder, name));
    return s.queriedVoicePath.data();
}

int CallHistorySetRead(int row) {
    return ChangeStore([&](Store& s) {
               const auto index = RecordOfRow(s, row);
               if (!index) return false;
               s.table[static_cast<std::size_t>(*index)].bRead = 1;
               return true;
           })
        .value_or(0);
}

int CallHistorySetAllRead() {
    // The page marks what it lists each time it opens: with nothing new the file stays as it is
    // (a tap opens the page, and a save waits for the disk).
    bool initialised = false;
    // ChangeStore gives no value both before init and when nothing was unread; the flag set inside
    // the lambda tells the two apart, so the second case returns 1.
    const auto saved = ChangeStore([&](Store& s) {
        initialised = true;
        bool changed = false;
        for (const std::int16_t index : s.rows) {
            if (index == kNoRecord || index >= s.count) continue;
            auto& item = s.table[static_cast<std::size_t>(index)];
            // Must look at bRead before the next line sets it, or no change would ever be noticed
            // and the file never saved.
            changed = changed || item.bRead == 0;
            item.bRead = 1;
        }
        return changed;
    });
    return saved.value_or(initialised ? 1 : 0);
}

int CallHistoryGetNewTotal() {
    return CountRecords([](const CALLHISTORY_ITEM& item) { return item.bRead == 0; }, 0);
}

// This is the number the status bar shows. A missed incoming call counts only while unread and
// with at least one snapshot; the intercom total below has no snapshot condition.
int CallHistoryMissCallTotal() {
    return CountRecords(
        [](const CALLHISTORY_ITEM& item) { return IsUnreadMissedIncoming(item) && item.u32SnapshotNum != 0; },
        -1);
}

int CallHistoryMissInterComTotal() {
    return CountRecords(
        [](const CALLHISTORY_ITEM& item) { return IsUnreadMissedIncoming(item) && IsIntercom(item); }, -1);
}

int CallHistoryInterComTotal() {
    return CountRecords(IsIntercom, -1);
}

int CallHistoryGetSnapshotTotal() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised) return 0;
    int total = 0;
    for (int index = 0; index < s.count; ++index)
        total += static_cast<int>(s.table[static_cast<std::size_t>(index)].u32SnapshotNum);
    return total;
}

// Fills the list newest record first and stops at `capacity`. A null list gives -1, an
// uninitialised store 0.
int GetImageList(char (*list)[CALLHISTORY_PATH_LEN], int capacity) {
    if (list == nullptr) return -1;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised) return 0;
    int found = 0;
    for (int index = 0; index < s.count; ++index) {
        const CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(index)];
        for (std::uint32_t n = 0; n < item.u32SnapshotNum && found < capacity; ++n) {
            const std::string path =
                MediaPath(kSnapshotFolder, FieldText(item.szSnapshot[n], CALLHISTORY_SNAPSHOT_FIELD));
            // Names whose file is gone are skipped without using an entry, so the result can be
            // below CallHistoryGetSnapshotTotal.
            if (OSA_FileIsExist(path.c_str())) CopyPath(list[found++], path);
        }
    }
    return found;
}

int CallHistory_Del(int row) {
    return ChangeStore([&](Store& s) {
               const auto index = RecordOfRow(s, row);
               if (!index) return false;
               RemoveRecord(s, *index);
               return true;
           })
        .value_or(0);
}

// Deletes the records the UI list names, so those left out by the intercom filter stay. It works
// from the bottom row up, so a removal does not renumber the rows still to come. Records added
// meanwhile have no row and survive.
int CallHistory_DelAll() {
    Store& s = store();
    int rows = 0;
    {
        const std::lock_guard lock(s.guard);
        if (!s.initialised) return 0;
        rows = RowCount(s);
    }
    // One record per lock, so that the call thread can add records while a long run goes on.
    for (int row = rows - 1; row >= 0 && s.g_bDeleteAll_Stop.load() == 0; --row) {
        // With 100 rows the pauses fall at rows 80, 60, 40, 20 and 0, about one second in all.
        // They come before the lock is taken, so other threads can use the store meanwhile.
        if (row % kDeletePauseEvery == 0) {
            FeedWatchDog();
            OSA_SleepMs(kDeletePauseMs);
        }
        const std::lock_guard lock(s.guard);
        // The row is looked up afresh because the table may have changed between locks; a row that
        // no longer names a record is skipped.
        if (const auto index = RecordOfRow(s, row)) RemoveRecord(s, *index);
    }
    // One save covers the whole run, also one that was stopped early. The list is emptied even if
    // records remain, so it must be built again to show them.
    return ChangeStore([](Store& st) {
               ClearRows(st);
               return true;
           })
        .value_or(0);
}

// The delete-all does not reset this flag: while it is nonzero a new run removes no records, so
// set it back to 0 first.
void CallHistorySetDeleteAllStop(int stop) {
    store().g_bDeleteAll_Stop.store(stop);
}

// Takes a record index, not a row. The picture file is deleted at once, but the list file is not
// written and the status bar not told; CallHistorySave2File or the next saved change stores the
// new count.
int CallHistoryDelSnapshot(int index, int n) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised || index < 0 || index >= s.count) return 0;
    CALLHISTORY_ITEM& item = s.table[static_cast<std::size_t>(index)];
    // Nothing to delete counts as success, whatever n is.
    if (item.u32SnapshotNum == 0) return 1;
    if (n < 0 || static_cast<std::uint32_t>(n) >= item.u32SnapshotNum) return 0;
    DropSnapshot(item, static_cast<std::uint32_t>(n));
    return 1;
}

// Also takes a record index. The buffer must hold CALLHISTORY_ITEM_SIZE bytes and receives the
// record in its file layout, not as the struct lies in memory.
int CallHistory_GetData(int index, std::uint8_t* buffer) {
    if (buffer == nullptr) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.initialised || index < 0 || index >= s.count) return 0;
    const std::string bytes = CallHistoryFormatItem(s.table[static_cast<std::size_t>(index)]);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
}

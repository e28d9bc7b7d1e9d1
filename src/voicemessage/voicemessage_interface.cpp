// src/voicemessage/voicemessage_interface.cpp — the voice-message store: 30 fixed slots linked
// newest to oldest, the master copy, mirrored whole to the list file after every change.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "callhistory.h"
#include "langtext.h"
#include "mediainterface.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "record_files.h"
#include "voicemessage.h"
#include "voicemessage_file.h"

namespace {

// Holds the messages in a fixed array of slots and threads the used ones into a doubly linked list
// by age, so a position is found by walking from the head. Calls that touch the store take its
// lock, find a message by position, pointer or row, and hand it to small helpers that expect the
// lock to be held. Changes to stored fields end in Save, which writes the entire list out again.
// VMInit empties the store before it loads the file, so it belongs ahead of the other calls.
constexpr const char* kFolder = "audio/mleaveword/";
constexpr const char* kFileName = "voice_message_list.dat";
constexpr std::size_t kUserDirMax = 256;

// The pages change the store on the GUI thread while the call thread asks for the absence
// message: one lock keeps the slots and links whole for both.
struct Store {
    // Not recursive: the helpers that take a Store& do not lock, and code running under the lock
    // must not call a VM function that locks again.
    std::mutex guard;
    std::array<VOICEMESSAGE_ITEM, VOICEMESSAGE_MAX> s_VoiceMessageList{};  // free slots are zero
    // Number of linked messages; Unlink, LinkAsHead and Clear keep it in step with the list.
    std::int16_t s_i16VMTotal = 0;
    VOICEMESSAGE_ITEM* head = nullptr;  // the newest
    VOICEMESSAGE_ITEM* end = nullptr;   // the oldest
    std::string listPath;               // kept once the folder is there
};

Store& store() {
    static Store s;
    return s;
}

std::string Folder() {
    // The parts are joined without a separator, so the user directory has to bring its own
    // trailing slash.
    return std::string(OSA_GetUserDir()).substr(0, kUserDirMax) + kFolder;
}

// Without a user-data folder there is none: the folder is never made under the working one.
const std::string& ListPath(Store& s) {
    // An empty result means there is no folder yet. Nothing is remembered about a failure, so the
    // next call tries again.
    if (!s.listPath.empty() || *OSA_GetUserDir() == '\0') return s.listPath;
    const std::string folder = Folder();
    if (OSA_DirIsExist(folder.c_str()) || CreateDirEx(folder.c_str())) s.listPath = folder + kFileName;
    return s.listPath;
}

// The slot of a message of this store, or null for any other pointer or a free slot.
VOICEMESSAGE_ITEM* StoredSlot(Store& s, const VOICEMESSAGE_ITEM* rec) {
    const VOICEMESSAGE_ITEM* first = s.s_VoiceMessageList.data();
    // std::less orders unrelated pointers too, where a plain < gives no dependable answer; the
    // subtraction below is reached only for a pointer within the array.
    const std::less<const VOICEMESSAGE_ITEM*> before;
    if (rec == nullptr || before(rec, first) || !before(rec, first + VOICEMESSAGE_MAX)) return nullptr;
    VOICEMESSAGE_ITEM& slot = s.s_VoiceMessageList[static_cast<std::size_t>(rec - first)];
    return slot.flag != 0 ? &slot : nullptr;
}

VOICEMESSAGE_ITEM* At(const Store& s, int pos) {
    // Position 2 follows `next` twice from the head. A negative position, or one past the oldest
    // message, gives null.
    VOICEMESSAGE_ITEM* rec = pos < 0 ? nullptr : s.head;
    for (int i = 0; rec != nullptr && i < pos; ++i) rec = rec->next;
    return rec;
}

int FreeSlot(const Store& s) {
    if (s.s_i16VMTotal >= VOICEMESSAGE_MAX) return -1;
    const auto& slots = s.s_VoiceMessageList;
    // The flag decides what is free. The index found is a place in the array and says nothing
    // about the message's position in the list.
    const auto free =
        std::find_if(slots.begin(), slots.end(), [](const VOICEMESSAGE_ITEM& r) { return r.flag == 0; });
    return free == slots.end() ? -1 : static_cast<int>(free - slots.begin());
}

// Each conditional picks the variable that pointed at rec: the neighbour's link, or the store's
// head or end when there is no neighbour. The slot keeps its flag and path, so callers zero it
// afterwards.
void Unlink(Store& s, VOICEMESSAGE_ITEM* rec) {
    (rec->prev != nullptr ? rec->prev->next : s.head) = rec->next;
    (rec->next != nullptr ? rec->next->prev : s.end) = rec->prev;
    rec->next = rec->prev = nullptr;
    --s.s_i16VMTotal;
}

// Expects a rec that is not linked. Its old links are overwritten, and in an empty store it
// becomes the end as well as the head.
void LinkAsHead(Store& s, VOICEMESSAGE_ITEM* rec) {
    rec->prev = nullptr;
    rec->next = s.head;
    (s.head != nullptr ? s.head->prev : s.end) = rec;
    s.head = rec;
    ++s.s_i16VMTotal;
}

// Empties memory only; recordings and the list file stay. Pointers handed out earlier are then
// refused by StoredSlot, since their slot's flag is 0.
void Clear(Store& s) {
    s.s_VoiceMessageList = {};
    s.s_i16VMTotal = 0;
    s.head = s.end = nullptr;
}

// A recording that is already gone is not missed.
void DeleteRecording(const VOICEMESSAGE_ITEM& rec) {
    OSA_FileDel(rec.szFilePath);
}

int Save(Store& s) {
    const std::string& path = ListPath(s);
    if (path.empty()) return 0;
    // Walking from the head gives the newest-first order that the file needs and VMInit relies on.
    // The copies still carry links, but the formatter writes zeros in their place.
    std::vector<VOICEMESSAGE_ITEM> items;
    for (const VOICEMESSAGE_ITEM* rec = s.head; rec != nullptr && rec->flag != 0; rec = rec->next)
        items.push_back(*rec);
    return RecordFileWrite(path, VoiceMessageFormatFile(items)) ? 1 : 0;
}

// A zeroed slot linked in as the newest. A full store reuses its oldest message, deleting its
// recording; with `spareAbsence` an oldest absence message stays and the next older goes.
VOICEMESSAGE_ITEM& TakeNewest(Store& s, bool spareAbsence) {
    VOICEMESSAGE_ITEM* slot = nullptr;
    if (const int free = FreeSlot(s); free >= 0) {
        slot = &s.s_VoiceMessageList[static_cast<std::size_t>(free)];
    } else {
        // A full store has 30 linked messages, so both `end` and `end->prev` exist here.
        slot = spareAbsence && s.end->bForOutdoor != 0 ? s.end->prev : s.end;
        // The recording goes first, while the slot still holds its path; unlinking must also come
        // before the slot is zeroed, as it needs the links.
        DeleteRecording(*slot);
        Unlink(s, slot);
    }
    *slot = VOICEMESSAGE_ITEM{};
    LinkAsHead(s, slot);
    // Marks the slot as taken for FreeSlot and StoredSlot; Save would stop at this message if the
    // flag were still 0.
    slot->flag = 1;
    return *slot;
}

void CopyPath(VOICEMESSAGE_ITEM& item, const char* path) {
    std::memset(item.szFilePath, 0, sizeof item.szFilePath);
    // Copies at most 255 bytes, so the last zero from the memset remains as the terminator.
    std::memcpy(item.szFilePath, path, strnlen(path, sizeof item.szFilePath - 1));
}

int AddCopy(Store& s, const VOICEMESSAGE_ITEM& src) {
    // This may zero the oldest slot, so src must not refer into the array; both callers pass a
    // local copy. The list-view row is not carried over and starts at 0.
    VOICEMESSAGE_ITEM& item = TakeNewest(s, false);
    item.bRead = src.bRead;
    item.bForOutdoor = src.bForOutdoor;
    item.eSource = src.eSource;
    item.stDateTime = src.stDateTime;
    item.iPlayTime = src.iPlayTime;
    CopyPath(item, src.szFilePath);
    return Save(s);
}

bool IsRecordingPath(const char* path) {
    // The length test bounds the read before the path is treated as a string: 255 characters pass,
    // 256 without a NUL do not.
    return path != nullptr && strnlen(path, VOICEMESSAGE_PATH_FIELD) < VOICEMESSAGE_PATH_FIELD &&
           VoiceMessagePathIsIn(Folder(), path);
}

// `use` on the message at pos under the lock, or `none` when there is none.
template <typename Use, typename R>
R UseAt(int pos, Use&& use, R none) {
    // The type of `none` sets the result type, which is why callers pass std::uint16_t{0} or a
    // typed null pointer. `use` runs with the lock held.
    Store& s = store();
    const std::lock_guard lock(s.guard);
    VOICEMESSAGE_ITEM* rec = At(s, pos);
    return rec != nullptr ? use(*rec) : none;
}

// `use` on a stored message under the lock, or `none` when rec is not one.
template <typename Use, typename R>
R UseRecord(const VOICEMESSAGE_ITEM* rec, Use&& use, R none) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // The caller's pointer is only checked and then exchanged for the store's own slot, so a const
    // rec can still lead to a change.
    VOICEMESSAGE_ITEM* slot = StoredSlot(s, rec);
    return slot != nullptr ? use(*slot) : none;
}

// The newest message for which `match` holds and its position, or null.
template <typename Match>
VOICEMESSAGE_ITEM* FindNewest(const Store& s, Match&& match, int* pos) {
    // Without a match *pos becomes the message count, one past the last valid position;
    // VMGetPosByItem passes that on. `pos` must not be null.
    int at = 0;
    for (VOICEMESSAGE_ITEM* rec = s.head; rec != nullptr; rec = rec->next, ++at) {
        if (match(*rec)) {
            *pos = at;
            return rec;
        }
    }
    *pos = s.s_i16VMTotal;
    return nullptr;
}

bool IsAbsenceMessage(const VOICEMESSAGE_ITEM& rec) {
    return rec.bForOutdoor != 0;
}

// Clear all data erased the messages and their recordings: the store starts empty, as on an
// erased flash; its next change writes a new list file.
void Forget() {
    Store& s = store();
    // Takes the lock itself, so it must not be called by a thread that already holds it.
    const std::lock_guard lock(s.guard);
    RecordFileRemove(s.listPath);
    Clear(s);
}

}  // namespace

int VMInit() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Without this a second call would link and count the loaded messages on top of the old ones.
    Clear(s);
    s.listPath.clear();  // the folder is looked for (and made) again
    const std::string& path = ListPath(s);
    if (path.empty()) {
        if (*OSA_GetUserDir() == '\0')
            std::printf("voicemessage: no user-data folder\n");
        else
            std::printf("voicemessage: folder %s cannot be made\n", Folder().c_str());
        return 0;
    }
    // Registered before the load, so that Forget is in place even when the file turns out to be
    // unusable.
    RecordStoreRegister(&s, Forget);
    const RecordFileContent file = RecordFileLoad(path, VOICEMESSAGE_FILE_MAX);
    if (file.state == RecordFileState::Unusable) return 0;
    // Formatting no messages gives an empty string, so the new list file has no bytes.
    if (file.state == RecordFileState::New) return RecordFileWrite(path, VoiceMessageFormatFile({})) ? 1 : 0;
    const VOICEMESSAGE_FILE_CONTENT content = VoiceMessageParseFile(file.bytes, Folder());
    // Slot i holds the file's record i; linked oldest first, so that slot 0 is the head.
    for (std::size_t i = content.items.size(); i-- > 0;) {
        // With three records i runs 2, 1, 0: slot 2 is linked first and ends up as the oldest,
        // slot 0 last as the newest. The copy must precede the linking, because it overwrites the
        // slot's links. The parser's limit of 30 keeps i inside the array.
        s.s_VoiceMessageList[i] = content.items[i];
        LinkAsHead(s, &s.s_VoiceMessageList[i]);
    }
    // A damaged file is kept aside and rewritten with what it held intact.
    if (content.dropped > 0 && RecordFileSetAside(path, file.bytes.size(), VOICEMESSAGE_FILE_MAX)) Save(s);
    return 1;
}

int VMSave2File() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return Save(s);
}

const char* __InitRecrodVoiceDir() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Points into the store's own string, which VMInit resets, so callers should not keep it
    // across that call.
    return ListPath(s).c_str();
}

int VMCreateNewFileName(char* buf) {
    if (buf == nullptr) return 0;
    std::array<char, VOICEMESSAGE_PATH_FIELD> name{};
    const int length = __AutoMakeFileName(name.data(), name.size(), ".g711");
    // Only a name is made here; the message enters the list when VMAddRecord gets the path. The
    // returned length covers the file name without its folder.
    std::snprintf(buf, VOICEMESSAGE_PATH_FIELD, "%s%s", Folder().c_str(), name.data());
    return length;
}

int VMAddRecord(int eSource, const char* path) {
    // Checked before a slot is taken, because taking one in a full store deletes an older
    // recording.
    if (!IsRecordingPath(path)) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // The slot comes back zeroed, which already makes the message unread and not an absence
    // message.
    VOICEMESSAGE_ITEM& item = TakeNewest(s, true);
    item.eSource = static_cast<std::uint32_t>(eSource);
    GetSystemDateTime(&item.stDateTime);
    // Only the upper end is limited: 75000 becomes 60000, while -1 stays -1.
    item.iPlayTime = std::min(CheckFilePlayTime(path), VOICEMESSAGE_PLAYTIME_MAX);
    CopyPath(item, path);
    // If the save fails the result is 0, but the message stays in the list in memory.
    return Save(s);
}

int VMAddRecordCopy(const VOICEMESSAGE_ITEM* src) {
    if (src == nullptr || !IsRecordingPath(src->szFilePath)) return 0;
    const VOICEMESSAGE_ITEM copy = *src;  // src may be the slot that is reused
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return AddCopy(s, copy);
}

int VMDel(VOICEMESSAGE_ITEM* rec) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    VOICEMESSAGE_ITEM* slot = StoredSlot(s, rec);
    if (slot == nullptr) return 0;
    // Unlinking needs the slot's links and deleting needs its path, so both come before the slot
    // is zeroed. The result is 1 even when the save fails.
    Unlink(s, slot);
    DeleteRecording(*slot);
    *slot = VOICEMESSAGE_ITEM{};
    Save(s);
    return 1;
}

int VMDelAll() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Runs before Clear, which wipes the paths and links this loop reads.
    for (const VOICEMESSAGE_ITEM* rec = s.head; rec != nullptr; rec = rec->next) DeleteRecording(*rec);
    Clear(s);
    Save(s);
    return 1;
}

int VMClear() {
    return VMDelAll();
}

int VMKeepOnly(int pos) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    const VOICEMESSAGE_ITEM* kept = At(s, pos);
    if (kept == nullptr) return 0;
    // Clear zeroes the kept slot too, so its contents are saved here first.
    const VOICEMESSAGE_ITEM copy = *kept;
    for (const VOICEMESSAGE_ITEM* rec = s.head; rec != nullptr; rec = rec->next)
        if (rec != kept) DeleteRecording(*rec);
    Clear(s);
    // The store is empty now, so the message lands in slot 0 whatever slot it had, and a pointer
    // to it must be fetched again.
    AddCopy(s, copy);
    return 1;
}

int VMSetRead(VOICEMESSAGE_ITEM* rec) {
    Store& s = store();
    return UseRecord(
        rec,
        [&s](VOICEMESSAGE_ITEM& r) {
            r.bRead = 1;
            // Save is used because the lock is already held; VMSave2File would lock a second time.
            return Save(s);
        },
        0);
}

int VMSetForOutdoor(VOICEMESSAGE_ITEM* rec, int value) {
    Store& s = store();
    return UseRecord(
        rec,
        [&s, value](VOICEMESSAGE_ITEM& r) {
            // Other messages keep their flags. If several are set, the lookups take the newest.
            r.bForOutdoor = static_cast<std::uint32_t>(value);
            return Save(s);
        },
        0);
}

int VMSetItemByPos(int pos, int item) {
    return UseAt(
        pos,
        [item](VOICEMESSAGE_ITEM& r) {
            // Lives in memory only: after a load the row is 0 until it is set here.
            r.iItem = item;
            return 1;
        },
        0);
}

std::int16_t VMGetTotal() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return std::min<std::int16_t>(std::max<std::int16_t>(s.s_i16VMTotal, 0), VOICEMESSAGE_MAX);
}

std::int16_t VMGetNewTotal() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Counts over the array, as order does not matter. Free slots also have bRead 0, so the flag
    // test is what keeps them out.
    const auto& slots = s.s_VoiceMessageList;
    return static_cast<std::int16_t>(std::count_if(
        slots.begin(), slots.end(), [](const VOICEMESSAGE_ITEM& r) { return r.flag != 0 && r.bRead == 0; }));
}

int VMGetFreeSlot() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return FreeSlot(s);
}

int VMGetReadByPos(int pos) {
    // 0 can mean either an unread message or no message at this position.
    return UseAt(
        pos, [](const VOICEMESSAGE_ITEM& r) { return static_cast<int>(r.bRead); }, 0);
}

int VMGetRead(const VOICEMESSAGE_ITEM* rec) {
    return UseRecord(
        rec, [](const VOICEMESSAGE_ITEM& r) { return static_cast<int>(r.bRead); }, 0);
}

int VMGetForOutdoorByPos(int pos) {
    return UseAt(
        pos, [](const VOICEMESSAGE_ITEM& r) { return static_cast<int>(r.bForOutdoor); }, 0);
}

int VMFindForOutdoor(int* item) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    int pos = 0;
    const VOICEMESSAGE_ITEM* rec = FindNewest(s, IsAbsenceMessage, &pos);
    // Position 0 is a valid answer, so -1 stands for none.
    if (rec == nullptr) return -1;
    if (item != nullptr) *item = rec->iItem;
    return pos;
}

const char* VMGetForOutdoorPath() {
    // One buffer per thread, so the path outlives the lock and a later deletion, and another
    // thread's call cannot overwrite it.
    thread_local std::array<char, VOICEMESSAGE_PATH_FIELD> copy{};
    Store& s = store();
    const std::lock_guard lock(s.guard);
    int pos = 0;
    const VOICEMESSAGE_ITEM* rec = FindNewest(s, IsAbsenceMessage, &pos);
    if (rec == nullptr) return nullptr;
    std::memcpy(copy.data(), rec->szFilePath, copy.size());
    return copy.data();
}

std::uint16_t VMGetSourceByPos(int pos) {
    // 0 is also VOICEMESSAGE_SOURCE_LOCAL, so it does not prove that the message is missing.
    return UseAt(
        pos, [](const VOICEMESSAGE_ITEM& r) { return static_cast<std::uint16_t>(r.eSource); },
        std::uint16_t{0});
}

std::uint16_t VMGetSource(const VOICEMESSAGE_ITEM* rec) {
    return UseRecord(
        rec, [](const VOICEMESSAGE_ITEM& r) { return static_cast<std::uint16_t>(r.eSource); },
        std::uint16_t{0});
}

int VMGetDateTimeByPos(int pos, DATE_TIME_S* out) {
    // On either failure, null `out` or no message, nothing is written to the caller's structure.
    if (out == nullptr) return 0;
    return UseAt(
        pos,
        [out](const VOICEMESSAGE_ITEM& r) {
            *out = r.stDateTime;
            return 1;
        },
        0);
}

int VMGetDateTime(const VOICEMESSAGE_ITEM* rec, DATE_TIME_S* out) {
    if (out == nullptr) return 0;
    return UseRecord(
        rec,
        [out](const VOICEMESSAGE_ITEM& r) {
            *out = r.stDateTime;
            return 1;
        },
        0);
}

int VMGetPlayTimeByPos(int pos) {
    // 0 stands for no message, while -1 comes from a message whose file could not be measured.
    return UseAt(
        pos, [](const VOICEMESSAGE_ITEM& r) { return r.iPlayTime; }, 0);
}

int VMGetPlayTime(const VOICEMESSAGE_ITEM* rec) {
    return UseRecord(
        rec, [](const VOICEMESSAGE_ITEM& r) { return r.iPlayTime; }, 0);
}

int VMGetSourceText(std::uint32_t eSource, char* buf) {
    if (buf == nullptr) return 0;
    constexpr std::array<int, 5> kSourceTexts{354, 355, 356, 357, 358};  // by VOICEMESSAGE_SOURCE_E
    std::memset(buf, 0, VOICEMESSAGE_PATH_FIELD);
    // Source 1 picks text 355; 5 or more leaves the buffer empty. The text goes through "%s", so a
    // percent sign in it is printed as it is, and it is cut at 255 bytes.
    if (eSource < kSourceTexts.size())
        std::snprintf(buf, VOICEMESSAGE_PATH_FIELD, "%s", GetText(kSourceTexts[eSource]));
    return 1;
}

const char* VMGetFilePathByPos(int pos) {
    // Returns a pointer into the slot, not a copy; the lock is gone by then, and the text changes
    // once the slot is cleared or reused.
    return UseAt(
        pos, [](const VOICEMESSAGE_ITEM& r) -> const char* { return r.szFilePath; },
        static_cast<const char*>(nullptr));
}

const char* VMGetFilePath(const VOICEMESSAGE_ITEM* rec) {
    return UseRecord(
        rec, [](const VOICEMESSAGE_ITEM& r) -> const char* { return r.szFilePath; },
        static_cast<const char*>(nullptr));
}

VOICEMESSAGE_ITEM* VMGetRecordByItem(int item) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    int pos = 0;
    // Rows that were never set are 0, so asking for row 0 can find the newest such message.
    return FindNewest(
        s, [item](const VOICEMESSAGE_ITEM& r) { return r.iItem == item; }, &pos);
}

int VMGetPosByItem(int item) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    int pos = 0;
    FindNewest(
        s, [item](const VOICEMESSAGE_ITEM& r) { return r.iItem == item; }, &pos);
    // With 4 messages and no matching row this is 4, just past the valid positions 0 to 3, so
    // callers must compare it with the count.
    return pos;
}

VOICEMESSAGE_ITEM* VMGetRecordByPos(int pos) {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Hands out the live slot itself; the lock covers only the walk, not later use of the pointer.
    return At(s, pos);
}

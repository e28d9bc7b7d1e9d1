// src/intercom/addrlist.cpp
#include "addrlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "osa_dir.h"
#include "osa_file.h"
#include "record_files.h"
#include "zel_control.h"

namespace {

// Keeps an ordered address list in memory and mirrors it to a record file. Init loads the file and
// must succeed before entries can be read or edited, unless Forget has started the store empty.
// Editing methods hand their change as a lambda to ChangeAndSave, which applies it under guard_,
// writes the whole list and then calls the registered callback. Readers take the same lock. Only
// the first count_ entries of items_ are live, without gaps, so insertions and deletions shift the
// entries behind them.
bool IsListType(std::int32_t type) {
    return type == 0 || type == 1;
}

// The name field of an entry: zeroed, then the name when one is given, cut to whole
// characters within the field.
void SetName(ADDRLIST_ITEM& item, const char* name) {
    std::memset(item.szName, 0, sizeof item.szName);
    if (name != nullptr && name[0] != '\0') ZEL_CopyText(item.szName, sizeof item.szName, name);
}

bool HasName(const char* name) {
    return name != nullptr && name[0] != '\0';
}

}  // namespace

// Like Listed, this reads count_ without locking, so the caller must hold guard_.
bool AddrListStore::ValidIndex(std::int16_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < count_;
}

bool AddrListStore::Listed(std::int32_t address) const {
    return std::any_of(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(count_),
                       [address](const ADDRLIST_ITEM& item) { return item.iAddr == address; });
}

// The caller holds guard_. A return of 0 leaves the list in memory as changed, so memory and file
// can differ until a later save succeeds.
int AddrListStore::SaveLocked() {
    const auto records = std::span(items_).first(count_);
    const std::string bytes = AddrListFormatFile(records, traits_.capacity);
    // The flash keeps its margin for the records that must never fail.
    if (!OSA_VolumeHasRoom(OSA_GetUserDir(), bytes.size())) {
        std::printf("%s: no room to save the list\n", traits_.tag);
        return 0;
    }
    return RecordFileWrite(path_, bytes) ? 1 : 0;
}

// A change returns false to refuse, and must do so before touching any entry, as nothing is rolled
// back. A refusal returns 0 with no save and no callback; a failed save also returns 0, but the
// callback still runs because the list has changed.
template <typename Change>
int AddrListStore::ChangeAndSave(Change&& change) {
    int saved = 0;
    {
        const std::lock_guard lock(guard_);
        if (!initialised_ || !change()) return 0;
        saved = SaveLocked();
    }
    // Called after the lock is released, because Notify takes guard_ itself and the callback may
    // read the store.
    Notify();
    return saved;
}

int AddrListStore::Init(const std::string& fileName) {
    const std::lock_guard lock(guard_);
    if (initialised_) return 0;
    const std::string folder = OSA_GetUserDir();
    if (folder.empty() || (!OSA_DirIsExist(folder.c_str()) && !CreateDirEx(folder.c_str()))) {
        std::printf("%s: no user-data folder\n", traits_.tag);
        return 0;
    }
    path_ = folder + fileName;
    count_ = 0;
    items_.fill(ADDRLIST_ITEM{});
    // Registered before loading but after path_ is set, which Forget needs. A store whose file
    // proves unusable can thus still be emptied and put to use by Forget.
    RecordStoreRegister(this, [this] { Forget(); });
    const std::size_t most = AddrListFileMost(traits_.capacity);
    const RecordFileContent file = RecordFileLoad(path_, most);
    if (file.state == RecordFileState::Unusable) return 0;
    if (file.state == RecordFileState::New) {
        if (!RecordFileWrite(path_, AddrListEmptyFile())) return 0;
        initialised_ = true;
        return 1;
    }
    const ADDRLIST_FILE_CONTENT content = AddrListParseFile(file.bytes, traits_.capacity);
    // Relies on the parser returning no more entries than the capacity it was given.
    std::copy(content.items.begin(), content.items.end(), items_.begin());
    count_ = content.items.size();
    initialised_ = true;
    if (content.whole) return 1;
    // What could not be read whole is kept for a technician; the file then holds what loaded.
    if (!RecordFileSetAside(path_, file.bytes.size(), most)) return 1;
    if (count_ == 0)
        RecordFileWrite(path_, AddrListEmptyFile());
    else
        SaveLocked();
    return 1;
}

// Nothing is written here, since changes are saved as they are made.
void AddrListStore::DeInit() {
    const std::lock_guard lock(guard_);
    RecordStoreUnregister(this);
    initialised_ = false;
    count_ = 0;
}

void AddrListStore::Forget() {
    {
        const std::lock_guard lock(guard_);
        RecordFileRemove(path_);
        count_ = 0;
        items_.fill(ADDRLIST_ITEM{});
        // Also set when Init had failed earlier; the next change then writes the file anew.
        initialised_ = true;
    }
    Notify();
}

int AddrListStore::Add(std::int32_t address, std::int32_t type, const char* name) {
    if (!IsListType(type)) return 0;
    return ChangeAndSave([&] {
        // Both refusals come before the slot is filled. Equal addresses are refused only in lists
        // whose traits ask for unique ones.
        if (count_ >= traits_.capacity || (traits_.uniqueAddresses && Listed(address))) return false;
        ADDRLIST_ITEM& item = items_[count_];
        item.iAddr = address;
        item.iType = type;
        SetName(item, name);
        ++count_;
        return true;
    });
}

int AddrListStore::Insert(std::int16_t position, std::int32_t address, std::int32_t type, const char* name) {
    if (!IsListType(type) || position < 0) return 0;
    // A position at or past the end appends, so position 5 in a list of 3 becomes index 3 and
    // leaves no gap. An uninitialised store has a total of 0 and is refused in Add.
    if (static_cast<std::size_t>(position) >= static_cast<std::size_t>(Total()))
        return Add(address, type, name);
    return ChangeAndSave([&] {
        const auto at = static_cast<std::size_t>(position);
        if (at >= count_) return false;  // the list shrank meanwhile
        if (count_ >= traits_.capacity || (traits_.uniqueAddresses && Listed(address))) return false;
        // Moves from the back because the ranges overlap: with 3 entries and position 1, entry 2
        // goes to slot 3, then entry 1 to slot 2. The capacity check above guarantees the extra
        // slot.
        std::move_backward(items_.begin() + at, items_.begin() + count_, items_.begin() + count_ + 1);
        ++count_;
        ADDRLIST_ITEM& item = items_[at];
        item.iAddr = address;
        item.iType = type;
        SetName(item, name);
        return true;
    });
}

int AddrListStore::Del(std::int16_t index) {
    return ChangeAndSave([&] {
        if (!ValidIndex(index)) return false;
        // With 4 entries and index 1, entries 2 and 3 move to 1 and 2, and the slots from 3 on are
        // cleared so that no old copy remains.
        std::move(items_.begin() + index + 1, items_.begin() + count_, items_.begin() + index);
        --count_;
        std::fill(items_.begin() + count_, items_.end(), ADDRLIST_ITEM{});
        return true;
    });
}

int AddrListStore::DelAll() {
    return ChangeAndSave([&] {
        count_ = 0;
        items_.fill(ADDRLIST_ITEM{});
        return true;
    });
}

int AddrListStore::Modify(std::int16_t index, const char* name) {
    return ChangeAndSave([&] {
        if (!ValidIndex(index)) return false;
        // A null or empty name keeps the old one, but the list is still saved and the callback
        // called.
        if (HasName(name)) SetName(items_[index], name);
        return true;
    });
}

int AddrListStore::ModifyEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type) {
    return ChangeAndSave([&] {
        if (!ValidIndex(index)) return false;
        ADDRLIST_ITEM& item = items_[index];
        // An empty name clears the field only where the traits say so. Address and type are stored
        // as given, so the caller settles duplicates beforehand; CheckItem with editing set leaves
        // out the entry being changed.
        if (HasName(name) || traits_.emptyNameClearsOnChange) SetName(item, name);
        item.iAddr = address;
        item.iType = type;
        return true;
    });
}

int AddrListStore::ModifyType(std::int16_t index, std::int32_t type) {
    if (!IsListType(type)) return 0;
    return ChangeAndSave([&] {
        if (!ValidIndex(index)) return false;
        items_[index].iType = type;
        return true;
    });
}

int AddrListStore::ResetAll() {
    // An empty list counts as done; without this line the change below would refuse and return 0.
    if (Total() == 0) return 1;
    return ChangeAndSave([&] {
        for (std::size_t i = 0; i < count_; ++i) {
            SetName(items_[i], nullptr);
            items_[i].iType = 1;
        }
        // The lock was free since Total, so the list may have been emptied meanwhile.
        return count_ > 0;
    });
}

int AddrListStore::Total() {
    const std::lock_guard lock(guard_);
    return initialised_ ? static_cast<int>(count_) : 0;
}

// The name buffer needs one byte more than szName, for the terminator added behind a full field.
// On 0 no output is written.
int AddrListStore::GetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name) {
    if (address == nullptr || type == nullptr || name == nullptr) return 0;
    const std::lock_guard lock(guard_);
    if (!initialised_ || !ValidIndex(index)) return 0;
    const ADDRLIST_ITEM& item = items_[index];
    *address = item.iAddr;
    *type = item.iType;
    std::memcpy(name, item.szName, sizeof item.szName);
    name[sizeof item.szName] = '\0';
    return 1;
}

// The pointer leads into items_ and the lock ends on return, so a later Del or Insert can put
// another name behind it; GetMisc copies instead.
const char* AddrListStore::GetName(std::int16_t index) {
    const std::lock_guard lock(guard_);
    return initialised_ && ValidIndex(index) ? items_[index].szName : nullptr;
}

std::int32_t AddrListStore::GetAddr(std::int16_t index) {
    const std::lock_guard lock(guard_);
    return initialised_ && ValidIndex(index) ? items_[index].iAddr : 0;
}

// 0 is also a valid type, so the result alone does not reveal a missing entry.
std::int32_t AddrListStore::GetType(std::int16_t index) {
    const std::lock_guard lock(guard_);
    return initialised_ && ValidIndex(index) ? items_[index].iType : 0;
}

// Returns 1 for a null name, 2 for a refused or already listed address, else 0. An address held by
// entry 2 gives 2 when adding, but 0 when editing index 2. Without a type, an entry of either type
// counts as a duplicate.
int AddrListStore::CheckItem(std::int32_t address, const char* name, int editing, std::int16_t index,
                             std::optional<std::int32_t> type, bool refuseNegative) {
    if (name == nullptr) return 1;
    if (refuseNegative && address < 0) return 2;
    const std::lock_guard lock(guard_);
    if (!initialised_) return 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (editing != 0 && static_cast<std::size_t>(index) == i) continue;
        if (items_[i].iAddr == address && (!type || items_[i].iType == *type)) return 2;
    }
    return 0;
}

// Returns the first match in list order. The predicate runs under guard_, so it must not call the
// store's locking methods; the pointer has the same limits as that of GetName.
const ADDRLIST_ITEM* AddrListStore::Find(const std::function<bool(const ADDRLIST_ITEM&)>& match) {
    const std::lock_guard lock(guard_);
    if (!initialised_) return nullptr;
    const auto end = items_.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto it = std::find_if(items_.begin(), end, match);
    return it == end ? nullptr : &*it;
}

int AddrListStore::SetNotify(NotifyCallback callback, int value) {
    // Null is refused, so a callback can be replaced but not removed.
    if (callback == nullptr) return 0;
    const std::lock_guard lock(guard_);
    callback_ = callback;
    callbackValue_ = value;
    return 1;
}

void AddrListStore::Notify() {
    NotifyCallback callback = nullptr;
    int value = 0;
    {
        // Both are copied under one lock, so a callback never runs with the value of another
        // registration.
        const std::lock_guard lock(guard_);
        callback = callback_;
        value = callbackValue_;
    }
    if (callback != nullptr) callback(value);
}

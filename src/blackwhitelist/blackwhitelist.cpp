// src/blackwhitelist/blackwhitelist.cpp
#include "blackwhitelist.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "blackwhitelist_file.h"
#include "osa_dir.h"
#include "record_files.h"

namespace {

constexpr const char* kFolder = "blackwhitelist/";
constexpr std::array<const char*, 2> kFileNames = {"blacklist.dat", "whitelist.dat"};  // by kind
constexpr std::size_t kQueryMax = 9;  // longest room text that is looked up or handed out

using List = std::vector<BWLIST_ITEM>;

struct Store {
    std::mutex guard;  // both lists and their files
    bool initialised = false;
    std::array<List, 2> lists;         // by kind; empty while not initialised
    std::array<std::string, 2> paths;  // the unit's paths of the files, by kind
};

Store& store() {
    static Store s;
    return s;
}

bool IsKind(int kind) {
    return kind == TYPE_BLACKLIST || kind == TYPE_WHITELIST;
}

std::size_t Slot(int kind) {
    return static_cast<std::size_t>(kind);
}

// Not null, and 1..max characters.
bool HasLength(const char* text, std::size_t max) {
    if (text == nullptr) return false;
    const std::size_t len = strnlen(text, max + 1);
    return len >= 1 && len <= max;
}

long RoomValue(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

bool Listed(const List& list, const char* room) {
    const long value = RoomValue(room);
    return std::any_of(list.begin(), list.end(),
                       [value](const BWLIST_ITEM& item) { return RoomValue(BWListRoomText(item)) == value; });
}

bool WriteList(const std::string& path, const List& list) {
    return RecordFileWrite(path, BWListFormatFile(list));
}

// Loads one list; a new file is made empty. A damaged file yields what it holds intact; false
// when the file is unusable or cannot be made.
bool LoadList(const std::string& path, List& list) {
    list.clear();
    const RecordFileContent file = RecordFileLoad(path, BWLIST_FILE_MAX);
    if (file.state == RecordFileState::Unusable) return false;
    if (file.state == RecordFileState::New) return WriteList(path, list);
    BWLIST_FILE_CONTENT content = BWListParseFile(file.bytes);
    if (!content.headerValid)
        std::printf("bwlist: %s has a bad header, the list starts empty\n", path.c_str());
    if (content.dropped > 0)
        std::printf("bwlist: %s: %d damaged entries skipped\n", path.c_str(), content.dropped);
    list = std::move(content.items);
    if (content.headerValid && content.countedWhole && content.dropped == 0) return true;
    // An empty file gets its header; a damaged one is kept aside and rewritten with what it
    // held intact (nothing, behind a bad header).
    if (RecordFileSetAside(path, file.bytes.size(), BWLIST_FILE_MAX)) WriteList(path, list);
    return true;
}

// Changes a copy of one list and keeps it only once its file holds it, so that a result of 0
// always means that neither memory nor file changed. `change` returns false to refuse.
template <typename Change>
int ChangeList(int kind, Change&& change) {
    Store& s = store();
    std::lock_guard lock(s.guard);
    if (!s.initialised || !IsKind(kind)) return 0;
    List next = s.lists[Slot(kind)];
    if (!change(next) || !WriteList(s.paths[Slot(kind)], next)) return 0;
    s.lists[Slot(kind)] = std::move(next);
    return 1;
}

// Clear all data erased both lists: they start empty, as on an erased flash, and stay in use;
// the next change of a list writes its file anew.
void Forget() {
    Store& s = store();
    std::lock_guard lock(s.guard);
    for (const std::string& path : s.paths) RecordFileRemove(path);
    s.lists = {};
    s.initialised = true;
}

}  // namespace

int BWListInit() {
    Store& s = store();
    std::lock_guard lock(s.guard);
    if (s.initialised) return 0;
    const std::string userDir = OSA_GetUserDir();
    const std::string folder = userDir + kFolder;
    bool loaded = !userDir.empty() && (OSA_DirIsExist(folder.c_str()) || CreateDirEx(folder.c_str()));
    for (const int kind : {TYPE_BLACKLIST, TYPE_WHITELIST}) {
        s.paths[Slot(kind)] = folder + kFileNames[Slot(kind)];
        loaded = loaded && LoadList(s.paths[Slot(kind)], s.lists[Slot(kind)]);
    }
    if (!userDir.empty()) RecordStoreRegister(&s, Forget);
    if (!loaded) {
        std::printf("bwlist: lists not loaded from %s, every room may call in\n", folder.c_str());
        s.lists = {};
        return 0;
    }
    s.initialised = true;
    return 1;
}

void BWListDeInit() {
    Store& s = store();
    std::lock_guard lock(s.guard);
    RecordStoreUnregister(&s);
    s.initialised = false;
    s.lists = {};
}

std::int16_t BWListGetTotal(int kind) {
    Store& s = store();
    std::lock_guard lock(s.guard);
    return IsKind(kind) ? static_cast<std::int16_t>(s.lists[Slot(kind)].size()) : 0;
}

int BWList_AddOne(int kind, const char* room) {
    if (!HasLength(room, BWLIST_ROOM_MAX)) return 0;
    return ChangeList(kind, [kind, room](List& list) {
        if (list.size() >= BWLIST_MAX_ITEMS) return false;
        BWLIST_ITEM item{kind, {}};
        std::memcpy(item.szRoomNo, room, strnlen(room, BWLIST_ROOM_MAX));
        list.insert(list.begin(), item);
        return true;
    });
}

int BWList_DelOne(int kind, std::uint16_t index) {
    return ChangeList(kind, [index](List& list) {
        if (index >= list.size()) return false;
        list.erase(list.begin() + index);
        return true;
    });
}

int BWList_DelAll(int kind) {
    return ChangeList(kind, [](List& list) {
        list.clear();
        return true;
    });
}

int BWList_ClearBoth() {
    const int white = BWList_DelAll(TYPE_WHITELIST);
    const int black = BWList_DelAll(TYPE_BLACKLIST);
    return white == 1 && black == 1 ? 1 : 0;
}

int GetBWDepartmentNO(int kind, std::uint16_t index, char* buffer) {
    if (buffer == nullptr || !IsKind(kind)) return 0;
    Store& s = store();
    std::lock_guard lock(s.guard);
    const List& list = s.lists[Slot(kind)];
    if (index >= list.size()) return 0;
    const std::string room = BWListRoomText(list[index]).substr(0, kQueryMax);
    std::memcpy(buffer, room.c_str(), room.size() + 1);
    return buffer[0] != '\0' ? 1 : 0;
}

int BWListIsExist(int kind, const char* room) {
    if (!IsKind(kind) || !HasLength(room, kQueryMax)) return 0;
    Store& s = store();
    std::lock_guard lock(s.guard);
    return Listed(s.lists[Slot(kind)], room) ? 1 : 0;
}

int BWListAllowCallIn(const char* room) {
    if (!HasLength(room, kQueryMax)) return 1;
    Store& s = store();
    std::lock_guard lock(s.guard);
    const List& white = s.lists[Slot(TYPE_WHITELIST)];
    if (!white.empty()) return Listed(white, room) ? 1 : 0;
    return Listed(s.lists[Slot(TYPE_BLACKLIST)], room) ? 0 : 1;
}

int BWListSave2File(int kind) {
    Store& s = store();
    std::lock_guard lock(s.guard);
    if (!s.initialised || !IsKind(kind)) return 0;
    return WriteList(s.paths[Slot(kind)], s.lists[Slot(kind)]) ? 1 : 0;
}

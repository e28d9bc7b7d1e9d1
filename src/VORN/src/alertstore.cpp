// src/VORN/src/alertstore.cpp
#include "alertstore.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Keeps a separate deque of alerts for each type behind one mutex, so calls from several threads
// see whole lists. New alerts go in at the front, which makes index 0 the newest and the back the
// oldest. A list shrinks only through the two delete calls.
struct Store {
    std::mutex guard;
    std::array<std::deque<ALERT_INFO>, ALERT_TYPES> lists;  // front: newest
};

Store& store() {
    static Store s;
    return s;
}

bool ValidType(int type) {
    return type >= 0 && type < ALERT_TYPES;
}

// The longest accepted string, 254 bytes, fills its 255-byte field together with the terminator,
// so the strcpy calls in ALERT_PushInfo cannot overrun.
bool Storable(const char* s) {
    return s != nullptr && s[0] != '\0' && std::strlen(s) <= ALERT_TEXT_MAX;
}

}  // namespace

void ALERT_PushInfo(int type, const char* name, const char* text, std::uint32_t time, int flag) {
    if (!ValidType(type) || !Storable(name) || !Storable(text)) return;
    ALERT_INFO info{};
    std::strcpy(info.name, name);
    std::strcpy(info.text, text);
    info.time = time;
    info.flag = flag;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    s.lists[type].push_front(info);
}

int ALERT_GetCount(int type) {
    if (!ValidType(type)) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    return static_cast<int>(s.lists[type].size());
}

void ALERT_DelLastInfo(int type) {
    if (!ValidType(type)) return;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.lists[type].empty()) s.lists[type].pop_back();
}

int ALERT_GetTotal() {
    Store& s = store();
    const std::lock_guard lock(s.guard);
    std::size_t total = 0;
    for (const auto& list : s.lists) total += list.size();
    return static_cast<int>(total);
}

int ALERT_GetInfo(int type, int index, ALERT_INFO* out) {
    if (!ValidType(type) || out == nullptr || index < 0) return 0;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    // Checked under the same lock as the copy below, so a deletion on another thread cannot make
    // the index stale in between.
    if (static_cast<std::size_t>(index) >= s.lists[type].size()) return 0;
    *out = s.lists[type][static_cast<std::size_t>(index)];
    return 1;
}

void ALERT_DelFirstInfo(int type) {
    if (!ValidType(type)) return;
    Store& s = store();
    const std::lock_guard lock(s.guard);
    if (!s.lists[type].empty()) s.lists[type].pop_front();
}

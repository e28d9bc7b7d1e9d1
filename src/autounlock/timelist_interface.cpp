// src/autounlock/timelist_interface.cpp
#include "timelist_interface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "autounlock_interface.h"
#include "rtc_common.h"

namespace {

// Keeps one list of dated entries for several kinds of client and arms the real-time clock for the
// entry due next. Clients register callbacks in fixed slots, and their records are entered with
// TCAddRecord. When the clock goes off, TCDealRTCAlarm passes the due entries to their clients in
// order of time and arms the clock again. Adding or deleting an entry leaves the clock alone, so
// code that changes the list has to call TCStartAlermRTC afterwards.
constexpr std::size_t kSlots = 5;

// `next` leads to the next older entry and `prev` to the next newer one. The links point into
// `table`, so a copy of this struct would still refer to the original's entries.
struct TimeList {
    std::array<TC_RECORD, TC_CAPACITY> table{};
    std::int16_t total = 0;
    TC_RECORD* head = nullptr;  // newest
    TC_RECORD* tail = nullptr;  // oldest
    // Fixed keys: skip-tomorrow and normal alarm clocks, calendar, alarm, auto unlock.
    std::array<TC_CLIENT, kSlots> clients{{{0, 0, nullptr, nullptr, nullptr},
                                           {0, 1, nullptr, nullptr, nullptr},
                                           {1, 1, nullptr, nullptr, nullptr},
                                           {2, 1, nullptr, nullptr, nullptr},
                                           {3, 1, nullptr, nullptr, nullptr}}};
};
TimeList& list() {
    static TimeList l;
    return l;
}

// The keys are fixed, so an unknown pair gives null, and TCRegisterClient then ignores the
// registration.
TC_CLIENT* FindSlot(int type, int subtype) {
    for (auto& c : list().clients)
        if (c.type == type && c.subtype == subtype) return &c;
    return nullptr;
}

// The slot an entry's alarm goes to: an alarm clock's skip-tomorrow record (subtype 1) to (0, 0),
// a normal one (subtype 0) to (0, 1); the other kinds to (type, 1).
TC_CLIENT* AlarmSlot(const TC_RECORD& entry) {
    if (entry.type == TC_TYPE_ALARMCLOCK) {
        if (entry.subtype == 1) return FindSlot(0, 0);
        if (entry.subtype == 0) return FindSlot(0, 1);
        return nullptr;
    }
    if (entry.type < TC_TYPE_CALENDAR || entry.type > TC_TYPE_AUTOUNLOCK) return nullptr;
    return FindSlot(entry.type, 1);
}

// Entries without an alarm handler are left out of the overdue and due checks. No handler would
// move or delete them, so counting them would arm the clock for the coming minute again and again.
bool HasClient(const TC_RECORD& entry) {
    const TC_CLIENT* slot = AlarmSlot(entry);
    return slot != nullptr && slot->alarm != nullptr;
}

void RunClientAlarm(TC_RECORD* entry) {
    if (TC_CLIENT* slot = AlarmSlot(*entry); slot != nullptr && slot->alarm != nullptr) slot->alarm(entry);
}

void RunClientInit(int type) {
    // The loop does not stop at a match, because type 0 has two slots and both may have an init
    // step.
    for (auto& c : list().clients)
        if (c.type == type && c.init != nullptr) c.init();
}

void RunClientUpdate(int type, int subtype) {
    if (TC_CLIENT* slot = FindSlot(type, subtype); slot != nullptr && slot->update != nullptr) slot->update();
}

DATE_TIME_S NowToTheMinute() {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // Without the seconds, an entry at second 0 of the current minute lies at distance 0 in
    // TCGetNearestRecord and does not count as past.
    now.u16Second = 0;
    return now;
}

TC_RECORD* FindFreeSlot() {
    auto& l = list();
    if (l.total >= TC_CAPACITY) return nullptr;
    for (auto& r : l.table)
        if (r.inUse == 0) return &r;
    return nullptr;
}

int DelAllOfType(int type) {
    int removed = 0;
    for (TC_RECORD* r = list().head; r != nullptr && r->inUse != 0;) {
        // Read before the delete, because TCDelRecord blanks the whole record, links included.
        TC_RECORD* next = r->next;
        if (r->type == type) removed += TCDelRecord(r);
        r = next;
    }
    return removed;
}

// Walks from newest to oldest. The link is read after `visit` returns, so a visitor must not
// delete the entry it is given.
template <typename Visit>
void ForEachEntry(Visit visit) {
    for (TC_RECORD* r = list().head; r != nullptr && r->inUse != 0; r = r->next) visit(r);
}

}  // namespace

void TCRegisterClient(const TC_CLIENT* client) {
    if (client == nullptr) return;
    if (TC_CLIENT* slot = FindSlot(client->type, client->subtype)) {
        // All three callbacks are replaced, so a later registration with the same key wins. A null
        // callback means that step is skipped.
        slot->init = client->init;
        slot->alarm = client->alarm;
        slot->update = client->update;
    }
}

int TCInit() {
    TCClearAll();
    for (const int type : {TC_TYPE_ALARMCLOCK, TC_TYPE_CALENDAR, TC_TYPE_ALARM}) RunClientInit(type);
    TCStartAlermRTC();
    return 1;
}

int TCDeInit() {
    return TCClearAll();
}

// Returns 0 also when a full list gives up its oldest entry. Oldest means added first, not due
// first, so an entry still to come can be the one lost.
int TCAddRecord(int type, int subtype, DATE_TIME_S dt) {
    auto& l = list();
    TC_RECORD* entry = FindFreeSlot();
    if (entry != nullptr && l.head == nullptr) {
        entry->next = entry->prev = nullptr;
        l.head = l.tail = entry;
    } else if (entry != nullptr) {
        entry->next = l.head;
        entry->prev = nullptr;
        l.head->prev = entry;
        l.head = entry;
    } else {
        // Full: the oldest entry becomes the newest.
        entry = l.tail;
        l.tail = entry->prev;
        l.tail->next = nullptr;
        entry->next = l.head;
        entry->prev = nullptr;
        l.head->prev = entry;
        l.head = entry;
    }
    entry->inUse = 1;
    entry->type = type;
    entry->subtype = subtype;
    entry->stDateTime = dt;
    // Reusing the tail adds no entry, so the count stops at TC_CAPACITY.
    l.total = static_cast<std::int16_t>(std::min(l.total + 1, TC_CAPACITY));
    return 0;
}

// `record` must be linked in the list, since the count and links are changed on that assumption.
// Blanking it afterwards is what frees its slot for FindFreeSlot.
int TCDelRecord(TC_RECORD* record) {
    auto& l = list();
    if (record == nullptr || l.total == 0) return 0;
    if (l.total == 1) {
        l.head = l.tail = nullptr;
    } else {
        if (record == l.head) l.head = record->next;
        if (record == l.tail) l.tail = record->prev;
        if (record->prev != nullptr) record->prev->next = record->next;
        if (record->next != nullptr) record->next->prev = record->prev;
    }
    --l.total;
    *record = TC_RECORD{};
    return 1;
}

int TCDelAllAlarmClock() {
    return DelAllOfType(TC_TYPE_ALARMCLOCK);
}

int TCDelAllCalendar() {
    return DelAllOfType(TC_TYPE_CALENDAR);
}

int TCDelAllAlarm() {
    return DelAllOfType(TC_TYPE_ALARM);
}

int TCDelAllAutoUnlock() {
    return DelAllOfType(TC_TYPE_AUTOUNLOCK);
}

int TCClearAll() {
    auto& l = list();
    // The registered clients are kept, which lets TCUpdateList clear the list and have them fill
    // it again.
    l.table.fill(TC_RECORD{});
    l.total = 0;
    l.head = l.tail = nullptr;
    return 1;
}

int TCGetTotal() {
    return std::clamp<int>(list().total, 0, TC_CAPACITY);
}

TC_RECORD* TCGetNearestRecord() {
    auto& l = list();
    if (l.total == 0) return nullptr;
    // A single entry is returned without looking at the clock, even when its time is past.
    if (l.total == 1) return l.head;
    const DATE_TIME_S now = NowToTheMinute();
    const std::uint32_t from = TimeVal2Sec(&now);
    TC_RECORD* nearest = nullptr;
    std::uint32_t best = 0;
    // Unsigned distances: an entry in the past wraps to a very large one and comes last.
    ForEachEntry([&](TC_RECORD* r) {
        // With `from` at 1000, an entry at 1120 gives 120 and one at 940 gives 4294967236, so the
        // coming one is chosen. If all are past, the one furthest back wins.
        const std::uint32_t d = TimeVal2Sec(&r->stDateTime) - from;
        if (nearest == nullptr || d < best) {
            nearest = r;
            best = d;
        }
    });
    return nearest;
}

int TCStartAlermRTC() {
    const DATE_TIME_S now = NowToTheMinute();
    bool overdue = false;
    ForEachEntry([&](TC_RECORD* r) {
        // The current minute counts as overdue too. A handler therefore has to move or delete its
        // entry, or it would run again every minute.
        overdue = overdue || (HasClient(*r) && TCDateTimeCmp(&r->stDateTime, &now) <= 0);
    });
    if (overdue) {
        // An entry the last alarm missed (the GUI was busy, the clock was set past it) runs at the
        // coming minute rather than a week late.
        DATE_TIME_S next{};
        // Going through seconds carries the hour and day: Sunday 23:59 becomes Monday 00:00.
        Sec2TimeVal(TimeVal2Sec(&now) + 60, &next);
        return SetPeriodRTC(next.eDayOfWeek, next.u16Hour, next.u16Minute);
    }
    const TC_RECORD* nearest = TCGetNearestRecord();
    if (nearest == nullptr) return 0;
    // The clock is given a weekday and time but no date, so an entry more than a week away can
    // wake it early. TCDealRTCAlarm then finds nothing due and arms it again.
    return SetPeriodRTC(nearest->stDateTime.eDayOfWeek, nearest->stDateTime.u16Hour,
                        nearest->stDateTime.u16Minute);
}

int TCDealRTCAlarm() {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    struct Due {
        TC_RECORD* entry;
        DATE_TIME_S at;
        std::uint32_t second;
    };
    // Due entries are collected first because handlers may change the links as they run. The
    // pointers stay valid, as the table does not move, and `at` shows whether an entry was changed
    // meanwhile.
    std::vector<Due> due;
    ForEachEntry([&](TC_RECORD* r) {
        if (HasClient(*r) && TCDateTimeCmp(&r->stDateTime, &now) <= 0)
            due.push_back({r, r->stDateTime, TimeVal2Sec(&r->stDateTime)});
    });
    // If a 09:00 start and a 17:00 end were both missed, the start runs first and the end has the
    // last word. Equal times keep the list's order, newest first.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.second < b.second; });
    for (const Due& d : due) {
        // A handler before may have deleted or moved this entry.
        if (d.entry->inUse == 0 || TCDateTimeCmp(&d.entry->stDateTime, &d.at) != 0) continue;
        RunClientAlarm(d.entry);
    }
    return TCStartAlermRTC();
}

int TCUpdateList() {
    // Cleared before the updates, which enter the records anew; otherwise the old entries would
    // remain beside them.
    TCClearAll();
    RunClientUpdate(0, 1);
    RunClientUpdate(1, 1);
    RunClientUpdate(2, 1);
    RunClientUpdate(3, 1);
    return TCStartAlermRTC();
}

int TCNotifyUpdate(int result) {
    return result;
}

void TCDealSnooze(int type) {
    DATE_TIME_S at{};
    const DATE_TIME_S now = NowToTheMinute();
    Sec2TimeVal(TimeVal2Sec(&now) + TC_SNOOZE_SEC, &at);
    bool taken = false;
    ForEachEntry([&](TC_RECORD* r) {
        // Only weekday, hour and minute are compared, not the date. An alarm clock already set for
        // that minute makes the snooze entry unnecessary.
        taken = taken || (r->type == TC_TYPE_ALARMCLOCK && r->stDateTime.eDayOfWeek == at.eDayOfWeek &&
                          r->stDateTime.u16Hour == at.u16Hour && r->stDateTime.u16Minute == at.u16Minute);
    });
    if (taken) return;
    TCAddRecord(type, 0, at);
    TCStartAlermRTC();
}

void TCResetAutoUnlock() {
    AutoUnlockClearRecords();
    // The clock may still be set for one of the removed entries, so it is armed afresh.
    TCStartAlermRTC();
}

int GetNextWeekDayTime(DATE_TIME_S* out, int weekday, int hour, int minute) {
    std::uint32_t second = 0;
    // When NextWeekDaySec reports failure, the result is 0 and `out` is left as it was.
    if (out == nullptr || !NextWeekDaySec(weekday, hour, minute, &second)) return 0;
    return Sec2TimeVal(second, out);
}

int GetClockDayTime(DATE_TIME_S* out, int weekday, const char* clock) {
    if (clock == nullptr) return 0;
    // "HH:MM": the hour from the first two characters, the minute from the fourth and fifth.
    const std::size_t length = strnlen(clock, 5);
    // "09:30" gives 9 and 30. The hour needs two digits, since the minute is taken by position;
    // characters beyond the end read as empty, so "08" gives minute 0.
    const auto field = [&](std::size_t from) {
        const char digits[3] = {from < length ? clock[from] : '\0',
                                from + 1 < length ? clock[from + 1] : '\0', '\0'};
        return std::atoi(digits);
    };
    return GetNextWeekDayTime(out, weekday, field(0), field(3));
}

int GetRecordNextWeekDayTime(DATE_TIME_S* out, const DATE_TIME_S* source) {
    if (source == nullptr) return 0;
    // The source's date is ignored. Its fields are passed by value, so `out` and `source` may be
    // the same struct.
    return GetNextWeekDayTime(out, source->eDayOfWeek, source->u16Hour, source->u16Minute);
}

int TCDateTimeCmp(const DATE_TIME_S* a, const DATE_TIME_S* b) {
    // A null argument gives 0, the same result as equal times.
    if (a == nullptr || b == nullptr) return 0;
    DATE_TIME_S x = *a, y = *b;
    x.u16Second = y.u16Second = 0;
    return TCDateTimeCmpSec(&x, &y);
}

int TCDateTimeCmpSec(const DATE_TIME_S* a, const DATE_TIME_S* b) {
    if (a == nullptr || b == nullptr) return 0;
    const std::uint16_t x[] = {a->u16Year, a->u16Month, a->u16Day, a->u16Hour, a->u16Minute, a->u16Second};
    const std::uint16_t y[] = {b->u16Year, b->u16Month, b->u16Day, b->u16Hour, b->u16Minute, b->u16Second};
    // The first field that differs decides, from the year down: 31 December 2024 is before 1
    // January 2025 although its month is larger. The weekday is not compared.
    for (std::size_t i = 0; i < std::size(x); ++i)
        if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
    return 0;
}

void TCAddOneWeek(DATE_TIME_S* dt) {
    if (dt == nullptr) return;
    // Converting through seconds carries month and year ends: 28 December becomes 4 January.
    Sec2TimeVal(TimeVal2Sec(dt) + TC_WEEK_SEC, dt);
}

TC_RECORD* TCFindRecordByWeekDay(const DATE_TIME_S* dt, int type) {
    if (dt == nullptr) return nullptr;
    TC_RECORD* found = nullptr;
    ForEachEntry([&](TC_RECORD* r) {
        // The walk starts at the newest entry, so the match added last is returned, whatever its
        // date.
        if (found == nullptr && r->type == type && r->stDateTime.eDayOfWeek == dt->eDayOfWeek) found = r;
    });
    return found;
}

void TCGetRecordsByWeekDay(const DATE_TIME_S* dt, int type, TC_RECORD* out, int* count) {
    if (dt == nullptr || out == nullptr || count == nullptr) return;
    *count = 0;
    // Walks from the tail, so the copies come out oldest first. `out` needs room for every match,
    // up to TC_CAPACITY.
    for (TC_RECORD* r = list().tail; r != nullptr && r->inUse != 0; r = r->prev)
        if (r->type == type && r->stDateTime.eDayOfWeek == dt->eDayOfWeek) out[(*count)++] = *r;
}

void TCGetClockText(char* buffer) {
    if (buffer == nullptr) return;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // `buffer` must hold 6 bytes, five characters and the terminator; the remainders keep each
    // number to two digits.
    std::snprintf(buffer, 6, "%02d:%02d", now.u16Hour % 100, now.u16Minute % 100);
}

int TCGetClockHHMM() {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // 09:05 gives 905. Such values can be compared within a day, but their difference is not a
    // number of minutes.
    return now.u16Hour * 100 + now.u16Minute;
}

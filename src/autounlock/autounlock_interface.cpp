// src/autounlock/autounlock_interface.cpp
#include "autounlock_interface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <list>

#include "autounlock_ui.h"
#include "osa_file.h"
#include "protocol.h"
#include "record_codec.h"
#include "record_files.h"
#include "settings_neighbours.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "winlist.h"

namespace {

// Turns a schedule of two daily periods into dated switch points, one for each start or end, and
// keeps the unlock flag in step with them. The schedule is read from its file into the store,
// built into records, and the records are entered in the time list; when an entry falls due,
// DealRTC_AutoUnlock sets or clears the flag and moves the record on or deletes it. A record and
// its time-list entry are linked only by their time to the minute, so both have to change
// together. A rebuild therefore clears both lists, builds, inserts and then arms the clock.
constexpr int kStatusBarOff = 0, kStatusBarTimed = 3;
constexpr int kCommandOff = 1, kCommandOn = 2;
constexpr int kWeekdays = 7, kWorkdays = 5;
constexpr int kBuilderFourth = 1;
constexpr std::size_t kListHead = 2;
constexpr std::size_t kListMost = kListHead + AUTOUNLOCK_RECORD_SIZE * AUTOUNLOCK_MAX_RECORDS;  // a full list

// Only the two atomics may be used from other threads; the list and both schedule copies are plain
// data and rely on the GUI thread being their one user.
struct Store {
    // A list keeps the addresses of its elements when others are added or erased, which AlarmDel
    // needs because it identifies a record by its address.
    std::list<AUTOUNLOCK_RECORD> records;  // in the order added
    std::atomic<int> active{0};            // a window is open now
    std::atomic<int> periodSelect{1};      // the page's ticked periods; not stored
    // The records are built from this copy, so changes made only to the working copy do not move a
    // switch point.
    AUTOUNLOCK_CFG image{};                // as last read from or written to the file
    AUTOUNLOCK_CFG working{};              // what the page shows
};
Store& store() {
    static Store s;
    return s;
}

bool ValidDate(const DATE_TIME_S& dt) {
    using namespace std::chrono;
    // ok() refuses dates that do not exist, such as 31 April or month 0. The weekday is only
    // checked for its range, not against the date.
    const year_month_day day{year{dt.u16Year}, month{dt.u16Month}, std::chrono::day{dt.u16Day}};
    return day.ok() && dt.u16Hour < 24 && dt.u16Minute < 60 && dt.u16Second < 60 &&
           dt.eDayOfWeek >= DAY_MONDAY && dt.eDayOfWeek <= DAY_SUNDAY;
}

bool ValidRecord(const AUTOUNLOCK_RECORD& r) {
    return r.inUse == 1 && (r.period == 1 || r.period == 2) && (r.bStart == 0 || r.bStart == 1) &&
           r.repeat >= AUTOUNLOCK_ONCE && r.repeat <= AUTOUNLOCK_WORKDAYS && ValidDate(r.stDateTime);
}

// Checks ranges only. That a period ends after it starts is left to AutoUnlockCheckTimes.
bool ValidPeriod(const AUTOUNLOCK_PERIOD& p) {
    const auto hour = [](int h) { return h >= 0 && h <= 23; };
    const auto minute = [](int m) { return m >= 0 && m <= 59; };
    return hour(p.startHour) && minute(p.startMinute) && hour(p.endHour) && minute(p.endMinute) &&
           p.repeat >= AUTOUNLOCK_ONCE && p.repeat <= AUTOUNLOCK_WORKDAYS;
}

// Hour and minute as one number, to compare times of a day.
int Minutes(int hour, int minute) {
    // 09:30 gives 570, and the largest valid time, 23:59, gives 1439.
    return hour * 60 + minute;
}
int StartOf(const AUTOUNLOCK_PERIOD& p) {
    return Minutes(p.startHour, p.startMinute);
}
int EndOf(const AUTOUNLOCK_PERIOD& p) {
    return Minutes(p.endHour, p.endMinute);
}

bool WriteCfgFile(const AUTOUNLOCK_CFG& cfg) {
    return RecordFileWrite(AUTOUNLOCK_CFG_FILE, AutoUnlockEncodeCfg(cfg));
}

int AutoUnlockChannel() {
    return SettingsNeighbours().findVORNChannelByType(AUTOUNLOCK_DEVICE_TYPE);
}

// Clear all data takes the schedule with the household's records: it starts as a first start
// finds it, with the default schedule and no switch points, and the files are written anew at
// its next change. Runs on the GUI thread, like every other use of the schedule.
void ForgetSchedule() {
    RecordFileRemove(AUTOUNLOCK_LIST_FILE);
    RecordFileRemove(AUTOUNLOCK_CFG_FILE);
    // Both lists are emptied before the clock is armed again, so it no longer waits for a deleted
    // switch point.
    AlarmDelAll();
    TCDelAllAutoUnlock();
    TCStartAlermRTC();
    store().image = AutoUnlockDefaultCfg();
    store().working = store().image;
    AutoUnlockSetActive(0);
}

// The next occurrence of the period's start (or end) on that weekday.
DATE_TIME_S NextOf(int weekday, const AUTOUNLOCK_PERIOD& p, bool start) {
    DATE_TIME_S at{};
    GetNextWeekDayTime(&at, weekday, start ? p.startHour : p.endHour, start ? p.startMinute : p.endMinute);
    return at;
}

// The weekday whose next start (or end) comes first; the lower weekday on a tie.
int EarliestWeekday(const AUTOUNLOCK_PERIOD& p, bool start) {
    int best = 0;
    std::uint32_t bestSecond = 0;
    // Day 0 sets the first candidate, so the initial bestSecond of 0 is never compared with a real
    // time.
    for (int day = 0; day < kWeekdays; ++day) {
        const DATE_TIME_S at = NextOf(day, p, start);
        const std::uint32_t second = TimeVal2Sec(&at);
        if (day == 0 || second < bestSecond) {
            best = day;
            bestSecond = second;
        }
    }
    return best;
}

// Builds one period's records; true when its window is open now (the flag is then set).
bool BuildPeriod(int period, bool flagTaken) {
    const AUTOUNLOCK_PERIOD& p = store().image.period[period - 1];
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    const int nowMinutes = Minutes(now.u16Hour, now.u16Minute);
    // The start belongs to the window and the end does not: 09:00 to 17:00 is open at minute 540
    // and closed at minute 1020. A period whose end is not after its start is never open.
    const bool openNow = StartOf(p) <= nowMinutes && EndOf(p) > nowMinutes;
    const auto setFlag = [&](bool open) {
        // When the other period has already set the flag, a closed window here must not clear it.
        if (!flagTaken) AutoUnlockSetActive(open ? 1 : 0);
    };
    constexpr int kStart = 0, kEnd = 1, kBoth = 2;
    switch (p.repeat) {
        case AUTOUNLOCK_EVERYDAY:
        case AUTOUNLOCK_WORKDAYS: {
            const int days = p.repeat == AUTOUNLOCK_EVERYDAY ? kWeekdays : kWorkdays;
            // Relies on weekdays counting from Monday as 0, so that the workdays are 0 to 4 and a
            // Saturday, 5, is not open.
            const bool open = openNow && now.eDayOfWeek < days;
            setFlag(open);
            // Each day gets a start and an end record: 14 for every day, 10 for workdays.
            for (int day = 0; day < days; ++day)
                AutoUnlockAddPeriodRecords(day, period, kBoth, kBuilderFourth);
            return open;
        }
        case AUTOUNLOCK_ONCE: {
            const int firstEnd = EarliestWeekday(p, false);
            setFlag(openNow);
            // Inside the window the start has already passed, so only the end is recorded. For
            // 09:00 to 17:00, building at 12:00 gives one record and building at 08:00 gives two.
            if (!openNow)
                AutoUnlockAddPeriodRecords(EarliestWeekday(p, true), period, kStart, kBuilderFourth);
            AutoUnlockAddPeriodRecords(firstEnd, period, kEnd, kBuilderFourth);
            return openNow;
        }
        default:
            return false;
    }
}

void MoveOnByWeeks(DATE_TIME_S* dt, const DATE_TIME_S& now) {
    // Moves at least one week, then on until the time lies after now. An entry handled on time
    // moves one week; one handled 15 days late moves three.
    do TCAddOneWeek(dt);
    while (TCDateTimeCmp(dt, &now) <= 0);
}

}  // namespace

// ---- the records ---------------------------------------------------------------------------------

void AutoUnlockTCRegister() {
    // Hands the time list the functions it calls to load the records, to handle a due entry and to
    // rebuild after a change.
    const TC_CLIENT client{TC_TYPE_AUTOUNLOCK, 1, AutoUnlockInit, DealRTC_AutoUnlock, UpdateAutoUnlockRecord};
    TCRegisterClient(&client);
    RecordStoreRegister(&store(), ForgetSchedule);
}

int AutoUnlockInit() {
    // The file comes first, because the insertion only walks the records already in memory.
    AutoUnlockInit_ReadFile();
    AlarmMsgInit_InsertTCList();
    return 0;
}

int AutoUnlockInit_ReadFile() {
    const RecordFileContent file = RecordFileLoad(AUTOUNLOCK_LIST_FILE, kListMost);
    // An unusable file is left as it is, and the list in memory stays empty for this run.
    if (file.state == RecordFileState::Unusable) return 0;
    if (file.state == RecordFileState::New) return AlarmMsgSaveToFile();
    auto decoded = AutoUnlockDecodeList(file.bytes);
    if (!decoded) {
        std::printf("autounlock: %s is damaged, the list starts empty\n", AUTOUNLOCK_LIST_FILE);
        // The new list is written only once the damaged file has been set aside; otherwise the
        // file stays untouched.
        if (RecordFileSetAside(AUTOUNLOCK_LIST_FILE, file.bytes.size(), kListMost)) AlarmMsgSaveToFile();
        return 0;
    }
    // Appends without clearing, so the list has to be empty beforehand or its records would be
    // doubled.
    for (const AUTOUNLOCK_RECORD& r : *decoded) store().records.push_back(r);
    return 1;
}

int AlarmMsgInit_InsertTCList() {
    int inserted = 0;
    for (AUTOUNLOCK_RECORD& r : store().records) {
        if (r.inUse == 0) continue;
        // Written back into the record before the insertion, so record and time-list entry carry
        // the same time. Without that, DealRTC_AutoUnlock could not find the record when the entry
        // falls due.
        GetRecordNextWeekDayTime(&r.stDateTime, &r.stDateTime);
        TCAddRecord(TC_TYPE_AUTOUNLOCK, 0, r.stDateTime);
        ++inserted;
    }
    return inserted;
}

int AutoUnlockAddRecord(const DATE_TIME_S* dt, int bStart, int repeat, int period, int fourth) {
    auto& records = store().records;
    // A full list refuses the record with 0. The decoder is given the same limit, so a saved list
    // can be read back.
    if (dt == nullptr || records.size() >= AUTOUNLOCK_MAX_RECORDS) return 0;
    records.push_back({1, *dt, period, bStart, repeat, fourth});
    return 1;
}

int AlarmDel(AUTOUNLOCK_RECORD* record) {
    auto& records = store().records;
    // Compares addresses, not contents, so of two equal records just the given one goes. The
    // caller's pointer is invalid after a return of 1.
    const auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return &r == record; });
    if (it == records.end()) return 0;
    records.erase(it);
    return 1;
}

int AlarmDelAll() {
    // Clears the records only; their time-list entries stay until TCDelAllAutoUnlock removes them.
    auto& records = store().records;
    const bool had = !records.empty();
    records.clear();
    return had ? 1 : 0;
}

int AutoUnlockDeInit() {
    return AlarmDelAll();
}

int AutoUnlockGetTotal() {
    return static_cast<int>(store().records.size());
}

AUTOUNLOCK_RECORD* AutoUnlockFindRecord(const DATE_TIME_S* dt) {
    // The first match in the order added wins, so two records in the same minute cannot be told
    // apart. The date must not be null, since a null compares as equal and would match the first
    // record in use.
    for (AUTOUNLOCK_RECORD& r : store().records)
        if (r.inUse != 0 && TCDateTimeCmp(&r.stDateTime, dt) == 0) return &r;
    return nullptr;
}

int AlarmMsgSaveToFile() {
    // The encoder takes a span, which needs contiguous memory, so the list is copied into a vector
    // first.
    const std::vector<AUTOUNLOCK_RECORD> records(store().records.begin(), store().records.end());
    return RecordFileWrite(AUTOUNLOCK_LIST_FILE, AutoUnlockEncodeList(records)) ? 1 : 0;
}

void AutoUnlockSetActive(int active) {
    store().active = active;
}

int AutoUnlockGetActive() {
    return store().active;
}

int IsAutoUnlockActive() {
    // The flag alone does not count: the setting has to be on and at least one period selected.
    if (GetAutoDoorUnlockStatus() == 0 || AutoUnlockGetPeriodSelect() == 0) return 0;
    return AutoUnlockGetActive();
}

TC_RECORD* DealRTC_AutoUnlock(TC_RECORD* due) {
    if (due == nullptr) return nullptr;
    AUTOUNLOCK_RECORD* record = AutoUnlockFindRecord(&due->stDateTime);
    if (record == nullptr) return nullptr;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    const bool start = record->bStart != 0;
    // Set before the record is moved on or deleted, as a one-time start record is gone a few steps
    // later.
    if (start) AutoUnlockSetActive(1);
    if (record->repeat != AUTOUNLOCK_ONCE) {
        // A late alarm moves it on as often as it takes to lie ahead again.
        MoveOnByWeeks(&due->stDateTime, now);
        // The record follows its entry to the new time; if they differed, the next alarm would
        // find no record.
        record->stDateTime = due->stDateTime;
    } else {
        // Copied out because AlarmDel frees the record, while the period is still needed
        // afterwards.
        const int period = record->period;
        TCDelRecord(due);
        AlarmDel(record);
        // A one-time period is over at its end, not at its start, when its end record is still to
        // come.
        if (!start) AutoUnlockPeriodDone(period);
    }
    if (start) return nullptr;
    // At a window's end the flag stays only when the next switch point ends another open window.
    const TC_RECORD* next = TCGetNearestRecord();
    const AUTOUNLOCK_RECORD* nextRecord = next != nullptr ? AutoUnlockFindRecord(&next->stDateTime) : nullptr;
    // With 09:00 to 12:00 and 11:00 to 14:00, the next point at 12:00 is the end at 14:00, so the
    // flag stays set. If the second period began at 13:00, the next point would be a start and the
    // flag is cleared.
    if (nextRecord == nullptr || nextRecord->bStart != 0) AutoUnlockSetActive(0);
    return nullptr;
}

int UpdateAutoUnlockRecord() {
    // Loads the schedule from its file first, so that the build below works from what is stored.
    AutoUnlockReadCfg();
    if (GetAutoDoorUnlockStatus() == 0) return 0;
    // Without this the rebuilt records would be added to the old ones. The time-list entries are
    // not removed here, only the records.
    AlarmDelAll();
    AutoUnlockBuildRecords();
    AlarmMsgSaveToFile();
    return AlarmMsgInit_InsertTCList();
}

int AutoUnlockClearRecords() {
    AlarmDelAll();
    TCDelAllAutoUnlock();
    return OSA_FileDel(AUTOUNLOCK_LIST_FILE);
}

// Writes the count in 16 bits, then the records one after another with fields in the order the
// decoder reads them; a change to one side needs the same change to the other.
std::string AutoUnlockEncodeList(std::span<const AUTOUNLOCK_RECORD> records) {
    std::string out;
    RecordWriter w(out);
    w.U16(static_cast<std::uint16_t>(records.size()));
    for (const AUTOUNLOCK_RECORD& r : records) {
        w.U32(static_cast<std::uint32_t>(r.inUse));
        w.DateTime(r.stDateTime);
        w.U32(0);  // the links of the list in memory
        w.U32(0);
        for (const std::int32_t v : {r.period, r.bStart, r.repeat, r.fourth})
            w.U32(static_cast<std::uint32_t>(v));
    }
    return out;
}

std::optional<std::vector<AUTOUNLOCK_RECORD>> AutoUnlockDecodeList(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kListHead) return std::nullopt;
    // Read as signed, so a stored 0xFFFF becomes -1 and is refused instead of counting as 65535
    // records.
    const auto count = static_cast<std::int16_t>(RecordReader(bytes).U16());
    if (count < 0) return std::nullopt;
    const RecordSpan span =
        CountedRecordsBehindHeader(bytes.size(), kListHead, AUTOUNLOCK_RECORD_SIZE,
                                   static_cast<std::size_t>(count), AUTOUNLOCK_MAX_RECORDS);
    if (!span.intact) return std::nullopt;
    std::vector<AUTOUNLOCK_RECORD> records;
    for (int i = 0; i < count; ++i) {
        // Each record is read from its own offset, so the last field, which is not read back,
        // cannot shift the next record. After loading, that field is 0.
        RecordReader r(bytes.subspan(kListHead + AUTOUNLOCK_RECORD_SIZE * static_cast<std::size_t>(i)));
        AUTOUNLOCK_RECORD record{};
        record.inUse = static_cast<std::int32_t>(r.U32());
        record.stDateTime = r.DateTime();
        r.U32();  // links
        r.U32();
        record.period = static_cast<std::int32_t>(r.U32());
        record.bStart = static_cast<std::int32_t>(r.U32());
        record.repeat = static_cast<std::int32_t>(r.U32());
        // One invalid record rejects the whole list, so no partial schedule is taken over.
        if (!ValidRecord(record)) return std::nullopt;
        records.push_back(record);
    }
    return records;
}

// ---- the schedule -----------------------------------------------------------------------------

AUTOUNLOCK_CFG AutoUnlockDefaultCfg() {
    AUTOUNLOCK_CFG cfg{};
    // Only the first period gets times, 09:00 to 17:00 once; enabled 1 selects it alone.
    cfg.period[0] = {9, 0, 17, 0, AUTOUNLOCK_ONCE};
    cfg.enabled = 1;
    return cfg;
}

std::string AutoUnlockEncodeCfg(const AUTOUNLOCK_CFG& cfg) {
    std::string out;
    RecordWriter w(out);
    // Each period takes four 16-bit times and a 32-bit repeat, and the enabled value follows the
    // last period.
    for (const AUTOUNLOCK_PERIOD& p : cfg.period) {
        for (const std::int16_t v : {p.startHour, p.startMinute, p.endHour, p.endMinute})
            w.U16(static_cast<std::uint16_t>(v));
        w.U32(static_cast<std::uint32_t>(p.repeat));
    }
    w.U32(static_cast<std::uint32_t>(cfg.enabled));
    return out;
}

std::optional<AUTOUNLOCK_CFG> AutoUnlockDecodeCfg(std::span<const std::uint8_t> bytes) {
    // A short input is padded with zeros and a long one is cut, so the reader always has a full
    // block. Padded values still have to pass the checks below.
    std::array<std::uint8_t, AUTOUNLOCK_CFG_SIZE> whole{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
    RecordReader r(whole);
    AUTOUNLOCK_CFG cfg{};
    for (AUTOUNLOCK_PERIOD& p : cfg.period) {
        for (std::int16_t* v : {&p.startHour, &p.startMinute, &p.endHour, &p.endMinute})
            *v = static_cast<std::int16_t>(r.U16());
        p.repeat = static_cast<std::int32_t>(r.U32());
    }
    cfg.enabled = static_cast<std::int32_t>(r.U32());
    // Enabled is 0 for none, 1 or 2 for that period, and 3 for both.
    if (!ValidPeriod(cfg.period[0]) || !ValidPeriod(cfg.period[1]) || cfg.enabled < 0 || cfg.enabled > 3)
        return std::nullopt;
    return cfg;
}

AUTOUNLOCK_CFG* AutoUnlockReadCfg() {
    auto& s = store();
    const RecordFileContent file = RecordFileLoad(AUTOUNLOCK_CFG_FILE, AUTOUNLOCK_CFG_SIZE);
    const bool found = file.state == RecordFileState::Read;
    const std::optional<AUTOUNLOCK_CFG> read = found ? AutoUnlockDecodeCfg(file.bytes) : std::nullopt;
    // Whatever the state of the file, both copies now hold a usable schedule, the default if
    // nothing valid was read.
    s.image = read.value_or(AutoUnlockDefaultCfg());
    s.working = s.image;
    // Nothing is written when the file is unusable or its contents are in order. A new, damaged or
    // overlong file goes on to be written.
    if (file.state == RecordFileState::Unusable || (read && file.bytes.size() <= AUTOUNLOCK_CFG_SIZE))
        return &s.working;
    // Bytes behind a good schedule are damage too: the schedule stays, the file is written anew.
    if (found)
        std::printf("autounlock: %s is damaged, %s\n", AUTOUNLOCK_CFG_FILE,
                    read ? "its schedule is written anew" : "the default schedule is written");
    // An existing file is replaced only after it has been set aside; a missing one is written
    // directly.
    if (!found || RecordFileSetAside(AUTOUNLOCK_CFG_FILE, file.bytes.size(), AUTOUNLOCK_CFG_SIZE))
        WriteCfgFile(s.image);
    return &s.working;
}

void AutoUnlockSaveCfg(const AUTOUNLOCK_CFG& cfg) {
    auto& s = store();
    // Changes the schedule but no records, so the switch points stay as they were until the
    // records are built again.
    s.working = cfg;
    s.image = cfg;
    WriteCfgFile(s.image);
}

void AutoUnlockResetDefault() {
    store().image = AutoUnlockDefaultCfg();
    WriteCfgFile(store().image);
    // With no records left, the insertion below adds nothing, and the clock is armed from what
    // remains in the time list.
    AlarmDelAll();
    TCDelAllAutoUnlock();
    AlarmMsgInit_InsertTCList();
    TCStartAlermRTC();
    AutoUnlockSetActive(0);
    SetAutoDoorUnlockStatus(0);
    SetSTUnlock(kStatusBarOff);
}

void AutoUnlockBuildRecords() {
    const int enabled = store().image.enabled;
    bool open = false;
    // The first period reports whether it is open, so a closed second one leaves the flag alone.
    // At 12:00, with 09:00 to 17:00 and 18:00 to 20:00, the second would otherwise clear it.
    if (enabled == 1 || enabled == 3) open = BuildPeriod(1, false);
    if (enabled == 2 || enabled == 3) BuildPeriod(2, open);
}

void AutoUnlockAddPeriodRecords(int weekday, int period, int which, int fourth) {
    // The period is used as an index below, so other numbers have to stop here.
    if (period != 1 && period != 2) return;
    const AUTOUNLOCK_PERIOD& p = store().image.period[period - 1];
    // 0 asks for the start, 1 for the end and 2 for both; the start is added first.
    if (which == 0 || which == 2) {
        const DATE_TIME_S at = NextOf(weekday, p, true);
        AutoUnlockAddRecord(&at, 1, p.repeat, period, fourth);
    }
    if (which == 1 || which == 2) {
        const DATE_TIME_S at = NextOf(weekday, p, false);
        AutoUnlockAddRecord(&at, 0, p.repeat, period, fourth);
    }
}

void AutoUnlockPeriodDone(int period) {
    auto& image = store().image;
    const HWND page = WLFindWindowByID(IDW_AUTOUNLOCK);
    // Both values stand for no open page, and the page functions are called only with a real
    // window.
    const bool pageOpen = page != 0 && page != HWND_INVALID;
    if (image.enabled == 3) {
        // Taking the finished period from 3 leaves the other one: 3 - 1 = 2, 3 - 2 = 1. The
        // automatic unlock itself stays on.
        image.enabled -= period;
        WriteCfgFile(image);
        if (pageOpen) AutoUnlockShowPeriodBoxes(page, image.enabled);
    } else if (image.enabled == period) {
        // The last enabled period is over, so the whole function goes off and the channel is told.
        // The enabled value is kept, so switching on again builds the same period.
        SetAutoDoorUnlockStatus(0);
        SettingsNeighbours().sendOnOffCommand(AutoUnlockChannel(), kCommandOff);
        SetSTUnlock(kStatusBarOff);
        if (pageOpen) AutoUnlockShowSwitchedOff(page);
    }
}

int AutoUnlockGetPeriodSelect() {
    return store().periodSelect;
}

void AutoUnlockSetPeriodSelect(int selection) {
    store().periodSelect = selection;
}

bool AutoUnlockCheckTimes(const AUTOUNLOCK_CFG& cfg, int selection) {
    const AUTOUNLOCK_PERIOD &one = cfg.period[0], &two = cfg.period[1];
    // The end has to be later on the same day: 22:00 to 06:00 compares 1320 with 360 and is
    // refused.
    const bool oneValid = StartOf(one) < EndOf(one), twoValid = StartOf(two) < EndOf(two);
    switch (selection) {
        case 1:
            return oneValid;
        case 2:
            return twoValid;
        case 3: {
            // No start or end may share a minute with one of the other period, as records are
            // found by their minute alone. 09:00 to 12:00 with 11:00 to 14:00 passes, while 12:00
            // to 14:00 as the second is refused.
            const int times[] = {StartOf(one), EndOf(one), StartOf(two), EndOf(two)};
            return oneValid && twoValid && times[0] != times[2] && times[0] != times[3] &&
                   times[2] != times[1] && times[1] != times[3];
        }
        default:
            return false;
    }
}

// ---- the switch -------------------------------------------------------------------------------

void AutoUnlockSwitch(int on, bool tellChannel) {
    SetAutoDoorUnlockStatus(on);
    SetSTUnlock(on ? kStatusBarTimed : kStatusBarOff);
    SetAutosnapStatus(on ? 0 : 1);
    if (on && IsKeltixProtocol()) {
        SetCallTransferStatus(0);
        SetAbsenceStatus(0);
    }
    // Switching off closes the window at once. When switching on, the flag is left to the building
    // of the records, which knows the time.
    if (!on) AutoUnlockSetActive(0);
    if (tellChannel)
        SettingsNeighbours().sendOnOffCommand(AutoUnlockChannel(), on ? kCommandOn : kCommandOff);
}

void AutoUnlockRebuild(int on, bool save) {
    // Both lists go first, so repeated rebuilds do not pile up entries. When off, nothing is
    // built, and a save then writes an empty list.
    AlarmDelAll();
    TCDelAllAutoUnlock();
    if (on) AutoUnlockBuildRecords();
    if (save) AlarmMsgSaveToFile();
    AlarmMsgInit_InsertTCList();
    TCStartAlermRTC();
}

void AutoUnlockChannelStatus(int, int value) {
    const int on = value == 1 ? 1 : 0;
    // Reading the setting before and after shows whether it really changed. A repeated status thus
    // sends no command back to the channel it came from.
    const int before = GetAutoDoorUnlockStatus();
    SetAutoDoorUnlockStatus(on);
    const bool changed = GetAutoDoorUnlockStatus() != before;
    AutoUnlockSwitch(on, changed);
    // The records are rebuilt in memory and in the time list only; the list file is not written
    // here.
    AutoUnlockRebuild(on, false);
}

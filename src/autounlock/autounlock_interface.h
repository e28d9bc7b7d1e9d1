// src/autounlock/autounlock_interface.h — the automatic door unlock: the schedule of two periods
// ("./autounlock.cfg"), the dated start and end records built from it
// ("./autounlock_time_list.dat") as entries of the time-event list, the flag that a window is
// open now, and the switch mirrored on the home-automation channel of device type 32. GUI thread
// only, except IsAutoUnlockActive (any thread).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "osa_Time.h"
#include "timelist_interface.h"

constexpr const char* AUTOUNLOCK_CFG_FILE = "./autounlock.cfg";
constexpr const char* AUTOUNLOCK_LIST_FILE = "./autounlock_time_list.dat";
constexpr int AUTOUNLOCK_MAX_RECORDS = 28;  // two periods x seven weekdays x start and end
constexpr std::size_t AUTOUNLOCK_RECORD_SIZE = 44;
constexpr std::size_t AUTOUNLOCK_CFG_SIZE = 28;
constexpr int AUTOUNLOCK_DEVICE_TYPE = 32;  // the home-automation channel mirroring the switch

enum : int {
    AUTOUNLOCK_ONCE = 0,
    AUTOUNLOCK_EVERYDAY = 1,
    AUTOUNLOCK_WORKDAYS = 2,
};

// One switch point of a window.
struct AUTOUNLOCK_RECORD {
    std::int32_t inUse;
    DATE_TIME_S stDateTime;
    std::int32_t period;  // 1 or 2
    std::int32_t bStart;  // 1 the window's start, 0 its end
    std::int32_t repeat;  // AUTOUNLOCK_ONCE, _EVERYDAY, _WORKDAYS
    std::int32_t fourth;  // 1 from the builder; not stored
};

struct AUTOUNLOCK_PERIOD {
    std::int16_t startHour, startMinute, endHour, endMinute;
    std::int32_t repeat;
};
// The schedule: the two periods and which are enabled (1 the first, 2 the second, 3 both, 0 none).
struct AUTOUNLOCK_CFG {
    AUTOUNLOCK_PERIOD period[2];
    std::int32_t enabled;
};

// ---- the records and the time-event list --------------------------------------------------------

// Registers the store as the time-event list's client of type 3 (before TCInit).
void AutoUnlockTCRegister();
int AutoUnlockInit();  // the client's init step: loads the record file, enters the records; 0
// Loads the record file into the empty list: 1 (a missing file is created empty); 0 when the
// file was damaged (kept aside, the list stays empty) or could not be created.
int AutoUnlockInit_ReadFile();
// One type-3 entry per record, each record first moved to its next occurrence; how many. Does not
// re-arm the clock.
int AlarmMsgInit_InsertTCList();
// Appends a record: 1; 0 when the list holds 28 already.
int AutoUnlockAddRecord(const DATE_TIME_S* dt, int bStart, int repeat, int period, int fourth);
int AlarmDel(AUTOUNLOCK_RECORD* record);  // 1 removed; 0 for a null record or an empty list
int AlarmDelAll();                        // 1; 0 when the list was empty
int AutoUnlockDeInit();                   // AlarmDelAll's result
int AutoUnlockGetTotal();                 // 0..28
AUTOUNLOCK_RECORD* AutoUnlockFindRecord(const DATE_TIME_S* dt);  // the first due in that minute
int AlarmMsgSaveToFile();  // 1 written; 0 when the file could not be written
void AutoUnlockSetActive(int active);
int AutoUnlockGetActive();
// 1 while auto unlock applies now: the switch on, a period selected and a window open. Any thread.
int IsAutoUnlockActive();
// The alarm step of a due type-3 entry: opens or closes the window, moves a repeating entry on
// by whole weeks, drops a once-only one. Null.
TC_RECORD* DealRTC_AutoUnlock(TC_RECORD* due);
// The update step after a clock change: the records rebuilt and entered while auto unlock is on;
// how many entered (0 while it is off).
int UpdateAutoUnlockRecord();
// The records, their entries and their file removed; 1 when the file was deleted.
int AutoUnlockClearRecords();

// The record file's bytes for a list, and the list a file's bytes hold: its count and the counted
// records (what follows them is left over from a longer list, and ignored). Nothing when it is
// damaged: a counted record missing or out of range (the window it opens or closes would be
// lost), a count outside 0..AUTOUNLOCK_MAX_RECORDS, or a file longer than a full list.
std::string AutoUnlockEncodeList(std::span<const AUTOUNLOCK_RECORD> records);
std::optional<std::vector<AUTOUNLOCK_RECORD>> AutoUnlockDecodeList(std::span<const std::uint8_t> bytes);

// ---- the schedule -----------------------------------------------------------------------------

// 09:00 to 17:00 once, the second period zero, the first enabled.
AUTOUNLOCK_CFG AutoUnlockDefaultCfg();
std::string AutoUnlockEncodeCfg(const AUTOUNLOCK_CFG& cfg);
// A short file leaves the missing fields zero; nothing for a field out of its range.
std::optional<AUTOUNLOCK_CFG> AutoUnlockDecodeCfg(std::span<const std::uint8_t> bytes);
// Reads the file into the schedule (a missing or damaged one gets the default, the damaged one
// kept aside) and returns the page's working copy of it.
AUTOUNLOCK_CFG* AutoUnlockReadCfg();
// The page's working copy written to the schedule and its file.
void AutoUnlockSaveCfg(const AUTOUNLOCK_CFG& cfg);
// The default schedule written, the records and entries cleared, auto unlock off (the channel is
// not told).
void AutoUnlockResetDefault();
// The records of the schedule's enabled periods; sets the window-open flag from the current time.
void AutoUnlockBuildRecords();
// The start (which 0), end (1) or both (2) records of period 1 or 2 for the next `weekday`.
void AutoUnlockAddPeriodRecords(int weekday, int period, int which, int fourth);
// After a once-only window of the period ended: the period dropped from the schedule, or auto
// unlock switched off when it was the only one.
void AutoUnlockPeriodDone(int period);
// The periods ticked on the page (0 none, 1, 2, 3 both); 1 after start-up.
int AutoUnlockGetPeriodSelect();
void AutoUnlockSetPeriodSelect(int selection);
// Whether the selected periods' times make windows: start before end within a day, and with both
// periods the four times all different.
bool AutoUnlockCheckTimes(const AUTOUNLOCK_CFG& cfg, int selection);

// ---- the switch -------------------------------------------------------------------------------

// The switch's own steps: the setting, the status-bar icon, automatic snapshots (and on the
// Keltix protocol call transfer and absence) and, switching off, the window flag; the channel's
// command is sent when `tellChannel` is set.
void AutoUnlockSwitch(int on, bool tellChannel);
// The records rebuilt (on) or cleared (off), saved when `save` is set, entered, the clock armed.
void AutoUnlockRebuild(int on, bool save);
// A status of the auto-unlock channel's datapoint 0: 1 switches auto unlock on, anything else off.
// The command answering it goes out only when the switch changed, so that a module answering
// every command with a status does not keep the exchange going.
void AutoUnlockChannelStatus(int channel, int value);

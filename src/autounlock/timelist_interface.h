// src/autounlock/timelist_interface.h — the time-event list: up to 1000 dated entries of four
// kinds, the software clock kept armed for the nearest one, and each due entry handed to the
// client registered for its kind. Memory only; the clients rebuild their entries. GUI thread only.
#pragma once
#include <cstdint>

#include "osa_Time.h"

constexpr int TC_CAPACITY = 1000;
constexpr std::uint32_t TC_WEEK_SEC = 604800;
constexpr int TC_SNOOZE_SEC = 300;

enum : int {
    TC_TYPE_ALARMCLOCK = 0,
    TC_TYPE_CALENDAR = 1,
    TC_TYPE_ALARM = 2,
    TC_TYPE_AUTOUNLOCK = 3,
};

// One entry; a free one is all zero. next goes to the next older entry, prev to the next newer.
struct TC_RECORD {
    std::int32_t inUse;
    std::int32_t type;
    std::int32_t subtype;  // alarm clocks: 0 normal, 1 skip-tomorrow record
    DATE_TIME_S stDateTime;
    TC_RECORD* next;
    TC_RECORD* prev;
};

// A client of one (type, subtype): its entries' init, alarm and update steps (each may be null).
struct TC_CLIENT {
    std::uint8_t type;
    std::int32_t subtype;
    int (*init)();
    TC_RECORD* (*alarm)(TC_RECORD* due);
    int (*update)();
};

// Takes the client's callbacks into the slot of its type and subtype; nothing when none matches.
void TCRegisterClient(const TC_CLIENT* client);
// Empties the list, runs the init steps of the alarm-clock, calendar and alarm clients and arms
// the clock; 1.
int TCInit();
int TCDeInit();  // empties the list; 1

// Inserts an entry at the head (a full table reuses the oldest one); does not re-arm. 0.
int TCAddRecord(int type, int subtype, DATE_TIME_S dt);
// Unlinks and zeroes the entry: 1; 0 for a null entry or an empty list.
int TCDelRecord(TC_RECORD* record);
// Remove every entry of one kind; how many.
int TCDelAllAlarmClock();
int TCDelAllCalendar();
int TCDelAllAlarm();
int TCDelAllAutoUnlock();
int TCClearAll();  // 1
int TCGetTotal();  // 0..1000
// The entry coming first from this minute on (one due this minute wins; past ones come last);
// null for an empty list.
TC_RECORD* TCGetNearestRecord();
// Arms the clock for the nearest entry, or for the coming minute while an entry with a client is
// already due. SetPeriodRTC's result; 0 for an empty list.
int TCStartAlermRTC();
// Hands every entry due at or before this minute to its client, earliest first, then re-arms:
// TCStartAlermRTC's result.
int TCDealRTCAlarm();
// Rebuilds the list through the clients' update steps (after a clock change) and re-arms:
// TCStartAlermRTC's result.
int TCUpdateList();
int TCNotifyUpdate(int result);  // told every rebuild's result; returns it
// An entry of that type 300 s from now, unless an alarm clock already stands at that minute.
void TCDealSnooze(int type);
// The auto-unlock records and their file cleared, the clock re-armed.
void TCResetAutoUnlock();

// The next occurrence of weekday 0..6 (0 Monday) at hour 0..24, minute 0..59 (today when still
// ahead, else a week on for today's weekday). 1; 0 for an argument out of range, out untouched.
int GetNextWeekDayTime(DATE_TIME_S* out, int weekday, int hour, int minute);
// The same for a clock text "HH:MM"; a null text changes nothing (0).
int GetClockDayTime(DATE_TIME_S* out, int weekday, const char* clock);
// The same for the source's weekday, hour and minute.
int GetRecordNextWeekDayTime(DATE_TIME_S* out, const DATE_TIME_S* source);
// 1 when a is later, -1 when earlier, 0 when in the same minute (also for a null record).
int TCDateTimeCmp(const DATE_TIME_S* a, const DATE_TIME_S* b);
int TCDateTimeCmpSec(const DATE_TIME_S* a, const DATE_TIME_S* b);  // to the second
void TCAddOneWeek(DATE_TIME_S* dt);                                // 604800 s on
// The first entry from the head of that type on the record's weekday; null when none.
TC_RECORD* TCFindRecordByWeekDay(const DATE_TIME_S* dt, int type);
// Copies every entry of that type on the record's weekday, oldest first, into `out` (room for
// 1000); their number into `count`.
void TCGetRecordsByWeekDay(const DATE_TIME_S* dt, int type, TC_RECORD* out, int* count);
void TCGetClockText(char* buffer);  // "HH:MM" of now (6 bytes); nothing for a null buffer
int TCGetClockHHMM();               // hour * 100 + minute of now

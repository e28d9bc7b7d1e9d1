// src/autounlock/autounlock.cpp — no unlock schedule and no time list are kept yet: no period
// is selected, nothing is registered, built or armed, and the page opens nothing. The switch of
// the automatic unlock, the summer-time dates and the comparison to the minute are computed.
#include "autounlock.h"

#include <chrono>

#include "main.h"
#include "newwin.h"
#include "statusbar.h"
#include "systemConfig.h"

// Answers the schedule, time-list and page calls with 0 or no action, so callers go on as if
// nothing were due. AutoUnlockSwitch passes the new state to the settings and the status bar, then
// calls the schedule steps in turn. GetSummerTimeChangeDate derives its dates from the system
// year, and TCDateTimeCmp compares through CampareDateTime.
int IsAutoUnlockActive() {
    return 0;
}

int AutoUnlockTCRegister() {
    return 0;
}

int TCInit() {
    return 0;
}

int AutoUnlockReadCfg() {
    return 0;
}

void TCDeInit() {}

int AutoUnlockSetting(HWND, int, int) {
    return 0;
}

void TCDealRTCAlarm() {}

int TCUpdateList() {
    return 0;
}

void TCNotifyUpdate(int) {}

int TCDateTimeCmp(const DATE_TIME_S* a, const DATE_TIME_S* b) {
    if (a == nullptr || b == nullptr) return 0;
    DATE_TIME_S x = *a, y = *b;
    // Cleared on copies, so the caller's records keep their seconds; 10:30:05 and 10:30:59 compare
    // as equal.
    x.u16Second = y.u16Second = 0;
    return CampareDateTime(&x, &y);
}

void GetSummerTimeChangeDate(DATE_TIME_S* dt, int which) {
    using namespace std::chrono;
    constexpr unsigned kMarch = 3, kOctober = 10;
    constexpr std::uint16_t kSpringHour = 2, kAutumnHour = 3;
    if (dt == nullptr || (which != 0 && which != 1)) return;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    const year_month_weekday_last last{year{now.u16Year}, month{which == 0 ? kMarch : kOctober},
                                       weekday_last{Sunday}};
    // Going through sys_days turns "last Sunday" into a calendar day: for 2021 it gives 28 March
    // or 31 October.
    const year_month_day day{sys_days{last}};
    *dt = DATE_TIME_S{};
    dt->u16Year = now.u16Year;
    dt->u16Month = static_cast<std::uint16_t>(static_cast<unsigned>(day.month()));
    dt->u16Day = static_cast<std::uint16_t>(static_cast<unsigned>(day.day()));
    dt->u16Hour = which == 0 ? kSpringHour : kAutumnHour;
    dt->eDayOfWeek = DAY_SUNDAY;
}

void AlarmDelAll() {}

int TCDelAllAutoUnlock() {
    return 0;
}

void AutoUnlockBuildRecords() {}

void AlarmMsgInit_InsertTCList() {}

void TCStartAlermRTC() {}

void AutoUnlockSetActive(int) {}

void AutoUnlockSwitch(int on) {
    constexpr int kStatusUnlockTimed = 3;
    // Exactly 1 switches on; other non-zero values switch off too.
    const bool enable = on == 1;
    SetAutoDoorUnlockStatus(enable ? 1 : 0);
    SetSTUnlock(enable ? kStatusUnlockTimed : 0);
    SetAutosnapStatus(enable ? 0 : 1);
    if (enable && IsKeltixProtocol()) {
        SetCallTransferStatus(0);
        SetAbsenceStatus(0);
    }
    if (!enable) AutoUnlockSetActive(0);
    // Deleting comes before building and inserting, and arming comes last, so the clock is set
    // from the finished list.
    AlarmDelAll();
    TCDelAllAutoUnlock();
    if (enable) AutoUnlockBuildRecords();
    AlarmMsgInit_InsertTCList();
    TCStartAlermRTC();
}

int AutoUnlockGetPeriodSelect() {
    return 0;
}

void AutoUnlockEnableTimeSelect(HWND, int) {}

// src/autounlock/autounlock.h — the automatic door unlock and the time list that arms the
// software clock for it.
#pragma once
#include "minigui.h"
#include "osa_Time.h"

// 0 when the automatic unlock is off or no period is selected; otherwise non-zero while the
// current time lies in a selected unlock period.
int IsAutoUnlockActive();

// Start-up and shut-down: register with the time list, load the list and arm the clock, read
// "./autounlock.cfg"; TCDeInit clears the time list.
int AutoUnlockTCRegister();
int TCInit();
int AutoUnlockReadCfg();
void TCDeInit();
// Runs the time-list entries due now and re-arms the clock.
void TCDealRTCAlarm();
// Rebuilds the time-event list from its clients and re-arms the clock; the number of events.
int TCUpdateList();
// Told the result of every rebuild of the list.
void TCNotifyUpdate(int result);
// Compares two date-time records to the minute: 1 when a is later, -1 when earlier, 0 when
// equal (also for a null record).
int TCDateTimeCmp(const DATE_TIME_S* a, const DATE_TIME_S* b);
// This year's summer-time change: which 0 the last Sunday of March, 02:00; 1 the last Sunday of
// October, 03:00. Nothing for a null record or another which.
void GetSummerTimeChangeDate(DATE_TIME_S* dt, int which);

// The unlock periods ticked on the auto-unlock page: 0 none, 1 first, 2 second, 3 both.
int AutoUnlockGetPeriodSelect();
// Enables (1) or disables (0) the period check boxes of the open auto-unlock page.
void AutoUnlockEnableTimeSelect(HWND page, int enable);

// The auto-unlock time records and their place in the time list.
void AlarmDelAll();                // frees every auto-unlock time record
int TCDelAllAutoUnlock();          // removes the auto-unlock entries of the time list; how many
void AutoUnlockBuildRecords();     // the records of the enabled periods
void AlarmMsgInit_InsertTCList();  // the records into the time list
void TCStartAlermRTC();            // the software clock armed with the nearest entry
void AutoUnlockSetActive(int active);
// Switches the automatic door unlock on (1) or off (anything else): the setting, the status bar,
// the automatic snapshots (and under Keltix the call transfer and absence, which it excludes),
// then the schedule rebuilt.
void AutoUnlockSwitch(int on);

// src/autounlock/autounlock.h — the automatic door unlock and the time list that arms the
// software clock for it.
#pragma once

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

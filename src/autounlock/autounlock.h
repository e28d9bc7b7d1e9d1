// src/autounlock/autounlock.h — whether the automatic door unlock is in force now.
#pragma once

// 0 when the automatic unlock is off or no period is selected; otherwise non-zero while the
// current time lies in a selected unlock period.
int IsAutoUnlockActive();

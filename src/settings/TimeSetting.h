// src/settings/TimeSetting.h — the "DATE AND TIME" page (window 125)
// and this year's summer-time change, which the status bar follows too.
#pragma once
#include "minigui.h"
#include "osa_Time.h"

// This year's summer-time change, by the system clock's year: which 0 the last Sunday of
// March, 02:00; any other which the last Sunday of October, 03:00 (weekday Sunday). 1 when
// found; 0 with a zeroed record when not, nothing written for a null record.
int GetSummerTimeChangeDate(DATE_TIME_S* out, int which);
// The stored time format's number (0..2) and date format's number (0..3); 0 for a position the
// limits give no known format for.
int GetTimeFormatKind();
int GetDateFormatKind();

// The date and time page, opened by request (RequestNewWindow).
int TimeSetting(HWND hosting, int wparam, int pos);

// osa/watchdog.h — the board's hardware watchdog, fed only while every watched loop still runs.
//
// Each watched loop reports its module bit with FeedWatchDogEx; the device is written at the
// moment the last missing bit of the mask comes in. Long workers feed it directly.
#pragma once

constexpr int WATCHDOG_MASK_DEFAULT = 774;  // bits 1 (phone), 2 (call), 8 (desktop), 9 (bus receive)

int StartWatchDogEx(int mask);  // stores the mask; then StartWatchDog's result
int StartWatchDog();            // 1 when "/dev/watchdog" was opened now; 0 when open already or on failure
int FeedWatchDog();             // writes "1"; 1, or 0 when not open or the write failed
int FeedWatchDogEx(int bit);    // 1 when this report completed the mask (the device was written), else 0
int CloseWatchDog();            // 1, or 0 when not open
int GetWatchDogVal();           // one 32-bit word read from the device; 0 when not open or on failure
int GetWatchDogFeedCount();     // feeds written by FeedWatchDog, counting 0..99 and then from 0 again

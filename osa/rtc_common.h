// osa/rtc_common.h — the application's software-clock callbacks and its weekly alarm.
#pragma once
#include <cstdint>

constexpr int MSG_SWRTC_TICK = 3477;   // wParam: the second count
constexpr int MSG_SWRTC_ALARM = 3478;  // wParam: the alarm second

// The tick callback: blinks output 3, then tells the desktop that a second has passed, or,
// while the desktop is not ready, feeds the watchdog itself. The send's or the feed's result.
int SWRtcCallBack(int second);
int SWRtcAlarmCallBack(int second);  // tells the desktop the alarm second has come; the send's result

// The second of the next weekday 0..6 (0 Monday) at hour 0..24, minute 0..59: today when that
// time is still ahead, else the coming one (a week on for today's weekday). False, and `second`
// untouched, for an argument out of range.
bool NextWeekDaySec(int weekday, int hour, int minute, std::uint32_t* second);
// Arms the clock's alarm for the next weekday 0..6 (0 Monday) at hour 0..24, minute 0..59:
// today when that time is still ahead, else the coming one (a week on for today's weekday).
// SetAlarmRtc's result; 0 for an argument out of range.
int SetPeriodRTC(int weekday, int hour, int minute);
// 1 when the clock's second count falls on that weekday, hour, minute and second, else 0.
int IsPeriodRTC(int weekday, int hour, int minute, int second);

// What the callbacks need of the desktop, which sits above this layer: the shell hands it over at
// start-up, before the clock runs. Without it the desktop counts as not ready and nothing is sent.
struct SWRTC_DESKTOP {
    int (*isReady)() = [] { return 0; };  // 1 once the desktop and the status bar have painted
    // Posts the message (msg, wParam, lParam) to the main window without blocking; 1 when it was posted.
    int (*broadcast)(int, std::uintptr_t, std::intptr_t) = [](int, std::uintptr_t, std::intptr_t) {
        return 0;
    };
};
void SWRtcSetDesktop(const SWRTC_DESKTOP& desktop);

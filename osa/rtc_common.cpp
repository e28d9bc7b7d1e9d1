// osa/rtc_common.cpp
#include "rtc_common.h"

#include <atomic>

#include "driverinterface.h"
#include "osa_Time.h"
#include "osa_handover.h"
#include "swrtc.h"
#include "watchdog.h"

namespace {

// Passes the software clock's seconds on to the desktop and turns a weekday and time into an alarm
// second. Both callbacks send through the SWRTC_DESKTOP handed over beforehand. NextWeekDaySec
// does the date arithmetic for SetPeriodRTC, while IsPeriodRTC compares against the last second
// the clock delivered.
constexpr std::uint32_t kDaySec = 86400;
constexpr std::uint32_t kWeekSec = 7 * kDaySec;
constexpr unsigned kDaysPerWeek = 7;
constexpr int kBlinkOutput = 3;

std::atomic<int>& blink() {  // output 3, as SWRtcCallBack last set it
    static std::atomic<int> b{0};
    return b;
}

int Broadcast(int msg, int second) {
    return HandedOver<SWRTC_DESKTOP>().broadcast(msg, static_cast<std::uintptr_t>(second), 0);
}

}  // namespace

void SWRtcSetDesktop(const SWRTC_DESKTOP& desktop) {
    HandedOver<SWRTC_DESKTOP>() = desktop;
}

int SWRtcCallBack(int second) {
    // fetch_xor returns the value before the flip: 0 switches the output on and stores 1, and the
    // next tick reads 1 and switches it off.
    if (blink().fetch_xor(1) == 1)
        SetLedOff(kBlinkOutput);
    else
        SetLedOn(kBlinkOutput);
    if (HandedOver<SWRTC_DESKTOP>().isReady() != 0) return Broadcast(MSG_SWRTC_TICK, second);
    return FeedWatchDog();
}

int SWRtcAlarmCallBack(int second) {
    return Broadcast(MSG_SWRTC_ALARM, second);
}

bool NextWeekDaySec(int weekday, int hour, int minute, std::uint32_t* second) {
    const auto day = static_cast<unsigned>(weekday);
    // A negative argument becomes a huge unsigned value, so the upper bound alone rejects it.
    if (day > 6 || static_cast<unsigned>(hour) > 24 || static_cast<unsigned>(minute) > 59) return false;
    DATE_TIME_S today{};
    GetSystemDateTime(&today);
    const auto todayWeekday = static_cast<unsigned>(today.eDayOfWeek);
    today.u16Hour = today.u16Minute = today.u16Second = 0;
    std::uint32_t at = TimeVal2Sec(&today) + static_cast<std::uint32_t>(hour * 3600 + minute * 60);
    if (day == todayWeekday) {
        if (GetCurTimeValSec() >= at) at += kWeekSec;
    } else {
        // Adding 7 first keeps the unsigned difference from wrapping: from weekday 5 to 1 is (1 +
        // 7 - 5) % 7 = 3 days, or 259200 seconds.
        at += (day + kDaysPerWeek - todayWeekday) % kDaysPerWeek * kDaySec;
    }
    *second = at;
    return true;
}

int SetPeriodRTC(int weekday, int hour, int minute) {
    std::uint32_t at = 0;
    if (!NextWeekDaySec(weekday, hour, minute, &at)) return 0;
    // The alarm fires once, so a weekly repeat needs another call.
    return SetAlarmRtc(static_cast<int>(at));
}

int IsPeriodRTC(int weekday, int hour, int minute, int second) {
    DATE_TIME_S now{};
    if (!Sec2TimeVal(static_cast<std::uint32_t>(GetSWRtcTime()), &now)) return 0;
    return now.eDayOfWeek == weekday && now.u16Hour == hour && now.u16Minute == minute &&
                   now.u16Second == second
               ? 1
               : 0;
}

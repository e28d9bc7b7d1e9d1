// osa/swrtc.h — the software clock: a thread that hands each new second of the wall clock to a
// tick callback and the programmed alarm second to an alarm callback.
#pragma once
#include <atomic>
#include <cstdint>

using SWRTC_CALLBACK = int (*)(int second);

// Starts the clock thread with the two callbacks (either may be null): 1, or 0 when the clock
// runs already or its thread cannot be started.
int InitSWRtc(SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm);
int DeInitSWRtc();            // stops the thread; the join's result (-1 when not running)
int SetAlarmRtc(int second);  // arms the alarm for that second: 1, or 0 when the clock is not running
int GetSWRtcTime();           // the last second delivered (seconds since the epoch)

// The delivery rule the clock thread applies on every wake, apart from the thread so that it
// can be driven with any clock reading.
class SWRtcDelivery {
public:
    static constexpr std::uint32_t kCatchUpSec = 5;  // a longer gap is a clock that was set

    void Start(std::uint32_t second) { last_.store(second); }
    void SetAlarm(std::uint32_t second) { alarm_.store(second); }  // armed until it fires
    std::uint32_t Last() const { return last_.load(); }

    // One wake reading the clock's second. A late wake delivers each missed second once, in
    // order; after a jump (the clock set forward by more than kCatchUpSec, or set back) only
    // the new second is delivered. The alarm fires once, with its second, when it lies in
    // (previous second, this second] — after a set-back clock, when it equals this second.
    void Wake(std::uint32_t now, SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm);

private:
    void Deliver(std::uint32_t second, std::uint32_t alarmFrom, SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm);

    std::atomic<std::uint32_t> last_{0};
    std::atomic<std::int64_t> alarm_{-1};  // -1: not armed
};

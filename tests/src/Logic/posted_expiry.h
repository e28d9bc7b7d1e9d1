// tests/src/Logic/posted_expiry.h — a call timer's expiry taken off the call thread's port as
// the timer posted it, so that a test can end the timer before the call thread runs it.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "bus_msg.h"
#include "callorders.h"
#include "callstate.h"
#include "udp_listener.h"
#include "wait_bound.h"

// The first PRIV_CALL_TIMEOUT of that code on the port, of either protocol's layout; what came
// before it is dropped.
template <typename Msg>
std::optional<Msg> PostedExpiry(const UdpListener& call, int code) {
    while (const auto d = call.receive(WaitBound(std::chrono::milliseconds(2000)))) {
        Msg m{};
        if (d->size() != sizeof m) continue;
        std::memcpy(&m, d->data(), sizeof m);
        if (m.order == CMD_PRIVATE && m.len >= 2 && m.data[0] == PRIV_CALL_TIMEOUT && m.data[1] == code)
            return m;
    }
    return std::nullopt;
}

// The call limit of a ringing call fired while the call thread was busy, and the call moved on
// before the thread took the expiry: a timer killed or armed again since then does nothing; one
// left as it was ends the call. `ring` starts the call with nothing sent left over, `run` runs a
// message on the call thread's handler and gives the bus orders sent, `end` ends the call.
template <typename Msg>
void ExpectExpiryVoidOnceItsTimerEnded(const UdpListener& call, const std::function<void()>& ring,
                                       const std::function<std::vector<int>(const Msg&)>& run,
                                       const std::function<void()>& end) {
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<int> orders;
    } cases[] = {
        {"killed", [] { CallTimerKill(&sg_stCallState.timer_id); }, {}},
        {"armed again", [] { CallTimerArm(&sg_stCallState.timer_id, RING_LIMIT_TICKS, Timeout_Callfn); }, {}},
        {"left as it was", [] {}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ring();
        testing::internal::CaptureStdout();
        Timeout_Callfn(sg_stCallState.timer_id, nullptr, 0);
        testing::internal::GetCapturedStdout();
        const auto expiry = PostedExpiry<Msg>(call, CALL_TIMEOUT_CALL);
        ASSERT_TRUE(expiry.has_value());
        c.meanwhile();
        EXPECT_EQ(run(*expiry), c.orders);
        end();
    }
}

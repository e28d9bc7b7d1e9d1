// tests/src/Logic/posted_expiry.h — a call timer's expiry taken off the call thread's port as
// the timer posted it, so that a test can end the timer before the call thread runs it.
#pragma once
#include <chrono>
#include <cstring>
#include <optional>

#include "bus_msg.h"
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

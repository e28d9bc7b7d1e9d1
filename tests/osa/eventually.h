// tests/osa/eventually.h — waiting for what another thread does, with a generous bound.
#pragma once
#include <chrono>
#include <thread>

#include "wait_bound.h"

// Polls the condition until it holds or the bound has passed; whether it held.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(3)) {
    const auto end = DeadlineAfter(bound);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

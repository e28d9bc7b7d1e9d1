// tests/tools/fake_monkey.h — the services of a monkey, scripted and recorded, so that a run
// takes no real time.
#pragma once
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "monkey.h"

struct FakeMonkey {
    std::deque<int> randoms;  // what the random source gives next; 0 once they are used up
    std::uint64_t uptimeMs = 0;
    std::int64_t clockMs = 1'700'000'000'000;  // the wall clock; sleeps move it on
    std::size_t writesAccepted = std::numeric_limits<std::size_t>::max();  // later writes are refused

    std::vector<unsigned> seeds;
    std::vector<unsigned> sleeps;
    std::vector<input_event> records;  // the writes that went out
    std::size_t randomDraws = 0;

    MonkeyPorts ports() {
        return {
            .uptimeMs = [this] { return uptimeMs; },
            .timeOfDay =
                [this] {
                    return timeval{clockMs / 1000, clockMs % 1000 * 1000};
                },
            .sleepMs =
                [this](unsigned ms) {
                    sleeps.push_back(ms);
                    clockMs += ms;
                },
            .seed = [this](unsigned seed) { seeds.push_back(seed); },
            .random =
                [this] {
                    ++randomDraws;
                    if (randoms.empty()) return 0;
                    const int r = randoms.front();
                    randoms.pop_front();
                    return r;
                },
            .write =
                [this](const input_event& ev) {
                    if (records.size() >= writesAccepted) return false;
                    records.push_back(ev);
                    return true;
                },
        };
    }
};

inline std::int64_t MsOf(const timeval& tv) {
    return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

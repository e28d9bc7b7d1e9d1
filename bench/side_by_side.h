// bench/side_by_side.h — one of our paths timed beside its reference in the same iterations,
// so that their ratio holds even while other work loads the machine.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>

// Runs `ours` and `reference` alternately, each once per iteration (their order swapped every
// iteration), and reports the mean time of each and their ratio as counters:
// ours_us, reference_us and ratio (ours / reference; below 1 is faster than the reference).
// The iteration time the benchmark itself prints is that of ours.
template <class Ours, class Reference>
void SideBySide(benchmark::State& state, Ours&& ours, Reference&& reference) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTotal{}, referenceTotal{};
    bool oursFirst = true;
    for (auto _ : state) {
        Clock::duration oursTime{}, referenceTime{};
        const auto timed = [](auto& run) {
            const auto start = Clock::now();
            run();
            return Clock::now() - start;
        };
        if (oursFirst) {
            oursTime = timed(ours);
            referenceTime = timed(reference);
        } else {
            referenceTime = timed(reference);
            oursTime = timed(ours);
        }
        oursFirst = !oursFirst;
        oursTotal += oursTime;
        referenceTotal += referenceTime;
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    const auto micros = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["ours_us"] = micros(oursTotal);
    state.counters["reference_us"] = micros(referenceTotal);
    state.counters["ratio"] = referenceTotal.count() > 0 ? static_cast<double>(oursTotal.count()) /
                                                               static_cast<double>(referenceTotal.count())
                                                         : 0.0;
}

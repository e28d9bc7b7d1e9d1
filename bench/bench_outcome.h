// bench/bench_outcome.h — a benchmark this machine cannot run told apart from one that failed.
//
// Every benchmark program ends with the status its CTest run reads: 0 when every benchmark ran,
// 1 when one reported an error with SkipWithError (a check of its output failed, a far end never
// answered), kBenchSkippedStatus when the only errors were benchmarks this machine cannot run.
#pragma once
#include <benchmark/benchmark.h>

#include <string>

inline constexpr int kBenchSkippedStatus = VALLORN_BENCH_SKIPPED_STATUS;

// Ends the benchmark as one this machine cannot run (too few CPUs, a port another program holds,
// another process's memory refused to it), the reason printed as its error.
void SkipCannotRunHere(benchmark::State& state, const std::string& why);

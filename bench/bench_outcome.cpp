// bench/bench_outcome.cpp — the main of every benchmark program: the benchmarks the command line
// names, on the console, and the status of their outcome.
#include "bench_outcome.h"

#include <unistd.h>

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kCannotRunHere = "cannot run here: ";

// The console report, taking note of each error as it passes.
class OutcomeReporter final : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (!r.error_occurred) continue;
            (r.error_message.starts_with(kCannotRunHere) ? cannotRun_ : failed_) = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    int Status() const { return failed_ ? 1 : cannotRun_ ? kBenchSkippedStatus : 0; }

private:
    bool failed_ = false;
    bool cannotRun_ = false;
};

}  // namespace

void SkipCannotRunHere(benchmark::State& state, const std::string& why) {
    state.SkipWithError((std::string(kCannotRunHere) + why).c_str());
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    OutcomeReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                   : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Status();
}

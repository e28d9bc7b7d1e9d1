// tools/screenserver/run_state.cpp
#include "run_state.h"

namespace {

// The updater draws its own window once the station has ended to let it run.
constexpr std::string_view kUpdater = "VallornIndoor_update";
// Compared with the whole line in ConsoleLine, so a longer line that merely contains these words
// changes nothing.
constexpr std::string_view kReady = "station ready";

struct Said {
    const char* word;
    const char* text;
};
Said SaidOf(RunPhase phase) {
    switch (phase) {
        case RunPhase::NotUp:
            return {"notup", "The station is not up yet: nothing has drawn its screen."};
        case RunPhase::Starting:
            return {"starting",
                    "The station is starting: it is up once it says \"station ready\" (a fresh root waits "
                    "for its language page's OK first)."};
        case RunPhase::Up:
            return {"up", "The station is up."};
        case RunPhase::Ended:
            return {"ended", "The station has ended: its last lines are in the console below."};
        case RunPhase::Updating:
            return {"updating", "The station has ended to update: this is the updater's screen."};
    }
    return {"", ""};
}

}  // namespace

bool RunState::Drawing(pid_t owner, std::string_view program) {
    // Owner 0 leaves the last program and its phase in place. The same owner again changes nothing
    // either, so repeated calls do not throw an Up or Ended phase back to Starting.
    if (owner == 0 || owner == owner_) return false;
    owner_ = owner;
    updater_ = program == kUpdater;
    phase_ = updater_ ? RunPhase::Updating : RunPhase::Starting;
    return true;
}

bool RunState::Ended(pid_t owner) {
    // A late report about a program already replaced must not end the new one's phase, and a
    // second report for the same one gives false, so the pages are not told twice.
    if (owner != owner_ || phase_ == RunPhase::Ended) return false;
    phase_ = RunPhase::Ended;
    return true;
}

bool RunState::ConsoleLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // Only Starting leads to Up, so Drawing must have seen the station first; the server therefore
    // looks up the owner before it passes this line on.
    if (line != kReady || phase_ != RunPhase::Starting) return false;
    phase_ = RunPhase::Up;
    return true;
}

std::string RunState::Message() const {
    const Said said = SaidOf(phase_);
    return std::string("state ") + said.word + "\n" + said.text;
}

// tools/screenserver/run_state.h — what the page says of the run: the station not up yet,
// starting, up, ended, or ended to let the updater run. It follows the program that draws the
// screen (the screen share's owner), its end, and the station's "station ready" line.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

enum class RunPhase { NotUp, Starting, Up, Ended, Updating };

class RunState {
public:
    // The program drawing the screen now; a new one starts its phase over. True when the phase
    // or the program changed.
    bool Drawing(pid_t owner, std::string_view program);
    // The program `owner` ended. True when it was the one drawing.
    bool Ended(pid_t owner);
    // A line of the run's console. True when it changed the phase.
    bool ConsoleLine(std::string_view line);

    RunPhase phase() const { return phase_; }
    pid_t owner() const { return owner_; }
    // The phase's word and what the page shows of it, as the page's "state" message.
    std::string Message() const;

private:
    RunPhase phase_ = RunPhase::NotUp;
    pid_t owner_ = 0;
    bool updater_ = false;
};

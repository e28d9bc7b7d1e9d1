// tests/harness/running_station.h — the station's program started from a test, with the
// home-automation module it needs on /dev/ttyS0.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process_runner.h"
#include "sim_home_module.h"
#include "wait_bound.h"

std::string StationProgram();  // the station's program in this build

// Waits for the station's word that its start page and bar are drawn.
inline bool WaitStationReady(const RunningProgram& station) {
    return station.waitForOutput("station ready", kStartStopTimeout);
}

// The call logic's trace once the first second of a ring is over: the talk key, ignored until
// then, answers the call from the next key on.
inline constexpr const char* kTalkKeyTakenTrace = "callmsg TimeOut_KeyTalk funtion";
// The boot screen's word to the desktop once it has closed and let go of the pointer. It keeps
// the pointer up to a second after the station is ready: a tap before this reaches no page.
inline constexpr const char* kBootScreenClosed = "[desktop] msg=3448 wParam=0 lParam=0";

// Sets the unit's clock of the current root to Thursday, 14 May 2026, 09:41:02 (UTC), so that
// a screen showing the date and time looks the same in every run (the minute lasts longer than
// a test); true when set.
bool SetFixedStationClock();

// Lets the station's idle time run fast: moves the unit clock of the current root on 3 s each
// real second (the station counts each second skipped as a tick) until `done` holds or about
// `unitSeconds` have passed on the unit clock; `done` at the end.
bool AdvanceStationClockUntil(const std::function<bool()>& done, int unitSeconds);

namespace station_detail {
// A base of its own, so that the module is linked before the program starts and stays until
// the program has ended.
struct WithHomeModule {
    SimHomeModule quietModule;
};
}  // namespace station_detail

// The station started on the current device root with `args` (the protocol first), beside a
// quiet module: it acknowledges the station's frames and sends nothing on its own. `beforeExec`
// runs in the station's process before it starts (RunningProgram), to give it limits of its own.
class RunningStation : private station_detail::WithHomeModule, public RunningProgram {
public:
    explicit RunningStation(const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {},
                            const std::string& workDir = {}, BeforeExec beforeExec = nullptr);

    SimHomeModule& home() { return quietModule; }
};

// Runs the station to its end beside a quiet module (see RunProgram).
ProgramResult RunStation(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {},
                         std::chrono::milliseconds timeout = kStartStopTimeout,
                         const std::string& workDir = {});

// bus_peer and ha_peer on the current device root, wired as scripts/run wires them: bus_peer
// reads what `bus->type()` writes and passes its "ha" lines to ha_peer through a FIFO in the
// root's tmp/. Both have said they are up, or the test has failed.
struct RunPeers {
    std::unique_ptr<RunningProgram> bus;
    std::unique_ptr<RunningProgram> home;
};
RunPeers StartRunPeers(bool keltix);
// Ends the station, then the peers, as scripts/run ends them; each must end cleanly. Any of
// them may be missing.
void StopRun(RunningProgram* station, RunningProgram* bus, RunningProgram* home);

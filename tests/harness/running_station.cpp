// tests/harness/running_station.cpp
#include "running_station.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "harness_paths.h"
#include "pf_clock.h"
#include "pf_root.h"

namespace {

// Starts the station and its two peer programs on the current device root, sets or advances the
// unit's clock, and stops the programs again. The started programs are RunningProgram objects, so
// their output can be awaited and a failed check can print it. StartRunPeers() has to make the
// FIFO before the peers that share it, and StopRun() ends the station while its peers still run.
std::vector<std::string> StationArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{StationProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

std::string StationProgram() {
    return std::string(VALLORN_BIN_DIR) + "/DM365_VallornIndoor_debug";
}

bool SetFixedStationClock() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 4 is May; timegm takes the fields as UTC.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 41;
    tm.tm_sec = 2;
    return PF_SetTime(timegm(&tm)) == 0;
}

bool AdvanceStationClockUntil(const std::function<bool()>& done, int unitSeconds) {
    const std::time_t start = PF_Time();
    // With unitSeconds 60 this makes at most about 20 rounds of 3 s. A clock that cannot be set
    // ends the wait with false.
    while (!done() && PF_Time() - start < unitSeconds) {
        if (PF_SetTime(PF_Time() + 3) != 0) return false;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return done();
}

RunningStation::RunningStation(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env, const std::string& workDir,
                               BeforeExec beforeExec)
    : RunningProgram(StationArgv(args), env, workDir, false, beforeExec) {}

ProgramResult RunStation(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         std::chrono::milliseconds timeout, const std::string& workDir) {
    // Declared before the run, so the module is there from the program's start until its end.
    const SimHomeModule quietModule;
    return RunProgram(StationArgv(args), env, timeout, workDir);
}

RunPeers StartRunPeers(bool keltix) {
    RunPeers p;
    const std::string commands = PF_Path("/tmp/ha_peer.in");
    EXPECT_EQ(mkfifo(commands.c_str(), 0600), 0) << commands;
    std::vector<std::string> bus = {std::string(VALLORN_DEVTOOLS_DIR) + "/bus_peer", "--ha", commands};
    if (keltix) bus.push_back("--keltix");
    p.bus = std::make_unique<RunningProgram>(bus, std::map<std::string, std::string>{}, "", true);
    EXPECT_TRUE(p.bus->waitForOutput("\"help\" lists the commands", kAnswerTimeout)) << p.bus->output();
    // Its input is the FIFO, opened for reading and writing as scripts/run opens it.
    p.home = std::make_unique<RunningProgram>(std::vector<std::string>{
        "/bin/sh", "-c", "exec \"$0\" <>\"$1\"", std::string(VALLORN_DEVTOOLS_DIR) + "/ha_peer", commands});
    // The shell's exec keeps the process id, so a signal sent through p.home reaches ha_peer
    // itself and not a shell.
    EXPECT_TRUE(p.home->waitForOutput("home-automation module on", kAnswerTimeout)) << p.home->output();
    return p;
}

void StopRun(RunningProgram* station, RunningProgram* bus, RunningProgram* home) {
    using namespace std::chrono_literals;
    if (station != nullptr) {
        station->signal(SIGTERM);
        // Exit code 0 means that the station handled SIGTERM; one killed by it would give 143.
        EXPECT_EQ(station->wait(kStartStopTimeout), 0) << station->output();
    }
    for (RunningProgram* peer : {bus, home}) {
        if (peer == nullptr) continue;
        peer->signal(SIGTERM);
        EXPECT_EQ(peer->wait(5s), 0) << peer->output();
    }
}

// tests/harness/running_station.cpp
#include "running_station.h"

namespace {

std::vector<std::string> StationArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{StationProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

std::string StationProgram() {
    return std::string(VALLORN_BIN_DIR) + "/DM365_VallornIndoor_debug";
}

RunningStation::RunningStation(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env, const std::string& workDir)
    : RunningProgram(StationArgv(args), env, workDir) {}

ProgramResult RunStation(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         int timeoutMs, const std::string& workDir) {
    const SimHomeModule quietModule;
    return RunProgram(StationArgv(args), env, timeoutMs, workDir);
}

// tests/harness/traces_on.cpp — linked into every test program.
//
// The tests follow the programs' traces (the messages the windows are told, the station's own
// address, the devices found), so VALLORN_VERBOSE is 1 in every test process and the programs
// it starts, whatever the developer's shell says. A test of the default console sets it to 0
// for itself (ScopedQuietConsole).
#include <cstdlib>

namespace {

const bool kTracesOn = [] {
    setenv("VALLORN_VERBOSE", "1", 1);
    return true;
}();

}  // namespace

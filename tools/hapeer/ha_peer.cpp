// tools/hapeer/ha_peer.cpp — the home-automation interface module at the far end of /dev/ttyS0,
// for running the station by hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS0 in the root (the simulated module of the tests'
// harness) and acknowledges every good frame of the station; with VALLORN_VERBOSE=1 it shows
// each frame on the line as one line of bytes, as the station shows its own. It plays the
// installation of the tests' home sample: it answers the system-information request and
// downloads its configuration after each one (one channel of every kind of tile; package 29 in
// degrees Celsius and metres per second), answers every read with the value it keeps for that
// datapoint, turns on/off, brightness, set-point and play commands into statuses, and pages the
// security panel's media zones and favourites.
//
// Usage: ha_peer   (VALLORN_ROOT names the device root; SIGTERM ends it, and SIGINT unless it
// started ignored)
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "home_sample.h"
#include "pf_console.h"
#include "pf_root.h"
#include "sim_home_module.h"

namespace {

using Bytes = HomeSample::Bytes;

void Show(const char* direction, const Bytes& bytes) {
    if (!PF_Verbose()) return;
    std::string line = std::string("ha_peer: ") + direction;
    char hex[4];
    for (const auto b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main() {
    PF_RequireRoot();
    sigset_t stop;
    sigemptyset(&stop);
    if (!PF_InterruptIgnored()) sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the module's thread exists

    HomeSample installation;
    // Declared after what its thread's watcher uses, so that it ends that thread first.
    SimHomeModule module;
    installation.Play(module, Show);
    std::printf("ha_peer: home-automation module on %s\n", PF_Path("/dev/ttyS0").c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}

// tools/hapeer/ha_peer.cpp — the home-automation interface module at the far end of /dev/ttyS0,
// for running the station by hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS0 in the root (the simulated module of the tests'
// harness), acknowledges every good frame of the station and shows each frame it receives as
// one line; with VALLORN_VERBOSE=1 its answers too. It sends nothing on its own.
//
// Usage: ha_peer   (VALLORN_ROOT names the device root; SIGTERM ends it, and SIGINT unless it
// started ignored)
#include <signal.h>

#include <cstdio>
#include <string>

#include "pf_console.h"
#include "pf_root.h"
#include "sim_home_module.h"

int main() {
    PF_RequireRoot();
    sigset_t stop;
    sigemptyset(&stop);
    if (!PF_InterruptIgnored()) sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the module's thread exists

    SimHomeModule module;
    module.watch([](const char* direction, const SimHomeModule::Bytes& bytes) {
        if (bytes.size() == 1 && !PF_Verbose()) return;
        std::string line = std::string("ha_peer: ") + direction;
        char hex[4];
        for (const auto b : bytes) {
            std::snprintf(hex, sizeof hex, " %02x", b);
            line += hex;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    std::printf("ha_peer: home-automation module on %s\n", PF_Path("/dev/ttyS0").c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}

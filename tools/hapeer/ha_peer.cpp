// tools/hapeer/ha_peer.cpp — the home-automation interface module at the far end of /dev/ttyS0,
// for running the station by hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS0 in the root (the simulated module of the tests'
// harness) and acknowledges every good frame of the station; with VALLORN_VERBOSE=1 it shows
// each frame on the line as one line of bytes, as the station shows its own. It plays the
// installation of the tests' home sample: it answers the system-information request and
// downloads its configuration after each one (one channel of every kind of tile; package 29 in
// degrees Celsius and metres per second; two window sensors), answers every read with the value
// it keeps for that datapoint, answers every command of a tile or dialog with the statuses the
// channel would report, and pages the security panel's tables. The lines typed on its standard
// input ("ha help" lists them; scripts/run passes it those of its one terminal that begin with
// "ha") make the module report on its own: any status, an intrusion or a fault, weather, energy
// and window values, a new download; or fall silent and come back.
//
// Usage: ha_peer   (VALLORN_ROOT names the device root; SIGTERM ends it, and SIGINT unless it
// started ignored)
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ha_commands.h"
#include "home_sample.h"
#include "peer_lines.h"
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
    const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);
    if (stopFd < 0) {
        std::perror("ha_peer: signalfd");
        return 1;
    }

    HomeSample installation;
    HaCommands commands(installation);
    // Declared after what its thread's watcher uses, so that it ends that thread first.
    SimHomeModule module;
    installation.Play(module, Show);
    std::printf("ha_peer: home-automation module on %s; \"ha help\" lists its commands\n",
                PF_Path("/dev/ttyS0").c_str());
    std::fflush(stdout);

    bool input = true;  // standard input may end (a script, /dev/null): the module goes on
    std::string line;
    for (;;) {
        pollfd p[2] = {{stopFd, POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if ((p[0].revents & POLLIN) != 0) break;
        if ((p[1].revents & (POLLIN | POLLHUP)) == 0) continue;
        input = ReadPeerLines(STDIN_FILENO, line, [&](const std::string& typed) {
            const HaAction a = commands.Command(typed);
            if (a.silence) module.silence(*a.silence);
            for (const Bytes& frame : a.frames) {
                module.send(frame);
                Show("send", frame);
            }
            std::fputs(a.text.c_str(), stdout);
            std::fflush(stdout);
        });
    }
    close(stopFd);
    // The root's line goes with the module, unless another module has linked its own since.
    const std::string link = PF_Path("/dev/ttyS0");
    std::error_code ec;
    if (std::filesystem::read_symlink(link, ec) == module.slavePath()) std::filesystem::remove(link, ec);
    return 0;
}

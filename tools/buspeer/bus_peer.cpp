// tools/buspeer/bus_peer.cpp — the bus at the far end of /dev/ttyS1, for running the station by
// hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS1 in the root, plays the bus interface (acknowledges
// every intact data frame of the station, answers the own-address query) and the other devices
// on the bus (PeerDevices), which the commands typed on its standard input drive. Every data
// frame sent and received is shown as one readable line; with VALLORN_VERBOSE=1 the
// acknowledgements too. "key NAME" presses one of the station's keys through the root's key
// device. With --announce it first sends a few frames of its protocol, so that
// protocol_probe can decide.
//
// Usage: bus_peer [--keltix] [--announce]   (VALLORN_ROOT names the device root; SIGTERM ends
// it, and SIGINT unless it started ignored)
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "peer_devices.h"
#include "pf_console.h"
#include "pf_input.h"
#include "pf_root.h"

namespace {

constexpr int kAnnounceMs = 300;
constexpr int kAnnounceFrames = 10;

volatile sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

class Peer {
public:
    Peer(int master, bool keltix) : master_(master), keltix_(keltix), devices_(keltix), assembler_(keltix) {}

    void Send(std::span<const std::uint8_t> frame) {
        Show("sent", frame);
        while (!frame.empty()) {
            const ssize_t n = write(master_, frame.data(), frame.size());
            if (n <= 0) return;
            frame = frame.subspan(static_cast<std::size_t>(n));
        }
    }

    void Do(const PeerAction& a) {
        for (const auto& f : a.frames) Send(f);
        for (const PF_StationKey& key : a.keys) PressKey(key);
        if (!a.text.empty()) std::fputs(a.text.c_str(), stdout);
        std::fflush(stdout);
        if (a.quit) g_stop = 1;
    }

    void Announce() { Send(devices_.ProbeFrame()); }

    void OnCommand(const std::string& line) { Do(devices_.Command(line)); }

    void OnBytes(std::span<const std::uint8_t> bytes) {
        assembler_.Feed(bytes, [this](std::span<const std::uint8_t> frame) {
            Show("recv", frame);
            if (frame.size() == BUS_ACK_LEN) return;
            Send(BuildBusAck(frame[3], frame.back()));
            Do(devices_.OnStationFrame(frame));
        });
    }

private:
    // Pressed and released as the key device reports them, on the root's key FIFO.
    static void PressKey(const PF_StationKey& key) {
        const int fd = PF_OpenInputFifo(PF_KEY_DEVICE);
        const bool pressed = PF_WriteInputReport(fd, {{EV_KEY, key.code, 1}}) &&
                             PF_WriteInputReport(fd, {{EV_KEY, key.code, 0}});
        if (fd >= 0) close(fd);
        if (pressed)
            std::printf("peer: key %s pressed and released\n", key.name);
        else
            std::printf("peer: key %s not pressed: no key device at %s\n", key.name,
                        PF_Path(PF_KEY_DEVICE).c_str());
    }

    void Show(const char* direction, std::span<const std::uint8_t> frame) const {
        if (frame.size() == BUS_ACK_LEN && !PF_Verbose()) return;
        std::printf("peer: %s %s\n", direction, DescribeBusFrame(frame, keltix_).c_str());
        std::fflush(stdout);
    }

    const int master_;
    const bool keltix_;
    PeerDevices devices_;
    BusFrameAssembler assembler_;
};

}  // namespace

int main(int argc, char** argv) {
    PF_RequireRoot();
    bool keltix = false;
    bool announce = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keltix") == 0) keltix = true;
        if (std::strcmp(argv[i], "--announce") == 0) announce = true;
    }
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("bus_peer: openpty");
        return 1;
    }
    const std::string link = PF_Path("/dev/ttyS1");
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(name, link, ec);
    if (ec) {
        std::fprintf(stderr, "bus_peer: cannot link %s: %s\n", link.c_str(), ec.message().c_str());
        return 1;
    }
    if (!PF_InterruptIgnored()) signal(SIGINT, Stop);
    signal(SIGTERM, Stop);
    std::printf("bus_peer: %s bus on %s; \"help\" lists the commands\n", keltix ? "Keltix" : "Vallorn",
                link.c_str());
    std::fflush(stdout);

    Peer peer(master, keltix);
    int announced = announce ? 0 : kAnnounceFrames;
    bool input = true;  // standard input may end (a script, /dev/null): the bus goes on
    std::string line;
    while (!g_stop) {
        pollfd p[2] = {{master, POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
        const int ready = poll(p, 2, kAnnounceMs);
        if (ready == 0 && announced < kAnnounceFrames) {
            peer.Announce();
            ++announced;
        }
        if (ready <= 0) continue;
        if ((p[0].revents & POLLIN) != 0) {
            std::uint8_t buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) peer.OnBytes(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        }
        if ((p[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buf[256];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) input = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    line += buf[i];
                    continue;
                }
                peer.OnCommand(line);
                line.clear();
            }
        }
    }
    std::filesystem::remove(link, ec);
    close(slave);
    close(master);
    return 0;
}

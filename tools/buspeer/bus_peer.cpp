// tools/buspeer/bus_peer.cpp — a stand-in for the bus interface at the far end of /dev/ttyS1,
// for running the station by hand on a device root (scripts/run).
//
// It links a pseudo-terminal as /dev/ttyS1 in the root, acknowledges every intact data frame
// the station writes and answers the own-address query. With --announce it also sends frames of
// a few frames of its protocol at the start, so that protocol_probe can decide.
//
// Usage: bus_peer [--keltix] [--announce]   (VALLORN_ROOT names the device root)
#include <fcntl.h>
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
#include "pf_root.h"

namespace {

constexpr int kAnnounceMs = 300;
constexpr int kAnnounceFrames = 10;
constexpr std::uint8_t kQueryIndoorNum = 1;
constexpr std::uint8_t kOwnAddrReport = 129;

volatile sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

// A CMD_PRIVATE frame from the bus interface with these data bytes.
std::span<const std::uint8_t> PrivateFrame(bool keltix, std::span<const std::uint8_t> data,
                                           BusFrameBuf& out) {
    std::size_t len;
    if (keltix) {
        CALL_MSG_EX_S m{};
        m.flag6 = 1;  // the bus interface's own frames carry it
        m.len = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), m.data.begin());
        len = BuildBusFrameEx(m, {}, out);
    } else {
        CALL_MSG_S m{};
        m.len = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), m.data.begin());
        len = BuildBusFrame(m, {}, out);
    }
    return {out.data(), len};
}

}  // namespace

int main(int argc, char** argv) {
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
    signal(SIGINT, Stop);
    signal(SIGTERM, Stop);
    std::printf("bus_peer: %s bus interface on %s\n", keltix ? "Keltix" : "Vallorn", link.c_str());
    std::fflush(stdout);

    // Vallorn: indoor station 01, master, default outdoor station 1; Keltix: type 1, number 1.
    const std::uint8_t report[4] = {kOwnAddrReport, 0x10, 0x01, 0x01};
    const std::uint8_t probeData[1] = {0x01};
    BusFrameAssembler assembler(keltix);
    BusFrameBuf out;
    int announced = announce ? 0 : kAnnounceFrames;
    while (!g_stop) {
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, kAnnounceMs);
        if (ready == 0) {
            if (announced < kAnnounceFrames) {
                WriteAll(master, PrivateFrame(keltix, probeData, out));
                ++announced;
            }
            continue;
        }
        std::uint8_t buf[256];
        const ssize_t n = ready > 0 ? read(master, buf, sizeof buf) : -1;
        if (n <= 0) continue;
        assembler.Feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), [&](auto frame) {
            if (frame.size() == BUS_ACK_LEN) return;
            const BusAck ack = BuildBusAck(frame[3], frame.back());
            WriteAll(master, ack);
            const std::size_t data = keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
            if (frame[3] == CMD_PRIVATE && frame.size() > data + 1 && frame[data] == kQueryIndoorNum)
                WriteAll(master, PrivateFrame(keltix, report, out));
        });
    }
    std::filesystem::remove(link, ec);
    close(slave);
    close(master);
    return 0;
}

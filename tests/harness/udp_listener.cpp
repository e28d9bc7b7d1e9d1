// tests/harness/udp_listener.cpp
#include "udp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "phone_common.h"
#include "uart0.h"

UdpListener::UdpListener(int port) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(LocalUdpPort(port)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        const std::string why = std::strerror(errno);
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
}

UdpListener::~UdpListener() {
    close(fd_);
}

std::optional<std::vector<std::uint8_t>> UdpListener::receive(std::chrono::milliseconds timeout) const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    std::vector<std::uint8_t> buf(65536);
    const ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
    if (n < 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

namespace {

// Whether nothing on this host holds the local port of a unit port right now.
bool PortFree(int unitPort, int offset) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(unitPort + offset));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

// Claims an offset for the life of this process: a station started from another test process
// may not have bound its ports yet when this one looks, so free ports alone do not make an
// offset ours. The lock (the descriptor given) goes with the process, however it ends; -1 when
// another process holds it.
int ClaimOffset(int offset) {
    const std::string path = "/tmp/vallorn-ports-" + std::to_string(offset) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void UsePrivatePorts() {
    // Offsets step by 10 so that the ports of two offsets never meet; each test process starts
    // from its own, and passes over one another test process claimed or whose ports another
    // program (a running station) holds. They stay below the ephemeral ports (32768 up), which
    // any socket's first send may take between this check and the station's start.
    constexpr int kSteps = 2600;
    constexpr int kUnitPorts[] = {UDP_PORT_PHONE, UDP_PORT_CALL, UDP_PORT_UARTSND, UART0_SEND_PORT,
                                  VORN_RECV_PORT};
    const int first = getpid() % kSteps;
    int offset = 0;
    for (int i = 0; i < kSteps; ++i) {
        offset = 10 * (100 + (first + i) % kSteps);
        const int lock = ClaimOffset(offset);
        if (lock < 0) continue;
        if (std::all_of(std::begin(kUnitPorts), std::end(kUnitPorts),
                        [&](int p) { return PortFree(p, offset); }))
            break;  // the lock stays held
        close(lock);
    }
    setenv("VALLORN_PORT_OFFSET", std::to_string(offset).c_str(), 1);
}

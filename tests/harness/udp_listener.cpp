// tests/harness/udp_listener.cpp
#include "udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "phone_common.h"
#include "uart0.h"
#include "wait_bound.h"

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
    if (poll(&p, 1, static_cast<int>(WaitBound(timeout).count())) <= 0) return std::nullopt;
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

}  // namespace

int ClaimPortOffset(int offset) {
    // An abstract socket name: the kernel lets one socket at a time bind it and frees it with the
    // process, however it ends, and nothing of it is left on a disk.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "vallorn-ports-" + std::to_string(offset);
    std::copy(name.begin(), name.end(), a.sun_path + 1);  // sun_path[0] stays 0
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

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
        const int lock = ClaimPortOffset(offset);
        if (lock < 0) continue;
        if (std::all_of(std::begin(kUnitPorts), std::end(kUnitPorts),
                        [&](int p) { return PortFree(p, offset); }))
            break;  // the lock stays held
        close(lock);
    }
    setenv("VALLORN_PORT_OFFSET", std::to_string(offset).c_str(), 1);
}

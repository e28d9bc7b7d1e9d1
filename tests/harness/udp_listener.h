// tests/harness/udp_listener.h — a test's own receiver on one of the station's local ports.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Gives this test process local ports of its own (VALLORN_PORT_OFFSET), apart from every
// other simulated unit on the host.
void UsePrivatePorts();
// Claims a port offset for as long as the descriptor it gives stays open (at most the life of
// the process): a station started from another test process may not have bound its ports yet
// when this one looks, so free ports alone do not make an offset ours. -1 when another process
// holds it.
int ClaimPortOffset(int offset);

class UdpListener {
public:
    explicit UdpListener(int port);  // binds 127.0.0.1 on the local port of a unit port; throws when taken
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    // The next datagram, or nothing when none came in time.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout) const;

private:
    int fd_ = -1;
};

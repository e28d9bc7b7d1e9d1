// tests/harness/udp_listener.h — a test's own receiver on one of the station's local ports.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class UdpListener {
public:
    explicit UdpListener(int port);  // binds 127.0.0.1:port; throws when the port is taken
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    // The next datagram, or nothing when none came in time.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds timeout) const;

private:
    int fd_ = -1;
};

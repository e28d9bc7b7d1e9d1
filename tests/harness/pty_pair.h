// tests/harness/pty_pair.h — a pseudo-terminal standing in for a serial line.
//
// The station opens the slave through a link in the device root ("/dev/ttyS1"); the test holds
// the master and plays the peer (the bus interface, the home-automation module).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Links the slave as this unit path inside the current device root ("/dev/ttyS1").
    void linkAs(const std::string& unitPath) const;

    void write(const std::vector<std::uint8_t>& bytes) const;
    // Reads what the station sent until `n` bytes arrived or the time ran out.
    std::vector<std::uint8_t> read(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the slave side alive between the station's opens
    std::string slavePath_;
};

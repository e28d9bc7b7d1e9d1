// tests/harness/pty_pair.h — a pseudo-terminal standing in for a serial line.
//
// The station opens the slave through a link in the device root ("/dev/ttyS1"); the test holds
// the master and plays the peer (the bus interface, the home-automation module).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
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

// A simulated peer's end of one serial line: the pseudo-terminal linked as `unitPath`, a thread
// that hands every read of the station's bytes, with its time, to `onRead`, and writes that go
// out whole. Its owner holds it as the last member, so that the thread has ended before the
// owner's other members go.
class PeerLine {
public:
    using OnRead = std::function<void(std::span<const std::uint8_t>, std::chrono::steady_clock::time_point)>;

    PeerLine(const std::string& unitPath, OnRead onRead);
    ~PeerLine();
    PeerLine(const PeerLine&) = delete;
    PeerLine& operator=(const PeerLine&) = delete;

    const std::string& slavePath() const { return pty_.slavePath(); }
    void send(const std::vector<std::uint8_t>& bytes);

private:
    void run();

    PtyPair pty_;
    OnRead onRead_;
    std::atomic<bool> stop_{false};
    std::mutex writeLock_;
    std::thread reader_;
};

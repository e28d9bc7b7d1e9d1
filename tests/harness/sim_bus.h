// tests/harness/sim_bus.h — the bus interface at the far end of /dev/ttyS1, played by a test.
//
// It links a pseudo-terminal as /dev/ttyS1 in the current device root, collects what the
// station writes (raw bytes, and the intact frames of the protocol under test), acknowledges the
// station's intact data frames, answers the own-address query, and sends the frames of other
// stations to the station.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "peer_recorder.h"
#include "pty_pair.h"

using Bytes = std::vector<std::uint8_t>;

class SimBus {
public:
    struct Frame {
        Bytes bytes;
        std::chrono::steady_clock::time_point at;
        bool isAck() const { return bytes.size() == 5 && bytes[1] == 0xAA; }
        // The order of an intact frame of the protocol, else -1.
        int order(bool keltix) const;
    };

    explicit SimBus(bool keltix);
    ~SimBus();
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;

    // Acknowledge every intact data frame of the station (on by default).
    void setAutoAck(bool on) { autoAck_ = on; }
    // Answer the own-address query (intra command 1) with the report {129, report...}.
    void setOwnAddressReport(const Bytes& report);

    // Raw bytes to the station.
    void send(const Bytes& bytes);

    // Frames of other stations and of the bus interface.
    static Bytes VallornFrame(std::uint8_t order, std::array<std::uint8_t, 2> dst,
                              std::array<std::uint8_t, 2> src, std::uint8_t frameid, const Bytes& data,
                              std::uint8_t flag = 0);
    static Bytes KeltixFrame(std::uint8_t order, std::array<std::uint8_t, 3> dst,
                             std::array<std::uint8_t, 3> src, std::uint8_t frameid, const Bytes& data,
                             std::uint8_t flag7 = 0, std::uint8_t flag6 = 0);
    // The acknowledgement of a data frame.
    static Bytes Ack(const Bytes& frame);

    // The bare-board test fixture (order 0x31) to the station's group: a request with these data
    // bytes (a new frame id, returned); the data of the station's replies to one so far; a wait
    // for `count` of them; the gate opened with the limits file's seed (true when accepted).
    std::uint8_t fixtureSend(const Bytes& data);
    std::vector<Bytes> fixtureReplies(std::uint8_t frameid) const;
    bool waitFixtureReplies(std::uint8_t frameid, std::size_t count, std::chrono::milliseconds timeout) const;
    bool fixtureUnlock(std::chrono::milliseconds timeout);

    std::vector<Frame> frames() const;  // everything the station wrote, as frames
    // The station's data frames in `all`, each once: a try the bus interface acknowledged too late
    // for the station's wait is written again, the same bytes right after it.
    static std::vector<Frame> DataFramesOnce(const std::vector<Frame>& all);
    std::vector<Frame> dataFrames() const;
    std::vector<Frame> acks() const;
    std::vector<Frame> acksSent() const;  // the acknowledgements this interface gave, with their times
    Bytes raw() const;                    // everything the station wrote, as bytes
    void clear();

    // Waits until pred(frames()) holds; false when the time ran out first.
    bool waitFor(const std::function<bool(const std::vector<Frame>&)>& pred,
                 std::chrono::milliseconds timeout) const;
    bool waitForRaw(const std::function<bool(const Bytes&)>& pred, std::chrono::milliseconds timeout) const;

private:
    static std::vector<Bytes> FixtureRepliesIn(bool keltix, const std::vector<Frame>& all,
                                               std::uint8_t frameid);
    void onRead(std::span<const std::uint8_t> bytes);
    void onFrame(const Bytes& frame);

    const bool keltix_;
    BusFrameAssembler assembler_;  // the reader thread's alone
    std::atomic<bool> autoAck_{true};
    enum Recorded : std::size_t { kFrames, kAcksSent, kLists };
    PeerRecorder<Frame, kLists> recorded_;
    mutable std::mutex guard_;  // the own-address report
    std::optional<Bytes> ownAddress_;
    std::atomic<std::uint8_t> fixtureFrameId_{0x40};
    PeerLine line_;
};

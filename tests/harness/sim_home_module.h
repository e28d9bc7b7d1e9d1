// tests/harness/sim_home_module.h — the home-automation interface module at the far end of
// /dev/ttyS0, played by a test or by ha_peer.
//
// It links a pseudo-terminal as /dev/ttyS0 in the current device root, records what the
// station writes (its frames, its acknowledgement bytes and the raw bytes, with their times),
// answers every frame of the station by a script (ACK unless told otherwise), and sends the
// module's own frames, built here with their CRC, or broken on purpose.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "peer_recorder.h"
#include "pty_pair.h"
#include "vorn_frame.h"

class SimHomeModule {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Clock = std::chrono::steady_clock;

    // How the module answers one frame of the station.
    enum class Answer {
        Ack,
        Nack,
        Busy,
        WrongSequence,  // an ACK carrying the next sequence number
        HighBits,       // an ACK with bits 7-6 set
        Silence,
    };

    struct Record {
        Bytes bytes;
        Clock::time_point at;
    };

    explicit SimHomeModule(Answer usual = Answer::Ack);
    ~SimHomeModule();
    SimHomeModule(const SimHomeModule&) = delete;
    SimHomeModule& operator=(const SimHomeModule&) = delete;

    // The answers to the station's next frames, in order; the usual answer after them.
    void script(const std::vector<Answer>& answers);
    // A silent module answers nothing (the script waits) until it is no longer silent.
    void silence(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }
    // Called on the module's thread for each frame ("recv") and answer ("sent") of the station's
    // link, e.g. to show them. Returns once no call of the watcher it replaces is under way, so
    // that what that watcher uses can go.
    void watch(std::function<void(const char* direction, const Bytes& bytes)> watcher);

    const std::string& slavePath() const { return line_.slavePath(); }

    // Raw bytes to the station.
    void send(const Bytes& bytes);

    std::vector<Record> frames() const;  // the station's frames, CRC good or not
    // Whether the frame is the first attempt at its command (retry count 3 in the control byte's
    // top bits): on a loaded machine an answer may reach the station after the attempt's wait,
    // and the attempt is made again.
    static bool FirstAttempt(const Record& frame) { return !frame.bytes.empty() && frame.bytes[0] >> 6 == 3; }
    std::vector<Record> acks() const;     // the station's acknowledgement bytes
    std::vector<Record> answers() const;  // the answers this module gave, with their times
    Bytes raw() const;                    // everything the station wrote
    void clear();

    // Waits until pred(frames(), acks()) holds; false when the time ran out first.
    bool waitFor(const std::function<bool(const std::vector<Record>&, const std::vector<Record>&)>& pred,
                 std::chrono::milliseconds timeout) const;

    // The module's frames: control byte of retry 3 with the sequence number and type.
    static Bytes Frame(std::uint8_t type, const Bytes& payload, int seq = 0);
    static Bytes SystemFrame(const Bytes& payload, int seq = 0) { return Frame(0, payload, seq); }
    // A configuration package in a channel frame (command byte 0x00).
    static Bytes ConfigFrame(const Bytes& package, int seq = 0);
    static Bytes StatusFrame(const Bytes& payload, int seq = 0) { return Frame(1, payload, seq); }
    static Bytes SecurityFrame(const Bytes& payload, int seq = 0) { return Frame(2, payload, seq); }
    // The module's messages. A system-information reply with version major.minor.patch and the
    // serial number in its two parts.
    static Bytes SystemInfoReply(int major, int minor, int patch, std::uint16_t serialHigh,
                                 std::uint32_t serialLow, int seq = 0);
    static Bytes ClearFrame(int seq = 0) { return SystemFrame({0x20}, seq); }  // a download starts
    static Bytes RunFrame(int packages, int seq = 0);                          // it ends
    // A status of a channel's interface datapoint with its data bytes.
    static Bytes ChannelStatus(std::uint8_t channel, std::uint8_t datapoint, const Bytes& data, int seq = 0);
    // One entry of the security panel's tables: continuation (0 last, 1..127 more), entry
    // number, type, item number, and for types 1..3 the digit character before the text.
    static Bytes SecurityInfo(std::uint8_t more, std::uint8_t entry, std::uint8_t type, std::uint8_t item,
                              char digit, const std::string& text, int seq = 0);
    static Bytes SecurityNotice(std::uint8_t type, int seq = 0);  // that table changed

    // The frame with its CRC spoiled.
    static Bytes Broken(Bytes frame);

    // A configuration package: channel, channel-ID field, device type and variant, and for the
    // named channels (packages 0..15) the name and the option bytes at their places.
    struct Package {
        std::uint8_t channel = 0;
        std::uint16_t idField = 1144;  // channel ID 1120 with configuration version 24
        std::uint16_t type = 48;
        std::uint16_t variant = 0;
        std::string name;
        std::vector<std::pair<std::size_t, std::uint8_t>> at;  // further bytes at their offsets
        Bytes bytes() const;
    };

    // One channel of a configuration: channels 0..15 go as named packages (name, sub-type and
    // the type's option, scene number or security dictionary key at their places), the others
    // as plain ones.
    struct Channel {
        std::uint8_t channel = 0;
        std::uint16_t type = 48;
        std::uint16_t subType = 0;
        std::string name;
        std::uint16_t option = 0;
        std::uint16_t dictId = 0;
        std::uint32_t dictKey = 0;
        std::uint8_t scene = 0;
    };
    static Package ChannelPackage(const Channel& c);
    // A whole download of the channels, in their order: the clear frame, one package each and the
    // run frame, with sequence numbers counted from `seq`.
    static std::vector<Bytes> Download(const std::vector<Channel>& channels, int seq = 0);

    // A write command of the station: the payload 10 CH FC data.
    struct Write {
        std::uint8_t channel;
        std::uint8_t function;
        Bytes data;
        bool operator==(const Write&) const = default;
    };
    // The write command a frame of the station carries; nothing for any other frame.
    static std::optional<Write> WriteOf(const Bytes& frame);
    std::vector<Write> writes() const;  // each write so far once, by its first attempt, in order
    // Waits until the station has written that command.
    bool waitForWrite(const Write& w, std::chrono::milliseconds timeout) const;

private:
    void onRead(std::span<const std::uint8_t> bytes, Clock::time_point at);
    void onFrame(const Bytes& frame);
    void answer(std::uint8_t control);
    void tellWatcher(const char* direction, const Bytes& bytes);

    const Answer usual_;
    std::atomic<bool> silent_{false};
    VornFrameAssembler assembler_{false};  // the reader thread's alone
    enum Recorded : std::size_t { kFrames, kAcks, kAnswers, kLists };
    PeerRecorder<Record, kLists> recorded_;
    mutable std::mutex guard_;  // the script
    std::deque<Answer> script_;
    std::mutex watching_;  // the watcher, held while it is called
    std::function<void(const char*, const Bytes&)> watcher_;
    PeerLine line_;
};

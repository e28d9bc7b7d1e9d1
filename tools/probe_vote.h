// tools/probe_vote.h — the protocol probe's frame parser and vote, and its stored record.
//
// Both keep the bus interface's long-standing behaviour: a data frame of either form is
// collected to (length AND 0x3F) + 12 bytes, and a frame start must lie within one read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr int SYSTEM_TYPE_VALLORN = 10;
constexpr int SYSTEM_TYPE_KELTIX = 100;

// Collects data frames and acknowledgements from the reads of the UART.
class ProbeParser {
public:
    // Parses one read; calls onFrame(std::span<const std::uint8_t> frame, bool isData) for
    // each frame it completes (the span is valid during the call only).
    template <typename OnFrame>
    void ParseRead(std::span<const std::uint8_t> read, OnFrame&& onFrame) {
        for (std::size_t i = 0; i < read.size(); ++i) {
            const std::uint8_t b = read[i];
            if (mode_ == Mode::Hunting) {
                if (b == 0x55 && i + 1 < read.size() && (read[i + 1] == 0xFF || read[i + 1] == 0xAA)) {
                    mode_ = read[i + 1] == 0xFF ? Mode::Data : Mode::Ack;
                    buf_[0] = b;
                    buf_[1] = read[++i];
                    count_ = 2;
                }
                continue;
            }
            buf_[count_++] = b;
            const bool isData = mode_ == Mode::Data;
            const std::size_t want = isData ? static_cast<std::size_t>(buf_[2] & 0x3F) + 12 : 5;
            if (count_ < want) continue;
            mode_ = Mode::Hunting;
            count_ = 0;
            onFrame(std::span<const std::uint8_t>(buf_.data(), want), isData);
        }
    }

private:
    enum class Mode { Hunting, Data, Ack };
    Mode mode_ = Mode::Hunting;
    std::size_t count_ = 0;
    std::array<std::uint8_t, 75> buf_{};
};

// The vote between the two protocols over intact data frames.
struct ProbeVote {
    int limit = 3;        // "MAX Try Count"
    int iSystemType = 0;  // kind of the last evidence frame: 0, SYSTEM_TYPE_VALLORN or SYSTEM_TYPE_KELTIX
    int keltixCount = 0;
    int vallornCount = 0;
    bool ended = false;
};

// Counts one intact data frame; true when the vote ends with it. After the end nothing changes.
bool CheckSystemType(ProbeVote& vote, std::span<const std::uint8_t> frame);

// The stored protocol "./.__protocol": a 32-byte record, the system type as decimal text with
// NUL bytes after it.
constexpr std::size_t PROTOCOL_RECORD_LEN = 32;
// The number the record's leading decimal text gives, read as atoi reads it from at most the
// record's 32 bytes (0 for none, and for a number too big for an int).
int ParseProtocolRecord(std::span<const std::uint8_t> record);

// src/VORN/src/vorn_frame.h — frames of the home-automation link: the CRC-16, the frame and
// acknowledgement bytes, and the receive machine that cuts the byte stream into both.
//
// A frame is control byte (retry count in bits 7-6, sequence number in 5-3, frame type in
// 2-0), payload length N big-endian, N payload bytes, and the CRC-16 of everything before it,
// big-endian. An acknowledgement is one byte: the answered frame's sequence number in bits 5-3
// and 7 (ACK), 6 (NACK) or 5 (BUSY) in bits 2-0.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::uint8_t VORN_FRAME_SYSTEM = 0;
constexpr std::uint8_t VORN_FRAME_CHANNEL = 1;
constexpr std::uint8_t VORN_FRAME_SECURITY = 2;

constexpr int VORN_ACK_OK = 0;
constexpr int VORN_ACK_NACK = 1;
constexpr int VORN_ACK_BUSY = 2;

constexpr std::size_t VORN_FRAME_HEAD = 3;  // control byte and length
constexpr std::size_t VORN_FRAME_CRC = 2;
constexpr std::size_t VORN_MAX_PAYLOAD = 502;  // received frames
constexpr std::size_t VORN_FRAME_MAX = VORN_FRAME_HEAD + VORN_MAX_PAYLOAD + VORN_FRAME_CRC;  // 507

// CRC-16, polynomial 0x1021, initial value 0x1D0F, no reflection, no final XOR.
std::uint16_t VORNCrc16(const std::uint8_t* bytes, std::size_t n);
// 1 when the last two bytes of the frame (big-endian) are the CRC of the bytes before them.
int VORNCheckCrc(const std::uint8_t* frame, std::size_t n);

// The control byte of an attempt: retry count 3..0, sequence number 0..7, frame type 0..7.
std::uint8_t VORNControlByte(int retry, int seq, int type);
// The frame of a payload with its CRC; empty for a payload above 0xFFFF bytes.
std::vector<std::uint8_t> BuildVORNFrame(std::uint8_t control, std::span<const std::uint8_t> payload);
// The acknowledgement byte answering a frame: kind VORN_ACK_OK, VORN_ACK_NACK or VORN_ACK_BUSY.
std::uint8_t VORNAckByte(std::uint8_t frameControl, int kind);

// Cuts the byte stream of one direction into frames and acknowledgement bytes. Between frames
// a byte with 7, 6 or 5 in bits 2-0 is an acknowledgement, 0..3 starts a frame and 4 is
// dropped. A frame is complete at its declared length; a length of 0 or above 502 drops it
// unanswered, and so does a pause of more than 100 ms before its next byte, so that one lost
// byte never swallows the frames and acknowledgements that follow.
class VornFrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kByteGap = std::chrono::milliseconds(100);

    struct Event {
        enum Kind { Ack, Frame, BadFrame } kind;
        std::span<const std::uint8_t> bytes;  // the acknowledgement byte or the whole frame
        int ackKind = -1;                     // VORN_ACK_* of an acknowledgement
    };

    // dropZeroStart: a read that begins with 0x00 between frames is dropped whole (the
    // station's receiver does this; the module's side does not).
    explicit VornFrameAssembler(bool dropZeroStart) : dropZeroStart_(dropZeroStart) {}

    // One read of the port at time `now`. Calls onEvent(const Event&) for each acknowledgement
    // and each complete frame; after a frame with a wrong CRC the rest of the read is dropped
    // (the caller discards the port's unread input too). The spans live during the call only.
    template <typename OnEvent>
    void Feed(std::span<const std::uint8_t> bytes, Clock::time_point now, OnEvent&& onEvent) {
        if (count_ > 0 && now - last_ > kByteGap) count_ = 0;
        last_ = now;
        if (count_ == 0 && dropZeroStart_ && !bytes.empty() && bytes[0] == 0x00) return;
        for (std::uint8_t b : bytes) {
            const Event e = Step(b);
            if (e.bytes.empty()) continue;
            onEvent(e);
            if (e.kind == Event::BadFrame) return;
        }
    }

    bool idle() const { return count_ == 0; }

private:
    Event Step(std::uint8_t b);

    const bool dropZeroStart_;
    std::size_t count_ = 0;  // bytes of the frame under way; 0 between frames
    Clock::time_point last_{};
    std::array<std::uint8_t, VORN_FRAME_MAX> buf_{};
};

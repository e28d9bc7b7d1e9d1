// src/uart/VallornProtocolAnalyse.h — bus frames of both protocols: the check byte, frame
// assembly from the byte stream, conversion between frames and internal messages, and the
// bytes of the frame log.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "bus_msg.h"

constexpr std::uint8_t BUS_START = 0x55;
constexpr std::uint8_t BUS_KIND_DATA = 0xFF;
constexpr std::uint8_t BUS_KIND_ACK = 0xAA;
constexpr std::uint8_t BUS_LEN_MASK = 0x3F;  // data length bits of the length byte
constexpr std::size_t BUS_MAX_DATA = 63;
constexpr std::size_t BUS_FRAME_HEAD = 9;      // Vallorn bytes before the data
constexpr std::size_t BUS_FRAME_EX_HEAD = 11;  // Keltix bytes before the data
constexpr std::size_t BUS_ACK_LEN = 5;
constexpr std::size_t BUS_FRAME_MAX = BUS_FRAME_EX_HEAD + BUS_MAX_DATA + 1;  // 75

using BusFrameBuf = std::array<std::uint8_t, BUS_FRAME_MAX>;
using BusAck = std::array<std::uint8_t, BUS_ACK_LEN>;

// CRC-8 (x^8 + x^7 + 1, reflected, initial 0, result inverted) of the first count bytes.
std::uint8_t CalcCheckByte(std::size_t count, const std::uint8_t* bytes);
// The register after one more byte.
std::uint8_t CalcCheckByteStep(std::uint8_t byte, std::uint8_t reg);

// Keltix sends the first byte of each address rotated right by one bit.
std::uint8_t RotateAddrToWire(std::uint8_t b);
std::uint8_t RotateAddrFromWire(std::uint8_t w);

// Frame to message; the frame holds at least its header and declared data (the data length
// is taken with BUS_LEN_MASK). Null for a null frame or message.
CALL_MSG_S* AnalyseBusFrame(const std::uint8_t* frame, CALL_MSG_S* m);
CALL_MSG_EX_S* AnalyseBusFrameEx(const std::uint8_t* frame, CALL_MSG_EX_S* m);

// Message to wire frame with the given source address (Keltix: internal form). The frame's
// length, or 0 when the message holds more than BUS_MAX_DATA data bytes.
std::size_t BuildBusFrame(const CALL_MSG_S& m, std::array<std::uint8_t, 2> src, BusFrameBuf& out);
std::size_t BuildBusFrameEx(const CALL_MSG_EX_S& m, std::array<std::uint8_t, 3> src, BusFrameBuf& out);

// The acknowledgement of the frame whose order and check byte are given.
BusAck BuildBusAck(std::uint8_t order, std::uint8_t check);

// 1 for the orders whose data carry secrets (keys, codes, factory challenges).
int IsSecretOrder(std::uint8_t order);

// "%02x " per byte of a frame; the data bytes of a secret order's data frame (from
// dataOffset up to the check byte) print as "** ".
std::string FormatFrameBytes(std::span<const std::uint8_t> frame, std::size_t dataOffset);

// Collects data frames and acknowledgements from the bus byte stream. A frame starts after
// 55 FF (data) or 55 AA (acknowledgement) and is taken to its declared length; a start pattern
// inside a frame does not restart it. A frame whose check byte fails, and a partial frame the
// line left unfinished, are dropped and their bytes after the start looked through again for
// the next start pattern, so that a damaged length byte never swallows the frames behind it.
class BusFrameAssembler {
public:
    explicit BusFrameAssembler(bool keltix);

    struct IgnoreFrame {
        void operator()(std::span<const std::uint8_t>) const {}
    };

    // Calls onFrame(std::span<const std::uint8_t>) for each intact frame these bytes complete
    // and onBroken(span) for each complete frame whose check byte fails; the spans are valid
    // during the call only.
    template <typename OnFrame, typename OnBroken = IgnoreFrame>
    void Feed(std::span<const std::uint8_t> bytes, OnFrame&& onFrame, OnBroken&& onBroken = {}) {
        for (std::uint8_t b : bytes) Take(b, onFrame, onBroken);
    }

    // True while a frame is under way.
    bool InFrame() const { return expected_ != 0; }

    // The line fell silent inside a frame: the partial frame is dropped and its bytes after the
    // start are looked through again (calling back as Feed does).
    template <typename OnFrame, typename OnBroken = IgnoreFrame>
    void LineIdle(OnFrame&& onFrame, OnBroken&& onBroken = {}) {
        while (InFrame()) {
            frameLen_ = count_;
            Rescan(onFrame, onBroken);
        }
    }

private:
    enum class Done { Nothing, Intact, Broken };
    Done Step(std::uint8_t b);
    std::span<const std::uint8_t> Current() const { return {buf_.data(), frameLen_}; }

    template <typename OnFrame, typename OnBroken>
    void Take(std::uint8_t b, OnFrame& onFrame, OnBroken& onBroken) {
        switch (Step(b)) {
            case Done::Intact:
                onFrame(Current());
                break;
            case Done::Broken:
                onBroken(Current());
                Rescan(onFrame, onBroken);
                break;
            case Done::Nothing:
                break;
        }
    }

    // Hunts again through the bytes after the start of the frame in buf_ (frameLen_ long).
    template <typename OnFrame, typename OnBroken>
    void Rescan(OnFrame& onFrame, OnBroken& onBroken) {
        BusFrameBuf again;
        const std::size_t n = frameLen_ - 1;
        std::copy_n(buf_.begin() + 1, n, again.begin());
        Restart();
        for (std::size_t i = 0; i < n; ++i) Take(again[i], onFrame, onBroken);
    }
    void Restart();  // hunting, with no start byte seen

    std::size_t dataBase_;  // frame length without data: 10 Vallorn, 12 Keltix
    std::uint8_t prev_ = 0;
    bool isData_ = false;
    std::size_t count_ = 0;
    std::size_t expected_ = 0;  // 0: no frame under way
    std::size_t frameLen_ = 0;
    BusFrameBuf buf_{};
};

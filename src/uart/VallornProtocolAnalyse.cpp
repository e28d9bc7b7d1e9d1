// src/uart/VallornProtocolAnalyse.cpp
#include "VallornProtocolAnalyse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Computes the check byte of bus frames, converts frames to messages and back, and picks frames
// out of a byte stream. The two builders lay down the header and leave the data and check byte to
// FinishFrame, which runs CalcCheckByte over what is already in the buffer. On the receiving side
// BusFrameAssembler::Step takes one byte at a time and uses the same check to report a complete
// frame as intact or broken. The AnalyseBusFrame pair does not test the check byte, so a caller
// who needs that must do it first.
std::uint8_t CalcCheckByteStep(std::uint8_t byte, std::uint8_t reg) {
    const unsigned x = static_cast<std::uint8_t>(byte ^ reg);
    unsigned t = 0;
    // Eight CRC bit steps in one go: each of the low eight bits k of t becomes the XOR of bits 0
    // to k of x. For x = 01, t is FF and the result FE; for x = 80, t is 7F80 and the result 81.
    for (int i = 0; i < 8; ++i) t ^= x << i;
    t &= 0xFFFF;
    return static_cast<std::uint8_t>((t & 0xFE) ^ ((t >> 8) & 1));
}

// A null pointer or a count of 0 leaves the register at 0, so the result is FF.
std::uint8_t CalcCheckByte(std::size_t count, const std::uint8_t* bytes) {
    std::uint8_t reg = 0;
    if (bytes != nullptr)
        for (std::size_t i = 0; i < count; ++i) reg = CalcCheckByteStep(bytes[i], reg);
    return static_cast<std::uint8_t>(reg ^ 0xFF);
}

std::uint8_t RotateAddrToWire(std::uint8_t b) {
    return static_cast<std::uint8_t>((b >> 1) | ((b & 1) << 7));
}

// The cast drops the top bit that the left shift pushes out, and w >> 7 brings it back as bit 0:
// 81 gives 03.
std::uint8_t RotateAddrFromWire(std::uint8_t w) {
    return static_cast<std::uint8_t>((w << 1) | (w >> 7));
}

CALL_MSG_S* AnalyseBusFrame(const std::uint8_t* frame, CALL_MSG_S* m) {
    if (frame == nullptr || m == nullptr) return nullptr;
    *m = {};
    m->order = frame[3];
    m->len = frame[2] & BUS_LEN_MASK;
    m->flag = frame[2] >> 7;
    std::memcpy(m->dstaddr.data(), frame + 4, 2);
    std::memcpy(m->srcaddr.data(), frame + 6, 2);
    m->frameid = frame[8];
    std::memcpy(m->data.data(), frame + BUS_FRAME_HEAD, m->len);
    return m;
}

CALL_MSG_EX_S* AnalyseBusFrameEx(const std::uint8_t* frame, CALL_MSG_EX_S* m) {
    if (frame == nullptr || m == nullptr) return nullptr;
    *m = {};
    m->flag7 = frame[2] >> 7;
    m->flag6 = (frame[2] >> 6) & 1;
    m->len = frame[2] & BUS_LEN_MASK;
    m->order = frame[3];
    m->dstaddr = {RotateAddrFromWire(frame[4]), frame[5], frame[6]};
    m->srcaddr = {RotateAddrFromWire(frame[7]), frame[8], frame[9]};
    m->frameid = frame[10];
    std::memcpy(m->data.data(), frame + BUS_FRAME_EX_HEAD, m->len);
    return m;
}

namespace {

// Data and check byte after a header of `head` bytes; the frame's length.
std::size_t FinishFrame(const std::uint8_t* data, std::size_t len, std::size_t head, BusFrameBuf& out) {
    std::memcpy(out.data() + head, data, len);
    // The check byte covers the start byte through the last data byte, so both must be in place
    // first. The longest case, 11 + 63 + 1, just fills the 75-byte buffer.
    out[head + len] = CalcCheckByte(head + len, out.data());
    return head + len + 1;
}

}  // namespace

std::size_t BuildBusFrame(const CALL_MSG_S& m, std::array<std::uint8_t, 2> src, BusFrameBuf& out) {
    if (m.len > BUS_MAX_DATA) return 0;
    out = {};
    out[0] = BUS_START;
    out[1] = BUS_KIND_DATA;
    // The source comes from src, not from m.srcaddr. A length of 5 with the flag set gives 85
    // here.
    out[2] = static_cast<std::uint8_t>(m.len | ((m.flag << 7) & 0x80));
    out[3] = m.order;
    out[4] = m.dstaddr[0];
    out[5] = m.dstaddr[1];
    out[6] = src[0];
    out[7] = src[1];
    out[8] = m.frameid;
    return FinishFrame(m.data.data(), m.len, BUS_FRAME_HEAD, out);
}

std::size_t BuildBusFrameEx(const CALL_MSG_EX_S& m, std::array<std::uint8_t, 3> src, BusFrameBuf& out) {
    if (m.len > BUS_MAX_DATA) return 0;
    out = {};
    out[0] = BUS_START;
    out[1] = BUS_KIND_DATA;
    out[2] = static_cast<std::uint8_t>(((m.flag7 << 7) & 0xFF) | ((m.flag6 << 6) & 0xFF) | m.len);
    out[3] = m.order;
    out[4] = RotateAddrToWire(m.dstaddr[0]);
    out[5] = m.dstaddr[1];
    out[6] = m.dstaddr[2];
    out[7] = RotateAddrToWire(src[0]);
    out[8] = src[1];
    out[9] = src[2];
    out[10] = m.frameid;
    return FinishFrame(m.data.data(), m.len, BUS_FRAME_EX_HEAD, out);
}

BusAck BuildBusAck(std::uint8_t order, std::uint8_t check) {
    BusAck ack = {BUS_START, BUS_KIND_ACK, order, check, 0};
    ack[4] = CalcCheckByte(4, ack.data());
    return ack;
}

int IsSecretOrder(std::uint8_t order) {
    static constexpr std::uint8_t kSecret[] = {12, 13, 14, 15, 21, 0x31, 0xB1};
    return std::find(std::begin(kSecret), std::end(kSecret), order) != std::end(kSecret) ? 1 : 0;
}

std::string FormatFrameBytes(std::span<const std::uint8_t> frame, std::size_t dataOffset) {
    // With an offset of 9 or 11 the size test also guarantees that frame[1] and frame[3] exist.
    const bool masked =
        frame.size() > dataOffset + 1 && frame[1] == BUS_KIND_DATA && IsSecretOrder(frame[3]) != 0;
    std::string text;
    text.reserve(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (masked && i >= dataOffset && i + 1 < frame.size()) {
            text += "** ";
            continue;
        }
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", frame[i]);
        text += hex;
    }
    return text;
}

BusFrameAssembler::BusFrameAssembler(bool keltix)
    : dataBase_(keltix ? BUS_FRAME_EX_HEAD + 1 : BUS_FRAME_HEAD + 1) {}

BusFrameAssembler::Done BusFrameAssembler::Step(std::uint8_t b) {
    if (expected_ == 0) {
        if (prev_ == BUS_START && (b == BUS_KIND_DATA || b == BUS_KIND_ACK)) {
            isData_ = b == BUS_KIND_DATA;
            buf_[0] = BUS_START;
            buf_[1] = b;
            count_ = 2;
            expected_ = isData_ ? dataBase_ : BUS_ACK_LEN;
            return Done::Nothing;
        }
        // Keeping the last byte lets a repeated start byte work: in 55 55 FF the second 55 opens
        // the frame.
        prev_ = b;
        return Done::Nothing;
    }
    buf_[count_++] = b;
    prev_ = b;
    if (count_ == 3 && isData_) {
        // Until now expected_ counted a frame without data; a Vallorn length byte of 85 raises it
        // from 10 to 15.
        expected_ += b & BUS_LEN_MASK;
        return Done::Nothing;
    }
    if (count_ < expected_) return Done::Nothing;
    // The length is saved before the counters are cleared, because Current and Rescan still read
    // the finished frame from buf_.
    frameLen_ = count_;
    count_ = 0;
    expected_ = 0;
    return CalcCheckByte(frameLen_ - 1, buf_.data()) == buf_[frameLen_ - 1] ? Done::Intact : Done::Broken;
}

void BusFrameAssembler::Restart() {
    // Clearing prev_ keeps a byte seen earlier from pairing with the first one Rescan replays.
    prev_ = 0;
    count_ = 0;
    expected_ = 0;
}

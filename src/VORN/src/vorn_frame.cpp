// src/VORN/src/vorn_frame.cpp
#include "vorn_frame.h"

namespace {

// Builds outgoing frames and cuts incoming bytes into frames and acknowledgements, with one
// table-driven CRC-16 serving both directions. The table is computed at compile time. On receipt,
// Step is fed byte by byte and keeps its place in count_ between calls; an event with empty bytes
// means nothing is complete yet.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
        // The shifts run in a wider type, so the cast drops what moved past bit 15. For i = 1
        // seven shifts give 0x8000, and the eighth gives 0x11021, stored as 0x1021.
        t[i] = static_cast<std::uint16_t>(crc);
    }
    return t;
}

constexpr auto kCrcTable = MakeCrcTable();
constexpr std::uint16_t kCrcInit = 0x1D0F;

}  // namespace

std::uint16_t VORNCrc16(const std::uint8_t* bytes, std::size_t n) {
    std::uint16_t crc = kCrcInit;
    for (std::size_t i = 0; i < n; ++i)
        crc = static_cast<std::uint16_t>(kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF] ^ (crc << 8));
    return crc;
}

int VORNCheckCrc(const std::uint8_t* frame, std::size_t n) {
    if (frame == nullptr || n < VORN_FRAME_CRC) return 0;
    const std::uint16_t got = static_cast<std::uint16_t>(frame[n - 2] << 8 | frame[n - 1]);
    return got == VORNCrc16(frame, n - VORN_FRAME_CRC) ? 1 : 0;
}

std::uint8_t VORNControlByte(int retry, int seq, int type) {
    return static_cast<std::uint8_t>((retry & 3) << 6 | (seq & 7) << 3 | (type & 7));
}

std::vector<std::uint8_t> BuildVORNFrame(std::uint8_t control, std::span<const std::uint8_t> payload) {
    if (payload.size() > 0xFFFF) return {};
    std::vector<std::uint8_t> f{control, static_cast<std::uint8_t>(payload.size() >> 8),
                                static_cast<std::uint8_t>(payload.size() & 0xFF)};
    f.insert(f.end(), payload.begin(), payload.end());
    const std::uint16_t crc = VORNCrc16(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return f;
}

// The sequence number stays in place and the retry bits are cleared: control 0xD1 (retry 3,
// sequence 2, type 1) answered with NACK gives 0x10 | 6 = 0x16.
std::uint8_t VORNAckByte(std::uint8_t frameControl, int kind) {
    return static_cast<std::uint8_t>((frameControl & 0x38) | (7 - kind));
}

VornFrameAssembler::Event VornFrameAssembler::Step(std::uint8_t b) {
    if (count_ == 0) {
        const int low = b & 7;
        if (low == 4) return {Event::Frame, {}};
        buf_[0] = b;
        if (low >= 5) return {Event::Ack, std::span<const std::uint8_t>(buf_.data(), 1), 7 - low};
        count_ = 1;
        return {Event::Frame, {}};
    }
    buf_[count_++] = b;
    if (count_ < VORN_FRAME_HEAD) return {Event::Frame, {}};
    const std::size_t n = static_cast<std::size_t>(buf_[1] << 8 | buf_[2]);
    // This bound keeps count_ within buf_: 502 payload bytes end at exactly 507.
    if (n == 0 || n > VORN_MAX_PAYLOAD) {
        count_ = 0;
        return {Event::Frame, {}};
    }
    if (count_ < n + VORN_FRAME_HEAD + VORN_FRAME_CRC) return {Event::Frame, {}};
    const std::span<const std::uint8_t> frame(buf_.data(), count_);
    // Resetting count_ leaves the bytes in buf_, so the returned span holds until the next Step
    // overwrites them.
    count_ = 0;
    return {VORNCheckCrc(frame.data(), frame.size()) != 0 ? Event::Frame : Event::BadFrame, frame};
}

// The link's codecs: CRC-16, frames and acknowledgement bytes, the two-byte float.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "vorn_float16.h"
#include "vorn_frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the link's byte formats with fixed examples and checks that decoded floats survive
// encoding. A frame is the control byte, the payload length in two bytes with the high one first,
// the payload and two CRC bytes; an acknowledgement byte is derived from the control byte it
// answers. The tests share no state and can run in any order.
TEST(VornCrc, CheckValueAndFramesOfBothSides) {
    const std::string_view digits = "123456789";
    EXPECT_EQ(VORNCrc16(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xE5CC);

    struct Case {
        std::uint8_t control;
        Bytes payload;
        Bytes frame;
    };
    // One payload under four control bytes gives four different checksums, so the CRC covers the
    // control byte too.
    const Bytes info = {0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41};
    const Case cases[] = {
        {0xC0, info, {0xC0, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0xEC, 0xA6}},
        {0x80, info, {0x80, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0x9E, 0xBC}},
        {0x40, info, {0x40, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0x08, 0x92}},
        {0x00, info, {0x00, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0x7A, 0x88}},
        {0xC1, {0x10, 0x05, 0x81, 0x01}, {0xC1, 0x00, 0x04, 0x10, 0x05, 0x81, 0x01, 0x97, 0xDF}},
        {0xC9, {0x10, 0x05, 0x81, 0x01}, {0xC9, 0x00, 0x04, 0x10, 0x05, 0x81, 0x01, 0x04, 0x72}},
        {0xC1, {0x11, 0x03, 0x0C}, {0xC1, 0x00, 0x03, 0x11, 0x03, 0x0C, 0xB1, 0xFE}},
        {0xC0, {0x20}, {0xC0, 0x00, 0x01, 0x20, 0xAA, 0xE7}},
        {0xE9, {0x00, 0x03, 0x02, 0xC8}, {0xE9, 0x00, 0x04, 0x00, 0x03, 0x02, 0xC8, 0xC5, 0x2D}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildVORNFrame(c.control, c.payload), c.frame) << testing::PrintToString(c.frame);
        EXPECT_EQ(VORNCheckCrc(c.frame.data(), c.frame.size()), 1);
        Bytes broken = c.frame;
        broken.back() ^= 0x01;
        EXPECT_EQ(VORNCheckCrc(broken.data(), broken.size()), 0);
    }
}

TEST(VornAck, AnswerCarriesTheSequenceNumberAndKind) {
    struct Case {
        std::uint8_t control;
        int kind;
        std::uint8_t want;
    };
    // Bits 3 to 5 of the control byte are kept, the top two are cleared and the kind fills the low
    // three: 0xDA keeps 0x18, so OK gives 0x18 + 7 = 0x1F and busy 0x18 + 5 = 0x1D.
    const Case cases[] = {
        {0xDA, VORN_ACK_OK, 0x1F}, {0xDA, VORN_ACK_NACK, 0x1E}, {0xDA, VORN_ACK_BUSY, 0x1D},
        {0xC0, VORN_ACK_OK, 0x07}, {0xE9, VORN_ACK_OK, 0x2F},   {0x3F, VORN_ACK_NACK, 0x3E},
    };
    for (const auto& c : cases) EXPECT_EQ(VORNAckByte(c.control, c.kind), c.want) << int{c.control};
    EXPECT_EQ(VORNControlByte(3, 3, 2), 0xDA);
    EXPECT_EQ(VORNControlByte(0, 7, 1), 0x39);
}

TEST(VornFloat16, KnownCodesBothWays) {
    struct Case {
        float value;
        std::uint16_t code;
    };
    // A code holds a sign bit, four exponent bits and eleven mantissa bits, counting hundredths:
    // 21.5 is 2150 = 1075 * 2, so exponent 1 and mantissa 0x433 give 0x0C33. Negative values use
    // two's complement: -100 is -1250 * 8, stored as exponent 3 and 2048 - 1250 = 0x31E.
    const Case both[] = {
        {21.5f, 0x0C33},  {-20.48f, 0x8000}, {0.01f, 0x0001},       {20.47f, 0x07FF},
        {20.48f, 0x0C00}, {-100.0f, 0x9B1E}, {-671088.64f, 0xF800}, {0.0f, 0x0000},
    };
    for (const auto& c : both) {
        EXPECT_EQ(EncodeFloat16(c.value), c.code) << c.value;
        EXPECT_FLOAT_EQ(DecodeFloat16(c.code), c.value) << c.code;
    }
    EXPECT_EQ(EncodeFloat16(-1.0f), 0x879C);
    // Out of range on either side gives 0x7FFF, so even a large negative value reads back as the
    // largest positive one.
    EXPECT_EQ(EncodeFloat16(700000.0f), 0x7FFF);
    EXPECT_EQ(EncodeFloat16(-700000.0f), 0x7FFF);
    EXPECT_FLOAT_EQ(DecodeFloat16(0x7FFF), 670760.96f);  // an ordinary code, not an error value
}

TEST(VornFloat16, EveryDecodedValueEncodesToTheSameValue) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        if (((code >> 11) & 0xF) > 6) continue;  // beyond, a float no longer holds the hundredths
        const float v = DecodeFloat16(static_cast<std::uint16_t>(code));
        // Values are compared, not codes, because one value can have several codes: 0x1200 (512 *
        // 4) is 20.48 too, which encodes to 0x0C00 (1024 * 2).
        ASSERT_EQ(DecodeFloat16(EncodeFloat16(v)), v) << std::hex << code;
    }
}

}  // namespace

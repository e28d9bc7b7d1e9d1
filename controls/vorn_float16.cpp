// controls/vorn_float16.cpp
#include "vorn_float16.h"

// Packs a value into the two-byte float by halving its hundredths until they fit the mantissa, and
// unpacks it again. 21.5 gives 2150, halved once to 1075 with exponent 1, code 0x0C33.
std::uint16_t EncodeFloat16(float value) {
    if (value < -671088.64f || value > 670760.96f) return 0x7FFF;
    // Scaled in single precision, as the module does: -671088.64 becomes exactly -2048 x 2^15.
    const double scaled = static_cast<double>(value * 100.0f);
    long v = static_cast<long>(value >= 0 ? scaled + 0.5 : scaled - 0.5);
    unsigned exponent = 0;
    if (v >= 0) {
        for (; v > 2047; v /= 2) ++exponent;
    } else {
        long magnitude = -v;
        // Two's complement reaches -2048, so negative magnitudes may be one larger than positive
        // ones.
        for (; magnitude > 2048; magnitude /= 2) ++exponent;
        v = -magnitude;
    }
    unsigned code = (exponent & 0xF) << 11 | (static_cast<unsigned long>(v) & 0x7FF);
    if (v < 0) code |= 0x8000;
    return static_cast<std::uint16_t>(code);
}

float DecodeFloat16(std::uint16_t code) {
    long mantissa = code & 0x7FF;
    // The sign bit weighs -2048: mantissa bits 1948 mean -100, so 0x879C is -1.0.
    if ((code & 0x8000) != 0) mantissa -= 2048;
    const unsigned exponent = (code & 0x7800u) >> 11;
    return static_cast<float>(static_cast<double>(mantissa * (1L << exponent)) / 100.0);
}

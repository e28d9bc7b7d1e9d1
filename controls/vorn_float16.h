// controls/vorn_float16.h — the two-byte float of the home-automation link: sign in bit 15,
// exponent E in bits 14-11, and with the sign a 12-bit two's-complement mantissa M;
// value = 0.01 x M x 2^E. Here, below the link, because its tiles show such values.
#pragma once
#include <cstdint>

// The code of a value; 0x7FFF for a value outside -671088.64 .. 670760.96.
std::uint16_t EncodeFloat16(float value);
// The value of a code (0x7FFF is an ordinary code: 670760.96).
float DecodeFloat16(std::uint16_t code);

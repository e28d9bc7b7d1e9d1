// src/text/charset.h — conversions between UTF-8, UCS-2 and GB2312 (the UTF-8 stepping: utf8.h).
//
// UTF-8 here is sequences of 1 to 3 bytes (the Basic Multilingual Plane). UCS-2 buffers are
// 2-byte units without a terminator; big-endian means the high byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gb2312.h"  // IWYU pragma: export
#include "utf8.h"    // IWYU pragma: export

// UTF-8 to big-endian UCS-2, one unit per character (Utf8NextUnit's rules). `dst` holds twice
// the byte length of `src`; `count`, when not NULL, gets the number of units. 0 for NULL `src`
// or `dst` or an empty `src`, else 1.
int UTF8ToUCS2(const char* src, unsigned char* dst, int* count);
// `len` bytes of UCS-2 (whole units only; order 1 high byte first, else low byte first) to
// UTF-8 in `dst`, which holds 3 bytes per unit and the terminator. A zero unit is written as a
// zero byte. Returns the bytes written without the terminator; 0 for NULL or `len` 0.
int UCS2ToUTF8(const unsigned char* src, unsigned int len, char* dst, int order);
// 1 when `s` is well-formed UTF-8 (4-byte sequences accepted). Otherwise prints which check
// failed, zeroes every byte from the bad sequence to the terminator, and returns 0.
int VerifyUTF8String(char* s);

// One GB2312 hanzi pair in place to its code point, low byte first; a pair outside the hanzi
// rows is left as it is.
void char_GB2312ToUCS2(unsigned char* pair);
// GB2312 to UCS-2, low byte first: ASCII bytes give (byte, 0), a pair of bytes of 0x80 and above
// gives char_GB2312ToUCS2's unit, a lead byte without its second byte is dropped. `dst` holds
// twice the byte length of `src`; `bytes` gets the bytes written. 0 for NULL or empty input.
int GB2312ToUCS2(const char* src, unsigned char* dst, int* bytes);
// GB2312 to terminated UTF-8; `dst` holds 3 bytes per 2 of `src` and the terminator. 1 on
// success, 0 for NULL or empty `src` or when nothing converts.
int GB2312ToUTF8(const char* src, char* dst);
// GB2312ToUTF8 into a module buffer of 768 bytes, cut at a character end; valid until the next
// call. NULL or empty `src` gives the empty text.
const char* GB2312ToUTF8Static(const char* src);
// `len` bytes of big-endian UCS-2 to GB2312: ASCII stays one byte, a hanzi of GB2312 becomes its
// pair, anything else is dropped. `dst` holds `len` bytes and the terminator. 0 for NULL or
// `len` 0, else 1.
int UCS2ToGB2312(const unsigned char* src, unsigned int len, char* dst);
// UTF-8 to terminated GB2312 through UCS-2; `dst` holds the byte length of `src` and the
// terminator. 0 for NULL or empty `src`, else 1.
int UTF8ToGB2312(const char* src, char* dst);

// The standard mapping of the 6763 GB2312 hanzi (gb2312.h), each entry: Unicode high, Unicode
// low, GB2312 first, GB2312 second byte.
// In GB2312 order; the five unassigned cells 0xD7FA..0xD7FE hold Unicode 0.
extern const std::uint8_t GB2312ToUniTable[GB2312_ROWS * GB2312_CELLS][4];
// Sorted by code point, U+4E00..U+9FA0.
extern const std::uint8_t Uni2GBTable[GB2312_HANZI][4];
// Entry h: the first entry of Uni2GBTable whose Unicode high byte is 0x4E + h; entry 82: 6763.
extern const std::uint32_t Uni2GBIndex[83];

// src/text/charset.h — conversions between UTF-8 and UCS-2.
#pragma once

// Converts the terminated UTF-8 text to big-endian UCS-2 units in dst (room for twice the
// text's byte length) and stores the unit count in count when given. A malformed, cut or
// 4-byte sequence gives one U+FFFD. 0 for a null src or dst or an empty text, else 1.
int UTF8ToUCS2(const char* src, unsigned char* dst, int* count);

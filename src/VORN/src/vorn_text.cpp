// src/VORN/src/vorn_text.cpp
#include "vorn_text.h"

#include <algorithm>
#include <cstring>

#include "charset.h"

// Zeroes the buffer first, so a null source or a shorter text still leaves it NUL-terminated.
void CopyVORNText(char* dst, std::size_t cap, const std::uint8_t* src, std::size_t n) {
    if (dst == nullptr || cap == 0) return;
    std::memset(dst, 0, cap);
    if (src == nullptr) return;
    const auto* end = std::find(src, src + n, 0);
    std::size_t len = static_cast<std::size_t>(end - src);
    if (len > cap - 1) {
        // src[len] is the first byte left out; a continuation byte there would split a character.
        len = cap - 1;
        while (len > 0 && (src[len] & 0xC0) == 0x80) --len;  // never half a character
    }
    std::memcpy(dst, src, len);
    VerifyUTF8String(dst);
}

// src/text/charset.cpp
#include "charset.h"

#include <cstdint>

namespace {

constexpr std::uint16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes one character at s (not at the terminator); advances s past what it used and never
// past the terminator.
std::uint16_t NextUnit(const unsigned char*& s) {
    const unsigned char lead = *s++;
    if (lead < 0x80) return lead;
    int more = 0;
    std::uint16_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0F;
    } else {
        while (IsContinuation(*s)) ++s;  // a stray byte or a 4-byte form: one replacement
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        if (!IsContinuation(*s)) return kReplacement;
        cp = static_cast<std::uint16_t>(cp << 6 | (*s++ & 0x3F));
    }
    return cp;
}

}  // namespace

int UTF8ToUCS2(const char* src, unsigned char* dst, int* count) {
    if (src == nullptr || dst == nullptr || *src == '\0') return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int n = 0;
    while (*s != '\0') {
        const std::uint16_t u = NextUnit(s);
        dst[2 * n] = static_cast<unsigned char>(u >> 8);
        dst[2 * n + 1] = static_cast<unsigned char>(u & 0xFF);
        ++n;
    }
    if (count != nullptr) *count = n;
    return 1;
}

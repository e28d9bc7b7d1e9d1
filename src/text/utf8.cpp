// src/text/utf8.cpp — stepping through UTF-8 one UCS-2 unit at a time, and checking it.
//
// Texts from files and from the user may be damaged: every bad byte ends in U+FFFD, and no
// sequence is read past the end of its text.
#include "utf8.h"

char16_t Utf8NextUnit(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(pos++);
    if (lead < 0x80) return static_cast<char16_t>(lead);
    // Allowed range of the first continuation byte: it rules out over-long forms, surrogates
    // and code points above U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF, cp = 0;
    int need = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;  // beyond UCS-2: read whole, given as one replacement
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return UCS2_REPLACEMENT;  // a stray continuation byte or a lead that starts nothing
    }
    for (int k = 0; k < need; ++k, lo = 0x80, hi = 0xBF) {
        if (pos >= text.size()) return UCS2_REPLACEMENT;
        const unsigned b = byte(pos);
        if (b < lo || b > hi) return UCS2_REPLACEMENT;  // that byte starts the next character
        cp = cp << 6 | (b & 0x3F);
        ++pos;
    }
    return need == 3 ? UCS2_REPLACEMENT : static_cast<char16_t>(cp);
}

bool Utf8WellFormed(std::string_view text) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    constexpr std::size_t kBeyondUcs2 = 4;  // read whole, given as one replacement
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (Utf8NextUnit(text, pos) != UCS2_REPLACEMENT) continue;
        const std::string_view read = text.substr(start, pos - start);
        if (read.size() != kBeyondUcs2 && read != kReplacement) return false;
    }
    return true;
}

std::size_t Utf8PutUnit(char16_t unit, char* out) {
    unsigned cp = unit;
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = UCS2_REPLACEMENT;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | cp >> 12);
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

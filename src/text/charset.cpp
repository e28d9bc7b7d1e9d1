// src/text/charset.cpp — UTF-8, UCS-2 and GB2312 conversions and the UTF-8 validator.
#include "charset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Converts text between UTF-8, two-byte UCS-2 units and GB2312, and checks UTF-8 strings. Both
// directions between GB2312 and UTF-8 pass through UCS-2, but with different byte orders:
// GB2312ToUCS2 writes the low byte first, while UTF8ToUCS2 writes and UCS2ToGB2312 reads the high
// byte first. Callers supply output buffers without stating their size, except for
// GB2312ToUTF8Static, which fills this many bytes of its own.
constexpr std::size_t kStaticGbBuffer = 768;

// Order 1 takes the high byte first, any other value the low byte: 4E 2D is 0x4E2D with order 1
// and 0x2D4E with order 0.
char16_t UnitAt(const unsigned char* src, std::size_t k, int order) {
    const unsigned first = src[2 * k], second = src[2 * k + 1];
    return static_cast<char16_t>(order == 1 ? first << 8 | second : second << 8 | first);
}

// Writes `units` UCS-2 units as terminated UTF-8 into at most `room` bytes, stopping before a
// character that would not leave room for the terminator. Returns the bytes without it.
std::size_t EncodeUnits(const unsigned char* src, std::size_t units, int order, char* dst, std::size_t room) {
    std::size_t out = 0;
    for (std::size_t k = 0; k < units; ++k) {
        char bytes[3];
        const std::size_t n = Utf8PutUnit(UnitAt(src, k, order), bytes);
        // Equality stops as well, since the terminator needs a byte. With room 768 and 765 bytes
        // written, a 3-byte character is refused but a 2-byte one still fits.
        if (out + n >= room) break;
        std::memcpy(dst + out, bytes, n);
        out += n;
    }
    dst[out] = '\0';
    return out;
}

// Prints why the string stopped being UTF-8 and ends it just before the bad sequence.
int RejectUtf8(unsigned char* bad, const std::string& message) {
    std::puts(message.c_str());
    // Clears everything from the bad sequence to the old terminator, so the caller's string keeps
    // just its valid beginning.
    std::memset(bad, 0, std::strlen(reinterpret_cast<char*>(bad)));
    return 0;
}

int GbToUtf8(const char* src, char* dst, std::size_t room) {
    if (src == nullptr || dst == nullptr || *src == '\0') return 0;
    // Two output bytes per input byte suffice: an ASCII byte becomes two, and a GB2312 pair stays
    // two.
    std::vector<unsigned char> units(2 * (std::strlen(src) + 1));
    int bytes = 0;
    if (GB2312ToUCS2(src, units.data(), &bytes) == 0) {
        std::puts("--GB2312ToUTF8: 222 ");
        return 0;
    }
    // GB2312ToUCS2 reports success even when it wrote nothing, so the length is tested too; `dst`
    // stays untouched.
    if (bytes == 0) {  // only lead bytes without their second byte
        std::puts("--GB2312ToUTF8: 444 ");
        return 0;
    }
    EncodeUnits(units.data(), static_cast<std::size_t>(bytes) / 2, 0, dst, room);
    return 1;
}

}  // namespace

int UTF8ToUCS2(const char* src, unsigned char* dst, int* count) {
    if (src == nullptr || dst == nullptr || *src == '\0') return 0;
    const std::string_view text(src);
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        const char16_t unit = Utf8NextUnit(text, i);
        // High byte first and without a terminator, so `count` is what tells the caller where the
        // units end.
        dst[2 * n] = static_cast<unsigned char>(unit >> 8);
        dst[2 * n + 1] = static_cast<unsigned char>(unit & 0xFF);
    }
    if (count != nullptr) *count = n;
    return 1;
}

// `len` counts bytes, and an odd last byte is ignored: 5 gives 2 units. `dst` must hold up to 3
// bytes per unit and the terminator.
int UCS2ToUTF8(const unsigned char* src, unsigned int len, char* dst, int order) {
    if (src == nullptr || dst == nullptr || len == 0) return 0;
    return static_cast<int>(EncodeUnits(src, len / 2, order, dst, std::numeric_limits<std::size_t>::max()));
}

// Works in place: at the first bad sequence the string is cut there and 0 returned, so a caller
// that goes on after 0 has a shorter text.
int VerifyUTF8String(char* s) {
    if (s == nullptr) {
        std::puts("--VerifyUTF8String: 00:  s_utf8 is NULL! ");
        return 0;
    }
    auto* p = reinterpret_cast<unsigned char*>(s);
    for (std::size_t i = 0; p[i] != 0;) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int following = 0;
        const char* check = nullptr;
        if (lead >= 0xC0 && lead <= 0xDF) {
            following = 1, check = "22";
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2, check = "333";
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            following = 3, check = "444";
        } else {
            // A continuation byte without a lead, 0x80 to 0xBF, or a byte from 0xF8 up.
            return RejectUtf8(p + i, "--VerifyUTF8String: 555:  find wrong character! ");
        }
        // The terminator fails the test too, so nothing after it is read.
        for (int k = 1; k <= following; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return RejectUtf8(p + i, std::string("--VerifyUTF8String: ") + check +
                                             ":  find wrong character" + std::to_string(k + 1) + "! ");
        i += static_cast<std::size_t>(following) + 1;
    }
    return 1;
}

void char_GB2312ToUCS2(unsigned char* pair) {
    if (pair == nullptr || pair[0] < 0xB0 || pair[0] >= 0xB0 + GB2312_ROWS || pair[1] < 0xA1 ||
        pair[1] >= 0xA1 + GB2312_CELLS)
        return;
    // The table is laid out row by row: the pair B1 A3 is entry 1 * GB2312_CELLS + 2. Its bytes
    // are swapped on return to give the low byte first.
    const std::uint8_t* e = GB2312ToUniTable[(pair[0] - 0xB0) * GB2312_CELLS + (pair[1] - 0xA1)];
    pair[0] = e[1];
    pair[1] = e[0];
}

int GB2312ToUCS2(const char* src, unsigned char* dst, int* bytes) {
    if (src == nullptr || dst == nullptr || bytes == nullptr || *src == '\0') return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    std::size_t out = 0;
    for (std::size_t i = 0; s[i] != 0;) {
        if (s[i] < 0x80) {
            dst[out++] = s[i++];
            dst[out++] = 0;
        } else if (s[i + 1] < 0x80) {  // a lead byte without its second byte (the terminator too)
            // Only the lead byte is skipped. B0 followed by 'A' yields just 'A', and a lead byte
            // before the terminator ends the loop without reading past it.
            ++i;
        } else {
            unsigned char pair[2] = {s[i], s[i + 1]};
            char_GB2312ToUCS2(pair);
            dst[out++] = pair[0];
            dst[out++] = pair[1];
            i += 2;
        }
    }
    *bytes = static_cast<int>(out);
    return 1;
}

int GB2312ToUTF8(const char* src, char* dst) {
    return GbToUtf8(src, dst, std::numeric_limits<std::size_t>::max());
}

// The result lives in one buffer shared by all calls, so it must be used or copied before the next
// call. Text beyond 767 bytes is cut at a whole character.
const char* GB2312ToUTF8Static(const char* src) {
    static std::array<char, kStaticGbBuffer> buffer;
    // GbToUtf8 leaves the buffer alone when it fails; clearing it first makes the result an empty
    // string instead of the previous text.
    buffer.fill('\0');
    GbToUtf8(src, buffer.data(), buffer.size());
    return buffer.data();
}

int UCS2ToGB2312(const unsigned char* src, unsigned int len, char* dst) {
    if (src == nullptr || dst == nullptr || len == 0) return 0;
    using Entry = std::uint8_t[4];
    std::size_t out = 0;
    for (std::size_t k = 0; k + 1 < len; k += 2) {
        const unsigned high = src[k], low = src[k + 1];
        if (high == 0 && low < 0x80) {
            dst[out++] = static_cast<char>(low);
            continue;
        }
        // The index covers high bytes 0x4E to 0x9F. Other units above ASCII are dropped without a
        // substitute, and the function still returns 1.
        if (high < 0x4E || high > 0x9F) continue;
        const Entry* first = Uni2GBTable + Uni2GBIndex[high - 0x4E];
        // A block ends where the next begins, so the index needs one entry beyond that for 0x9F.
        const Entry* last = Uni2GBTable + Uni2GBIndex[high - 0x4E + 1];
        // The binary search relies on each block being sorted by its low byte, x[1].
        const Entry* e =
            std::lower_bound(first, last, low, [](const Entry& x, unsigned l) { return x[1] < l; });
        if (e == last || (*e)[1] != low) continue;
        dst[out++] = static_cast<char>((*e)[2]);
        dst[out++] = static_cast<char>((*e)[3]);
    }
    dst[out] = '\0';
    return 1;
}

int UTF8ToGB2312(const char* src, char* dst) {
    if (src == nullptr || dst == nullptr || *src == '\0') return 0;
    // Enough because a character takes at least one UTF-8 byte and yields one two-byte unit.
    std::vector<unsigned char> units(2 * std::strlen(src));
    int count = 0;
    UTF8ToUCS2(src, units.data(), &count);
    return UCS2ToGB2312(units.data(), static_cast<unsigned int>(2 * count), dst);
}

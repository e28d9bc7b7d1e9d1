// src/text/bidi_internal.h — what the right-to-left drawing and the shaping share, and the line
// layout of stored Arabic texts with the measuring left to the caller.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bidi.h"

constexpr std::size_t ARABIC_MAX_LINES = 100;  // lines of one drawing; the rest is not drawn
constexpr std::size_t ARABIC_MAX_UNITS = 500;  // units ArabicLogicalToVisual reads

// Character classes, on UCS-2 units.
constexpr bool IsArabicLetter(std::uint16_t u) {
    return (u >= 0x0621 && u <= 0x065F) || (u >= 0x066E && u <= 0x06FE);
}
constexpr bool IsArabicDigit(std::uint16_t u) {
    return (u >= 0x0030 && u <= 0x0039) || (u >= 0x0660 && u <= 0x0669);
}
inline bool IsNeutral(std::uint16_t u) {
    return u <= 254 && std::none_of(std::begin(puntionchar), std::end(puntionchar),
                                    [u](const std::uint16_t(&r)[2]) { return u >= r[0] && u <= r[1]; });
}
inline bool IsStrong(std::uint16_t u) {
    return !IsArabicLetter(u) && !IsArabicDigit(u) && !IsNeutral(u);
}

// Logical-order UTF-8 shaped into stored (visual-order) UTF-8; at most 500 characters are read.
std::string ShapeArabicText(std::string_view logical);

// One line of a stored text: its bytes and the rectangle it is drawn in.
struct ArabicLine {
    std::size_t first;
    std::size_t count;
    RECT rc;
};
struct ArabicLayout {
    std::vector<ArabicLine> lines;  // in reading order, top first
    bool damaged = false;           // the text holds a sequence that is not 1 to 3 bytes of UTF-8
};
// Width in pixels of one character, given as its stored bytes.
using CharWidth = std::function<int(std::string_view)>;

// Breaks a stored text into lines in reading order within the rectangle's width and places them
// by the format's DT_VCENTER / DT_BOTTOM, `lineHeight` pixels apart.
ArabicLayout LayoutArabicText(std::string_view stored, const RECT& rc, UINT format, int lineHeight,
                              const CharWidth& width);

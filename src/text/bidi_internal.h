// src/text/bidi_internal.h — the line layout of stored Arabic texts, with the measuring left to
// the caller.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "bidi.h"

constexpr std::size_t ARABIC_MAX_LINES = 100;  // lines of one drawing; the rest is not drawn

// One line of a stored text: its bytes and the rectangle it is drawn in.
struct ArabicLine {
    std::size_t first;
    std::size_t count;
    RECT rc;
    bool cut;  // it ends inside a word: no line held the word
};
struct ArabicLayout {
    std::vector<ArabicLine> lines;  // in reading order, top first
    bool damaged = false;           // the text holds a sequence that is not 1 to 3 bytes of UTF-8
};
// Width in pixels of one character, given as its stored bytes.
using CharWidth = std::function<int(std::string_view)>;

// Breaks a stored text into lines in reading order within the rectangle's width, by the break
// rules every text is broken by (text_breaks.h), and places them by the format's DT_VCENTER /
// DT_BOTTOM, `lineHeight` pixels apart.
ArabicLayout LayoutArabicText(std::string_view stored, const RECT& rc, UINT format, int lineHeight,
                              const CharWidth& width);

// src/text/bidi.cpp — drawing texts that hold Arabic: lines in reading order, drawn as stored.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bidi_internal.h"
#include "charset.h"

namespace {

std::string_view TextOf(const char* text, int length) {
    if (text == nullptr) return {};
    return length < 0 ? std::string_view(text)
                      : std::string_view(text, strnlen(text, static_cast<std::size_t>(length)));
}

enum class ArabicKind { None, Stored, Logical };

// Logical Arabic needs shaping; presentation forms and other Arabic code points are drawn as
// stored.
ArabicKind ArabicIn(std::string_view text) {
    ArabicKind kind = ArabicKind::None;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t u = Utf8NextUnit(text, i);
        if (IsArabicLetter(u)) return ArabicKind::Logical;
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            kind = ArabicKind::Stored;
    }
    return kind;
}

struct Char {
    std::size_t first, size;  // stored bytes
    char16_t unit;
    int width;
};

// The line ends for reading-order characters: a line feed ends a line; otherwise a break falls at
// a neutral character (or just before one) of the current line, inside the word when the line
// has none; every line takes at least one character. Returns inclusive (first, last) character pairs.
std::vector<std::pair<std::size_t, std::size_t>> BreakLines(const std::vector<Char>& reading, int room) {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    const std::size_t n = reading.size();
    std::size_t start = 0;
    long sum = 0;
    for (std::size_t k = 0; k < n && lines.size() < ARABIC_MAX_LINES;) {
        if (reading[k].unit == '\n') {
            // The line feed ends its line and is drawn with none: it would open a line of its
            // own inside the one-line rectangle. Alone it stands for an empty line.
            lines.emplace_back(start, k > start ? k - 1 : k);
            start = ++k;
            sum = 0;
            continue;
        }
        sum += reading[k].width;
        if (sum <= room) {
            ++k;
            continue;
        }
        std::size_t end = k;  // a character wider than the line stands alone
        if (k > start) {
            end = k - 1;
            if (!IsNeutral(reading[end].unit) && !IsNeutral(reading[k].unit))
                for (std::size_t m = end; m > start + 1;)
                    if (IsNeutral(reading[--m].unit)) {
                        end = m;
                        break;
                    }
        }
        lines.emplace_back(start, end);
        start = k = end + 1;
        sum = 0;
    }
    if (start < n && lines.size() < ARABIC_MAX_LINES) lines.emplace_back(start, n - 1);
    return lines;
}

int DrawStored(HDC hdc, std::string_view stored, const RECT& rc, UINT format) {
    SIZE line{};
    GetTextExtent(hdc, "", 0, &line);
    const ArabicLayout layout = LayoutArabicText(stored, rc, format, line.cy, [hdc](std::string_view c) {
        SIZE size{};
        GetTextExtent(hdc, c.data(), static_cast<int>(c.size()), &size);
        return size.cx;
    });
    if (layout.damaged) std::puts("the code over 3!");
    SIZE needed{0, static_cast<int>(layout.lines.size()) * line.cy};
    if (WholeTextCheck::On())
        for (const ArabicLine& l : layout.lines) {
            SIZE size{};
            GetTextExtent(hdc, stored.data() + l.first, static_cast<int>(l.count), &size);
            needed.cx = std::max(needed.cx, size.cx);
        }
    const WholeTextCheck check(hdc, stored.data(), static_cast<int>(stored.size()), rc, needed, format);
    for (const ArabicLine& l : layout.lines) {
        RECT r = l.rc;
        DrawTextEx2(hdc, stored.data() + l.first, static_cast<int>(l.count), &r, 0, format, nullptr);
    }
    return 1;
}

}  // namespace

ArabicLayout LayoutArabicText(std::string_view stored, const RECT& rc, UINT format, int lineHeight,
                              const CharWidth& width) {
    ArabicLayout layout;
    // Characters in reading order: the stored text back to front.
    std::vector<Char> reading;
    for (std::size_t i = 0; i < stored.size();) {
        const std::size_t first = i;
        const char16_t unit = Utf8NextUnit(stored, i);
        if (unit == UCS2_REPLACEMENT && stored.substr(first, i - first) != "\xEF\xBF\xBD")
            layout.damaged = true;
        reading.push_back({first, i - first, unit, 0});
    }
    std::reverse(reading.begin(), reading.end());
    for (Char& c : reading) c.width = width(stored.substr(c.first, c.size));

    const auto breaks = BreakLines(reading, rc.right - rc.left);
    const int n = static_cast<int>(breaks.size());
    const int height = rc.bottom - rc.top, block = n * lineHeight;
    int top = rc.top, bottom = rc.bottom;
    if (block < height && (format & DT_VCENTER)) {
        top = rc.top + (height - block) / 2;
        bottom = top + block;
    } else if (block < height && (format & DT_BOTTOM)) {
        top = rc.bottom - block;
    }
    for (int k = 0; k < n; ++k) {
        // A line's first character in reading order is its last one in the stored text.
        const Char& last = reading[breaks[k].first];
        const Char& first = reading[breaks[k].second];
        const RECT r{rc.left, top + k * lineHeight, rc.right, std::min(top + (k + 1) * lineHeight, bottom)};
        layout.lines.push_back({first.first, last.first + last.size - first.first, r});
    }
    return layout;
}

int IsArabicIn(const char* text) {
    return ArabicIn(TextOf(text, -1)) != ArabicKind::None ? 1 : 0;
}

int DrawTextArabic(HDC hdc, const char* text, int count, RECT* rc, UINT format) {
    const std::string_view s = TextOf(text, count);
    if (s.empty() || rc == nullptr) return 0;
    return DrawStored(hdc, s, *rc, format);
}

int DrawTextBidi(HDC hdc, const char* text, int length, RECT* rc, UINT format) {
    const std::string_view s = TextOf(text, length);
    if (s.empty()) return 0;
    switch (ArabicIn(s)) {
        case ArabicKind::Logical:
            if (rc == nullptr) return 0;
            return DrawStored(hdc, ShapeArabicText(s), *rc, format);
        case ArabicKind::Stored:
            return DrawTextArabic(hdc, text, length, rc, format);
        case ArabicKind::None:
            break;
    }
    return DrawTextEx2(hdc, text, length, rc, 0, format, nullptr);
}

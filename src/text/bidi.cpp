// src/text/bidi.cpp — drawing texts that hold Arabic: lines in reading order, drawn as stored.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "bidi_internal.h"
#include "charset.h"
#include "langtext.h"
#include "text_breaks.h"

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

// The lines of a stored text in the DC's font.
ArabicLayout LayOut(HDC hdc, std::string_view stored, const RECT& rc, UINT format) {
    SIZE line{};
    GetTextExtent(hdc, "", 0, &line);
    return LayoutArabicText(stored, rc, format, line.cy, [hdc](std::string_view c) {
        SIZE size{};
        GetTextExtent(hdc, c.data(), static_cast<int>(c.size()), &size);
        return size.cx;
    });
}

int DrawStored(HDC hdc, std::string_view stored, const RECT& rc, UINT format) {
    SIZE line{};
    GetTextExtent(hdc, "", 0, &line);
    const ArabicLayout layout = LayOut(hdc, stored, rc, format);
    if (layout.damaged) std::puts("the code over 3!");
    SIZE needed{0, static_cast<int>(layout.lines.size()) * line.cy};
    if (WholeTextCheck::On())
        for (const ArabicLine& l : layout.lines) {
            SIZE size{};
            GetTextExtent(hdc, stored.data() + l.first, static_cast<int>(l.count), &size);
            needed.cx = std::max(needed.cx, size.cx);
        }
    const WholeTextCheck check(hdc, stored.data(), static_cast<int>(stored.size()), rc, needed, format, true);
    // The marks over and under the letters pass the font's ascent and descent: a line's box places
    // it without cutting them, and a block set at its box's top goes lower by what a mark rises
    // where there is room under it.
    const int rise =
        layout.lines.empty() ? 0 : std::max(0, line.cy / 8 - (layout.lines.front().rc.top - rc.top));
    const int lower = !layout.lines.empty() && rc.bottom - layout.lines.back().rc.bottom >= rise ? rise : 0;
    for (const ArabicLine& l : layout.lines) {
        RECT r{l.rc.left, l.rc.top + lower, l.rc.right, l.rc.bottom + lower};
        DrawTextEx2(hdc, stored.data() + l.first, static_cast<int>(l.count), &r, 0, format | DT_NOCLIP,
                    nullptr);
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
    // The text in reading order (a damaged sequence as one replacement mark), broken by the rules
    // every text is broken by; Arabic has no hyphenation, and a word no line holds is cut
    // without a mark.
    std::string text;
    std::vector<int> advance;
    std::vector<std::size_t> characterAt;  // the reading character that holds each byte
    for (std::size_t k = 0; k < reading.size(); ++k) {
        Char& c = reading[k];
        c.width = width(stored.substr(c.first, c.size));
        char unit[3];
        text.append(unit, Utf8PutUnit(c.unit, unit));
        advance.push_back(c.width);
        advance.resize(text.size(), 0);
        characterAt.resize(text.size(), k);
    }
    characterAt.push_back(reading.size());
    const int room = rc.right - rc.left;
    std::vector<TB_Line> breaks = TB_BreakLines(text, advance, {room, room, 0, false}, "ar");
    // A line feed at the end opens no line of its own.
    if (!breaks.empty() && breaks.back().start == text.size()) breaks.pop_back();
    if (breaks.size() > ARABIC_MAX_LINES) breaks.resize(ARABIC_MAX_LINES);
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
        const TB_Line& line = breaks[static_cast<std::size_t>(k)];
        const std::size_t from = characterAt[line.start], to = characterAt[line.end];
        const RECT r{rc.left, top + k * lineHeight, rc.right, std::min(top + (k + 1) * lineHeight, bottom)};
        if (from == to) {
            layout.lines.push_back({0, 0, r, false});
            continue;
        }
        // A line's first character in reading order is its last one in the stored text.
        const Char& last = reading[from];
        const Char& first = reading[to - 1];
        layout.lines.push_back({first.first, last.first + last.size - first.first, r, line.cut});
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

int MeasureTextBidi(HDC hdc, const char* text, int width, bool* cut) {
    const std::string_view s = TextOf(text, -1);
    const auto measureStored = [&](std::string_view stored) {
        const ArabicLayout layout = LayOut(hdc, stored, {0, 0, width, 0}, DT_LEFT);
        *cut =
            std::any_of(layout.lines.begin(), layout.lines.end(), [](const ArabicLine& l) { return l.cut; });
        SIZE line{};
        GetTextExtent(hdc, "", 0, &line);
        return static_cast<int>(layout.lines.size()) * line.cy;
    };
    switch (ArabicIn(s)) {
        case ArabicKind::Logical:
            return measureStored(ShapeArabicText(s));
        case ArabicKind::Stored:
            return measureStored(s);
        case ArabicKind::None:
            break;
    }
    BOOL wrapCut = FALSE;
    const int height = GetWrappedTextHeight(hdc, text, -1, width, &wrapCut);
    *cut = wrapCut != FALSE;
    return height;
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

std::string JoinInReadingOrder(std::initializer_list<std::string_view> pieces) {
    std::string out;
    if (pieces.size() == 0 || ArabicIn(*pieces.begin()) == ArabicKind::None) {
        for (const std::string_view p : pieces) out += p;
        return out;
    }
    // A piece of spaces, line feeds and marks alone takes the direction of the text around it
    // and is laid out from the right as well; any other keeps its own order.
    const auto between = [](std::string_view p) {
        return std::none_of(p.begin(), p.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c));
        });
    };
    for (auto p = std::rbegin(pieces); p != std::rend(pieces); ++p)
        out += between(*p) ? std::string(p->rbegin(), p->rend()) : std::string(*p);
    return out;
}

std::string TextWithNumber(int textId, const char* numberFormat, ...) {
    char figure[64];
    std::va_list numbers;
    va_start(numbers, numberFormat);
    std::vsnprintf(figure, sizeof figure, numberFormat, numbers);
    va_end(numbers);
    return JoinInReadingOrder({GetText(textId), " ", figure});
}

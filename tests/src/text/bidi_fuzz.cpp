// Any bytes drawn as a stored Arabic text, or shaped as logical UCS-2, end without a hang, a read
// past the text or a write past the buffers; the line layout covers the text from its end, but
// for the spaces and line feeds that end lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bidi_internal.h"
#include "minigui.h"

namespace {
struct Canvas {
    HDC hdc = CreateCompatibleDCEx(HDC_SCREEN, 120, 80);
    ~Canvas() { DeleteMemDC(hdc); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Canvas canvas;
    if (size == 0) return 0;
    // The first byte picks the rectangle's width and the format.
    const int width = data[0] % 128;
    const UINT format = (data[0] & 0x80) ? DT_VCENTER | DT_CENTER : DT_BOTTOM | DT_RIGHT;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    RECT rc{0, 0, width, 80};
    DrawTextArabic(canvas.hdc, text.c_str(), static_cast<int>(text.size()), &rc, format);
    DrawTextBidi(canvas.hdc, text.c_str(), -1, &rc, format);
    if (rc.right != width || rc.bottom != 80) std::abort();

    const ArabicLayout layout =
        LayoutArabicText(text, rc, format, 10, [](std::string_view c) { return 1 + (c[0] & 15); });
    // Lines cover the text from its end; what lies between two of them, and what none holds, is
    // only the spaces and line feeds a line ends at, which are not drawn. An empty line is one
    // that held nothing else.
    const auto blank = [&](std::size_t from, std::size_t to) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                           text.begin() + static_cast<std::ptrdiff_t>(to),
                           [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    };
    std::size_t end = text.size();
    for (const ArabicLine& l : layout.lines) {
        if (l.count == 0) continue;
        const std::size_t stop = l.first + l.count;
        if (stop > end || !blank(stop, end)) std::abort();
        end = l.first;
    }
    if (layout.lines.size() > ARABIC_MAX_LINES || (layout.lines.size() < ARABIC_MAX_LINES && !blank(0, end)))
        std::abort();

    // The same bytes as logical-order UCS-2 units, terminated.
    std::vector<std::uint16_t> src((size - 1) / 2 + 1, 0);
    std::memcpy(src.data(), data + 1, (size - 1) / 2 * 2);
    std::vector<std::uint16_t> dst(std::min(src.size(), ARABIC_MAX_UNITS + 1));
    ArabicLogicalToVisual(src.data(), dst.data());
    return 0;
}

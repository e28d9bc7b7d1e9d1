// tools/screenserver/screen_delta.cpp
#include "screen_delta.h"

#include <algorithm>
#include <vector>

namespace {

// Finds what changed between two screens and packs a rectangle of pixels for sending. ChangedRect
// compares through this mask, which drops each pixel's top byte; UnionRect merges rectangles that
// wait to be sent, and EncodeScreenDelta puts the header and the PNG together. Right and bottom
// edges are exclusive while computing, so a width is simply right minus left.
constexpr std::uint32_t kColour = 0xFFFFFF;

bool RowDiffers(const std::uint32_t* a, const std::uint32_t* b) {
    std::uint32_t differ = 0;
    // Gathers the differences of the whole row without a branch and masks them once at the end.
    for (int x = 0; x < PF_SCREEN_WIDTH; ++x) differ |= a[x] ^ b[x];
    return (differ & kColour) != 0;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    // Lowest byte first: 800, which is 0x320, goes out in two bytes as 20 03.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

ScreenRect ChangedRect(ScreenPixels before, ScreenPixels after) {
    const auto row = [&](ScreenPixels s, int y) {
        return s.data() + static_cast<std::size_t>(y) * PF_SCREEN_WIDTH;
    };
    int top = 0;
    while (top < PF_SCREEN_HEIGHT && !RowDiffers(row(before, top), row(after, top))) ++top;
    if (top == PF_SCREEN_HEIGHT) return {};
    // The scan upwards needs no bound of its own: row top is known to differ and stops it.
    int bottom = PF_SCREEN_HEIGHT;
    while (!RowDiffers(row(before, bottom - 1), row(after, bottom - 1))) --bottom;
    // Starts inside out, so the first row sets both edges; later rows are searched only outside
    // them and can only widen them. Changes at columns 10 and 20, then at 15 in the next row,
    // leave left 10 and right 21, a width of 11.
    int left = PF_SCREEN_WIDTH, right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t *a = row(before, y), *b = row(after, y);
        int x = 0;
        while (x < left && ((a[x] ^ b[x]) & kColour) == 0) ++x;
        left = std::min(left, x);
        x = PF_SCREEN_WIDTH;
        while (x > right && ((a[x - 1] ^ b[x - 1]) & kColour) == 0) --x;
        right = std::max(right, x);
    }
    return {left, top, right - left, bottom - top};
}

ScreenRect UnionRect(const ScreenRect& a, const ScreenRect& b) {
    // An empty rectangle must stay out of the minimum below: its corner at 0, 0 would stretch the
    // result to the screen's origin.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

std::string EncodeScreenDelta(ScreenPixels screen, const ScreenRect& rect, std::uint32_t seq) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(rect.w) * rect.h);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        // The rectangle's rows lie a full screen width apart, so each is copied by itself; the
        // rectangle must lie within the screen.
        const auto* from = screen.data() + static_cast<std::size_t>(y) * PF_SCREEN_WIDTH + rect.x;
        pixels.insert(pixels.end(), from, from + rect.w);
    }
    const std::string png = PF_EncodePng(pixels, rect.w, rect.h);
    if (png.empty()) return {};
    std::string message;
    message.reserve(SCREEN_DELTA_HEADER + png.size());
    PutLe(message, seq, 4);
    for (const int v : {rect.x, rect.y, rect.w, rect.h}) PutLe(message, static_cast<std::uint32_t>(v), 2);
    message += png;
    return message;
}

// tools/screenserver/screen_delta.h — what a page is sent of a new screen: the rectangle of the
// pixels that changed since the screen it has, as a PNG, behind a small header.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pf_display.h"

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool operator==(const ScreenRect&) const = default;
};

constexpr ScreenRect kWholeScreen{0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT};

using ScreenPixels = std::span<const std::uint32_t, PF_SCREEN_PIXELS>;

// The smallest rectangle holding every pixel whose colour differs (top bytes mean nothing);
// empty when none does.
ScreenRect ChangedRect(ScreenPixels before, ScreenPixels after);

// The smallest rectangle holding both.
ScreenRect UnionRect(const ScreenRect& a, const ScreenRect& b);

// A frame message: little-endian seq (4 bytes), x, y, w, h (2 bytes each), then the rectangle of
// `screen` as PNG (8-bit RGB). Empty when it cannot be encoded.
constexpr std::size_t SCREEN_DELTA_HEADER = 12;
std::string EncodeScreenDelta(ScreenPixels screen, const ScreenRect& rect, std::uint32_t seq);

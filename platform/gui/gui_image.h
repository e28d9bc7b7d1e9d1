// platform/gui/gui_image.h — decoding PNG, JPEG and BMP pictures from bytes.
//
// Every decoder takes untrusted bytes: a damaged, truncated or oversized picture gives nothing,
// never a fault.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gui {

// Pictures larger than this (in either side, or in pixels) are refused.
constexpr int kMaxImageSide = 8192;
constexpr long kMaxImagePixels = 16L * 1024 * 1024;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // ARGB8888 rows without padding
    bool alpha = false;                 // some pixel is not opaque
};

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes);
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes);
// Chooses the decoder by the picture's signature.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes);

}  // namespace gui

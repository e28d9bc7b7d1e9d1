// platform/display/pf_display.cpp — plane storage and composition.
#include "pf_display.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <memory>

#include "pf_atomic_file.h"

namespace {
struct Planes {
    std::mutex guard;
    std::array<std::uint32_t, PF_SCREEN_PIXELS> video{};
    std::array<std::uint32_t, PF_SCREEN_PIXELS> gui{};
    std::array<std::uint8_t, PF_ATTR_BYTES> attr{};
    Planes() { attr.fill(PF_BLEND_OPAQUE * 0x11); }
};
Planes& planes() {
    static Planes p;
    return p;
}

std::uint32_t Blend(std::uint32_t gui, std::uint32_t video, int level) {
    if (level >= PF_BLEND_OPAQUE) return gui & 0xFFFFFF;
    if (level <= 0) return video & 0xFFFFFF;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int g = (gui >> shift) & 0xFF;
        const int v = (video >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>((g * level + v * (PF_BLEND_OPAQUE - level)) / PF_BLEND_OPAQUE)
               << shift;
    }
    return out;
}
}  // namespace

std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_VideoPlane() {
    return planes().video;
}
std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_GuiPlane() {
    return planes().gui;
}
std::span<std::uint8_t, PF_ATTR_BYTES> PF_AttrPlane() {
    return planes().attr;
}
std::mutex& PF_DisplayMutex() {
    return planes().guard;
}

int PF_AttrLevel(int x, int y) {
    if (x < 0 || y < 0 || x >= PF_SCREEN_WIDTH || y >= PF_SCREEN_HEIGHT) return PF_BLEND_OPAQUE;
    const std::uint8_t byte = planes().attr[y * PF_ATTR_LINE_BYTES + x / 2];
    // The left pixel of a pair lives in the high nibble; levels above 7 count as opaque.
    const int level = (x % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    return std::min<int>(level, PF_BLEND_OPAQUE);
}

std::vector<std::uint32_t> PF_ComposeScreen() {
    std::vector<std::uint32_t> out(PF_SCREEN_PIXELS);
    auto& p = planes();
    std::lock_guard lock(p.guard);
    for (int y = 0; y < PF_SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < PF_SCREEN_WIDTH; ++x) {
            const int i = y * PF_SCREEN_WIDTH + x;
            out[i] = Blend(p.gui[i], p.video[i], PF_AttrLevel(x, y));
        }
    }
    return out;
}

std::string PF_EncodePng(std::span<const std::uint32_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return {};
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by longjmp; nothing with a destructor is created below this point.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3] = static_cast<png_byte>(px >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(px >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(px);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

bool PF_WriteScreenPng(const std::string& path) {
    const auto screen = PF_ComposeScreen();
    const std::string png = PF_EncodePng(screen, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    return !png.empty() && PF_WriteFileAtomic(path, png, 0644);
}

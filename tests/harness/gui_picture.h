// tests/harness/gui_picture.h — reference pictures: a scene drawn by the windowing layer is
// compared with a PNG kept beside its test (looked at by a person before it was kept).
//
// VALLORN_UPDATE_REFS=1 writes the references anew instead of comparing. A scene that differs
// is written into the test's working folder as <name>.actual.png.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui_image.h"
#include "minigui.h"
#include "pf_display.h"
#include "wait_bound.h"

namespace guitest {

// The pixels of a DC's w x h area (top byte dropped).
inline std::vector<std::uint32_t> Pixels(HDC hdc, int w, int h) {
    BITMAP bmp{};
    if (!GetBitmapFromDC(hdc, 0, 0, w, h, &bmp)) return {};
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * w + x] = GetPixelInBitmap(&bmp, x, y) & 0xFFFFFF;
    UnloadBitmap(&bmp);
    return px;
}

// The GUI plane's w x h area at (x, y): what the windows drew there.
inline std::vector<std::uint32_t> GuiPlanePixels(int x, int y, int w, int h) {
    std::vector<std::uint32_t> px;
    const std::lock_guard lock(PF_DisplayMutex().ForReading());  // the windows may be drawing meanwhile
    const auto gui = PF_GuiPlane();
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) px.push_back(gui[r * PF_SCREEN_WIDTH + c] & 0xFFFFFF);
    return px;
}

// The same area once the windows have drawn it: no longer black at its first pixel and alike in
// two looks 50 ms apart; what it shows when that did not come in time.
inline std::vector<std::uint32_t> SettledGuiPlanePixels(int x, int y, int w, int h) {
    auto shown = GuiPlanePixels(x, y, w, h);
    ::WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto now = GuiPlanePixels(x, y, w, h);
            const bool settled = now == shown && now[0] != 0;
            shown = std::move(now);
            return settled;
        },
        kAnswerTimeout);
    return shown;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An RGBA PNG of ARGB words (for pictures with per-pixel alpha).
inline std::string RgbaPng(const std::vector<std::uint32_t>& argb, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, argb.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, argb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

inline bool UpdatingReferences() {
    const char* u = std::getenv("VALLORN_UPDATE_REFS");
    return u != nullptr && std::string(u) == "1";
}

// The pixels of `px` with a channel beyond `tolerance` of <refBase>.png; nothing when there is
// no such reference of that size.
inline std::optional<int> PixelsUnlike(const std::string& refBase, const std::vector<std::uint32_t>& px,
                                       int w, int h, int tolerance) {
    const std::string bytes = ReadFile(refBase + ".png");
    const auto want = gui::DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!want || want->width != w || want->height != h || px.size() != want->pixels.size())
        return std::nullopt;
    int off = 0;
    for (std::size_t i = 0; i < px.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = (px[i] >> shift) & 0xFF, b = (want->pixels[i] >> shift) & 0xFF;
            if (std::abs(a - b) > tolerance) {
                ++off;
                break;
            }
        }
    return off;
}

// Whether ExpectPicture would take the scene (any scene while the references are written anew).
inline bool LooksLike(const std::string& refBase, const std::vector<std::uint32_t>& px, int w, int h,
                      int tolerance = 0, int maxOff = 0) {
    const auto off = PixelsUnlike(refBase, px, w, h, tolerance);
    return UpdatingReferences() || (off && *off <= maxOff);
}

// Compares with <refBase>.png: every channel within `tolerance`, and at most `maxOff` pixels
// beyond it (anti-aliased text may shift by a grey level between FreeType builds).
inline void ExpectPicture(const std::string& refBase, const std::vector<std::uint32_t>& px, int w, int h,
                          int tolerance = 0, int maxOff = 0) {
    const std::string ref = refBase + ".png";
    const std::string name = refBase.substr(refBase.find_last_of('/') + 1);
    if (UpdatingReferences()) {
        WriteFile(ref, PF_EncodePng(px, w, h));
        return;
    }
    const auto off = PixelsUnlike(refBase, px, w, h, tolerance);
    ASSERT_TRUE(off.has_value()) << "no reference " << ref << " of " << w << " x " << h;
    if (*off > maxOff) WriteFile(name + ".actual.png", PF_EncodePng(px, w, h));
    EXPECT_LE(*off, maxOff) << name << ": pixels unlike the reference (see " << name << ".actual.png)";
}

}  // namespace guitest

// platform/gui/gui_bitmap.cpp — bitmaps: their pixels, loading and drawing.
//
// Bitmap records belong to the callers (often zeroed heap records); their pixels belong to this
// module, which keeps each block until UnloadBitmap names it. A record whose bits the module does
// not know is treated as empty, so a stale or copied record never frees twice.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "gui_blit.h"
#include "gui_dc.h"
#include "gui_drawcheck.h"
#include "gui_image.h"
#include "pf_root.h"

using namespace gui;

namespace {
struct Store {
    std::mutex guard;
    std::map<const Uint8*, std::vector<std::uint32_t>> blocks;
};
Store& store() {
    static Store s;
    return s;
}

bool Owned(const BITMAP* bmp) {
    if (bmp == nullptr || bmp->bmBits == nullptr || bmp->bmWidth == 0 || bmp->bmHeight == 0) return false;
    std::lock_guard lock(store().guard);
    return store().blocks.count(bmp->bmBits) != 0;
}

// Fills the record with the block of w x h pixels (rows without padding), which the module keeps:
// a decoded picture is taken as it is, not copied.
void Adopt(BITMAP* bmp, int w, int h, std::vector<std::uint32_t> block, bool alpha) {
    block.reserve(1);  // an empty bitmap's bits are told apart from every other's too
    *bmp = BITMAP{};
    bmp->bmType = alpha ? BMP_TYPE_ALPHA : BMP_TYPE_NORMAL;
    bmp->bmBitsPerPixel = 32;
    bmp->bmBytesPerPixel = 4;
    bmp->bmAlpha = 255;
    bmp->bmWidth = static_cast<Uint32>(w);
    bmp->bmHeight = static_cast<Uint32>(h);
    bmp->bmPitch = static_cast<Uint32>(w) * 4;
    bmp->bmBits = reinterpret_cast<Uint8*>(block.data());
    std::lock_guard lock(store().guard);
    store().blocks.emplace(bmp->bmBits, std::move(block));
}

Source SourceOf(const BITMAP& bmp) {
    Source s;
    s.pixels = reinterpret_cast<const std::uint32_t*>(bmp.bmBits);
    s.stride = static_cast<int>(bmp.bmPitch / 4);
    s.width = static_cast<int>(bmp.bmWidth);
    s.height = static_cast<int>(bmp.bmHeight);
    s.keyed = (bmp.bmType & BMP_TYPE_COLORKEY) != 0;
    s.key = bmp.bmColorKey;
    s.pixelAlpha = (bmp.bmType & BMP_TYPE_ALPHA) != 0;
    s.alpha = (bmp.bmType & BMP_TYPE_ALPHACHANNEL) ? bmp.bmAlpha : 255;
    return s;
}

// The part of the picture laid at `image` that shows: its pixels neither the key nor so
// transparent that they only tint what lies under them (a glow, a shadow).
RECT ShownPart(const Source& s, const RECT& image) {
    constexpr std::uint32_t kShownAlpha = 64;
    int left = s.width, top = s.height, right = 0, bottom = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t p = s.pixels[y * s.stride + x];
            if ((s.pixelAlpha && (p >> 24) < kShownAlpha) ||
                (s.keyed && (p & 0xFFFFFF) == (s.key & 0xFFFFFF)))
                continue;
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    if (right <= left || s.width == 0 || s.height == 0) return {};
    const int w = image.right - image.left, h = image.bottom - image.top;
    return {image.left + left * w / s.width, image.top + top * h / s.height, image.left + right * w / s.width,
            image.top + bottom * h / s.height};
}

BOOL DrawBitmap(HDC hdc, const BITMAP* bmp, const RECT& imageClient, const RECT& boxClient) {
    if (!Owned(bmp)) return FALSE;
    // The store lock is not held while drawing: the bits stay until the owner unloads them.
    HWND window = 0;
    RECT drawn{}, shown{};
    const BOOL done = WithDc(hdc, FALSE, [&](Dc& dc) {
        const RECT whole{0, 0, static_cast<int>(bmp->bmWidth), static_cast<int>(bmp->bmHeight)};
        const RECT image = RectOffset(imageClient, dc.originX, dc.originY);
        const RECT box = RectOffset(boxClient, dc.originX, dc.originY);
        DrawScaled(dc, SourceOf(*bmp), whole, image, box);
        window = dc.hwnd;
        drawn = RectIntersect(RectIntersect(image, box), DescribeDc(hdc, dc).bounds);
        if (DrawCheckOn()) shown = RectIntersect(drawn, ShownPart(SourceOf(*bmp), image));
        return TRUE;
    });
    CheckDrawnPicture(hdc, window, drawn, shown);
    return done;
}
}  // namespace

int LoadBitmapFromMem(HDC, PBITMAP pBitmap, const void* mem, int size, const char*) {
    if (pBitmap == nullptr) return ERR_BMP_ERROR_SOURCE;
    *pBitmap = BITMAP{};
    if (mem == nullptr || size <= 0) return ERR_BMP_ERROR_SOURCE;
    auto img = DecodeImage({static_cast<const std::uint8_t*>(mem), static_cast<std::size_t>(size)});
    if (!img) return ERR_BMP_LOAD;
    Adopt(pBitmap, img->width, img->height, std::move(img->pixels), img->alpha);
    return ERR_BMP_OK;
}

int LoadBitmapFromFile(HDC hdc, PBITMAP pBitmap, const char* spFileName) {
    if (pBitmap == nullptr) return ERR_BMP_ERROR_SOURCE;
    *pBitmap = BITMAP{};
    if (spFileName == nullptr || spFileName[0] == '\0') return ERR_BMP_FILEIO;
    const std::string path = PF_Path(spFileName);
    // A folder (or a device) opens like a file but cannot be read as one.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ERR_BMP_FILEIO;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ERR_BMP_FILEIO;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return ERR_BMP_CANT_READ;
    return LoadBitmapFromMem(hdc, pBitmap, bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

void LoadBitmapsFromFiles(std::span<const PBITMAP> bitmaps, std::span<const char* const> files,
                          std::span<int> results) {
    // Helpers only for a batch large enough to be worth their start; each takes the next picture.
    constexpr std::size_t kPicturesPerHelper = 8, kMostHelpers = 3;
    const std::size_t count = std::min(bitmaps.size(), files.size());
    std::atomic<std::size_t> next{0};
    const auto load = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            const int result = LoadBitmapFromFile(HDC_SCREEN, bitmaps[i], files[i]);
            if (i < results.size()) results[i] = result;
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(
        {count / kPicturesPerHelper, kMostHelpers, std::max(1u, std::thread::hardware_concurrency()) - 1u});
    try {
        while (helpers.size() < wanted) helpers.emplace_back(load);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: this thread loads the rest.
    }
    load();
    for (std::thread& h : helpers) h.join();
}

void UnloadBitmap(PBITMAP pBitmap) {
    if (pBitmap == nullptr) return;
    {
        std::lock_guard lock(store().guard);
        store().blocks.erase(pBitmap->bmBits);
    }
    pBitmap->bmBits = nullptr;
    pBitmap->bmWidth = pBitmap->bmHeight = pBitmap->bmPitch = 0;
}

BOOL AllocBitmapPixels(PBITMAP pBitmap, int w, int h) {
    if (pBitmap == nullptr || w < 0 || h < 0) return FALSE;
    try {
        Adopt(pBitmap, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h), false);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    pBitmap->bmAlpha = 0;
    return TRUE;
}

BOOL FillBoxWithBitmap(HDC hdc, int x, int y, int w, int h, const BITMAP* pBitmap) {
    if (!Owned(pBitmap)) return FALSE;
    const int bw = static_cast<int>(pBitmap->bmWidth), bh = static_cast<int>(pBitmap->bmHeight);
    if (w <= 0 && h <= 0) {
        w = bw;
        h = bh;
    } else if (w <= 0) {
        w = static_cast<int>(static_cast<long long>(bw) * h / bh);
    } else if (h <= 0) {
        h = static_cast<int>(static_cast<long long>(bh) * w / bw);
    }
    const RECT box{x, y, x + w, y + h};
    return DrawBitmap(hdc, pBitmap, box, box);
}

BOOL FillBoxWithBitmapPart(HDC hdc, int x, int y, int w, int h, int bw, int bh, const BITMAP* pBitmap, int xo,
                           int yo) {
    if (!Owned(pBitmap) || w <= 0 || h <= 0) return FALSE;
    if (bw <= 0) bw = static_cast<int>(pBitmap->bmWidth);
    if (bh <= 0) bh = static_cast<int>(pBitmap->bmHeight);
    return DrawBitmap(hdc, pBitmap, {x - xo, y - yo, x - xo + bw, y - yo + bh}, {x, y, x + w, y + h});
}

BOOL GetBitmapFromDC(HDC hdc, int x, int y, int w, int h, BITMAP* bmp) {
    if (bmp == nullptr || w <= 0 || h <= 0) return FALSE;
    std::vector<std::uint32_t> copy;
    const bool ok = WithDc(hdc, false, [&](Dc& dc) {
        const int tx = dc.originX + x, ty = dc.originY + y;
        if (tx < 0 || ty < 0 || tx + w > dc.width || ty + h > dc.height) return false;
        auto lock = LockTarget(dc);
        copy.resize(static_cast<std::size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            std::copy_n(dc.pixels.begin() + static_cast<std::ptrdiff_t>(ty + r) * dc.width + tx, w,
                        copy.begin() + static_cast<std::ptrdiff_t>(r) * w);
        if (!dc.pixelAlpha)
            for (auto& p : copy) p |= 0xFF000000u;
        return true;
    });
    if (!ok) return FALSE;
    Adopt(bmp, w, h, std::move(copy), false);
    return TRUE;
}

gal_pixel GetPixelInBitmapEx(const BITMAP* bmp, int x, int y, Uint8* alpha) {
    if (!Owned(bmp) || x < 0 || y < 0 || x >= static_cast<int>(bmp->bmWidth) ||
        y >= static_cast<int>(bmp->bmHeight))
        return 0;
    const auto p = reinterpret_cast<const std::uint32_t*>(bmp->bmBits)[y * (bmp->bmPitch / 4) + x];
    if (alpha != nullptr) *alpha = (bmp->bmType & BMP_TYPE_ALPHA) ? static_cast<Uint8>(p >> 24) : 255;
    return p;
}

gal_pixel GetPixelInBitmap(const BITMAP* bmp, int x, int y) {
    return GetPixelInBitmapEx(bmp, x, y, nullptr);
}

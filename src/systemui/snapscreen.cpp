// src/systemui/snapscreen.cpp
#include "snapscreen.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "osa_file.h"
#include "record_codec.h"

namespace {

// 14 bytes of file header plus the 40 of the info header; the pixels start right after them.
constexpr std::uint32_t kHeaderBytes = 54;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint64_t kScreenPictureBytes = 1843200;  // what the root volume must take beyond its margin
constexpr std::uint32_t kSnapDirMinFree = 0x3FFFFF;     // free bytes the target needs more than
constexpr std::size_t kMaxDirName = 255;

// BMP rows are padded to a multiple of 4 bytes. Width 5 needs 15 bytes: (15 + 3) / 4 * 4 = 16. The
// 64-bit arithmetic keeps a large width from wrapping.
std::uint64_t RowBytes(std::uint32_t width) {
    return (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
}

// A failed query counts as no room.
bool RootHasRoom() {
    std::uint32_t total = 0, used = 0, free = 0;
    return OSA_GetDiskInfo("/", &total, &used, &free) == 1 && OSA_DiskHasRoom(free, kScreenPictureBytes);
}

// The order and widths of these writes are the file format: 14 bytes up to the pixel offset, then
// 40, together kHeaderBytes. The caller must ensure that image + kHeaderBytes fits 32 bits.
std::string Headers(std::uint32_t width, std::uint32_t height, std::uint32_t image) {
    std::string h;
    RecordWriter w(h);
    w.Bytes("BM", 2);
    w.U32(image + kHeaderBytes);
    w.U32(0);  // two reserved words
    w.U32(kHeaderBytes);
    w.U32(kInfoHeaderBytes);
    w.U32(width);
    w.U32(height);  // positive: the rows are stored bottom-up
    w.U16(1);
    w.U16(24);
    w.U32(0);  // no compression
    w.U32(image);
    for (int i = 0; i < 4; ++i) w.U32(0);  // resolutions and colour counts
    return h;
}

// One source row into blue, green, red triplets; RGB565 widened to eight bits a channel.
void ConvertRow(const BITMAP& bmp, const std::uint8_t* src, std::uint8_t* dst) {
    for (std::uint32_t c = 0; c < bmp.bmWidth; ++c, dst += 3) {
        switch (bmp.bmBitsPerPixel) {
            case 32:
            case 24: {
                // Stepping by bmBytesPerPixel skips the fourth byte of a 32-bit pixel.
                const std::uint8_t* p = src + c * bmp.bmBytesPerPixel;
                dst[0] = p[0];
                dst[1] = p[1];
                dst[2] = p[2];
                break;
            }
            case 16: {
                const unsigned v = src[c * 2] | (src[c * 2 + 1] << 8);
                const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
                // The top bits are repeated in the low ones so that full intensity stays full:
                // blue 31 gives 248 | 7 = 255, where a plain shift would stop at 248.
                dst[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
                dst[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
                dst[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
                break;
            }
            default:
                // Other depths leave the row as it was, which is black because CreateBMP
                // zero-fills the buffer.
                return;
        }
    }
}

// Starts at 0 with each run of the program, so file names repeat after a restart.
int& Counter() {
    static int n = 0;
    return n;
}

}  // namespace

void CreateBMP(const char* path, const BITMAP* bmp) {
    if (path == nullptr || bmp == nullptr) return;
    if (!RootHasRoom()) return;
    const std::uint32_t width = bmp->bmWidth, height = bmp->bmHeight;
    const std::uint64_t row = RowBytes(width), image = row * height;
    // The header holds sizes in 32 bits, so a larger picture is given up before any memory is
    // taken.
    if (image > UINT32_MAX - kHeaderBytes) return;
    std::string file = Headers(width, height, static_cast<std::uint32_t>(image));
    file.resize(kHeaderBytes + image);
    auto* pixels = reinterpret_cast<std::uint8_t*>(file.data()) + kHeaderBytes;
    // The first source row goes to the last place in the file, as BMP stores rows bottom-up.
    // Source rows are bmPitch apart, which may differ from row. Without pixel data the picture is
    // written black.
    if (bmp->bmBits != nullptr)
        for (std::uint32_t r = 0; r < height; ++r)
            ConvertRow(*bmp, bmp->bmBits + static_cast<std::size_t>(r) * bmp->bmPitch,
                       pixels + static_cast<std::size_t>(height - 1 - r) * row);
    OSA_WriteWholeFile(path, file.data(), static_cast<int>(file.size()));
}

void SnapScreen(const char* dir, int width, int height) {
    if (dir == nullptr || width <= 0 || height <= 0) return;
    // Looks at no more than 256 bytes; a length of 256 means the name is too long and is refused
    // below.
    std::string folder(dir, strnlen(dir, kMaxDirName + 1));
    if (folder.empty() || folder.size() > kMaxDirName) return;
    // Avoids a double slash, as the file name brings its own; a lone "/" is kept.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::uint32_t total = 0, used = 0, free = 0;
    // Unlike in RootHasRoom, a failed query does not stop the snapshot.
    if (OSA_GetDiskInfo(folder.c_str(), &total, &used, &free) == 1 && free <= kSnapDirMinFree) return;
    char name[32];
    // The number is used up even when the capture fails. Two digits are a minimum: 7 gives "07",
    // 100 gives "100".
    std::snprintf(name, sizeof name, "/snapscreen%02d.bmp", Counter()++);
    const std::string path = folder + name;
    BITMAP capture{};
    if (GetBitmapFromDC(HDC_SCREEN, 0, 0, width, height, &capture)) {
        CreateBMP(path.c_str(), &capture);
        // The captured pixels belong to this function and may be released only after CreateBMP has
        // read them.
        UnloadBitmap(&capture);
    }
    // Printed after a failed capture too, so the line does not prove that a file was written.
    std::printf("SnapScreen end \n");
    std::fflush(stdout);
}

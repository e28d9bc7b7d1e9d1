// platform/gui/gui_image.cpp — picture decoders: libpng, libjpeg-turbo and our own BMP reader.
#include "gui_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <png.h>
// clang-format on

namespace gui {

namespace {
// Turns encoded picture bytes into 32-bit ARGB rows. DecodeImage looks at the leading bytes and
// hands the whole span to one decoder; PNG and JPEG go through their libraries, while BMP is
// parsed here through a bounds-checked Reader. Each decoder learns the dimensions first and passes
// them through this limit before it sizes the pixel vector, so a header alone cannot demand a huge
// allocation. The sides are tested before the product, which keeps w * h at 8192 * 8192 or less.
// PNG and BMP scan the finished pixels to set `alpha`, whereas JPEG output is forced opaque.
bool SizeAllowed(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

bool AnyTranslucent(const std::vector<std::uint32_t>& px) {
    return std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; });
}

// ---- JPEG: libjpeg reports errors by longjmp out of the decoder. ----
struct JpegError {
    // Must stay the first member: JpegFail gets a pointer to this manager and casts it back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. libjpeg does not expect this
// call to return, so it jumps to the setjmp in JpegInto.
void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Swallows warnings and trace messages, so nothing is printed while decoding.
void JpegQuiet(j_common_ptr, int) {}

// Decodes into `out`, which outlives the jump; false on any error.
bool JpegInto(std::span<const std::uint8_t> bytes, Image* out) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    // Set before the first libjpeg call that can fail. The jump skips destructors, so this
    // function keeps no owning C++ object of its own, and the pixels belong to the caller. `cinfo`
    // starts zeroed, so destroying it works even if creation itself failed.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to sit between jpeg_read_header, which fills in a default colour space, and
    // jpeg_start_decompress, which fixes the output format. At four bytes a pixel, a decoded row
    // exactly fills a row of `pixels`.
    cinfo.out_color_space = JCS_EXT_BGRX;  // little-endian XRGB words
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out afresh
    // on each pass.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            out->pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * out->width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // The fourth byte is only filler in this format; setting it to 255 makes the pixels opaque, in
    // line with `alpha` staying false.
    for (auto& p : out->pixels) p |= 0xFF000000u;
    return true;
}

// ---- BMP ----
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes_(b) {}
    // Compares by subtraction so that a huge `n` cannot wrap the sum. With 100 bytes, at = 90 and
    // n = 20, the test is 20 <= 10 and fails; `at` is checked first so the subtraction cannot go
    // below zero.
    bool Has(std::size_t at, std::size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    // Little-endian, and 0 when the four bytes are not all there. The top byte is widened to
    // unsigned first because shifting 0x80 or more by 24 would overflow an int.
    std::uint32_t U32(std::size_t at) const {
        return Has(at, 4) ? bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 |
                                static_cast<std::uint32_t>(bytes_[at + 3]) << 24
                          : 0;
    }
    std::uint16_t U16(std::size_t at) const {
        return Has(at, 2) ? static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8) : 0;
    }
    std::uint8_t U8(std::size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }

private:
    std::span<const std::uint8_t> bytes_;
};

// A channel of a bit-field pixel scaled to 0..255.
std::uint32_t Field(std::uint32_t v, std::uint32_t mask) {
    // Without this the search for the lowest set bit below would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const std::uint64_t max = mask >> shift;
    // For mask 0x7C00 the shift is 10 and the maximum 31, so a field of 31 gives 255 and one of 16
    // gives 16 * 255 / 31 = 131.
    return static_cast<std::uint32_t>(((v & mask) >> shift) * 255 / max);
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
}  // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    if (!SizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_BGRA;  // little-endian ARGB words
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
    // A row stride of 0 asks libpng for packed rows, which is how Image stores them.
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    img.alpha = AnyTranslucent(img.pixels);
    return img;
}

// `img` lives in this frame, outside the reach of the longjmp, so its vector is released normally
// when decoding fails half way.
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    Image img;
    if (bytes.empty() || !JpegInto(bytes, &img)) return std::nullopt;
    return img;
}

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    // 26 bytes are the 14-byte file header plus the 12-byte core header, the shortest form
    // accepted.
    if (!r.Has(0, 26) || r.U8(0) != 'B' || r.U8(1) != 'M') return std::nullopt;
    const std::uint32_t dataAt = r.U32(10);
    const std::uint32_t infoSize = r.U32(14);
    long w = 0, h = 0;
    std::uint32_t bpp = 0, compression = kBiRgb, colours = 0;
    std::size_t paletteEntry = 4;
    if (infoSize == 12) {  // the old core header
        w = r.U16(18);
        h = static_cast<std::int16_t>(r.U16(20));
        bpp = r.U16(24);
        paletteEntry = 3;
    } else if (infoSize >= 40 && r.Has(14, infoSize)) {
        w = static_cast<std::int32_t>(r.U32(18));
        h = static_cast<std::int32_t>(r.U32(22));
        bpp = r.U16(28);
        compression = r.U32(30);
        colours = r.U32(46);
    } else {
        return std::nullopt;
    }
    // A negative height means the rows are stored top first; the flag keeps that before the sign
    // is dropped.
    const bool topDown = h < 0;
    h = topDown ? -h : h;
    if (!SizeAllowed(w, h)) return std::nullopt;
    // With no alpha mask by default, an uncompressed 32-bit picture comes out opaque whatever its
    // fourth byte holds.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression == kBiBitfields) {
        if (bpp != 16 && bpp != 32) return std::nullopt;
        // The masks follow a 40-byte header, or sit inside a longer one.
        for (int i = 0; i < 3; ++i) masks[i] = r.U32(54 + 4 * i);
        // Offset 66 is 14 + 52, so the alpha mask is part of the header only when that is at least
        // 56 bytes long.
        masks[3] = infoSize >= 56 ? r.U32(66) : 0;
        if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0) return std::nullopt;
    } else if (compression != kBiRgb) {
        return std::nullopt;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    // The palette follows the header.
    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        // A count of 0, or one too large for the depth, means a full palette: at 4 bits both 0 and
        // 300 give 16 entries.
        const std::uint32_t n = colours == 0 || colours > (1u << bpp) ? 1u << bpp : colours;
        const std::size_t at = 14 + infoSize;
        if (!r.Has(at, n * paletteEntry)) return std::nullopt;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t e = at + i * paletteEntry;
            palette.push_back(0xFF000000u | r.U8(e + 2) << 16 | r.U8(e + 1) << 8 | r.U8(e));
        }
    }
    // Stored rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, and (120 + 31) / 32
    // * 4 gives 16.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    // Checks the whole pixel area once, before the output is allocated.
    if (!r.Has(dataAt, stride * static_cast<std::size_t>(h))) return std::nullopt;
    Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.pixels.resize(static_cast<std::size_t>(w) * h);
    for (long y = 0; y < h; ++y) {
        // Bottom-up files are flipped here: with h = 3, output row 0 reads stored row 2.
        const std::size_t row = dataAt + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        std::uint32_t* out = img.pixels.data() + static_cast<std::size_t>(y) * w;
        for (long x = 0; x < w; ++x) {
            std::uint32_t p = 0;
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                    // The leftmost pixel is in the high bits. At 4 bits, x = 0 shifts by 4 and x =
                    // 1 by 0, both from the same byte.
                    const unsigned index = (r.U8(row + bit / 8) >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                    // A palette may be shorter than the depth allows; indexes past its end become
                    // opaque black.
                    p = index < palette.size() ? palette[index] : 0xFF000000u;
                    break;
                }
                case 24:
                    p = 0xFF000000u | r.U8(row + 3 * x + 2) << 16 | r.U8(row + 3 * x + 1) << 8 |
                        r.U8(row + 3 * x);
                    break;
                default: {
                    const std::uint32_t v = bpp == 16 ? r.U16(row + 2 * x) : r.U32(row + 4 * x);
                    const std::uint32_t a = masks[3] != 0 ? Field(v, masks[3]) : 255;
                    p = a << 24 | Field(v, masks[0]) << 16 | Field(v, masks[1]) << 8 | Field(v, masks[2]);
                }
            }
            out[x] = p;
        }
    }
    img.alpha = AnyTranslucent(img.pixels);
    return img;
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0) return DecodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJpeg(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
    return std::nullopt;
}

}  // namespace gui

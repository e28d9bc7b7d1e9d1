// Drawing: reference scenes of shapes, clipping, bitmaps and text, and the rules behind them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs FILE from <cstdio> and leaves TRUE and FALSE macros behind, which the layer's
// own constants replace.
// clang-format off
#include <jpeglib.h>
#undef TRUE
#undef FALSE
// clang-format on

#include "gui_picture.h"
#include "minigui.h"
#include "temp_root.h"
#include "text_breaks.h"

using namespace guitest;

namespace {
constexpr gal_pixel kNavy = 0xFF0E1632;  // RGB(14, 22, 50), the pages' background

// A memory DC owned by the test.
struct MemDc {
    HDC hdc;
    int w, h;
    // The whole surface is filled at once, so a scene starts from known pixels, and px() compares
    // equal wherever nothing was drawn. The brush keeps the fill colour afterwards.
    MemDc(int width, int height, gal_pixel fill = kNavy)
        : hdc(CreateCompatibleDCEx(HDC_SCREEN, width, height)), w(width), h(height) {
        SetBrushColor(hdc, fill);
        FillBox(hdc, 0, 0, w, h);
    }
    ~MemDc() { DeleteMemDC(hdc); }
    std::vector<std::uint32_t> px() const { return Pixels(hdc, w, h); }
};

// A w x h ARGB picture: a red-to-blue gradient whose alpha falls from left to right.
std::vector<std::uint32_t> Gradient(int w, int h, bool alpha) {
    // Pixels are stored row by row from the top, at index y * w + x.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The divisor is w - 1 so that the last column reaches zero: with w = 64, x = 0 gives
            // 255, x = 32 gives 126 and x = 63 gives 0. With alpha set, w must therefore be at
            // least 2.
            const std::uint32_t a = alpha ? 255 - 255 * x / (w - 1) : 255;
            // Red grows with x and green with y, while blue stays at 0x80. Dividing by w rather
            // than w - 1 keeps red just short of full: 251 in the last of 64 columns.
            px[static_cast<std::size_t>(y) * w + x] =
                a << 24 | (255 * x / w) << 16 | (255 * y / h) << 8 | 0x80;
        }
    return px;
}

// A 24-bit bottom-up BMP: magenta background with a green diamond.
std::string DiamondBmp(int n) {
    // BMP rows are padded to a multiple of four bytes: n = 5 needs 15 bytes and takes 16, n = 8
    // needs 24 and takes 24.
    const int stride = (n * 3 + 3) / 4 * 4;
    // The zero fill supplies the row padding and each header field not set below, among them the
    // compression field, where 0 means uncompressed.
    std::string b(54 + stride * n, '\0');
    // BMP header numbers are little-endian, so the lowest byte goes first whatever the host's byte
    // order.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    // Pixel data starts after the 14-byte file header and the 40-byte info header, 14 + 40 = 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, n);
    // A positive height marks the rows as stored bottom-up, which the row arithmetic below has to
    // match.
    put32(22, n);
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The distance is counted in steps along x and y, which makes a diamond. For n = 8 the
            // centre is (4, 4) and row 4 is green from x = 1 to 7; the corner (0, 0) is 8 steps
            // away and stays magenta.
            const bool in = std::abs(x - n / 2) + std::abs(y - n / 2) < n / 2;
            // Picture row y lands in file row n - 1 - y: for n = 8 the top row starts at 54 + 7 *
            // 24 = 222.
            const int at = 54 + (n - 1 - y) * stride + x * 3;
            // Bytes go blue, green, red: 20 C0 20 is the green inside, FF 00 FF the magenta
            // outside.
            b[at] = static_cast<char>(in ? 0x20 : 0xFF);
            b[at + 1] = static_cast<char>(in ? 0xC0 : 0x00);
            b[at + 2] = static_cast<char>(in ? 0x20 : 0xFF);
        }
    return b;
}

// A JPEG of w x h RGB bytes.
std::string JpegOf(std::vector<std::uint8_t>& rgb, int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // errors through it. The standard one ends the process on a fatal error, so no failure path is
    // needed here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and replaces it as the
    // data grows. The caller owns the final buffer and frees it.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so in_color_space must be set before this
    // call, and the quality after it, or the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row. The vector must hold w * h * 3 bytes.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(c.next_scanline) * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Finishing flushes the last data and stores the final pointer and length in out and size;
    // neither may be read earlier.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

class GuiDraw : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files written through root belong to one
    // test. The tests write and load them under the same absolute paths.
    TempRoot root;
};
}  // namespace

TEST_F(GuiDraw, ShapesAndClippedFillsMatchTheirPicture) {
    MemDc m(320, 200);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 63, 69, 91));
    FillBox(m.hdc, 6, 6, 140, 90);
    // A fill clipped to two included rectangles touches only them.
    const RECT a{160, 10, 220, 60}, b{240, 40, 300, 90};
    // The first include replaces the unrestricted state instead of adding to it; otherwise the
    // fill below would cover the whole DC. The second include then adds its rectangle.
    IncludeClipRect(m.hdc, &a);
    IncludeClipRect(m.hdc, &b);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 200, 120, 30));
    FillBox(m.hdc, 0, 0, 320, 200);
    // A null rectangle lifts the clip. Without this the later shapes would be lost, for the arc
    // and the round rectangle lie below both clip rectangles.
    SelectClipRect(m.hdc, nullptr);
    SetPenColor(m.hdc, RGB2Pixel(m.hdc, 64, 89, 133));
    SetPenWidth(m.hdc, 3);
    LineEx(m.hdc, 0, 0, 320, 0);
    // Pen and brush settings stay in the DC until changed, so the width goes back to 1 for the
    // thin line and the outlines that follow.
    SetPenWidth(m.hdc, 1);
    LineEx(m.hdc, 10, 110, 150, 190);
    SetPenColor(m.hdc, 0xFFFFFFFF);
    Rectangle(m.hdc, 6, 100, 60, 140);
    Circle(m.hdc, 100, 140, 20);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 255, 200, 0));
    FillCircle(m.hdc, 100, 140, 12);
    // Angles count in 64ths of a degree: 11520 / 64 = 180.
    FillArcEx(m.hdc, 160, 110, 60, 50, 0, 11520);  // the upper half
    SetPenWidth(m.hdc, 5);
    SetBrushColor(m.hdc, 0xFF22364D);
    // Corner radii of 35 are half of the 70-pixel sides, so the corners meet and leave no straight
    // edge: the limiting case of a round rectangle.
    RoundRect(m.hdc, 230, 100, 300, 170, 35, 35);
    ExpectPicture(GUI_REF_DIR "/shapes", m.px(), m.w, m.h);
}

TEST_F(GuiDraw, BitmapsWithKeyAlphaAndStretchMatchTheirPicture) {
    root.write("/tmp/pictures/alpha.png", RgbaPng(Gradient(64, 48, true), 64, 48));
    root.write("/tmp/pictures/diamond.bmp", DiamondBmp(40));
    MemDc m(320, 200);
    // A checker board shows what lies under translucent pixels.
    SetBrushColor(m.hdc, 0xFFC0C0C0);
    // Each second row of squares starts 16 pixels further right: y = 0 begins at x = 0, y = 16 at
    // x = 16.
    for (int y = 0; y < 200; y += 16)
        for (int x = (y / 16 % 2) * 16; x < 320; x += 32) FillBox(m.hdc, x, y, 16, 16);
    BITMAP alpha{}, diamond{};
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &alpha, "/tmp/pictures/alpha.png"), ERR_BMP_OK);
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &diamond, "/tmp/pictures/diamond.bmp"), ERR_BMP_OK);
    EXPECT_EQ(alpha.bmType, BMP_TYPE_ALPHA);
    FillBoxWithBitmap(m.hdc, 8, 8, 0, 0, &alpha);        // natural size, per-pixel alpha
    FillBoxWithBitmap(m.hdc, 80, 8, 128, 96, &alpha);    // stretched
    FillBoxWithBitmap(m.hdc, 8, 120, 40, 40, &diamond);  // opaque
    diamond.bmType = BMP_TYPE_COLORKEY;
    // The key is read back from the loaded bitmap, so it is in the bitmap's own pixel format. The
    // corner (0, 0) lies outside the diamond and thus holds the background colour.
    diamond.bmColorKey = GetPixelInBitmap(&diamond, 0, 0);  // magenta is see-through
    FillBoxWithBitmap(m.hdc, 56, 120, 60, 60, &diamond);
    // The key set above stays in force: the background is still skipped, and what remains is
    // blended at 128 of 255, about half.
    diamond.bmType = BMP_TYPE_COLORKEY | BMP_TYPE_ALPHACHANNEL;
    diamond.bmAlpha = 128;
    FillBoxWithBitmap(m.hdc, 124, 120, 40, 40, &diamond);
    FillBoxWithBitmapPart(m.hdc, 220, 8, 40, 30, 0, 0, &alpha, 20, 10);  // a piece at its own offset
    // A memory DC with per-pixel alpha dims what it is copied over.
    const HDC dim = CreateMemDCEx(100, 60, 32, MEMDC_FLAG_SRCALPHA, 0x0000FF00, 0x00FF0000, 0x000000FF,
                                  0xFF000000, nullptr, 0);
    ASSERT_NE(dim, HDC_INVALID);
    // The fill stores the alpha 0x60 in the DC's pixels; 96 of 255 lets a good 60 percent of the
    // board show through the copy.
    SetBrushColor(dim, 0x60090E14);
    FillBox(dim, 0, 0, 100, 60);
    BitBlt(dim, 0, 0, 100, 60, m.hdc, 210, 120, 0);
    DeleteMemDC(dim);
    // A stretched copy of the top-left corner.
    StretchBlt(m.hdc, 8, 8, 32, 24, m.hdc, 220, 60, 96, 48, 0);
    ExpectPicture(GUI_REF_DIR "/bitmaps", m.px(), m.w, m.h);
    UnloadBitmap(&alpha);
    UnloadBitmap(&diamond);
}

TEST_F(GuiDraw, TextInSizesAndScriptsMatchesItsPicture) {
    MemDc m(400, 300);
    SetBkMode(m.hdc, BM_TRANSPARENT);
    SetTextColor(m.hdc, 0xFFFFFFFF);
    int y = 4;
    for (int size : {12, 18, 25, 40}) {
        PLOGFONT f = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', size, 0);
        ASSERT_NE(f, nullptr);
        SelectFont(m.hdc, f);
        TextOut(m.hdc, 6, y, "Indoor 12:45");
        // The next line starts one font height lower, so the layout follows the font's own
        // metrics. The height must be read before the font is destroyed.
        y += f->height;
        // The font is deselected first, so that the DC does not keep a font that is about to be
        // destroyed.
        SelectFont(m.hdc, nullptr);
        DestroyLogFont(f);
    }
    PLOGFONT f = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 18, 0);
    SelectFont(m.hdc, f);
    SetTextColor(m.hdc, RGB2Pixel(m.hdc, 255, 220, 120));
    TextOut(m.hdc, 6, y, "系统设置 通话记录");
    // Arabic comes stored shaped and in visual order: presentation forms drawn left to right.
    TextOut(m.hdc, 200, y, "\xEF\xBB\xA1\xEF\xBB\xA0\xEF\xBA\xB4\xEF\xBB\xBB\xEF\xBA\x8D");
    RECT box{6, 160, 196, 290};
    // Opaque mode paints the background colour behind the wrapped text, so the picture also shows
    // how far each line's background reaches.
    SetBkMode(m.hdc, BM_OPAQUE);
    SetBkColor(m.hdc, RGB2Pixel(m.hdc, 3, 36, 99));
    SetTextColor(m.hdc, 0xFFFFFFFF);
    DrawText(m.hdc, "Please add the intercom list in setting menu.", -1, &box, DT_CENTER | DT_WORDBREAK);
    SetBkMode(m.hdc, BM_TRANSPARENT);
    RECT right{210, 160, 394, 190};
    DrawText(m.hdc, "(12)", -1, &right, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    RECT clipped{210, 200, 290, 220};
    DrawText(m.hdc, "A text longer than its box", -1, &clipped, DT_SINGLELINE);
    SelectFont(m.hdc, nullptr);
    DestroyLogFont(f);
    ExpectPicture(GUI_REF_DIR "/text", m.px(), m.w, m.h, 24, 400);
}

TEST_F(GuiDraw, PicturesThatDoNotLoadLeaveAnEmptyBitmapThatDrawsNothing) {
    const std::string good = DiamondBmp(8);
    // Overwrites four little-endian bytes in a copy of the good file, so each case differs from a
    // loadable picture in one field only.
    auto patched = [&](int at, std::uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The patched offsets are BMP header fields: 10 is where the pixels start, 18 the width, 22
    // the height, 28 the bits per pixel and 30 the compression. Writing 12 at 28 also writes zeros
    // at 30 and 31, which were zero already. The truncated file keeps 241 of its 246 bytes, so
    // only the last stored row is short.
    const Case cases[] = {
        {"empty", ""},
        {"not a picture", "hello, world"},
        {"truncated rows", good.substr(0, good.size() - 5)},
        {"header only", good.substr(0, 20)},
        {"zero width", patched(18, 0)},
        {"huge width", patched(18, 100000)},
        {"huge height", patched(22, 0x7FFFFFFF)},
        {"rows beyond the file", patched(10, 0xFFFFFF00)},
        {"run-length compressed", patched(30, 1)},
        {"12 bits per pixel", patched(28, 12)},
        {"PNG signature, then junk", std::string("\x89PNG\r\n\x1a\nxxxxxxxxxxxxxxxx", 24)},
        {"JPEG signature, then junk", std::string("\xFF\xD8\xFF\xE0garbage-garbage", 18)},
    };
    MemDc m(16, 16);
    const auto before = m.px();
    for (const Case& c : cases) {
        BITMAP bmp{};
        // A width of 99 makes the check for 0 below prove that a failed load clears the record,
        // rather than leaving it as it was.
        bmp.bmWidth = 99;  // whatever the record held before
        EXPECT_NE(
            LoadBitmapFromMem(HDC_SCREEN, &bmp, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr),
            ERR_BMP_OK)
            << c.what;
        EXPECT_EQ(bmp.bmWidth, 0u) << c.what;
        EXPECT_EQ(bmp.bmBits, nullptr) << c.what;
        EXPECT_FALSE(FillBoxWithBitmap(m.hdc, 0, 0, 16, 16, &bmp)) << c.what;
        EXPECT_FALSE(FillBoxWithBitmapPart(m.hdc, 0, 0, 16, 16, 0, 0, &bmp, 0, 0)) << c.what;
        // Unloading after a failed load has to be harmless, so callers may unload without looking
        // at the result.
        UnloadBitmap(&bmp);
    }
    // One comparison covers all the cases: none of the refused draws may have changed a pixel.
    EXPECT_EQ(m.px(), before);
    BITMAP missing{};
    EXPECT_EQ(LoadBitmapFromFile(HDC_SCREEN, &missing, "/tmp/pictures/none.png"), ERR_BMP_FILEIO);
    // The file is missing here too, yet the result differs from the one above: a null record is
    // reported ahead of the file error.
    EXPECT_EQ(LoadBitmapFromFile(HDC_SCREEN, nullptr, "/tmp/pictures/none.png"), ERR_BMP_ERROR_SOURCE);
    EXPECT_EQ(LoadBitmapFromFile(HDC_SCREEN, &missing, "/tmp"), ERR_BMP_FILEIO) << "a folder is no picture";
    EXPECT_FALSE(FillBoxWithBitmap(m.hdc, 0, 0, 0, 0, nullptr));
}

TEST_F(GuiDraw, AStaleOrCopiedBitmapRecordNeverFreesTwice) {
    root.write("/tmp/pictures/d.bmp", DiamondBmp(8));
    BITMAP a{};
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &a, "/tmp/pictures/d.bmp"), ERR_BMP_OK);
    // The copy shares the pixel pointer with the first record and is not updated when that one is
    // unloaded. The layer itself must know that the bits are gone, since the copy still looks
    // loaded.
    BITMAP copy = a;
    UnloadBitmap(&a);
    MemDc m(8, 8);
    EXPECT_FALSE(FillBoxWithBitmap(m.hdc, 0, 0, 8, 8, &copy)) << "the copy's bits are gone";
    UnloadBitmap(&copy);  // no second free
    EXPECT_EQ(GetPixelInBitmap(&copy, 0, 0), 0u);
}

TEST_F(GuiDraw, ABatchOfPicturesLoadsEachAsItsOwnLoadWould) {
    // Enough pictures for the batch to share them out; good ones of different sizes between
    // missing ones, a folder and an empty name.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("/tmp/pictures/p" + std::to_string(i) + ".bmp");
        // Indexes 3, 8, 13 and so on up to 38 stay unwritten, which makes 8 missing files among
        // 40. The others have sides from 4 to 43, so a result stored in the wrong slot shows up as
        // a wrong width.
        if (i % 5 != 3) root.write(names.back(), DiamondBmp(4 + i));
    }
    names.push_back("/tmp");
    names.push_back("");
    std::vector<BITMAP> batch(names.size()), single(names.size());
    std::vector<PBITMAP> records;
    std::vector<const char*> files;
    // The pointers go into batch and names, so both must have their final size by now; growing
    // either would leave the pointers dangling.
    for (std::size_t i = 0; i < names.size(); ++i) {
        records.push_back(&batch[i]);
        files.push_back(names[i].c_str());
    }
    // The 99 makes a slot the batch never fills stand out against the result of the single load.
    std::vector<int> results(names.size(), 99);
    LoadBitmapsFromFiles(records, files, results);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(results[i], LoadBitmapFromFile(HDC_SCREEN, &single[i], files[i])) << names[i];
        EXPECT_EQ(batch[i].bmWidth, single[i].bmWidth) << names[i];
        // Pixel (2, 2) exists even in the smallest picture, 4 x 4. It is green up to side 7 and
        // magenta from side 8, so the comparison sees both colours. Failed loads have no pixels to
        // compare.
        if (single[i].bmWidth != 0 && batch[i].bmWidth == single[i].bmWidth) {
            EXPECT_EQ(GetPixelInBitmap(&batch[i], 2, 2), GetPixelInBitmap(&single[i], 2, 2)) << names[i];
        }
        UnloadBitmap(&batch[i]);
        UnloadBitmap(&single[i]);
    }
}

TEST_F(GuiDraw, JpegPicturesLoadThroughTheirDecoder) {
    // A 16 x 8 JPEG made here: left half red, right half blue.
    std::vector<std::uint8_t> rgb(16 * 8 * 3);
    for (int i = 0; i < 16 * 8; ++i) {
        const bool left = i % 16 < 8;
        rgb[i * 3] = left ? 255 : 0;
        rgb[i * 3 + 2] = left ? 0 : 255;
    }
    const std::string jpeg = JpegOf(rgb, 16, 8);
    BITMAP bmp{};
    ASSERT_EQ(LoadBitmapFromMem(HDC_SCREEN, &bmp, jpeg.data(), static_cast<int>(jpeg.size()), nullptr),
              ERR_BMP_OK);
    EXPECT_EQ(bmp.bmWidth, 16u);
    EXPECT_EQ(bmp.bmHeight, 8u);
    EXPECT_EQ(bmp.bmType, BMP_TYPE_NORMAL);
    // The probes sit well away from the colour edge at x = 8, where JPEG compression blurs. Being
    // lossy, it also calls for thresholds in place of exact colours.
    const gal_pixel left = GetPixelInBitmap(&bmp, 2, 4), right = GetPixelInBitmap(&bmp, 13, 4);
    EXPECT_GT((left >> 16) & 0xFF, 200u);
    EXPECT_LT(left & 0xFF, 60u);
    EXPECT_GT(right & 0xFF, 200u);
    UnloadBitmap(&bmp);
}

TEST_F(GuiDraw, ClipSelectionStaysInsideWhatTheDcMayTouch) {
    // Table: the clip calls in order, then which of four probe points get painted.
    struct Case {
        const char* what;
        std::vector<std::pair<char, RECT>> calls;  // 'S' select, 'I' include, 'E' exclude, 'X' intersect
        bool want[4];                              // (5,5) (25,5) (5,25) (25,25)
    };
    // Each probe lies in one 20 x 20 quarter of the DC. In the intersect case the top half and the
    // right half share only the top right quarter, so just (25,5) is painted. In the oversized
    // select, what is left is x 0 to 10 over the full height, which holds (5,5) and (5,25).
    const Case cases[] = {
        {"no clip call", {}, {true, true, true, true}},
        {"select one quarter", {{'S', {0, 0, 20, 20}}}, {true, false, false, false}},
        {"include two quarters",
         {{'I', {0, 0, 20, 20}}, {'I', {20, 20, 40, 40}}},
         {true, false, false, true}},
        {"exclude one quarter", {{'E', {20, 0, 40, 20}}}, {true, false, true, true}},
        {"intersect after include",
         {{'I', {0, 0, 40, 20}}, {'X', {20, 0, 40, 40}}},
         {false, true, false, false}},
        {"select beyond the DC is cut to it", {{'S', {-100, -100, 10, 1000}}}, {true, false, true, false}},
        {"select again replaces",
         {{'S', {0, 0, 20, 20}}, {'S', {20, 20, 40, 40}}},
         {false, false, false, true}},
    };
    for (const Case& c : cases) {
        // A new DC for each case keeps the clip of one from reaching the next.
        MemDc m(40, 40, 0xFF000000);
        for (const auto& [kind, r] : c.calls) {
            if (kind == 'S') SelectClipRect(m.hdc, &r);
            if (kind == 'I') IncludeClipRect(m.hdc, &r);
            if (kind == 'E') ExcludeClipRect(m.hdc, &r);
            if (kind == 'X') ClipRectIntersect(m.hdc, &r);
        }
        SetBrushColor(m.hdc, 0xFFFFFFFF);
        // The fill reaches past the DC on all sides, so only the clip and the DC's own bounds
        // decide what is painted.
        FillBox(m.hdc, -10, -10, 100, 100);
        const POINT probes[4] = {{5, 5}, {25, 5}, {5, 25}, {25, 25}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(GetPixel(m.hdc, probes[i].x, probes[i].y) == 0xFFFFFFFF, c.want[i])
                << c.what << " probe " << i;
    }
}

// Texts are German here: words split at German hyphenation points.
TEST_F(GuiDraw, AWordNoLineHoldsBreaksAtAHyphenationPointAndAJoinedWordAtItsOwnHyphen) {
    // The language source outlives this test and is reset at its end. Use EXPECT in between, not
    // ASSERT: a failing ASSERT returns at once and would leave German set for later tests.
    TB_SetLanguageSource([] { return "de"; });
    PLOGFONT f = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 16, 0);
    MemDc wrapped(300, 100), byHand(300, 100);
    SelectFont(wrapped.hdc, f);
    SelectFont(byHand.hdc, f);
    // Rooms are measured with the font under test, so the cases do not depend on fixed pixel
    // widths. The font must be selected before the table is built.
    const auto width = [&](const char* s) {
        SIZE size{};
        GetTextExtent(wrapped.hdc, s, -1, &size);
        return static_cast<int>(size.cx);
    };
    struct Case {
        const char* text;
        int room;                // the box's width
        const char* firstLine;   // as drawn: the added hyphen included
        const char* drawnLines;  // the whole text as the wrap must draw it (null: not compared)
        bool cut;                // a line ends inside a word at no hyphenation point
    };
    const Case cases[] = {
        // At the last hyphenation point where the line with its hyphen fits.
        {"Bildschirmschoner an", width("Bildschirmsch-"), "Bildschirm-", "Bildschirm-\nschoner an", false},
        {"Tastenbeleuchtung", width("Tastenbeleuch-") + 1, "Tastenbeleuch-", "Tastenbeleuch-\ntung", false},
        // No point leaves three letters before a hyphen that fits: cut, and said so.
        {"Hausautomation", width("Hau-"), "Hau-", nullptr, true},
        // A word joined by its own hyphen breaks after it, and nothing is added.
        {"Stumm-Timer setzen", width("Stumm-Tim"), "Stumm-", "Stumm-\nTimer\nsetzen", false},
        // Ideographs break between one another.
        {"\xE8\xAE\xBE\xE7\xBD\xAE\xE9\x93\x83\xE5\xA3\xB0", width("\xE8\xAE\xBE\xE7\xBD\xAE") + 1,
         "\xE8\xAE\xBE\xE7\xBD\xAE", "\xE8\xAE\xBE\xE7\xBD\xAE\n\xE9\x93\x83\xE5\xA3\xB0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RECT box{0, 0, c.room, 100};
        DTFIRSTLINE first{};
        // DT_CALCRECT measures without drawing and stores the text height in box.bottom, which is
        // compared with GetWrappedTextHeight below.
        DrawTextEx2(wrapped.hdc, c.text, -1, &box, 0, DT_CALCRECT | DT_WORDBREAK, &first);
        EXPECT_EQ(first.width, width(c.firstLine));
        EXPECT_LE(first.width, c.room);
        // Starts as the opposite of the expected answer, so a call that never sets the flag fails.
        BOOL cut = !c.cut;
        EXPECT_EQ(GetWrappedTextHeight(wrapped.hdc, c.text, -1, c.room, &cut), box.bottom);
        EXPECT_EQ(cut != FALSE, c.cut);
        if (c.drawnLines == nullptr) continue;
        // Both DCs get the same clean background, or pixels of the previous case would spoil the
        // comparison.
        SetBrushColor(wrapped.hdc, kNavy);
        FillBox(wrapped.hdc, 0, 0, 300, 100);
        SetBrushColor(byHand.hdc, kNavy);
        FillBox(byHand.hdc, 0, 0, 300, 100);
        SetTextColor(wrapped.hdc, 0xFFFFFFFF);
        SetTextColor(byHand.hdc, 0xFFFFFFFF);
        // The measuring call changed the box, so it is set again before drawing.
        box = {0, 0, c.room, 100};
        DrawText(wrapped.hdc, c.text, -1, &box, DT_WORDBREAK);
        RECT all{0, 0, 300, 100};
        // Without DT_WORDBREAK, and in a box as wide as the DC, only the newlines written in the
        // table break the text. This gives the picture the automatic wrap has to equal.
        DrawText(byHand.hdc, c.drawnLines, -1, &all, 0);
        EXPECT_TRUE(wrapped.px() == byHand.px()) << "drawn as " << c.drawnLines;
    }
    SelectFont(wrapped.hdc, nullptr);
    SelectFont(byHand.hdc, nullptr);
    DestroyLogFont(f);
    TB_SetLanguageSource(nullptr);
}

TEST_F(GuiDraw, TextLayoutMeasuresLinesAndReportsTheFirst) {
    MemDc m(300, 200);
    PLOGFONT f = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 18, 0);
    SelectFont(m.hdc, f);
    SIZE one{};
    GetTextExtent(m.hdc, "Delete Entry", -1, &one);
    EXPECT_EQ(one.cy, f->height);
    // One pixel more than "Delete Entry" needs: two words fit on a line and a third does not.
    RECT r{0, 0, one.cx + 1, 100};
    DTFIRSTLINE first{};
    EXPECT_EQ(DrawTextEx2(m.hdc, "Delete Entry Delete Entry", -1, &r, 0, DT_CALCRECT | DT_WORDBREAK, &first),
              2 * f->height);
    EXPECT_EQ(r.bottom, 2 * f->height) << "two lines";
    EXPECT_EQ(first.height, f->height);
    EXPECT_EQ(first.nr_chars, 12) << "the first line ends before the space where it broke";
    RECT narrow{0, 0, 10, 100};
    EXPECT_EQ(DrawTextEx2(m.hdc, "abc", -1, &narrow, 0, DT_CALCRECT | DT_WORDBREAK, nullptr), 3 * f->height)
        << "a word wider than the box is cut, a letter and a hyphen a line";
    RECT single{0, 0, 10, 100};
    // DT_SINGLELINE keeps the newline from starting a second line, so the height stays that of
    // one.
    EXPECT_EQ(DrawText(m.hdc, "a b\nc", -1, &single, DT_CALCRECT | DT_SINGLELINE), f->height);
    EXPECT_EQ(DrawText(m.hdc, nullptr, -1, &single, 0), 0);
    // Bad UTF-8 is measured as replacement marks, never read beyond the count.
    const char bad[] = {'a', '\xC3', '\x28', '\xF0', 'b'};
    SIZE s{};
    GetTextExtent(m.hdc, bad, sizeof bad, &s);
    EXPECT_GT(s.cx, 0);
    int fit = 0;
    // The limit is a quarter of the width of "Delete Entry". The returned count must equal the one
    // stored in fit, and s then measures only the part that fits.
    EXPECT_EQ(GetTextExtentPoint(m.hdc, "abcdef", -1, one.cx / 4, &fit, nullptr, nullptr, &s), fit);
    EXPECT_LE(s.cx, one.cx / 4);
    SelectFont(m.hdc, nullptr);
    DestroyLogFont(f);
}

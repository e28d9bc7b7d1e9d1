// Drawing: reference scenes of shapes, clipping, bitmaps and text, and the rules behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_picture.h"
#include "temp_root.h"
#include "minigui.h"

using namespace guitest;

namespace {
constexpr gal_pixel kNavy = 0xFF0E1632;  // RGB(14, 22, 50), the pages' background

// A memory DC owned by the test.
struct MemDc {
    HDC hdc;
    int w, h;
    MemDc(int width, int height, gal_pixel fill = kNavy) : hdc(CreateCompatibleDCEx(HDC_SCREEN, width, height)), w(width), h(height) {
        SetBrushColor(hdc, fill);
        FillBox(hdc, 0, 0, w, h);
    }
    ~MemDc() { DeleteMemDC(hdc); }
    std::vector<std::uint32_t> px() const { return Pixels(hdc, w, h); }
};

// A w x h ARGB picture: a red-to-blue gradient whose alpha falls from left to right.
std::vector<std::uint32_t> Gradient(int w, int h, bool alpha) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = alpha ? 255 - 255 * x / (w - 1) : 255;
            px[static_cast<std::size_t>(y) * w + x] = a << 24 | (255 * x / w) << 16 | (255 * y / h) << 8 | 0x80;
        }
    return px;
}

// A 24-bit bottom-up BMP: magenta background with a green diamond.
std::string DiamondBmp(int n) {
    const int stride = (n * 3 + 3) / 4 * 4;
    std::string b(54 + stride * n, '\0');
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, n);
    put32(22, n);
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool in = std::abs(x - n / 2) + std::abs(y - n / 2) < n / 2;
            const int at = 54 + (n - 1 - y) * stride + x * 3;
            b[at] = static_cast<char>(in ? 0x20 : 0xFF);
            b[at + 1] = static_cast<char>(in ? 0xC0 : 0x00);
            b[at + 2] = static_cast<char>(in ? 0x20 : 0xFF);
        }
    return b;
}

class GuiDraw : public testing::Test {
protected:
    TempRoot root;
};
}  // namespace

TEST_F(GuiDraw, ShapesAndClippedFillsMatchTheirPicture) {
    MemDc m(320, 200);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 63, 69, 91));
    FillBox(m.hdc, 6, 6, 140, 90);
    // A fill clipped to two included rectangles touches only them.
    const RECT a{160, 10, 220, 60}, b{240, 40, 300, 90};
    IncludeClipRect(m.hdc, &a);
    IncludeClipRect(m.hdc, &b);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 200, 120, 30));
    FillBox(m.hdc, 0, 0, 320, 200);
    SelectClipRect(m.hdc, nullptr);
    SetPenColor(m.hdc, RGB2Pixel(m.hdc, 64, 89, 133));
    SetPenWidth(m.hdc, 3);
    LineEx(m.hdc, 0, 0, 320, 0);
    SetPenWidth(m.hdc, 1);
    LineEx(m.hdc, 10, 110, 150, 190);
    SetPenColor(m.hdc, 0xFFFFFFFF);
    Rectangle(m.hdc, 6, 100, 60, 140);
    Circle(m.hdc, 100, 140, 20);
    SetBrushColor(m.hdc, RGB2Pixel(m.hdc, 255, 200, 0));
    FillCircle(m.hdc, 100, 140, 12);
    FillArcEx(m.hdc, 160, 110, 60, 50, 0, 11520);  // the upper half
    SetPenWidth(m.hdc, 5);
    SetBrushColor(m.hdc, 0xFF22364D);
    RoundRect(m.hdc, 230, 100, 300, 170, 35, 35);
    ExpectPicture("shapes", m.px(), m.w, m.h);
}

TEST_F(GuiDraw, BitmapsWithKeyAlphaAndStretchMatchTheirPicture) {
    root.write("/usr/app/res/alpha.png", RgbaPng(Gradient(64, 48, true), 64, 48));
    root.write("/usr/app/res/diamond.bmp", DiamondBmp(40));
    MemDc m(320, 200);
    // A checker board shows what lies under translucent pixels.
    SetBrushColor(m.hdc, 0xFFC0C0C0);
    for (int y = 0; y < 200; y += 16)
        for (int x = (y / 16 % 2) * 16; x < 320; x += 32) FillBox(m.hdc, x, y, 16, 16);
    BITMAP alpha{}, diamond{};
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &alpha, "/usr/app/res/alpha.png"), ERR_BMP_OK);
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &diamond, "/usr/app/res/diamond.bmp"), ERR_BMP_OK);
    EXPECT_EQ(alpha.bmType, BMP_TYPE_ALPHA);
    FillBoxWithBitmap(m.hdc, 8, 8, 0, 0, &alpha);           // natural size, per-pixel alpha
    FillBoxWithBitmap(m.hdc, 80, 8, 128, 96, &alpha);       // stretched
    FillBoxWithBitmap(m.hdc, 8, 120, 40, 40, &diamond);     // opaque
    diamond.bmType = BMP_TYPE_COLORKEY;
    diamond.bmColorKey = GetPixelInBitmap(&diamond, 0, 0);  // magenta is see-through
    FillBoxWithBitmap(m.hdc, 56, 120, 60, 60, &diamond);
    diamond.bmType = BMP_TYPE_COLORKEY | BMP_TYPE_ALPHACHANNEL;
    diamond.bmAlpha = 128;
    FillBoxWithBitmap(m.hdc, 124, 120, 40, 40, &diamond);
    FillBoxWithBitmapPart(m.hdc, 220, 8, 40, 30, 0, 0, &alpha, 20, 10);  // a piece at its own offset
    // A memory DC with per-pixel alpha dims what it is copied over.
    const HDC dim = CreateMemDCEx(100, 60, 32, MEMDC_FLAG_SRCALPHA, 0x0000FF00, 0x00FF0000, 0x000000FF, 0xFF000000,
                                  nullptr, 0);
    ASSERT_NE(dim, HDC_INVALID);
    SetBrushColor(dim, 0x60090E14);
    FillBox(dim, 0, 0, 100, 60);
    BitBlt(dim, 0, 0, 100, 60, m.hdc, 210, 120, 0);
    DeleteMemDC(dim);
    // A stretched copy of the top-left corner.
    StretchBlt(m.hdc, 8, 8, 32, 24, m.hdc, 220, 60, 96, 48, 0);
    ExpectPicture("bitmaps", m.px(), m.w, m.h);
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
        y += f->height;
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
    ExpectPicture("text", m.px(), m.w, m.h, 24, 400);
}

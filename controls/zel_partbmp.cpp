// controls/zel_partbmp.cpp
#include "zel_partbmp.h"

// Cuts one square cell out of a vertical picture strip through a temporary memory DC and
// colour-keys the copy on its top-left pixel.
int LoadPartBMPFromFile(BITMAP* bmp, int index, const char* file) {
    if (bmp == nullptr || file == nullptr || file[0] == '\0') return 1;
    BITMAP strip{};
    if (LoadBitmapFromFile(HDC_SCREEN, &strip, file) != ERR_BMP_OK || strip.bmWidth == 0) {
        UnloadBitmap(&strip);
        return 1;
    }
    // A 40 by 130 strip has 130 / 40 = 3 cells, the odd 10 rows being ignored; index 2 starts at
    // row 80.
    const int side = static_cast<int>(strip.bmWidth), cells = static_cast<int>(strip.bmHeight) / side;
    const HDC mem = index >= 0 && index < cells ? CreateCompatibleDCEx(HDC_SCREEN, side, side) : HDC_INVALID;
    if (mem == HDC_INVALID) {
        UnloadBitmap(&strip);
        return 1;
    }
    FillBoxWithBitmapPart(mem, 0, 0, side, side, 0, 0, &strip, 0, index * side);
    const BOOL copied = GetBitmapFromDC(mem, 0, 0, side, side, bmp);
    DeleteMemDC(mem);
    UnloadBitmap(&strip);
    if (!copied) return 1;
    bmp->bmType |= BMP_TYPE_COLORKEY;
    bmp->bmColorKey = GetPixelInBitmap(bmp, 0, 0);
    return 0;
}

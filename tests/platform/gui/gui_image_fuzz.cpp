// Fuzzes one picture decoder (chosen at build time): any bytes give a picture whose size is
// within the limits and whose pixels are all there, or nothing; drawing it never faults.
#include <cstdint>
#include <cstdlib>

#include "gui_image.h"
#include "minigui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto img = GUI_FUZZ_DECODER({data, size});
    if (!img) return 0;
    if (img->width <= 0 || img->height <= 0 || img->width > gui::kMaxImageSide ||
        img->height > gui::kMaxImageSide ||
        img->pixels.size() != static_cast<std::size_t>(img->width) * img->height)
        std::abort();
    BITMAP bmp{};
    if (LoadBitmapFromMem(HDC_SCREEN, &bmp, data, static_cast<int>(size), nullptr) != ERR_BMP_OK)
        std::abort();
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, 16, 16);
    FillBoxWithBitmap(mem, -3, -3, 20, 9, &bmp);
    DeleteMemDC(mem);
    UnloadBitmap(&bmp);
    return 0;
}

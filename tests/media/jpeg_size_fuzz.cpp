// tests/media/jpeg_size_fuzz.cpp — the JPEG size reader on arbitrary bytes (pictures come from
// the SD card).
#include <cstddef>
#include <cstdint>

#include "mediainterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int w = 0, h = 0;
    if (GetJPEGSizeFromMemory(data, static_cast<int>(size), &w, &h) == 1 && (w < 0 || h < 0))
        __builtin_trap();
    return 0;
}

// Pictures come from the SD card: any bytes must decode or be refused, never crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jpeg_uyvy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static JpegUyvyDecoder decoder;
    static std::vector<std::uint8_t> out(2048 * 1600 * 2);
    for (int option : {0, 3, 6}) decoder.decode({data, size}, JpegResizeOptionScale(option), out);
    return 0;
}

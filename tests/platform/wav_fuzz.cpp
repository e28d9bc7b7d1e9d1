// Fuzzes the WAV header reader with arbitrary files (sound files come from the SD card and
// the microphone file).
#include <cstddef>
#include <cstdint>

#include "wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = WavParse({data, size});
    if (info && info->dataOffset > size) __builtin_trap();
    return 0;
}

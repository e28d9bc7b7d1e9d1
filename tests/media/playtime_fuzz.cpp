// The play-time reader on any file: sound files come from the SD card and the voice records.
// Input: a selector byte (its value modulo 3: ".mp3", ".wav", ".g711"), then the file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "mediainterface.h"
#include "temp_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto root = std::make_unique<TempRoot>();
    if (size < 1) return 0;
    static const char* const kNames[] = {"/tmp/sound.mp3", "/tmp/sound.wav", "/tmp/sound.g711"};
    const char* name = kNames[data[0] % 3];
    std::ofstream(root->path(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    // A play time is a length, or -1 for a file that has none.
    if (CheckFilePlayTime(name) < -1) std::abort();
    return 0;
}

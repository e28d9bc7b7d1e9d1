// Play times of sound files from their size and MP3 frame header.
#include "media_test_util.h"

namespace {

std::string Filled(std::size_t n) {
    return std::string(n, '\x55');
}

// An MPEG 1 layer III header (128 kbit/s, 44.1 kHz, stereo) followed by its side information
// and what lies after it (a Xing header, or audio).
std::string Mp3File(const std::string& tag, const std::string& afterSideInfo, std::size_t size) {
    std::string f = tag + std::string("\xFF\xFB\x90\x44", 4) + std::string(32, '\0') + afterSideInfo;
    // The size is the length of the whole file, tag included, and a file already longer than that
    // is left uncut.
    if (f.size() < size) f += Filled(size - f.size());
    return f;
}

std::string Xing(std::uint32_t frames, bool hasFrames) {
    std::string x = "Xing";
    // The length of 3 is needed: without it the literal would end at its first zero byte and add
    // nothing.
    x += std::string("\0\0\0", 3) + static_cast<char>(hasFrames ? 1 : 0);
    // The count goes in high byte first, so 2000 (0x7D0) becomes 00 00 07 D0. It is written even
    // when the flag says there is none.
    for (int shift : {24, 16, 8, 0}) x += static_cast<char>((frames >> shift) & 0xFF);
    return x + std::string(8, '\0');
}

TEST(PlayTime, KnownVectors) {
    TempRoot root;
    struct Case {
        const char* path;
        std::string bytes;
        int want;
    };
    const std::string id3Empty("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
    // ID3 sizes hold 7 bits a byte, so 01 00 means 128, the length of the body added here.
    const std::string id3Sized = std::string("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + std::string(128, 'T');
    // A .wav counts 32 bytes a millisecond, a .g711 16, and a 128 kbit/s MP3 16 after its tag:
    // (320000 - 10) / 16 gives 19999. With a Xing count it is 2000 frames * 1152 samples / 44100
    // Hz = 52244 ms.
    const Case cases[] = {
        {"/tmp/a.wav", Filled(64000), 2000},
        {"/tmp/a.g711", Filled(16000), 1000},
        {"/tmp/a.txt", Filled(16000), -1},
        {"/tmp/cbr.mp3", Mp3File(id3Empty, "", 320000), 19999},
        {"/tmp/tagged.mp3", Mp3File(id3Sized, "", 138 + 16000), 1000},
        {"/tmp/vbr.mp3", Mp3File("", Xing(2000, true), 5000), 52244},
        {"/tmp/vbr-noframes.mp3", Mp3File("", Xing(2000, false), 5000), -1},
        {"/tmp/vbr-damaged.mp3", Mp3File("", Xing(0xFFFFFFFF, true), 5000), -1},  // beyond an int of ms
        {"/tmp/both.mp3.wav", Mp3File("", "", 32000), 2000},                      // ".mp3" is tested first
        {"/tmp/junk.mp3", Filled(5000), -1},
        {"/tmp/short.mp3", std::string("\xFF\xFB\x90\x44", 4), -1},
        {"/tmp/reserved.mp3", Mp3File("", "", 5000).replace(1, 1, "\xF9"), -1},
    };
    for (const Case& c : cases) {
        root.write(c.path, c.bytes);
        EXPECT_EQ(CheckFilePlayTime(c.path), c.want) << c.path;
    }
    EXPECT_EQ(CheckFilePlayTime("/tmp/missing.wav"), -1);
    EXPECT_EQ(CheckFilePlayTime(nullptr), -1);
    // Relies on the file the loop above left in the root.
    EXPECT_EQ(GetFileLen("/tmp/a.g711"), 16000);
    EXPECT_EQ(GetFileLen("/tmp/missing.wav"), -1);
}

TEST(PlayTime, AnEncodedMp3IsTimedByItsBitRate) {
    TempRoot root;
    root.write("/tmp/tone.mp3", Mp3Bytes({44100, 2, 2.0, 440, 0.5}, 128));
    // A frame lasts about 26 ms (1152 / 44100), so the tolerance allows for almost four frames of
    // encoder padding.
    EXPECT_NEAR(CheckFilePlayTime("/tmp/tone.mp3"), 2000, 100);
}

}  // namespace

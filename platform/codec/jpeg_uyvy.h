// platform/codec/jpeg_uyvy.h — JPEG to and from UYVY 4:2:2 over libjpeg-turbo, the work of the
// codec kit's image encoder and decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A scaling factor of the decoder, num / denom.
struct JpegScale {
    int num, denom;
};

// The scale of the image decoder's resize option: 3 gives 1/8 (a 640 x 480 snapshot becomes an
// 80 x 60 thumbnail for the 64-pixel rows of the call-history list), 6 gives 3/4 (480 x 360, the
// picture of the call-history detail page); every other option decodes at full size.
JpegScale JpegResizeOptionScale(int option);

// Chroma sampling of a JPEG the decoder takes.
enum class JpegChroma { k420, k422, k444 };

struct JpegDecoded {
    int width, height;  // of the UYVY picture written; the width is even, lines are 2 x width bytes
    JpegChroma chroma;  // of the JPEG
};

// The most bytes a 4:2:2 JPEG of a width x height picture can take.
std::size_t JpegMaxEncodedBytes(int width, int height);

class JpegUyvyEncoder {
public:
    JpegUyvyEncoder();
    ~JpegUyvyEncoder();
    JpegUyvyEncoder(const JpegUyvyEncoder&) = delete;
    JpegUyvyEncoder& operator=(const JpegUyvyEncoder&) = delete;

    // Encodes a UYVY picture (even width, `pitch` bytes a line) as a baseline JPEG with 4:2:2
    // sampling at `quality` (1..100) into `out`. The JPEG's length, or 0 when the picture is
    // not encodable or the JPEG does not fit.
    std::size_t encode(const std::uint8_t* uyvy, int width, int height, int pitch, int quality,
                       std::span<std::uint8_t> out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class JpegUyvyDecoder {
public:
    JpegUyvyDecoder();
    ~JpegUyvyDecoder();
    JpegUyvyDecoder(const JpegUyvyDecoder&) = delete;
    JpegUyvyDecoder& operator=(const JpegUyvyDecoder&) = delete;

    // Decodes a JPEG with 4:2:0, 4:2:2 or 4:4:4 sampling, scaled by `scale`, into UYVY in `out`
    // (an odd width gains a copy of its last column). Nothing for damaged data, any other
    // sampling, or a picture that does not fit `out`.
    std::optional<JpegDecoded> decode(std::span<const std::uint8_t> jpeg, JpegScale scale,
                                      std::span<std::uint8_t> out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

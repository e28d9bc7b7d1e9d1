// JPEG to and from UYVY over libjpeg-turbo.
#include "jpeg_uyvy.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "video_pixels.h"

namespace {

std::vector<std::uint8_t> TestPicture(int w, int h) {
    // UYVY spends two bytes on a pixel, so a row is w * 2 bytes with no padding; 640 x 480 takes
    // 614400 bytes.
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 2);
    PixDrawTestPicture(v.data(), w, h, w * 2, 5, "DOOR 1");
    return v;
}

// A JPEG of an RGB gradient straight from libjpeg-turbo, in any sampling.
std::vector<std::uint8_t> RgbJpeg(int w, int h, int subsamp) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
            // Red climbs to the right and green downwards. At width 64 the last column gets 63 *
            // 255 / 64 = 251, so the value stays within a byte.
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = 90;
        }
    tjhandle h2 = tjInitCompress();
    // A null buffer with no flags makes libjpeg-turbo allocate the output itself, so it has to go
    // back through tjFree, after the bytes have been copied.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // The pitch of 0 stands for rows packed without padding, which is how rgb is laid out.
    EXPECT_EQ(tjCompress2(h2, rgb.data(), w, 0, h, TJPF_RGB, &buf, &size, subsamp, 90, 0), 0);
    std::vector<std::uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(h2);
    return out;
}

// Where the frame header (the SOF0 marker) of a JPEG begins.
std::size_t FrameHeaderAt(const std::vector<std::uint8_t>& jpeg) {
    // The two bytes of the start marker carry no length, so the walk over the segments begins
    // behind them.
    std::size_t at = 2;
    // A segment's big-endian length counts its own two bytes but not the marker's two, hence the
    // extra 2 in each step. The walk also stops at a byte that is not 0xFF or near the end, so the
    // caller must check that it really stands on SOF0.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xC0)
        at += 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    return at;
}

// Both pictures need at least n bytes, and n must not be 0 since the sum is divided by it. The
// bytes are promoted to int before the subtraction, so a negative difference does not wrap.
double MeanAbsDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(n);
}

}  // namespace

TEST(JpegUyvy, ASnapshotComesBackWithinJpegTolerance) {
    const auto picture = TestPicture(640, 480);
    std::vector<std::uint8_t> jpeg(1 << 20);
    JpegUyvyEncoder enc;
    // The size of jpeg is the room the encoder may use; the result is the number of bytes written,
    // with 0 for a refusal.
    const std::size_t n = enc.encode(picture.data(), 640, 480, 1280, 97, jpeg);
    ASSERT_GT(n, 1000u);
    jpeg.resize(n);
    int w = 0, h = 0, subsamp = -1, cs = 0;
    tjhandle probe = tjInitDecompress();
    ASSERT_EQ(tjDecompressHeader3(probe, jpeg.data(), n, &w, &h, &subsamp, &cs), 0);
    tjDestroy(probe);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // In UYVY two neighbouring pixels of a row share one U and one V, which is 4:2:2 sampling.
    EXPECT_EQ(subsamp, TJSAMP_422);

    std::vector<std::uint8_t> back(640 * 480 * 2);
    JpegUyvyDecoder dec;
    const auto got = dec.decode(jpeg, {1, 1}, back);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 640);
    EXPECT_EQ(got->height, 480);
    EXPECT_LT(MeanAbsDiff(picture, back, back.size()), 2.5);
}

TEST(JpegUyvy, ResizeOptionsFitThePagesThatDrawThem) {
    std::vector<std::uint8_t> jpeg(1 << 20);
    JpegUyvyEncoder enc;
    const auto picture = TestPicture(640, 480);
    // The encoder runs before resize does, so it still sees the whole megabyte; afterwards the
    // vector is cut to the bytes written.
    jpeg.resize(enc.encode(picture.data(), 640, 480, 1280, 97, jpeg));
    struct Case {
        int option, w, h;
    };
    // Option 3 gives an eighth (640 / 8 = 80) and option 6 three quarters (640 * 3 / 4 = 480).
    // Options 1 and -5 give the full size, as 0 does.
    const Case cases[] = {{0, 640, 480}, {3, 80, 60}, {6, 480, 360}, {1, 640, 480}, {-5, 640, 480}};
    JpegUyvyDecoder dec;
    std::vector<std::uint8_t> out(640 * 480 * 2);
    for (const Case& c : cases) {
        const auto got = dec.decode(jpeg, JpegResizeOptionScale(c.option), out);
        ASSERT_TRUE(got) << c.option;
        EXPECT_EQ(got->width, c.w) << c.option;
        EXPECT_EQ(got->height, c.h) << c.option;
    }
}

TEST(JpegUyvy, TakesTheThreeChromaFormatsAndRefusesOthers) {
    struct Case {
        int subsamp;
        int w, h;
        bool ok;
        int outW;
    };
    // The 4:4:4 case is 101 wide and comes out 102 wide, because UYVY holds pixels in pairs; its
    // odd height of 51 stays.
    const Case cases[] = {{TJSAMP_420, 64, 48, true, 64},   {TJSAMP_422, 64, 48, true, 64},
                          {TJSAMP_444, 101, 51, true, 102}, {TJSAMP_GRAY, 64, 48, false, 0},
                          {TJSAMP_440, 64, 48, false, 0},   {TJSAMP_411, 64, 48, false, 0}};
    JpegUyvyDecoder dec;
    for (const Case& c : cases) {
        const auto jpeg = RgbJpeg(c.w, c.h, c.subsamp);
        std::vector<std::uint8_t> out(256 * 256 * 2);
        const auto got = dec.decode(jpeg, {1, 1}, out);
        ASSERT_EQ(got.has_value(), c.ok) << c.subsamp;
        if (!got) continue;
        EXPECT_EQ(got->width, c.outW);
        EXPECT_EQ(got->height, c.h);
        // The gradient survives: left is darker red than right (V rises with red).
        const std::uint8_t* row = &out[static_cast<std::size_t>(c.h / 2) * got->width * 2];
        // A pair is stored as U Y V Y, so byte 2 is the first pair's V. At width 64 the last pair
        // starts at 62 * 2 = 124 and its V is byte 126.
        EXPECT_LT(row[2], row[(got->width - 2) * 2 + 2]);
    }
}

TEST(JpegUyvy, DamagedOrOversizedInputGivesNothingAndSpoilsNoLaterPicture) {
    const auto good = RgbJpeg(64, 48, TJSAMP_422);
    const std::size_t frame = FrameHeaderAt(good);
    // The patches below reach up to offset 11 from the marker, and the search may have stopped
    // somewhere other than SOF0, so both are checked first.
    ASSERT_TRUE(frame + 12 < good.size() && good[frame + 1] == 0xC0);
    // The frame header: marker, length, sample bits, height, width, components, then the first
    // component's id and sampling factors.
    const auto damaged = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        // Patches a copy, since good must stay whole for the decode that follows each damaged one.
        // Offsets count from the marker's 0xFF: length at 2, sample bits at 4, height at 5, width
        // at 7, first sampling factors at 11.
        auto jpeg = good;
        std::copy(bytes.begin(), bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(frame + at));
        return jpeg;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> jpeg;
    };
    const Case cases[] = {
        {"first half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
        {"first 20 bytes", {good.begin(), good.begin() + 20}},
        {"cut in the frame header", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(frame + 8)}},
        {"cut in the picture data", {good.begin(), good.end() - 64}},
        {"junk", std::vector<std::uint8_t>(500, 0x5A)},
        {"empty", {}},
        {"width 0", damaged(7, {0, 0})},
        {"height 0", damaged(5, {0, 0})},
        {"12-bit samples", damaged(4, {12})},
        {"sampling factors 5 x 5", damaged(11, {0x55})},
        {"frame header length 5", damaged(2, {0, 5})},
    };
    // One decoder serves all the cases, so anything a failed decode left behind would show in the
    // good picture after it.
    JpegUyvyDecoder dec;
    std::vector<std::uint8_t> out(64 * 48 * 2);
    for (const Case& c : cases) {
        EXPECT_FALSE(dec.decode(c.jpeg, {1, 1}, out)) << c.what;
        EXPECT_TRUE(dec.decode(good, {1, 1}, out)) << "the picture after one " << c.what;
    }
    // One byte short of the 6144 that 64 x 48 needs.
    std::vector<std::uint8_t> small(64 * 48 * 2 - 1);
    EXPECT_FALSE(dec.decode(good, {1, 1}, small));
    EXPECT_TRUE(dec.decode(good, {1, 1}, out)) << "a failure leaves the decoder usable";

    JpegUyvyEncoder enc;
    const auto picture = TestPicture(64, 48);
    std::vector<std::uint8_t> tiny(100);
    // A JPEG that does not fit is reported as 0 bytes, not as a cut one.
    EXPECT_EQ(enc.encode(picture.data(), 64, 48, 128, 97, tiny), 0u);
    EXPECT_EQ(enc.encode(picture.data(), 63, 48, 128, 97, out), 0u) << "odd width";
    EXPECT_EQ(enc.encode(picture.data(), 64, 48, 128, 0, out), 0u) << "quality 0";
    EXPECT_GT(enc.encode(picture.data(), 64, 48, 128, 97, out), 0u);
}

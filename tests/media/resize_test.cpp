// The resizer: its checks with their messages, and what each kind of resize writes.
#include <cstring>

#include "_Resize.h"
#include "capture.h"
#include "video.h"
#include "video_fixture.h"
#include "video_pixels.h"

namespace {

// Gives each test a configured resizer. The base constructor has set up contiguous memory by then,
// and the base destructor releases it after this class has deleted the resizer.
class ResizeTest : public VideoTest {
protected:
    ResizeTest() {
        rsz = Resize_create(&Resize_Attrs_DEFAULT);
        EXPECT_NE(rsz, nullptr);
        EXPECT_EQ(Resize_Config(rsz), 0);
    }
    ~ResizeTest() override { Resize_delete(rsz); }
    Resize_Handle rsz = nullptr;
};

// Describes a window at the top left corner of a buffer whose pixels stay as they are. The line
// length is in bytes, two for each UYVY pixel, and may be set to a wrong value on purpose.
void SetWindow(OSA_BUFFER_S* b, int w, int h, int lineLength) {
    const OSA_BUF_DIMS_S d{0, 0, w, h, lineLength};
    OSA_bufferSetDimensions(b, &d);
}

}  // namespace

// Each case breaks the check it names while passing those before it, so the table also fixes their
// order. The first has neither width nor height and must report the width; the second has a source
// pitch of 1400, not a multiple of 32, and must still report the height.
TEST_F(ResizeTest, ChecksComeInOrderWithTheirMessages) {
    // One large pair serves all cases: 1600 x 480 is 1,536,000 bytes, and the largest window
    // below, 800 x 600, needs 960,000.
    OSA_BUFFER_S* src = UyvyFrame(1600, 480, 0x10801080);
    OSA_BUFFER_S* dst = UyvyFrame(1600, 480, 0x10801080);
    struct Case {
        int sw, sh, sl, dw, dh, dl;
        const char* message;
    };
    // The scaling cases lie just past their limits: 64 * 8 = 512 is below 528, 1088 / 16 = 68 is
    // above 64, 32 * 8 = 256 is below 264, and 272 / 16 = 17 is above 16.
    const Case cases[] = {
        {688, 464, 1376, 0, 0, 0, "Destination buffer width must be greater than zero"},
        {688, 464, 1400, 800, 0, 1600, "Destination buffer height must be greater than zero"},
        {700, 464, 1400, 800, 600, 1600, "Source buffer pitch must be a multiple of 32 bytes"},
        {688, 464, 1376, 790, 600, 1580, "Destination buffer pitch must be a multiple of 32 bytes"},
        {64, 64, 128, 528, 64, 1056, "Horizontal up-scaling must not exceed 8x"},
        {1088, 64, 2176, 64, 64, 128, "Horizontal down-scaling must not exceed 1/16x"},
        {64, 32, 128, 64, 264, 128, "Vertical up-scaling must not exceed 8x"},
        {64, 272, 128, 64, 16, 128, "Vertical down-scaling must not exceed 1/16x"},
    };
    OSA_BUFFER_S empty{};  // a frame made without a size
    for (const Case& c : cases) {
        SetWindow(src, c.sw, c.sh, c.sl);
        SetWindow(dst, c.dw, c.dh, c.dl);
        // The capture spans a single call, so the comparison also fails if a second message is
        // printed.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Resize_execute(rsz, src, c.dw == 0 ? &empty : dst, 0), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + "\n");
    }
    // The limits themselves pass: 16 times narrower, 8 times wider.
    SetWindow(src, 1024, 32, 2048);
    SetWindow(dst, 64, 32, 128);
    EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0);
    SetWindow(src, 64, 32, 128);
    SetWindow(dst, 512, 32, 1024);
    EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0);
    OSA_bufferDelete(src);
    OSA_bufferDelete(dst);
}

TEST_F(ResizeTest, FieldModeScalesOneFieldOfTheCapturedFrame) {
    // Even lines red, odd lines blue: one field is all red.
    OSA_BUFFER_S* src = Video_BufferCreate(ColorSpace_UYVY, 688, 464, 0);
    const std::uint32_t red = PixRgbToUyvyPair(255, 0, 0), blue = PixRgbToUyvyPair(0, 0, 255);
    for (int y = 0; y < 464; ++y)
        for (int x = 0; x < 688; x += 2)
            std::memcpy(src->userAddr + y * 1376 + x * 2, y % 2 == 0 ? &red : &blue, 4);
    // The bytes used are width * height * 2, for example 800 * 600 * 2 = 960000.
    struct Case {
        int dw, dh, used;
    };
    for (const Case c : {Case{800, 600, 960000}, Case{640, 480, 614400}, Case{480, 360, 345600}}) {
        OSA_BUFFER_S* dst = UyvyFrame(c.dw, c.dh, 0);
        EXPECT_EQ(Resize_execute(rsz, src, dst, 1), 0);
        EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), c.used);
        // Exact equality is meant: a single blue line mixed in would change the pair. The second
        // look is at the last pair of the last line, where a wrong line step would show.
        EXPECT_EQ(PairAt(dst, c.dw / 2, c.dh / 2), red);
        EXPECT_EQ(PairAt(dst, c.dw - 2, c.dh - 1), red);
        OSA_bufferDelete(dst);
    }
    // The whole frame (mode 0) mixes both fields.
    OSA_BUFFER_S* dst = UyvyFrame(688, 232, 0);
    // The destination has 232 lines, half of 464 and so the height of one field. The size alone
    // therefore cannot explain the mixed colour.
    EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0);
    EXPECT_NE(PairAt(dst, 300, 100), red);
    OSA_bufferDelete(dst);
    OSA_bufferDelete(src);
}

TEST_F(ResizeTest, APictureWindowScalesIntoTheDestinationWindow) {
    const std::uint32_t green = PixRgbToUyvyPair(0, 255, 0), black = 0x10801080;
    OSA_BUFFER_S* src = UyvyFrame(640, 480, black);
    // A green 320 x 240 window at (64, 48) of a black picture.
    for (int y = 48; y < 288; ++y)
        for (int x = 64; x < 384; x += 2) std::memcpy(src->userAddr + y * 1280 + x * 2, &green, 4);
    // The pitch stays that of the full 640 pixel picture, 1280 bytes, because a window's lines are
    // still that far apart in memory.
    const OSA_BUF_DIMS_S win{64, 48, 320, 240, 1280};
    OSA_bufferSetDimensions(src, &win);
    OSA_BUFFER_S* dst = UyvyFrame(800, 480, 0);
    SetWindow(dst, 800, 480, 1600);
    EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0);
    // The corners are the telling places: had the window's offset been ignored, the first pair
    // would come from the black border.
    EXPECT_EQ(PairAt(dst, 0, 0), green);
    EXPECT_EQ(PairAt(dst, 798, 479), green);
    OSA_bufferDelete(dst);
    OSA_bufferDelete(src);
}

TEST_F(ResizeTest, SemiPlanarPicturesScaleLumaAndChroma) {
    OSA_BUFFER_S* src = Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0);
    std::memset(src->userAddr, 200, 640 * 480);
    // The chroma plane follows the luma and has half as many lines of the same 640 bytes, with U
    // and V interleaved.
    std::memset(src->userAddr + 640 * 480, 60, 640 * 240);
    OSA_BUFFER_S* dst = Video_BufferCreate(ColorSpace_YUV420PSEMI, 320, 240, 0);
    // Cleared first, so that the values checked below can come from the resize alone.
    std::memset(dst->userAddr, 0, static_cast<std::size_t>(dst->size));
    EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0);
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), 320 * 240 * 3 / 2);
    // The first and last bytes of each plane are checked, which catches a chroma plane written at
    // the wrong offset: luma ends at byte 76799 and chroma starts at 76800.
    EXPECT_EQ(dst->userAddr[0], 200);
    EXPECT_EQ(dst->userAddr[320 * 240 - 1], 200);
    EXPECT_EQ(dst->userAddr[320 * 240], 60);
    EXPECT_EQ(dst->userAddr[320 * 240 * 3 / 2 - 1], 60);
    OSA_bufferDelete(dst);
    OSA_bufferDelete(src);
}

TEST_F(ResizeTest, DecodedPicturesConvertIntoUyvyWhileTheyScale) {
    // A 352 x 288 decoded picture in a 640 x 480 decoder frame: luma from the start at its own
    // pitch, chroma two thirds into the buffer. Left half one colour, right half another.
    struct Yuv {
        std::uint8_t y, u, v;
        // Packs the bytes U, Y, V, Y as a little-endian word, the form PairAt returns. The left
        // colour (200, 60, 180) gives 0xC8B4C83C.
        std::uint32_t Pair() const { return u | y << 8 | v << 16 | static_cast<std::uint32_t>(y) << 24; }
    };
    const Yuv left{200, 60, 180}, right{50, 190, 70};
    OSA_BUFFER_S* src = Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0);
    // For 640 x 480 this is 460800 * 2 / 3 = 307200. The offset follows the frame's size, not the
    // smaller picture's 352 * 288 = 101376 luma bytes.
    std::uint8_t* chroma = src->userAddr + src->size * 2 / 3;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x) {
            const Yuv& c = x < 176 ? left : right;
            src->userAddr[y * 352 + x] = c.y;
            // Chroma has one line for two luma lines, so odd lines write none. Even columns hold U
            // and odd ones V.
            if (y % 2 == 0) chroma[y / 2 * 352 + x] = x % 2 == 0 ? c.u : c.v;
        }
    const OSA_BUF_DIMS_S picture{0, 0, 352, 288, 352};
    OSA_bufferSetDimensions(src, &picture);
    // Width 352 keeps the horizontal scale at 1:1 and 480 enlarges it; the heights are 264 and
    // 360.
    for (const int width : {352, 480}) {
        OSA_BUFFER_S* dst = UyvyFrame(width, width * 3 / 4, 0);
        EXPECT_EQ(Resize_execute(rsz, src, dst, 0), 0) << width;
        EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), width * width * 3 / 4 * 2) << width;
        // A quarter and three quarters of the width are the middles of the two halves, far enough
        // from the seam for the filter not to blend the colours.
        EXPECT_EQ(PairAt(dst, width / 4, width * 3 / 8), left.Pair()) << width;
        EXPECT_EQ(PairAt(dst, width * 3 / 4, width * 3 / 4 - 1), right.Pair()) << width;
        OSA_bufferDelete(dst);
    }
    OSA_bufferDelete(src);
}

TEST_F(ResizeTest, AFrameOutsideContiguousMemoryIsRefusedByTheDriver) {
    OSA_BUFFER_S* src = UyvyFrame(64, 64, 0x10801080);
    OSA_BUFFER_S heap{};
    std::vector<std::uint8_t> bytes(64 * 64 * 2);
    heap.userAddr = bytes.data();
    heap.colorSpace = ColorSpace_UYVY;
    // The size and pitch match the source and pass the checks of the first test, so the refusal is
    // due to where the memory lies.
    heap.baseDims = {0, 0, 64, 64, 128};
    EXPECT_EQ(Resize_execute(rsz, src, &heap, 0), -1);
    OSA_bufferDelete(src);
    EXPECT_EQ(Resize_delete(nullptr), -1);
}

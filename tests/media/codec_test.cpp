// tests/media/codec_test.cpp — video encoder and decoder instances, the packetiser, stream
// headers and the decoder channel's stream queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cmem.h"
#include "codec_engine.h"
#include "decode.h"
#include "encode.h"
#include "live_fixture.h"
#include "media_test_util.h"
#include "temp_root.h"
#include "video.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets up only the codec engine, shared memory and the video mutex, without camera or display.
// Tests that pass Media_GetEngine() to a codec need this fixture; the packetiser and header tests
// call plain functions and do without it.
class VideoCodec : public testing::Test {
protected:
    void SetUp() override {
        CMEM_init();
        Init_Video_Mutex();
        Media_SetEngine(Engine_open("alg_server", nullptr, nullptr));
        ASSERT_NE(Media_GetEngine(), nullptr);
    }
    void TearDown() override {
        // Closed while Media_GetEngine() still returns the handle, then cleared so that no later
        // test sees a closed engine. CMEM_exit comes last, the reverse of SetUp.
        Engine_close(Media_GetEngine());
        Media_SetEngine(nullptr);
        CMEM_exit();
    }
    TempRoot root;
};

struct FrameDeleter {
    void operator()(OSA_BUFFER_S* b) const { Video_BufferDelete(b); }
};
using Frame = std::unique_ptr<OSA_BUFFER_S, FrameDeleter>;

// A picture with a horizontal luma ramp and neutral chroma, in the colour space asked.
Frame Picture(int colorSpace) {
    Frame f(Video_BufferCreate(colorSpace, 640, 480, 0));
    std::uint8_t* p = f->userAddr;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The ramp runs from 16 at x = 0 through 116 at x = 320 to 215 at x = 639, so it stays
            // inside a byte. RoundTrip repeats this formula to check the decoded row; change both
            // together.
            const auto luma = static_cast<std::uint8_t>(16 + x * 200 / 640);
            if (colorSpace == ColorSpace_UYVY) {
                // UYVY has two bytes a pixel, hence the 1280-byte line: chroma in the even bytes,
                // luma in the odd ones.
                p[y * 1280 + x * 2] = 128;
                p[y * 1280 + x * 2 + 1] = luma;
            } else {
                p[y * 640 + x] = luma;
            }
        }
    // The interleaved chroma plane follows the 307200 luma bytes and has half as many lines, 640 *
    // 240 bytes; 128 in each byte means no colour.
    if (colorSpace == ColorSpace_YUV420PSEMI) std::memset(p + 640 * 480, 128, 640 * 240);
    OSA_bufferSetNumBytesUsed(f.get(), f->size);
    return f;
}

// An encoded frame of `used` bytes of filler with 4-byte start codes at the given places.
struct Encoded {
    // `frame` points into `bytes` and owns nothing, so it is valid only as long as this object
    // stays where it is. The filler 0x55 cannot form a start code by chance.
    Encoded(int used, int type, std::initializer_list<int> startCodes)
        : bytes(static_cast<std::size_t>(used), 0x55) {
        // The length is given because the text begins with zero bytes, which would end a string
        // copy. A start code needs five bytes of room: `at` + 5 may not exceed `used`.
        for (int at : startCodes) std::memcpy(bytes.data() + at, "\x00\x00\x00\x01\x65", 5);
        frame.userAddr = bytes.data();
        frame.size = frame.bytesUsed = used;
        frame.frameType = type;
    }
    // The packetiser writes its cuts into the frame itself; only the first numChunks entries of
    // chunkLen count.
    std::vector<int> Chunks() {
        Video_EncPacketise(&frame);
        return {frame.chunkLen.begin(), frame.chunkLen.begin() + frame.numChunks};
    }
    Bytes bytes;
    OSA_BUFFER_S frame{};
};

// The wanted lengths add up to `used` in each case. For the IDR frame, 128 bytes go first, 1772
// more reach the slice at 1900, the next 1900 reach the one at 3800, and 1200 are left. In the
// third case the cut falls at 2040, before the start code, and not at 2048.
TEST(VideoPacketiser, CutsFramesBeforeTheirSlices) {
    struct Case {
        const char* name;
        int used, type;
        std::initializer_list<int> startCodes;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"IDR with three slices", 5000, IVIDEO_IDR_FRAME, {0, 1900, 3800}, {128, 1772, 1900, 1200}},
        {"P frame in one packet", 2048, IVIDEO_P_FRAME, {0}, {2048}},
        {"P frame, start code at the end", 2100, IVIDEO_P_FRAME, {0, 2040}, {2040, 60}},
        {"start code in the last bytes", 2050, IVIDEO_P_FRAME, {0}, {2048, 2}},
        {"no start code: cut at 2048", 4100, IVIDEO_P_FRAME, {}, {2048, 2048, 4}},
    };
    for (const Case& c : cases) {
        Encoded e(c.used, c.type, c.startCodes);
        EXPECT_EQ(e.Chunks(), c.want) << c.name;
    }
    // Never more than 16 chunks: the last takes the rest.
    Encoded big(40000, IVIDEO_P_FRAME, {});
    // At 2048 bytes each, 40000 bytes would need 20 chunks. Fifteen full ones take 30720, so the
    // sixteenth holds 9280 and is the one chunk here that exceeds the packet size.
    const std::vector<int> chunks = big.Chunks();
    ASSERT_EQ(chunks.size(), 16u);
    EXPECT_EQ(chunks.back(), 40000 - 15 * 2048);
}

TEST(VideoPacketiser, ForcedFramesAndTimeStamps) {
    // Forced frames are 5, 10 and so on up to 55. Frame 0 is not among them, nor are 60 and 65,
    // which is why the loop runs past 55.
    for (int n = 0; n < 70; ++n) EXPECT_EQ(Video_EncForcesIdr(n), n >= 5 && n <= 55 && n % 5 == 0) << n;
    // The step shrinks as the rate grows: 30000 * 3000 and 25000 * 3600 give the same product.
    EXPECT_EQ(Video_EncTimeStampStep(30000), 3000);
    EXPECT_EQ(Video_EncTimeStampStep(25000), 3600);
}

TEST(VideoHeaders, ChecksKeepsAndPutsInFront) {
    // A result of 0 accepts the data and -1 refuses it. H.264 wants a four-byte start code
    // followed by 0x67; MPEG-4 wants 0, 0, 1 and then a byte such as 0x00 or 0x1F, while 0xB0 is
    // refused. A start code with nothing behind it fails both.
    struct Check {
        Bytes data;
        int h264, mpeg4;
    };
    const Check checks[] = {
        {{0, 0, 0, 1, 0x67}, 0, -1},    {{0, 0, 0, 1, 0x65}, -1, -1},    {{0, 0, 1, 0x00, 0x00}, -1, 0},
        {{0, 0, 1, 0x1F, 0x00}, -1, 0}, {{0, 0, 1, 0xB0, 0x00}, -1, -1}, {{0, 0, 0, 1}, -1, -1},
    };
    for (const Check& c : checks) {
        EXPECT_EQ(TI_MPI_CHK_H264_SPS(c.data.data(), static_cast<int>(c.data.size())), c.h264);
        EXPECT_EQ(TI_MPI_CHK_MEPG4_VOL(c.data.data(), static_cast<int>(c.data.size())), c.mpeg4);
    }

    const Bytes sps = {0, 0, 0, 1, 0x67, 1, 2, 3, 4, 5};
    const Bytes pps = {0, 0, 0, 1, 0x68, 9};
    Bytes idr = sps;
    idr.insert(idr.end(), pps.begin(), pps.end());
    idr.insert(idr.end(), {0, 0, 0, 1, 0x65, 7, 7, 7});
    // This must run before TI_MPI_ADD_H264_SPS, which puts in front what was kept here. Of the 24
    // bytes only the first 16 are kept, the two parameter sets; the 0x65 slice is left out.
    TI_MPI_GET_H264_SPS(idr.data(), static_cast<int>(idr.size()));
    // The headers are inserted in place, so the buffer needs room beyond the slice: 7 bytes grow
    // to 23, and `length` is updated through its pointer.
    Bytes p(64, 0);
    const Bytes slice = {0, 0, 0, 1, 0x41, 8, 8};
    std::copy(slice.begin(), slice.end(), p.begin());
    int length = static_cast<int>(slice.size());
    TI_MPI_ADD_H264_SPS(p.data(), &length);
    ASSERT_EQ(length, 10 + 6 + 7);
    Bytes want = sps;
    want.insert(want.end(), pps.begin(), pps.end());
    want.insert(want.end(), slice.begin(), slice.end());
    EXPECT_EQ(Bytes(p.begin(), p.begin() + length), want);
}

TEST_F(VideoCodec, CreationRefusals) {
    // Differs from `h264` below only in the codec number, so the first two refusals come from the
    // codec and the next two from the null engine.
    const VIDEO_CODEC_REQ_S unknown{6, 640, 480, 1};
    EXPECT_EQ(Video_EncCreate(Media_GetEngine(), &unknown), nullptr);
    EXPECT_EQ(Video_DecCreate(Media_GetEngine(), &unknown), nullptr);
    const VIDEO_CODEC_REQ_S h264{6, 640, 480, VIDEO_CODEC_H264};
    EXPECT_EQ(Video_EncCreate(nullptr, &h264), nullptr);
    EXPECT_EQ(Video_DecCreate(nullptr, &h264), nullptr);
    EXPECT_EQ(Video_EncDelete(nullptr), -1);
    EXPECT_EQ(Video_DecDelete(nullptr), -1);
}

// Encodes the picture and decodes it again; the luma comes back close.
void RoundTrip(int codec, int colorSpace) {
    const VIDEO_CODEC_REQ_S req{6, 640, 480, codec};
    VideoEnc_Handle enc = Video_EncCreate(Media_GetEngine(), &req);
    ASSERT_NE(enc, nullptr);
    VideoDec_Handle dec = Video_DecCreate(Media_GetEngine(), &req);
    ASSERT_NE(dec, nullptr);
    Frame in = Picture(colorSpace);
    // Both output buffers are created with the size the codec itself reports, so the instances
    // must exist before them.
    Frame out(Video_BufferCreate(ColorSpace_UYVY, 640, 480, Video_EncGetOutBufSize(enc)));
    Frame shown(Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, Vdec_getOutBufSize(dec)));
    ASSERT_EQ(Video_EncRun(enc, in.get(), out.get()), 0);
    EXPECT_EQ(out->frameType, codec == VIDEO_CODEC_H264 ? IVIDEO_IDR_FRAME : IVIDEO_I_FRAME);
    ASSERT_GT(out->bytesUsed, 0);
    if (codec == VIDEO_CODEC_H264) {
        EXPECT_EQ(TI_MPI_CHK_H264_SPS(out->userAddr, out->bytesUsed), 0);
        Video_EncPacketise(out.get());
        int sum = 0;
        for (int i = 0; i < out->numChunks; ++i) {
            EXPECT_LE(out->chunkLen[static_cast<std::size_t>(i)], 2048);
            sum += out->chunkLen[static_cast<std::size_t>(i)];
        }
        // The packets cover the frame with neither gap nor overlap. The whole frame, not its
        // packets, then goes to the decoder.
        EXPECT_EQ(sum, out->bytesUsed);
    }
    ASSERT_EQ(Video_DecProcess(dec, out.get(), shown.get()), 0);
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(shown.get(), &d);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    long diff = 0;
    for (int x = 0; x < 640; ++x) {
        const int want = 16 + x * 200 / 640;
        // Compares the middle line with the ramp from Picture. The limit is on the mean error,
        // since coding is lossy and single pixels may be further off.
        diff += std::abs(shown->userAddr[240 * 640 + x] - want);
    }
    EXPECT_LT(diff / 640, 8);
    // A second frame, forced to be a key frame.
    ASSERT_EQ(Video_EncForceFrame(enc, IVIDEO_IDR_FRAME), 0);
    ASSERT_EQ(Video_EncRun(enc, in.get(), out.get()), 0);
    // Tested as "not a P frame" because the two codecs give their key frames different types.
    EXPECT_NE(out->frameType, IVIDEO_P_FRAME);
    EXPECT_EQ(Video_EncDelete(enc), 0);
    EXPECT_EQ(Video_DecDelete(dec), 0);
}

TEST_F(VideoCodec, H264RoundTrip) {
    RoundTrip(VIDEO_CODEC_H264, ColorSpace_YUV420PSEMI);
}
// Feeds UYVY where the H.264 test feeds 4:2:0, so both input layouts of Picture are used.
TEST_F(VideoCodec, Mpeg4RoundTrip) {
    RoundTrip(VIDEO_CODEC_MPEG4, ColorSpace_UYVY);
}

TEST(VideoDecoder, PicturePlacementFromItsOffset) {
    const OSA_BUF_DIMS_S d = Video_DecPlacement(2 * 1280 + 64, 1280, 2, 320, 240);
    EXPECT_EQ(d.x, 32);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.lineLength, 1280);
}

// Opening an open channel and closing a closed one both return 0, and one close is enough after
// two opens.
TEST_F(VideoCodec, DecoderChannelQueuesPacketsOfAStreamThatStartsWithItsHeader) {
    ASSERT_EQ(TI_MPI_VDEC_Open(), 0);
    EXPECT_EQ(TI_MPI_VDEC_Open(), 0);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VDEC), 0);
    const Bytes first = {0, 0, 0, 1, 0x67, 1, 2};
    const Bytes second = {0, 0, 0, 1, 0x41, 3};
    TI_MPI_VDEC_SendStream(first.data(), static_cast<int>(first.size()));
    TI_MPI_VDEC_SendStream(second.data(), static_cast<int>(second.size()));
    TI_MPI_VDEC_SendStream(second.data(), 0);
    EXPECT_EQ(TI_MPI_VDEC_PutStream(second.data(), 2049), -1);  // longer than a packet buffer
    for (const Bytes& want : {first, second}) {
        // The test takes the decoder's place here and pulls the packets by hand, in the order they
        // were sent.
        XDM_DataSyncDesc desc{};
        ASSERT_EQ(dataSyncPutData(nullptr, &desc), 0);
        EXPECT_EQ(Bytes(desc.baseAddr, desc.baseAddr + desc.blockSizes), want);
    }
    XDM_DataSyncDesc none{};
    // Only two packets were queued: the send of length 0 and the oversized one left nothing
    // behind. An empty queue ends in -1 and not in an endless wait.
    EXPECT_EQ(dataSyncPutData(nullptr, &none), -1);
    EXPECT_EQ(TI_MPI_VDEC_Close(), 0);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VDEC), -1);
    EXPECT_EQ(TI_MPI_VDEC_Close(), 0);
}

class EncoderChannel : public LiveVideoTest {
protected:
    // Runs even when an ASSERT ends a test early, so the channel is closed then too; after a test
    // that closed it, this is a second close.
    void TearDown() override {
        TI_MPI_VENC_Close();  // its threads stop before the media layer goes
        LiveVideoTest::TearDown();
    }
};

TEST_F(EncoderChannel, EncodesPutFramesWithTimeStampsAndForcedKeyFrames) {
    CameraOn();
    ASSERT_EQ(ABS_Video_VI_Open(), 0);
    ASSERT_EQ(TI_MPI_VENC_Open(), 0);
    EXPECT_EQ(TI_MPI_VENC_Open(), 0);
    ASSERT_EQ(TI_MPI_VENC_Start(), 0);
    Frame picture = Picture(ColorSpace_UYVY);
    const int step = g_stVideoConf.frameRate == 30000 ? 3000 : 3600;
    for (int n = 0; n < 12; ++n) {
        ASSERT_EQ(TI_MPI_VI_PutFrame(picture.get()), 0) << n;
        VENC_STREAM_S s{};
        // GetStream does not wait for a frame, so it is polled. Taking each frame out before the
        // next is put in keeps `n` in step with the encoder's own count.
        ASSERT_TRUE(WaitFor([&s] { return TI_MPI_VENC_GetStream(&s) == 0; }, std::chrono::seconds(5))) << n;
        // The first frame is stamped one step, not zero: at a step of 3000 the twelve frames run
        // from 3000 to 36000.
        EXPECT_EQ(s.timeStamp, step * (n + 1)) << n;
        // Frame 0 is a key frame because it starts the stream; 5 and 10 are those
        // Video_EncForcesIdr picks.
        const bool key = n == 0 || n == 5 || n == 10;
        EXPECT_EQ(s.frameType, key ? IVIDEO_I_FRAME : IVIDEO_P_FRAME) << n;
        int sum = 0;
        for (int i = 0; i < s.numChunks; ++i) sum += s.chunkLen[i];
        EXPECT_EQ(sum, s.used) << n;
    }
    VENC_STREAM_S none{};
    EXPECT_EQ(TI_MPI_VENC_GetStream(&none), -1);
    EXPECT_EQ(TI_MPI_VENC_Close(), 0);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VENC), -1);
    EXPECT_EQ(TI_MPI_VENC_GetStream(&none), -1);
    ABS_Video_VI_Close();
}

}  // namespace

namespace {

TEST_F(EncoderChannel, CapturedFramesReachTheEncoderWhileTheResizerIsHeld) {
    EXPECT_EQ(TI_MPI_VENC_Start(), -1) << "the channel is closed";
    CameraOn();
    Video_SetGeometry(0, 0, 640, 480);
    ASSERT_EQ(ABS_Video_VRsz_Open(), 0);
    ASSERT_EQ(ABS_Video_VI_Open(), 0);
    ASSERT_EQ(TI_MPI_VENC_Open(), 0);
    ASSERT_EQ(TI_MPI_VENC_Start(), 0);
    // Unlike a second open, a second start is an error.
    EXPECT_EQ(TI_MPI_VENC_Start(), -1) << "already running";
    int last = 0;
    for (int n = 0; n < 5; ++n) {
        VENC_STREAM_S s{};
        ASSERT_TRUE(WaitFor([&s] { return TI_MPI_VENC_GetStream(&s) == 0; }, std::chrono::seconds(5))) << n;
        EXPECT_GT(s.used, 0);
        // Only the order is checked, not the exact step, because these frames come from the camera
        // and not one by one from the test.
        EXPECT_GT(s.timeStamp, last);
        last = s.timeStamp;
    }
    EXPECT_EQ(TI_MPI_VENC_Stop(), 0);
    // What was encoded before the stop drains; then nothing more comes.
    VENC_STREAM_S s{};
    // The call in the condition does the draining. The bound of 4 ends the loop even if frames
    // kept coming, and the check below would then fail.
    for (int n = 0; n < 4 && TI_MPI_VENC_GetStream(&s) == 0; ++n) {
    }
    EXPECT_EQ(TI_MPI_VENC_GetStream(&s), -1);
    EXPECT_EQ(TI_MPI_VENC_Close(), 0);
    ABS_Video_VI_Close();
    ABS_Video_VRsz_Close();
}

}  // namespace

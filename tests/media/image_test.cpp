// The JPEG instances: snapshots encoded and decoded, resize options, and recovery.
#include "image.h"

#include <cstring>

#include "Ienc.h"
#include "capture.h"
#include "codec_engine.h"
#include "jpeg_uyvy.h"
#include "video.h"
#include "video_fixture.h"
#include "video_pixels.h"

namespace {

// Opens the codec engine, then the JPEG encoder and decoder that depend on it, and releases them
// in the opposite order. The global engine handle is cleared at the end, so a later test can rely
// on there being none. Snapshot gives the tests an encoded file along with the exact pixels it was
// made from.
class ImageTest : public VideoTest {
protected:
    ImageTest() {
        Media_SetEngine(Engine_open(kEngineServerName, nullptr, nullptr));
        EXPECT_EQ(JpegEnc_Init(640, 480), 0);
        EXPECT_EQ(JpegDec_Init(2048, 1600), 0);
    }
    ~ImageTest() override {
        JpegEnc_DeInit();
        JpegDec_DeInit();
        Engine_close(Media_GetEngine());
        Media_SetEngine(nullptr);
    }

    // A 640 x 480 test picture as a snapshot JPEG file.
    std::string Snapshot(const std::string& unitPath) {
        OSA_BUFFER_S* in = Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0);
        PixDrawTestPicture(in->userAddr, 640, 480, 1280, 3, "DOOR 1");
        // The pixels are copied out because the input frame is deleted before the tests compare
        // against them.
        picture.assign(in->userAddr, in->userAddr + 614400);
        // The descriptor starts empty: the encoder supplies the memory, and the caller must free
        // it with OSA_cmemFree.
        OSA_BUFFER_S out{};
        EXPECT_EQ(JpegEnc_start(640, 480, in, &out), 0);
        std::string bytes(reinterpret_cast<const char*>(out.userAddr),
                          static_cast<std::size_t>(out.bytesUsed));
        OSA_cmemFree(out.userAddr);
        OSA_bufferDelete(in);
        root.write(unitPath, bytes);
        return bytes;
    }

    std::vector<std::uint8_t> picture;
};

}  // namespace

TEST_F(ImageTest, ASnapshotDecodesBackWithinJpegTolerance) {
    const std::string jpeg = Snapshot("/usr/mnt/userdata/snap.jpg");
    ASSERT_GT(jpeg.size(), 2000u);
    // A JPEG file begins with the bytes FF D8; the cast is needed because plain char may be
    // signed.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    int w = 0, h = 0;
    const std::uint8_t* frame = JpegDec_start("/usr/mnt/userdata/snap.jpg", &w, &h, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(frame, g_hDImage->outBuf) << "the picture stays in the decoder's buffer";
    double diff = 0;
    // Both bytes are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    for (std::size_t i = 0; i < picture.size(); ++i) diff += std::abs(frame[i] - picture[i]);
    EXPECT_LT(diff / static_cast<double>(picture.size()), 2.5);
}

TEST_F(ImageTest, ResizeOptionsGiveThePagesTheirSizes) {
    Snapshot("/tmp/snap.jpg");
    struct Case {
        int option, w, h;
    };
    // The options scale the 640 by 480 picture: 3 gives an eighth, 6 gives three quarters and 0
    // leaves the size alone.
    for (const Case c : {Case{3, 80, 60}, Case{6, 480, 360}, Case{0, 640, 480}}) {
        int w = 0, h = 0;
        ASSERT_NE(JpegDec_start("/tmp/snap.jpg", &w, &h, c.option), nullptr) << c.option;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(ImageTest, BadFilesFailAndOnlyADamagedOneCostsANewCodec) {
    Imagdec1_Handle before = g_hDImage;
    // The codec handle is remembered separately, since it can change while the instance around it
    // stays.
    IMGDEC1_Handle codec = before->hCodec;
    int w = 0, h = 0;
    EXPECT_EQ(JpegDec_start(nullptr, &w, &h, 0), nullptr);
    EXPECT_EQ(JpegDec_start("/tmp/missing.jpg", &w, &h, 0), nullptr);
    root.write("/tmp/empty.jpg", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(JpegDec_start("/tmp/empty.jpg", &w, &h, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "file read error: /tmp/empty.jpg is empty or cannot be read\n");
    EXPECT_EQ(g_hDImage, before);
    EXPECT_EQ(g_hDImage->hCodec, codec) << "an empty file costs no new codec";

    const std::string jpeg = Snapshot("/tmp/good.jpg");
    // The first 300 bytes of a good file start as a JPEG but break off long before the picture
    // ends.
    root.write("/tmp/bad.jpg", jpeg.substr(0, 300));
    EXPECT_EQ(JpegDec_start("/tmp/bad.jpg", &w, &h, 0), nullptr);
    ASSERT_NE(g_hDImage, nullptr);
    EXPECT_EQ(g_hDImage->inBuf, before->inBuf) << "the buffers stay";
    // JpegDec_Init is not called in between, so the decoder has to recover from the damaged file
    // by itself.
    EXPECT_NE(JpegDec_start("/tmp/good.jpg", &w, &h, 0), nullptr) << "the next picture decodes";
    EXPECT_EQ(w, 640);
}

TEST_F(ImageTest, TheEncoderRefusesAShortInput) {
    // The frame has 320 * 240 * 2 = 153600 bytes where a 640 by 480 picture needs 614400.
    OSA_BUFFER_S* small = Video_BufferCreate(ColorSpace_UYVY, 320, 240, 0);
    OSA_BUFFER_S out{};
    EXPECT_EQ(JpegEnc_start(640, 480, small, &out), -1);
    // A refused encode leaves no memory behind for the caller to free.
    EXPECT_EQ(out.userAddr, nullptr);
    OSA_bufferDelete(small);
    // The fixture's destructor calls this again, so it runs a second time with no encoder left.
    JpegEnc_DeInit();
    OSA_BUFFER_S in{};
    EXPECT_EQ(JpegEnc_start(640, 480, &in, &out), -1) << "no encoder";
}

TEST_F(ImageTest, TheStillImageEncoderTakesTheWindowOfAFrame) {
    const IENC_REQ_S req{6, -1, 640, 480, ColorSpace_UYVY};
    EXPECT_EQ(Ienc_create(nullptr, "jpegenc", &req), nullptr);
    // The engine is valid but the name belongs to a decoder, so no encoder is made.
    EXPECT_EQ(Ienc_create(Media_GetEngine(), "jpegdec", &req), nullptr);
    Ienc_Handle h = Ienc_create(Media_GetEngine(), "jpegenc", &req);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(Ienc_getVisaHandle(h), nullptr);
    EXPECT_EQ(Ienc_getInBufSize(h), 614400);

    // The test picture drawn 48 lines down a black frame of 576 lines, where the window says.
    OSA_BUFFER_S* frame = UyvyFrame(640, 576, 0x10801080);
    // 48 rows of 1280 bytes are skipped, which centres 480 rows in 576.
    std::uint8_t* window = frame->userAddr + 48 * 1280;
    PixDrawTestPicture(window, 640, 480, 1280, 3, "DOOR 1");
    const OSA_BUF_DIMS_S inside{0, 48, 640, 480, 1280};
    // The encoder learns of the window only through the frame's dimensions; the buffer address
    // still points at the top of the black frame.
    OSA_bufferSetDimensions(frame, &inside);
    OSA_BUFFER_S* out = Video_BufferCreate(ColorSpace_UYVY, 640, 480, Ienc_getOutBufSize(h));
    ASSERT_EQ(Ienc_process(h, frame, out), 0);
    std::vector<std::uint8_t> decoded(614400);
    // The result is read back with the decoder class directly, at full scale, so this check does
    // not involve the JpegDec instance.
    JpegUyvyDecoder dec;
    const auto got =
        dec.decode({out->userAddr, static_cast<std::size_t>(out->bytesUsed)}, JpegScale{1, 1}, decoded);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->width, 640);
    EXPECT_EQ(got->height, 480);
    double diff = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 1280; ++x) diff += std::abs(decoded[y * 1280 + x] - window[y * 1280 + x]);
    // The mean difference per byte stays small only if the right rows were encoded; taking the
    // frame from its top would bring 48 black rows in and shift the picture.
    EXPECT_LT(diff / 614400, 6.0);

    // An output without room for the picture, and a window past the frame's end, are refused.
    OSA_BUFFER_S* tiny = Video_BufferCreate(ColorSpace_UYVY, 16, 16, 0);
    EXPECT_EQ(Ienc_process(h, frame, tiny), -1);
    // 97 + 480 is 577, one row more than the frame has; 96 would be the last start that fits.
    const OSA_BUF_DIMS_S pastTheEnd{0, 97, 640, 480, 1280};
    OSA_bufferSetDimensions(frame, &pastTheEnd);
    EXPECT_EQ(Ienc_process(h, frame, out), -1);
    OSA_bufferDelete(tiny);
    OSA_bufferDelete(out);
    OSA_bufferDelete(frame);
    EXPECT_EQ(Ienc_delete(h), 0);
    EXPECT_EQ(Ienc_delete(nullptr), 0);
}

TEST_F(ImageTest, TheImageEncoderChannelIsMadeOnceForTheStandardsFullPicture) {
    // The standard has to be settled before the channel opens, because the encoder's size comes
    // from it: here 720 by 576.
    SetVideoStdNtsc(0);
    Init_VideoStd();
    EXPECT_EQ(TI_MPI_IENC_GetHandle(), nullptr);
    ASSERT_EQ(TI_MPI_IENC_Open(), 0);
    Ienc_Handle h = TI_MPI_IENC_GetHandle();
    ASSERT_NE(h, nullptr);
    // Opening again succeeds and keeps the existing encoder, as the unchanged handle shows.
    EXPECT_EQ(TI_MPI_IENC_Open(), 0);
    EXPECT_EQ(TI_MPI_IENC_GetHandle(), h);
    EXPECT_EQ(Ienc_getInBufSize(h), 720 * 576 * 2);
    EXPECT_EQ(TI_MPI_IENC_Close(), 0);
    EXPECT_EQ(TI_MPI_IENC_GetHandle(), nullptr);
    // Closing a channel that is already closed counts as success.
    EXPECT_EQ(TI_MPI_IENC_Close(), 0);
}

// Uses the plain video fixture, which leaves the engine unset, so initialisation fails and later
// decode calls must cope with a null instance.
TEST_F(VideoTest, WithoutAnEngineNoDecoderIsMade) {
    EXPECT_EQ(JpegDec_Init(2048, 1600), -1);
    EXPECT_EQ(g_hDImage, nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(JpegDec_start("/tmp/x.jpg", &w, &h, 0), nullptr);
}

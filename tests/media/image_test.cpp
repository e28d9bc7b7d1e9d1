// The JPEG instances: snapshots encoded and decoded, resize options, and recovery.
#include "image.h"

#include <cstring>

#include "codec_engine.h"
#include "video.h"
#include "video_fixture.h"
#include "video_pixels.h"

namespace {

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
        picture.assign(in->userAddr, in->userAddr + 614400);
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
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    int w = 0, h = 0;
    const std::uint8_t* frame = JpegDec_start("/usr/mnt/userdata/snap.jpg", &w, &h, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(frame, g_hDImage->outBuf) << "the picture stays in the decoder's buffer";
    double diff = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) diff += std::abs(frame[i] - picture[i]);
    EXPECT_LT(diff / static_cast<double>(picture.size()), 2.5);
}

TEST_F(ImageTest, ResizeOptionsGiveThePagesTheirSizes) {
    Snapshot("/tmp/snap.jpg");
    struct Case {
        int option, w, h;
    };
    for (const Case c : {Case{3, 80, 60}, Case{6, 480, 360}, Case{0, 640, 480}}) {
        int w = 0, h = 0;
        ASSERT_NE(JpegDec_start("/tmp/snap.jpg", &w, &h, c.option), nullptr) << c.option;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(ImageTest, BadFilesFailAndOnlyADamagedOneCostsANewCodec) {
    Imagdec1_Handle before = g_hDImage;
    IMGDEC1_Handle codec = before->hCodec;
    int w = 0, h = 0;
    EXPECT_EQ(JpegDec_start(nullptr, &w, &h, 0), nullptr);
    EXPECT_EQ(JpegDec_start("/tmp/missing.jpg", &w, &h, 0), nullptr);
    root.write("/tmp/empty.jpg", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(JpegDec_start("/tmp/empty.jpg", &w, &h, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("file read error:"), std::string::npos);
    EXPECT_EQ(g_hDImage, before);
    EXPECT_EQ(g_hDImage->hCodec, codec) << "an empty file costs no new codec";

    const std::string jpeg = Snapshot("/tmp/good.jpg");
    root.write("/tmp/bad.jpg", jpeg.substr(0, 300));
    EXPECT_EQ(JpegDec_start("/tmp/bad.jpg", &w, &h, 0), nullptr);
    ASSERT_NE(g_hDImage, nullptr);
    EXPECT_EQ(g_hDImage->inBuf, before->inBuf) << "the buffers stay";
    EXPECT_NE(JpegDec_start("/tmp/good.jpg", &w, &h, 0), nullptr) << "the next picture decodes";
    EXPECT_EQ(w, 640);
}

TEST_F(ImageTest, TheEncoderRefusesAShortInput) {
    OSA_BUFFER_S* small = Video_BufferCreate(ColorSpace_UYVY, 320, 240, 0);
    OSA_BUFFER_S out{};
    EXPECT_EQ(JpegEnc_start(640, 480, small, &out), -1);
    EXPECT_EQ(out.userAddr, nullptr);
    OSA_bufferDelete(small);
    JpegEnc_DeInit();
    OSA_BUFFER_S in{};
    EXPECT_EQ(JpegEnc_start(640, 480, &in, &out), -1) << "no encoder";
}

TEST_F(VideoTest, WithoutAnEngineNoDecoderIsMade) {
    EXPECT_EQ(JpegDec_Init(2048, 1600), -1);
    EXPECT_EQ(g_hDImage, nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(JpegDec_start("/tmp/x.jpg", &w, &h, 0), nullptr);
}

// Capture: colour spaces, the video standard and the presence decision of a capture run.
#include "capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

#include "pf_dev.h"
#include "refused_reads.h"
#include "video.h"
#include "video_fixture.h"

namespace {

class CaptureTest : public VideoTest {
protected:
    ~CaptureTest() override {
        if (h != nullptr) Capture_close(h);
        if (tab.numBuf != 0) Media_bufFree(&tab);
    }

    Capture_Handle Open(int colorSpace = ColorSpace_UYVY) {
        Init_VideoStd();
        const VIDEO_CHN_ATTR_S attr{
            1,          0, g_stVideoConf.videoStd, 0, g_stVideoConf.cropWidth, g_stVideoConf.cropHeight,
            colorSpace, 3};
        h = Capture_open(&tab, &attr);
        return h;
    }

    // Calls CaptureFd_Select until it has reported `frames` ready frames (each taken and given
    // back), or `calls` calls were made; returns the number of ready frames.
    int Run(int calls, int frames) {
        int ready = 0;
        for (int i = 0; i < calls && ready < frames; ++i) {
            fd_set set;
            FD_ZERO(&set);
            if (CaptureFd_Select(h, &set) != 0) continue;
            OSA_BUFFER_S* buf = nullptr;
            EXPECT_EQ(Capture_get(h, &buf), 0);
            EXPECT_EQ(Capture_put(h, buf), 0);
            ++ready;
        }
        return ready;
    }

    OSA_BUFTAB_S tab{};
    Capture_Handle h = nullptr;
};

}  // namespace

TEST(ColorSpace, DepthsLinesAndFrames) {
    struct Case {
        int cs, bpp;
    };
    const Case bpp[] = {{0, 8}, {1, 8}, {2, 16}, {3, 24}, {8, 24},  {4, 255},
                        {5, 2}, {6, 8}, {7, 8},  {9, 8},  {10, 255}};
    for (const Case& c : bpp) EXPECT_EQ(ColorSpace_getBpp(c.cs), c.bpp) << c.cs;
    EXPECT_EQ(ColorSpace_getFrameSize(640, 480, ColorSpace_UYVY), 614400);
    EXPECT_EQ(ColorSpace_getFrameSize(640, 480, ColorSpace_YUV420PSEMI), 460800);
    EXPECT_EQ(ColorSpace_getLineLength(688, ColorSpace_UYVY), 1376);
}

// Sizes of whole pairs, of none, and with bytes after the last pair, which stay as they were.
TEST_F(VideoTest, TheBlackFillOfUyvyCoversEveryWholePairAndNothingBeyond) {
    for (const int size : {0, 3, 4, 6, 8, 12, 1002, 800 * 480 * 2 + 2}) {
        Buffer_Attrs attrs = Buffer_Attrs_DEFAULT;
        attrs.colorSpace = ColorSpace_UYVY;
        OSA_BUFFER_S* buf = OSA_bufferCreate(std::max(size, 1), &attrs);
        ASSERT_NE(buf, nullptr);
        OSA_bufferSetSize(buf, size);
        std::memset(buf->userAddr, 0xAA, static_cast<std::size_t>(std::max(size, 1)));
        ASSERT_EQ(_Z6200_blackFill(buf), 0);
        int wrong = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint8_t want = i >= size / 4 * 4 ? 0xAA : i % 2 == 0 ? 0x80 : 0x10;
            wrong += buf->userAddr[i] != want;
        }
        EXPECT_EQ(wrong, 0) << size;
        OSA_bufferDelete(buf);
    }
}

TEST_F(VideoTest, TheNtscFlagPicksTheStandardOfTheNextRun) {
    struct Case {
        int flag;
        VIDEO_STD_CONF_S want;
    };
    const Case cases[] = {{0, {6, 720, 576, 25000, 8, 4, 688, 568}},
                          {7, {5, 720, 480, 30000, 16, 32, 688, 464}},
                          {1, {5, 720, 480, 30000, 16, 32, 688, 464}}};
    for (const Case& c : cases) {
        SetVideoStdNtsc(c.flag);
        EXPECT_EQ(GetVideoStdNtsc(), c.flag != 0 ? 1 : 0);
        Init_VideoStd();
        const VIDEO_STD_CONF_S& got = g_stVideoConf;
        EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0) << c.flag;
    }
    // Without a capture device the record stays as it was.
    SetVideoStdNtsc(0);
    ASSERT_EQ(unlink(root.path("/dev/video0").c_str()), 0);
    Init_VideoStd();
    EXPECT_EQ(g_stVideoConf.videoStd, 5);
}

TEST_F(CaptureTest, WithoutASignalNoVideoIsReportedOnceAtTheFortiethCall) {
    SetVideoStdNtsc(1);
    Switches(false, true);
    ASSERT_NE(Open(), nullptr);
    for (int call = 1; call <= 45; ++call) {
        fd_set set;
        FD_ZERO(&set);
        EXPECT_EQ(CaptureFd_Select(h, &set), -1);
        EXPECT_EQ(ShowVideoReports(), call < 40 ? std::vector<int>{} : std::vector<int>{0}) << call;
    }
    // A signal that comes later in the same run reports nothing more.
    Switches(true, true);
    EXPECT_EQ(Run(200, 10), 10);
    EXPECT_EQ(ShowVideoReports(), std::vector<int>{0});
}

TEST_F(CaptureTest, ASignalIsReportedOnTheSeventhGoodFrameAndOncePerRun) {
    SetVideoStdNtsc(1);
    Switches(true, true);
    for (int run = 0; run < 2; ++run) {
        ClearShowVideoReports();
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Run(200, 6), 6);
        EXPECT_TRUE(ShowVideoReports().empty());
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(200, 1), 1);
        EXPECT_NE(
            testing::internal::GetCapturedStdout().find("CaptureFd_Select success value 9999999= 5,time="),
            std::string::npos);
        EXPECT_EQ(ShowVideoReports(), std::vector<int>{1});
        EXPECT_EQ(Run(400, 50), 50);
        EXPECT_EQ(ShowVideoReports(), std::vector<int>{1}) << "never twice in a run";
        EXPECT_EQ(Capture_close(h), 0);
        h = nullptr;
        Media_bufFree(&tab);
        tab = {};
    }
}

TEST_F(CaptureTest, AFrameCarriesTheCameraPictureCutToTheCropWindow) {
    SetVideoStdNtsc(1);
    Switches(true, true);
    ASSERT_NE(Open(), nullptr);
    fd_set set;
    int tries = 0;
    do {
        FD_ZERO(&set);
    } while (CaptureFd_Select(h, &set) != 0 && ++tries < 100);
    OSA_BUFFER_S* buf = nullptr;
    ASSERT_EQ(Capture_get(h, &buf), 0);
    OSA_BUF_DIMS_S d{};
    OSA_bufferGetDimensions(buf, &d);
    EXPECT_EQ(d.width, 688);
    EXPECT_EQ(d.height, 464);
    EXPECT_EQ(d.lineLength, 1376);
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(buf), 688 * 464 * 2);
    // The test picture is not the black of a buffer without a frame.
    EXPECT_NE(PairAt(buf, 40, 100), 0x10801080u);
    EXPECT_EQ(Capture_put(h, buf), 0);
}

TEST_F(CaptureTest, APalCameraSwitchesTheNextRunToPalAndBack) {
    SetVideoStdNtsc(1);
    Switches(true, true);
    Camera("standard pal\n");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Capture_getControl(h, 1) & 0x75, 0x45);
    EXPECT_EQ(Run(200, 2), 2);
    EXPECT_EQ(GetVideoStdNtsc(), 0);
    Capture_close(h);
    Media_bufFree(&tab);
    tab = {};
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(g_stVideoConf.height, 576);
    EXPECT_EQ(g_stVideoConf.cropHeight, 568);
    Camera("standard ntsc\n");
    EXPECT_EQ(Run(200, 2), 2);
    EXPECT_EQ(GetVideoStdNtsc(), 1);
}

// A camera whose file is there but cannot be read, for now or for good, refuses the status and
// the picture size with the reader's error: it is not taken for the default camera, connected.
TEST_F(VideoTest, ACameraWhoseFileCannotBeReadRefusesItsStatusAndItsSize) {
    Switches(true, true);
    Camera("connected 0\n");
    const int fd = PF_DevOpen("/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStdout();  // the reader's lines about the refusals
    for (const StateReadRefusal& r : kStateReadRefusals) {
        SCOPED_TRACE(r.what);
        v4l2_control status{V4L2_CID_BRIGHTNESS, 0};
        auto [rc, error] = UnderRefusal(r, [&] { return PF_DevIoctl(fd, VIDIOC_G_CTRL, &status); });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(error, r.error);
        v4l2_cropcap size{};
        size.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        std::tie(rc, error) = UnderRefusal(r, [&] { return PF_DevIoctl(fd, VIDIOC_CROPCAP, &size); });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(error, r.error);
    }
    testing::internal::GetCapturedStdout();
    v4l2_control status{V4L2_CID_BRIGHTNESS, 0x55};
    ASSERT_EQ(PF_DevIoctl(fd, VIDIOC_G_CTRL, &status), 0);
    EXPECT_EQ(status.value, 0) << "no signal from a camera that is not connected";
    EXPECT_EQ(PF_DevClose(fd), 0);
}

// Frames whose file is there but cannot be read (a folder here) give no frame: the test picture
// in their place would be taken for the camera's, and kept in a snapshot.
TEST_F(CaptureTest, FramesThatCannotBeReadGiveNoOtherPictureInTheirPlace) {
    SetVideoStdNtsc(1);
    Switches(true, true);
    ASSERT_EQ(mkdir(root.path("/sim/camera.uyvy").c_str(), 0755), 0);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Run(20, 1), 0);
    ASSERT_EQ(rmdir(root.path("/sim/camera.uyvy").c_str()), 0);
    EXPECT_EQ(Run(200, 1), 1);
}

// A status the decoder cannot give, for now or for good, is no status: not the 69 of a value left
// alone (a PAL picture with a signal), and a frame taken meanwhile decides neither the standard
// nor the signal.
TEST_F(CaptureTest, AStatusThatCannotBeReadDecidesNothing) {
    SetVideoStdNtsc(1);
    Switches(true, true);
    Camera("connected 1\n");
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Run(200, 1), 1);
    std::vector<std::pair<int, int>> statuses;
    testing::internal::CaptureStdout();  // the reader's lines about the refusals
    for (const StateReadRefusal& r : kStateReadRefusals) {
        statuses.push_back(UnderRefusal(r, [&] { return Capture_getControl(h, 1); }));
        // Frames the camera gave before the refusal wait for their turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        UnderRefusal(r, [&] { return Run(10, 10); });
    }
    testing::internal::GetCapturedStdout();
    for (std::size_t i = 0; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], std::make_pair(-1, kStateReadRefusals[i].error)) << kStateReadRefusals[i].what;
    EXPECT_EQ(GetVideoStdNtsc(), 1) << "no PAL from a status unread";
}

TEST_F(CaptureTest, BadAttributesAndControlsAreRefused) {
    Switches(true, true);
    OSA_BUF_DIMS_S dims{0, 0, 688, 464, 1376};
    struct Case {
        int cropX, colorSpace, videoStd;
    };
    const Case cases[] = {
        {15, ColorSpace_UYVY, 5}, {16, ColorSpace_YUV422PSEMI, 5}, {16, ColorSpace_UYVY, 17}};
    for (const Case& c : cases) {
        Capture_Attrs a = Capture_Attrs_DM365_DEFAULT;
        a.cropX = c.cropX;
        a.cropY = 32;
        a.cropWidth = 688;
        a.cropHeight = 464;
        a.colorSpace = c.colorSpace;
        a.videoStd = c.videoStd;
        a.captureDimension = &dims;
        OSA_BUFTAB_S t{};
        EXPECT_EQ(Capture_v4l2_create(&t, &a), nullptr)
            << c.cropX << " " << c.colorSpace << " " << c.videoStd;
        if (t.numBuf != 0) Media_bufFree(&t);
    }
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Capture_getControl(h, 0), -1);
    EXPECT_EQ(Capture_getControl(h, 5), -1);
    EXPECT_EQ(Capture_getControl(h, 2), 69) << "a control the driver leaves alone";
    EXPECT_EQ(Capture_setControl(h, 2, 40), 0);
    EXPECT_EQ(Capture_getControl(h, 2), 40);
    EXPECT_EQ(Capture_setControl(h, 9, 1), -1);
}

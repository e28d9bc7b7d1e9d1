// The video module: channels, the shared resizer, the live preview with its crop table, the
// snapshot hand-over and the freeze rule.
#include "video.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "pf_display.h"
#include "plane_pixels.h"
#include "video_fixture.h"
#include "video_pixels.h"
#include "wait_bound.h"

namespace {

using namespace std::chrono_literals;

std::uint32_t Red(std::uint32_t xrgb) {
    return xrgb >> 16 & 0xFF;
}
std::uint32_t Blue(std::uint32_t xrgb) {
    return xrgb & 0xFF;
}

// Whether a snapshot request (on a thread of its own) has come to wait for its picture.
bool SnapshotRequested() {
    // Any value but 0 ends the wait, yet only 1 counts as a waiting request. On a timeout the flag
    // is still 0 and the answer is false.
    WaitFor([] { return GetVidataFlag() != 0; }, kAnswerTimeout);
    return GetVidataFlag() == 1;
}

// Prepares an NTSC camera with both video switches on, but opens nothing until a test calls Start,
// so that the test can first choose the camera's picture.
class PreviewTest : public VideoTest {
protected:
    PreviewTest() {
        SetVideoStdNtsc(1);
        Init_VideoStd();
        Switches(true, true);
    }
    // Undoes Start in reverse order: the preview stops before the output, the input and the
    // resizer it uses are closed. The results are ignored because a test may have stopped the
    // preview itself or failed halfway.
    ~PreviewTest() override {
        TI_MPI_VO_Stop(VIDEO_PREVIEW_TYPE_VI);
        TI_MPI_VO_Close();
        TI_MPI_VI_Close();
        TI_MPI_RSZ_Close();
    }

    // The geometry is set before the channels open. A failed assertion returns from this helper
    // only, and the test then fails at its first wait for a pixel.
    void Start(int x, int y, int w, int h) {
        Video_SetGeometry(x, y, w, h);
        ASSERT_EQ(TI_MPI_RSZ_Open(), 0);
        ASSERT_EQ(TI_MPI_VI_Open(), 0);
        ASSERT_EQ(TI_MPI_VO_Open(), 0);
        ASSERT_EQ(TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VI), 0);
    }

    // Waits until the video plane's pixel satisfies the test.
    template <typename Pred>
    static bool WaitPixel(int x, int y, Pred pred) {
        // The plane is painted while the test runs, so the pixel is polled; false means that it
        // never matched in time.
        return WaitFor([&] { return pred(VideoAt(x, y)); }, kAnswerTimeout);
    }

    // A camera frame (720 x 480) whose top `redRows` rows are red and the rest blue.
    void RawCamera(int redRows) {
        // A row is 1440 bytes, two for each pixel, and the whole frame 691,200.
        std::string frame(720 * 480 * 2, '\0');
        const std::uint32_t red = PixRgbToUyvyPair(255, 0, 0), blue = PixRgbToUyvyPair(0, 0, 255);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 720; x += 2)
                std::memcpy(&frame[static_cast<std::size_t>(y * 1440 + x * 2)], y < redRows ? &red : &blue,
                            4);
        // May be called again while the preview runs, to change what the camera sees.
        root.write("sim/camera.uyvy", frame);
    }
};

}  // namespace

TEST(VideoStd, ResolutionsOfTheStandardCodes) {
    struct Case {
        int std, w, h;
    };
    const Case cases[] = {{0, 800, 480},   {1, 352, 288},    {2, 352, 240},   {3, 352, 288}, {4, 640, 480},
                          {5, 720, 480},   {6, 720, 576},    {7, 720, 480},   {8, 720, 576}, {9, 1280, 720},
                          {10, 1280, 720}, {12, 1920, 1080}, {16, 1920, 1080}};
    for (const Case& c : cases) {
        // Reset for each code, so that a call that writes nothing cannot pass on the size of the
        // code before it.
        int w = 0, h = 0;
        EXPECT_EQ(VideoStd_getResolution(c.std, &w, &h), 0) << c.std;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    int w = 0, h = 0;
    // 11 is a gap between two codes in use, 17 lies past the highest one listed, and -1 is below
    // them all.
    for (int bad : {11, 17, -1}) EXPECT_EQ(VideoStd_getResolution(bad, &w, &h), -1) << bad;
}

TEST_F(VideoTest, ChannelsOpenAndCloseOnceAndTheResizerIsCounted) {
    Video_SetGeometry(6, 42, 480, 360);
    EXPECT_EQ(Video_GetModuleMask(), 0);
    EXPECT_EQ(TI_MPI_VI_Close(), 0) << "closing a closed channel";
    ASSERT_EQ(TI_MPI_VI_Open(), 0);
    ASSERT_EQ(TI_MPI_VO_Open(), 0);
    // Opening an open channel succeeds but is not counted: the single close of each further down
    // clears the mask. The resizer behaves differently, as the second half shows.
    EXPECT_EQ(TI_MPI_VI_Open(), 0);
    EXPECT_EQ(TI_MPI_VO_Open(), 0);
    EXPECT_EQ(Video_GetModuleMask(), VIDEO_MODULE_VI | VIDEO_MODULE_VO);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VI), 0);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VENC), -1);
    EXPECT_NE(TI_MPI_VO_GetHandle(), nullptr);
    EXPECT_EQ(TI_MPI_VI_SetControl(3, 50), 0);
    EXPECT_EQ(TI_MPI_VO_Close(), 0);
    EXPECT_EQ(TI_MPI_VI_Close(), 0);
    EXPECT_EQ(Video_GetModuleMask(), 0);
    // The same control that worked on the open channel is refused once it is closed.
    EXPECT_EQ(TI_MPI_VI_SetControl(3, 50), -1);

    OSA_BUFFER_S* a = UyvyFrame(64, 64, 0x10801080);
    OSA_BUFFER_S* b = UyvyFrame(64, 64, 0);
    // Unlike a channel, a resizer that nobody has opened refuses to close.
    EXPECT_EQ(TI_MPI_RSZ_Close(), -1);
    EXPECT_EQ(TI_MPI_RSZ_Execute(a, b, 0), -1);
    // The count goes from 0 to 2, and the first close leaves it at 1, so a resize still works. The
    // second close brings it to 0 and the next resize is refused.
    EXPECT_EQ(TI_MPI_RSZ_Open(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Open(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Close(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Execute(a, b, 0), 0) << "still open after one of two closes";
    EXPECT_EQ(TI_MPI_RSZ_Close(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Execute(a, b, 0), -1);
    OSA_bufferDelete(a);
    OSA_bufferDelete(b);

    // A failed open leaves its bit clear.
    ASSERT_EQ(unlink(root.path("/dev/video0").c_str()), 0);
    EXPECT_EQ(TI_MPI_VI_Open(), -1);
    EXPECT_EQ(Video_GetModuleMask(), 0);
}

TEST_F(PreviewTest, TheCameraShowsInTheWindowAndNowhereElse) {
    // A colour that is neither black nor the camera's, so that the black found around the window
    // must have been painted there.
    std::fill(PF_VideoPlane().begin(), PF_VideoPlane().end(), 0x123456);
    RawCamera(0);  // all blue
    Start(6, 42, 480, 360);
    // The window covers x from 6 to 485 and y from 42 to 401. The centre is checked first, then
    // two opposite corners, and below them the pixels just outside the top and left edges.
    EXPECT_TRUE(WaitPixel(246, 222, [](std::uint32_t p) { return Blue(p) > 200 && Red(p) < 40; }));
    EXPECT_TRUE(WaitPixel(6, 42, [](std::uint32_t p) { return Blue(p) > 200; }));
    EXPECT_TRUE(WaitPixel(485, 401, [](std::uint32_t p) { return Blue(p) > 200; }));
    EXPECT_EQ(VideoAt(246, 41), 0u) << "black above the window";
    EXPECT_EQ(VideoAt(5, 222), 0u) << "black left of the window";
    // The report may arrive after the picture. The exact comparison then also fails on a second or
    // a different report.
    WaitFor([] { return !ShowVideoReports().empty(); }, kAnswerTimeout);
    EXPECT_EQ(ShowVideoReports(), std::vector<int>{1});
}

TEST_F(PreviewTest, WindowSizesPickTheirCrop) {
    // The top tenth of the cropped picture is red: a 480 x 360 window shows it, a full-screen
    // window cuts the top 60 of 600 scaled lines, which is where it lies.
    RawCamera(32 + 46);
    Start(6, 42, 480, 360);
    EXPECT_TRUE(WaitPixel(246, 44, [](std::uint32_t p) { return Red(p) > 200 && Blue(p) < 60; }));
    // The window changes while the preview runs, so the new crop has to take effect without a
    // restart.
    Video_SetDisplayRect(0, 0, 800, 480);
    EXPECT_TRUE(WaitPixel(400, 6, [](std::uint32_t p) { return Blue(p) > 200 && Red(p) < 60; }));
    EXPECT_TRUE(WaitPixel(400, 478, [](std::uint32_t p) { return Blue(p) > 200; }));
}

TEST_F(PreviewTest, SnapshotsAreServedUnlessFrozen) {
    Start(6, 42, 480, 360);
    OSA_BUFFER_S* snap = Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(TI_MPI_VI_GetData(snap), 0);
    // 640 * 480 * 2 bytes, the full buffer.
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(snap), 614400);
    EXPECT_NE(PairAt(snap, 320, 100), 0x10801080u) << "a picture, not black";

    TI_MPI_VO_Freeze();
    EXPECT_EQ(TI_MPI_VO_IsFrozen(), 1);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(TI_MPI_VI_GetData(snap), -1);
    // The refused request waits for about a second before it gives up; 900 ms leaves some margin
    // for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 900ms);
    // A request that failed must not stay pending, or a later frame would be copied for nobody.
    EXPECT_EQ(GetVidataFlag(), 0);
    TI_MPI_VO_Unfreeze();
    EXPECT_EQ(TI_MPI_VI_GetData(snap), 0);

    // A new start of the preview is never frozen.
    TI_MPI_VO_Freeze();
    // The trace lines of the stop are compared as a whole, and the capture covers nothing else.
    testing::internal::CaptureStdout();
    EXPECT_EQ(TI_MPI_VO_Stop(VIDEO_PREVIEW_TYPE_VI), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======001\n"
              "======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======002\n");
    // No unfreeze comes before this start, so the snapshot that follows succeeds only if starting
    // cleared the freeze. The input and the resizer have stayed open.
    ASSERT_EQ(TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VI), 0);
    EXPECT_EQ(TI_MPI_VI_GetData(snap), 0);
    OSA_bufferDelete(snap);
}

TEST_F(PreviewTest, ARefusedStartLeavesTheRunningPreviewAlone) {
    Start(6, 42, 480, 360);
    // Frozen first, because a successful start clears the freeze: if it is still set after the
    // refusals, they changed nothing.
    TI_MPI_VO_Freeze();
    EXPECT_EQ(TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VI), -1);
    EXPECT_EQ(TI_MPI_VO_Start(VIDEO_PREVIEW_TYPE_VDEC), -1);
    EXPECT_EQ(TI_MPI_VO_IsFrozen(), 1);
    EXPECT_EQ(TI_MPI_VO_Start(2), -1);
}

TEST_F(PreviewTest, FrozenPreviewKeepsItsLastPicture) {
    RawCamera(0);
    Start(6, 42, 480, 360);
    ASSERT_TRUE(WaitPixel(246, 222, [](std::uint32_t p) { return Blue(p) > 200; }));
    TI_MPI_VO_Freeze();
    // Lets a frame already on its way reach the plane before the camera changes.
    std::this_thread::sleep_for(100ms);
    RawCamera(480);  // the camera turns red
    // Long enough for several camera frames, any of which would turn the plane red if it got
    // through.
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(Blue(VideoAt(246, 222)), 200u);
    TI_MPI_VO_Unfreeze();
    // The red now showing proves that the camera had changed, and that the freeze alone kept the
    // blue.
    EXPECT_TRUE(WaitPixel(246, 222, [](std::uint32_t p) { return Red(p) > 200; }));
}

// A snapshot is of the picture as it was when it was asked for or later, and of nobody the live
// picture shows once it changed hands (a second door call): the frames are handed over here, the
// request waits on a thread of its own.
TEST_F(VideoTest, ASnapshotTakesAPictureTakenAfterItWasAskedForAndBeforeThePictureChangedHands) {
    using Clock = std::chrono::steady_clock;
    // The input is open but no preview is started, so the frames handed over below are the only
    // ones a request can get.
    ASSERT_EQ(TI_MPI_VI_Open(), 0);
    const VideoFrame snap(Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0));
    const VideoFrame frame(UyvyFrame(640, 480, 0x10801080));
    ASSERT_NE(snap, nullptr);
    ASSERT_NE(frame, nullptr);

    const Clock::time_point asked = Clock::now();
    auto request =
        std::async(std::launch::async, [&] { return Video_GetPictureTakenAfter(snap.get(), asked); });
    // The hand-over has to come after the request has registered, since a frame without a
    // requester is refused.
    ASSERT_TRUE(SnapshotRequested());
    // A refused frame leaves the request waiting, so the one dated 1 ms after it can still serve
    // it.
    EXPECT_EQ(Video_CopySnapFrame(frame.get(), asked - 1ms), -1) << "a picture from before the request";
    EXPECT_EQ(Video_CopySnapFrame(frame.get(), asked + 1ms), 0);
    EXPECT_EQ(request.get(), 0);

    const Clock::time_point before = Clock::now();
    request = std::async(std::launch::async, [&] { return Video_GetPictureTakenAfter(snap.get(), before); });
    ASSERT_TRUE(SnapshotRequested());
    Video_PictureChangesHands();
    // This frame is newer than the request but belongs to the next picture. Its own result is not
    // checked; what matters is that the request fails.
    Video_CopySnapFrame(frame.get(), Clock::now());  // the new caller's
    EXPECT_EQ(request.get(), -1);
    // Asking again with the old time cannot succeed either: the change of hands is remembered
    // beyond the request it ended.
    EXPECT_EQ(Video_GetPictureTakenAfter(snap.get(), before), -1) << "asked for before the change";
    EXPECT_EQ(TI_MPI_VI_Close(), 0);
}

// A busy machine's capture delivers slowly: the request waits while frames keep coming (here
// pictures from before it, every 300 ms for 1.8 s, then its own) and fails only once none came
// for a second, or once the frame it took could not be handed over.
TEST_F(VideoTest, ASnapshotWaitsWhileTheCaptureDeliversAndFailsASecondAfterItsLastFrame) {
    using Clock = std::chrono::steady_clock;
    ASSERT_EQ(TI_MPI_VI_Open(), 0);
    const VideoFrame snap(Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0));
    const VideoFrame frame(UyvyFrame(640, 480, 0x10801080));
    const VideoFrame large(UyvyFrame(800, 600, 0x10801080));

    const Clock::time_point asked = Clock::now();
    auto request =
        std::async(std::launch::async, [&] { return Video_GetPictureTakenAfter(snap.get(), asked); });
    ASSERT_TRUE(SnapshotRequested());
    // Six waits of 300 ms make 1.8 s, longer than the one second limit, so the request survives
    // only if each arrival restarts the count, even that of a frame too old to use.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(Video_SnapFrameArrived(asked - 1ms)) << "a picture from before the request";
    }
    // True means that the frame is taken for the request. From here until it is reported done, the
    // limit must not end the request, though the scaling below lasts 1.2 s.
    ASSERT_TRUE(Video_SnapFrameArrived(Clock::now()));
    std::this_thread::sleep_for(1200ms);  // scaled slowly, longer than the second
    EXPECT_EQ(Video_CopySnapFrame(frame.get(), Clock::now()), 0);
    // The argument says whether the hand-over failed, as the last case below shows by passing the
    // outcome of a copy.
    Video_SnapFrameDone(false);
    EXPECT_EQ(request.get(), 0) << "the request gave up while frames came";

    // Taken before the thread starts, so the measured time cannot be shorter than the request's
    // own wait.
    const auto start = Clock::now();
    request =
        std::async(std::launch::async, [&] { return Video_GetPictureTakenAfter(snap.get(), Clock::now()); });
    EXPECT_EQ(request.get(), -1);
    EXPECT_GE(Clock::now() - start, 1s) << "no frame came: it fails after a second";

    request =
        std::async(std::launch::async, [&] { return Video_GetPictureTakenAfter(snap.get(), Clock::now()); });
    ASSERT_TRUE(SnapshotRequested());
    ASSERT_TRUE(Video_SnapFrameArrived(Clock::now()));
    // The 800 x 600 frame has 960,000 bytes and the snapshot buffer 614,400. The copy fails, and
    // reporting that ends the request with an error.
    Video_SnapFrameDone(Video_CopySnapFrame(large.get(), Clock::now()) != 0);
    EXPECT_EQ(request.get(), -1) << "its buffer cannot take the frame";
    EXPECT_EQ(TI_MPI_VI_Close(), 0);
}

TEST_F(VideoTest, SnapshotWithoutInputFailsAtOnceAndTheBackupFrameIsBlack) {
    OSA_BUFFER_S* snap = Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0);
    // The input was never opened, so there is no capture to wait for.
    EXPECT_EQ(TI_MPI_VI_GetData(snap), -1);
    EXPECT_EQ(Video_CopySnapFrame(snap, std::chrono::steady_clock::now()), -1) << "no requester";
    OSA_bufferDelete(snap);

    // The backup frame exists only between Set and Free; outside that span the getter returns
    // null.
    EXPECT_EQ(TI_MPI_Get_DisplayBak(), nullptr);
    TI_MPI_Set_DisplayBak();
    OSA_BUFFER_S* bak = TI_MPI_Get_DisplayBak();
    ASSERT_NE(bak, nullptr);
    // A full screen in UYVY: 800 * 480 * 2 bytes.
    EXPECT_EQ(OSA_bufferGetSize(bak), 768000);
    EXPECT_EQ(PairAt(bak, 0, 0), 0x10801080u);
    // The last pair of the last line, so the fill must have reached the end of the buffer.
    EXPECT_EQ(PairAt(bak, 798, 479), 0x10801080u);
    TI_MPI_Free_DisplayBak();
    EXPECT_EQ(TI_MPI_Get_DisplayBak(), nullptr);

    OSA_BUFFER_S* b = Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0);
    // Semi-planar pictures take one and a half bytes for each pixel: 640 * 480 * 3 / 2.
    EXPECT_EQ(OSA_bufferGetSize(b), 460800);
    Video_BufferDelete(b);
    // Deleting null has to be harmless; the test passes simply by getting past this call.
    Video_BufferDelete(nullptr);
}

// tests/media/live_video_test.cpp — live video start and stop, full screen, snapshots.
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "jpeg_uyvy.h"
#include "live_fixture.h"
#include "media_test_util.h"
#include "video.h"

namespace {

constexpr int kVideoShown = 0x04;

// What the snapshot callback received, in order.
struct SnapLog {
    std::mutex lock;
    std::condition_variable changed;
    struct Call {
        int result, iNoFreeze;
        std::string path;
    };
    std::vector<Call> calls;
};
SnapLog& snapLog() {
    static SnapLog l;
    return l;
}

int RecordSnap(int result, int iNoFreeze, const char* path) {
    SnapLog& l = snapLog();
    const std::lock_guard lock(l.lock);
    l.calls.push_back({result, iNoFreeze, path});
    l.changed.notify_all();
    return 0;
}

class LiveVideo : public LiveVideoTest {
protected:
    void SetUp() override {
        LiveVideoTest::SetUp();
        const std::lock_guard lock(snapLog().lock);
        snapLog().calls.clear();
    }
    // The callback's record, once it came (within 5 s).
    std::optional<SnapLog::Call> AwaitSnap() {
        SnapLog& l = snapLog();
        std::unique_lock lock(l.lock);
        if (!l.changed.wait_for(lock, std::chrono::seconds(5), [&l] { return !l.calls.empty(); }))
            return std::nullopt;
        return l.calls.front();
    }
};

TEST_F(LiveVideo, StartsPunchesTheWindowAndStopsRestoringTheGui) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, -1), 0);
    EXPECT_EQ(ABS_Video_GetModuleBits(), 0x01 | 0x02 | kVideoShown | 0x10);
    EXPECT_EQ(AttrAt(100, 100), 0);  // video visible inside the window
    EXPECT_EQ(AttrAt(600, 100), 7);  // GUI outside
    EXPECT_TRUE(WaitFor([] { return VideoAt(200, 200) != 0; }, std::chrono::seconds(3)));

    EXPECT_EQ(Start_videoOff(1), 0);
    EXPECT_EQ(ABS_Video_GetModuleBits(), 0);
    EXPECT_EQ(Video_GetModuleMask(), 0);
    EXPECT_EQ(AttrAt(100, 100), 7);
}

TEST_F(LiveVideo, SecondStartIsRefusedAndChangesNothing) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    EXPECT_EQ(AttrAt(100, 100), 7);  // any mode but -1 leaves the plane to the caller
    const int bits = ABS_Video_GetModuleBits();
    int x = 0, y = 0, w = 0, h = 0, line = 0;
    EXPECT_EQ(Start_videoShow(0, 0, 800, 480, -1), -2);
    EXPECT_EQ(ABS_Video_GetModuleBits(), bits);
    Video_GetDisplayRect(&x, &y, &w, &h, &line);
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{6, 42, 480, 360}));
    EXPECT_EQ(AttrAt(600, 100), 7);
}

TEST_F(LiveVideo, VideoOffVariants) {
    // Off while off: nothing to do.
    EXPECT_EQ(Start_videoOff(1), 0);
    EXPECT_EQ(AttrAt(100, 100), 7);

    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, -1), 0);
    EXPECT_EQ(Start_videoOff(0), 0);  // the plane stays as the caller left it
    EXPECT_EQ(AttrAt(100, 100), 0);
    EXPECT_EQ(ABS_Video_GetModuleBits(), 0);
    // The live path starts again after an off.
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    EXPECT_EQ(Start_videoOff(1), 0);
    EXPECT_EQ(AttrAt(100, 100), 7);
}

TEST_F(LiveVideo, FullScreenSwitchesOnlyWhileShown) {
    SwitchVideoFullScreen();
    EXPECT_EQ(GetVideoFullScreen(), 0);

    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    SwitchVideoFullScreen();
    EXPECT_EQ(GetVideoFullScreen(), 1);
    EXPECT_EQ(AttrAt(700, 400), 0);
    SwitchVideoFullScreen();
    EXPECT_EQ(GetVideoFullScreen(), 0);
    EXPECT_EQ(AttrAt(100, 100), 0);
    EXPECT_EQ(AttrAt(700, 400), 7);
    SetVideoFullScreen(1);
    EXPECT_EQ(Start_videoOff(1), 0);
    EXPECT_EQ(GetVideoFullScreen(), 1);  // only the callers change it
    SetVideoFullScreen(0);
}

TEST_F(LiveVideo, SnapshotDuringLiveVideoWritesADecodableJpeg) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    ASSERT_TRUE(WaitFor([] { return VideoAt(200, 200) != 0; }, std::chrono::seconds(3)));
    // Its folder is missing, as after Clear all data: the snapshot makes it.
    const std::string path = "/usr/mnt/userdata/snap/door.jpg";
    std::filesystem::remove_all(root.path("/usr/mnt/userdata/snap"));
    const int before = GetSnapCount();

    ASSERT_EQ(snappic(640, 480, 0, path.c_str(), RecordSnap), 0);
    const auto call = AwaitSnap();
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->result, SNAP_RESULT_WRITTEN);
    EXPECT_EQ(call->iNoFreeze, 0);
    EXPECT_EQ(call->path, path);
    EXPECT_EQ(GetSnapResult(), SNAP_RESULT_WRITTEN);
    EXPECT_EQ(GetSnapCount(), before + 1);
    EXPECT_EQ(TI_MPI_VO_IsFrozen(), 1);

    const std::string bytes = root.read(path);
    std::vector<std::uint8_t> uyvy(640 * 480 * 2);
    JpegUyvyDecoder dec;
    const auto decoded = dec.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {1, 1}, uyvy);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 640);
    EXPECT_EQ(decoded->height, 480);
    int w = 0, h = 0;
    EXPECT_EQ(GetJPEGSize(path.c_str(), &w, &h), 1);
    struct stat st {};
    ASSERT_EQ(stat(root.path(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a picture of who stood at the door
    EXPECT_FALSE(std::ifstream(root.path(path + ".part")).good());
}

TEST_F(LiveVideo, SnapshotFailuresCallBackWithThreeAndLeaveNoFile) {
    struct Case {
        const char* name;
        bool video;
        std::string path;
    };
    const Case cases[] = {
        {"no live video", false, "/usr/mnt/userdata/a.jpg"},
        {"a file where its folder belongs", true, "/usr/mnt/userdata/.keep/b.jpg"},
        {"no path", true, ""},
        // Made and frozen, then refused where the picture should go.
        {"a folder in the picture's place", true, "/usr/mnt/userdata/taken.jpg"},
    };
    CameraOn();
    TI_MPI_VO_Unfreeze();  // as the call logic leaves it after an earlier snapshot
    root.write("/usr/mnt/userdata/.keep", "");
    std::filesystem::create_directories(root.path("/usr/mnt/userdata/taken.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.video) {
            ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
        }
        {
            const std::lock_guard lock(snapLog().lock);
            snapLog().calls.clear();
        }
        ASSERT_EQ(snappic(640, 480, 0, c.path.c_str(), RecordSnap), 0);
        const auto call = AwaitSnap();
        ASSERT_TRUE(call.has_value());
        EXPECT_EQ(call->result, SNAP_RESULT_FAILED);
        EXPECT_EQ(GetSnapResult(), SNAP_RESULT_FAILED);
        EXPECT_EQ(TI_MPI_VO_IsFrozen(), 0);  // the display stays live
        if (!c.path.empty()) {
            EXPECT_FALSE(std::filesystem::is_regular_file(root.path(c.path)));
            EXPECT_FALSE(std::filesystem::exists(root.path(c.path + ".part")));
        }
        Start_videoOff(0);
    }
}

TEST_F(LiveVideo, SecondSnapshotWhileBusyIsRefused) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    root.write("/usr/mnt/userdata/x", "");
    ASSERT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/one.jpg", RecordSnap), 0);
    EXPECT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/two.jpg", RecordSnap), -1);
    const auto call = AwaitSnap();
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->result, SNAP_RESULT_WRITTEN);
    EXPECT_EQ(TI_MPI_VO_IsFrozen(), 0);  // iNoFreeze 1
    EXPECT_FALSE(std::ifstream(root.path("/usr/mnt/userdata/two.jpg")).good());
}

// A callback that tells of the snapshot's end and is slow to return, as one whose message
// another thread answers at once.
int RecordSnapThenLinger(int result, int iNoFreeze, const char* path) {
    RecordSnap(result, iNoFreeze, path);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}

// Asked for once the wait on the snapshot before is over, the next is not refused because the
// callback that told of the end of the one before had not returned yet.
TEST_F(LiveVideo, TheNextSnapshotIsNotRefusedOnceTheOneBeforeIsOver) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    root.write("/usr/mnt/userdata/x", "");
    ASSERT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/one.jpg", RecordSnapThenLinger), 0);
    const auto first = AwaitSnap();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->result, SNAP_RESULT_WRITTEN);
    {
        const std::lock_guard lock(snapLog().lock);
        snapLog().calls.clear();
    }
    WaitSnapshotOver();
    EXPECT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/two.jpg", RecordSnap), 0);
    const auto second = AwaitSnap();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->result, SNAP_RESULT_WRITTEN);
    WaitSnapshotOver();
}

// A callback that tells of the snapshot's end and returns only once the test lets it go, as one
// stuck on its way: the snapshot stays busy meanwhile.
struct HeldCallback {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
};
HeldCallback& heldCallback() {
    static HeldCallback h;
    return h;
}
int RecordSnapThenHold(int result, int iNoFreeze, const char* path) {
    RecordSnap(result, iNoFreeze, path);
    HeldCallback& h = heldCallback();
    std::unique_lock lock(h.lock);
    h.changed.wait(lock, [&h] { return h.released; });
    return 0;
}

// The wait on a snapshot that does not end runs out and says so, and the snapshot after it is
// refused as the one under way still is; once that one ends, the wait is over at once.
TEST_F(LiveVideo, AWaitOnASnapshotThatDoesNotEndRunsOutAndSaysSo) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    root.write("/usr/mnt/userdata/x", "");
    ASSERT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/one.jpg", RecordSnapThenHold), 0);
    ASSERT_TRUE(AwaitSnap().has_value());
    testing::internal::CaptureStderr();
    EXPECT_EQ(WaitSnapshotOver(100), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("snapshot: the one under way has not ended after 100 ms"), std::string::npos) << said;
    EXPECT_EQ(snappic(640, 480, 1, "/usr/mnt/userdata/two.jpg", RecordSnap), -1);
    {
        HeldCallback& h = heldCallback();
        const std::lock_guard lock(h.lock);
        h.released = true;
        h.changed.notify_all();
    }
    EXPECT_EQ(WaitSnapshotOver(), 1);
}

TEST_F(LiveVideo, PictureLevelsOutOfRangeAreRefused) {
    const int refused[][2] = {{1, 10}, {0, 5}, {5, 0}, {2, -1}};
    for (const auto& r : refused) EXPECT_EQ(SetVideoPictureLevel(r[0], r[1]), -1) << r[0] << "," << r[1];
}

}  // namespace

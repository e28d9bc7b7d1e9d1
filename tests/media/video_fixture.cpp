// tests/media/video_fixture.cpp
#include "video_fixture.h"

#include <fcntl.h>

#include <cstring>
#include <mutex>

#include "board_ioctl.h"
#include "cmem.h"
#include "mediainterface.h"
#include "pf_dev.h"
#include "video.h"

namespace {
// The lock is needed because a test polls the list while the media may be adding to it from
// another thread.
struct Reports {
    std::mutex guard;
    std::vector<int> seen;
};
// Built on first use, so it is ready even for a report made during static initialisation.
Reports& reports() {
    static Reports r;
    return r;
}
}  // namespace

// The call thread's end of the presence report.
void NotifyCallThrShowVideo(int on) {
    std::lock_guard lock(reports().guard);
    reports().seen.push_back(on);
}

// Handed to the media before any test runs, as the station's start-up hands the call thread's.
const bool kShowVideoHandedOver = (ABS_Media_SetNeighbours({.showVideo = NotifyCallThrShowVideo}), true);

// Returns a copy made under the lock, which the caller can compare at leisure.
std::vector<int> ShowVideoReports() {
    std::lock_guard lock(reports().guard);
    return reports().seen;
}

void ClearShowVideoReports() {
    std::lock_guard lock(reports().guard);
    reports().seen.clear();
}

// The root member is built before this body runs, so the device files exist when the memory is set
// up. The list of reports outlives a test and has to be emptied here.
VideoTest::VideoTest() {
    CMEM_init();
    Init_Video_Mutex();
    ClearShowVideoReports();
}

VideoTest::~VideoTest() {
    CMEM_exit();
}

// A failed open ends this helper but not the calling test.
void VideoTest::Switches(bool busVideo, bool videoIn) {
    const int fd = PF_DevOpen("/dev/misc_control", O_RDWR);
    ASSERT_GE(fd, 0);
    int v = busVideo ? 1 : 0;
    EXPECT_EQ(PF_DevIoctl(fd, MISC_IOC_BUS_VIDEO, &v), 0);
    v = videoIn ? 1 : 0;
    EXPECT_EQ(PF_DevIoctl(fd, MISC_IOC_VIDEO_IN, &v), 0);
    PF_DevClose(fd);
}

void VideoTest::Camera(const std::string& lines) {
    root.write("sim/camera", lines);
}

OSA_BUFFER_S* UyvyFrame(int width, int height, std::uint32_t pair) {
    OSA_BUFFER_S* b = Video_BufferCreate(ColorSpace_UYVY, width, height, 0);
    if (b == nullptr) return nullptr;
    // The bound stops before a tail shorter than one pair, which would otherwise be overrun.
    for (int i = 0; i + 4 <= b->size; i += 4) std::memcpy(b->userAddr + i, &pair, 4);
    OSA_bufferSetNumBytesUsed(b, b->size);
    return b;
}

// An odd x is rounded down to its pair: x = 241 reads the pair at 240, 480 bytes into the line.
std::uint32_t PairAt(OSA_BUFFER_S* frame, int x, int y) {
    std::uint32_t v = 0;
    std::memcpy(
        &v, frame->userAddr + static_cast<std::ptrdiff_t>(y) * frame->baseDims.lineLength + (x & ~1) * 2, 4);
    return v;
}

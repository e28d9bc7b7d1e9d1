// tests/media/live_fixture.cpp
#include "live_fixture.h"

#include <fcntl.h>

#include <cstring>

#include "board_ioctl.h"
#include "jpeg_uyvy.h"
#include "pf_dev.h"
#include "video_pixels.h"

// Starts and stops the media layer around each test, connects a simulated PAL camera on request
// and writes two-coloured JPEG files into the test's root. TearDown ends live video and the
// picture display before the media layer goes down, so a test may finish with either still on.
void LiveVideoTest::SetUp() {
    ASSERT_EQ(ABS_Media_Init(), 0);
}

void LiveVideoTest::TearDown() {
    Start_videoOff(1);
    Jpeg2Screen_DriveClose();
    ABS_Media_DeInit();
}

void LiveVideoTest::CameraOn() {
    root.write("sim/camera", "connected 1\nstandard pal\n");
    const int fd = PF_DevOpen("/dev/misc_control", O_RDWR);
    ASSERT_GE(fd, 0);
    int on = 1;
    EXPECT_EQ(PF_DevIoctl(fd, MISC_IOC_BUS_VIDEO, &on), 0);
    EXPECT_EQ(PF_DevIoctl(fd, MISC_IOC_VIDEO_IN, &on), 0);
    PF_DevClose(fd);
}

std::vector<std::uint8_t> LiveVideoTest::MakeJpeg(int w, int h) {
    // Two bytes a pixel. w must be even: each copy below writes 4 bytes for two pixels.
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(w) * h * 2);
    const std::uint32_t left = PixRgbToUyvyPair(255, 0, 0), right = PixRgbToUyvyPair(0, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            const std::uint32_t pair = x < w / 2 ? left : right;
            std::memcpy(&uyvy[(static_cast<std::size_t>(y) * w + x) * 2], &pair, 4);
        }
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(w, h));
    JpegUyvyEncoder enc;
    // Sized for the largest result first, then cut to the length encoded.
    out.resize(enc.encode(uyvy.data(), w, h, w * 2, 90, out));
    return out;
}

std::string LiveVideoTest::PutJpeg(const std::string& unitPath, int w, int h) {
    const std::vector<std::uint8_t> jpeg = MakeJpeg(w, h);
    root.write(unitPath, std::string(jpeg.begin(), jpeg.end()));
    return unitPath;
}

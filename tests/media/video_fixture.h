// tests/media/video_fixture.h — a device root with the video hardware, the board's video
// switches and the call thread's presence reports.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "osa_buf.h"
#include "temp_root.h"

// The reports NotifyCallThrShowVideo received, oldest first.
std::vector<int> ShowVideoReports();
void ClearShowVideoReports();

class VideoTest : public testing::Test {
protected:
    VideoTest();
    ~VideoTest() override;

    // The bus video switch and the video input, as the call logic sets them.
    void Switches(bool busVideo, bool videoIn);
    // sim/camera: "connected 0|1", "standard ntsc|pal", "label <text>".
    void Camera(const std::string& lines);

    TempRoot root;
};

// A contiguous UYVY frame filled with one colour pair (U, Y, V, Y), or a pattern.
OSA_BUFFER_S* UyvyFrame(int width, int height, std::uint32_t pair);
std::uint32_t PairAt(OSA_BUFFER_S* frame, int x, int y);  // of the pixel pair at x, y (base line length)

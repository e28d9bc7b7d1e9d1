// tests/media/live_fixture.h — a device root with the media layer started and a camera on the
// bus: what the call logic has when a door call shows its video.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mediainterface.h"
#include "plane_pixels.h"
#include "temp_root.h"

class LiveVideoTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bus video switch and the video input on, a PAL camera connected.
    void CameraOn();
    // A baseline 4:2:2 JPEG of a w x h picture, its left half one colour and its right another.
    static std::vector<std::uint8_t> MakeJpeg(int w, int h);
    std::string PutJpeg(const std::string& unitPath, int w, int h);

    TempRoot root;
};

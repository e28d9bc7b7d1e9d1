// tests/media/media_test_util.h — a device root with the media layer started.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "mediainterface.h"
#include "neighbours.h"
#include "onCfgFile.h"
#include "sim_sound.h"
#include "sound_files.h"
#include "temp_root.h"
#include "wait_bound.h"

class MediaTest : public testing::Test {
protected:
    void SetUp() override {
        CfgInit();  // the user settings (talk volume) at their defaults
        ASSERT_EQ(ABS_Media_Init(), 0);
    }
    void TearDown() override {
        CheckIfhaveAudioPlay();
        Audio_record_stop();
        ABS_Media_DeInit();
    }
    // Writes a file into the root and returns its unit path.
    std::string Put(const std::string& unitPath, const std::string& bytes) {
        root.write(unitPath, bytes);
        return unitPath;
    }
    PlayedSound Speaker() const { return ReadPlayedSound(root.path("sim/speaker.wav")); }
    bool WaitIdle(std::chrono::milliseconds bound = std::chrono::milliseconds(8000)) {
        return WaitFor([] { return GetPlayChannel() == -1; }, bound);
    }

    TempRoot root;
};

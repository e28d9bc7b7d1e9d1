// Voice recording into G.711 files, and the audio loopback.
#include <cmath>
#include <filesystem>

#include "g711.h"
#include "media_test_util.h"

namespace {

using namespace std::chrono_literals;

class Recording : public MediaTest {};

TEST_F(Recording, TheMicrophoneBecomesAG711FileOfTheExpectedSize) {
    Put("/sim/microphone.wav", WavBytes({8000, 1, 2.0, 440, 0.5}));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Audio_record_start("/tmp/visitor.g711"), 0);
    EXPECT_EQ(IsAudioRecording(), 1);
    // A second start is refused and leaves the recording alone.
    EXPECT_EQ(Audio_record_start("/tmp/other.g711"), -1);
    EXPECT_EQ(IsAudioRecording(), 1);
    std::this_thread::sleep_for(1000ms);
    ASSERT_EQ(Audio_record_stop(), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(IsAudioRecording(), 0);

    // 16,000 bytes a second of recording, in whole 10 ms frames: never more than the time it
    // ran, and most of the second it was given (a busy machine starts the tasks late).
    const std::string file = root.read("/tmp/visitor.g711");
    EXPECT_LE(static_cast<double>(file.size()), seconds * 16000 + 160);
    EXPECT_GE(file.size(), 8000U);
    EXPECT_EQ(file.size() % 160, 0U);
    EXPECT_EQ(CheckFilePlayTime("/tmp/visitor.g711"), static_cast<int>(file.size() / 16));
    // The microphone's tone, on both interleaved channels.
    const auto expected = SineSamples({8000, 1, 0.5, 440, 0.5});
    double err = 0;
    const std::size_t n = std::min(file.size() / 2, expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int left = G711_AlawToLinear(static_cast<std::uint8_t>(file[2 * i]));
        const int right = G711_AlawToLinear(static_cast<std::uint8_t>(file[2 * i + 1]));
        EXPECT_EQ(left, right);
        err += std::abs(left - expected[i]);
    }
    EXPECT_LT(err / n, 400);
    EXPECT_EQ(Audio_record_stop(), 0);  // nothing records: still 0
}

TEST_F(Recording, SilenceWithoutAMicrophoneFile) {
    ASSERT_EQ(Audio_record_start("/tmp/quiet.g711"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(Audio_record_stop(), 0);
    const std::string file = root.read("/tmp/quiet.g711");
    ASSERT_GT(file.size(), 2000U);
    for (char c : file)
        ASSERT_EQ(G711_AlawToLinear(static_cast<std::uint8_t>(c)), 8);  // A-law's smallest step
}

TEST_F(Recording, AFileThatCannotBeCreatedOpensNothing) {
    root.write("/tmp/taken", "a file where the folder belongs");
    EXPECT_EQ(Audio_record_start("/tmp/taken/x.g711"), -1);
    EXPECT_EQ(IsAudioRecording(), 0);
    EXPECT_EQ(Audio_record_start(nullptr), -1);
    // Nothing was left open: a recording still starts, and makes its missing folder (as after
    // Clear all data).
    ASSERT_EQ(Audio_record_start("/tmp/no/such/dir/ok.g711"), 0);
    EXPECT_EQ(Audio_record_stop(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path("/tmp/no/such/dir/ok.g711")));
}

TEST_F(Recording, TheLoopbackPlaysTheMicrophone) {
    Put("/sim/microphone.wav", WavBytes({8000, 1, 2.0, 440, 0.5}));
    ASSERT_EQ(Audio_loopback_start(), 0);
    EXPECT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.3; }, 5000ms));
    EXPECT_EQ(Audio_loopback_stop(), 0);
    const PlayedSound played = Speaker();
    ASSERT_TRUE(played.valid);
    EXPECT_EQ(played.format.sampleRate, 8000U);
    EXPECT_GT(played.Rms(), 0.1);  // ring level 2: 66 %
    EXPECT_NEAR(played.Frequency(), 440, 20);
    EXPECT_EQ(SimMixerLoad().volumeLeft, 66);
}

TEST_F(Recording, TheLoopbackOwnsTheLoudspeakerWhileItRuns) {
    Put("/sim/microphone.wav", WavBytes({8000, 1, 2.0, 440, 0.5}));
    const std::string ring = Put("/tmp/ring.wav", WavBytes({16000, 1, 3.0, 1000, 0.5}));
    // What plays when the loopback starts makes way for it.
    ASSERT_EQ(play_audio_loop(ring.c_str(), PLAY_PRIO_RING, 3), 0);
    ASSERT_EQ(Audio_loopback_start(), 0);
    EXPECT_EQ(GetPlayChannel(), -1);
    // No sound takes (or, ending, closes) the loopback's output while it runs.
    EXPECT_EQ(play_audio_once(ring.c_str(), PLAY_PRIO_ALARM, 3), -1);
    EXPECT_EQ(GetPlayChannel(), -1);
    EXPECT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.5; }, 5000ms));
    EXPECT_EQ(Audio_loopback_stop(), 0);
    const PlayedSound played = Speaker();
    EXPECT_EQ(played.format.sampleRate, 8000U);
    EXPECT_NEAR(played.Frequency(), 440, 20);
    // Once it has stopped, sounds play again.
    EXPECT_EQ(play_audio_once(ring.c_str(), PLAY_PRIO_ALARM, 3), 0);
}

}  // namespace

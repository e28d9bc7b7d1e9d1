// Tone and sound playback: what reaches the loudspeaker, priorities, loops and volumes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "held_pause.h"
#include "held_speaker.h"
#include "media_test_util.h"

namespace {
thread_local int tlDiskSyncs = 0;  // of the thread that counts them
}  // namespace

// The program's syncs are counted per thread, then done as asked.
extern "C" int fsync(int fd) {
    ++tlDiskSyncs;
    return static_cast<int>(syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    ++tlDiskSyncs;
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

namespace {

using namespace std::chrono_literals;

class Playback : public MediaTest {};

TEST_F(Playback, EachKindOfFilePlaysThroughTheSpeaker) {
    struct Case {
        const char* path;
        std::string bytes;
        unsigned rate;
        int channels;
        double seconds;
        double frequency;
    };
    const Case cases[] = {
        {"/tmp/tone16k.wav", WavBytes({16000, 1, 0.5, 440, 0.5}), 16000, 1, 0.5, 440},
        {"/tmp/tone8k.wav", WavBytes({8000, 2, 0.4, 600, 0.5}), 8000, 2, 0.4, 600},
        // A recording: 8 kHz, two interleaved channels, A-law.
        {"/tmp/voice.g711", G711Bytes({8000, 2, 0.5, 440, 0.5}), 8000, 2, 0.5, 440},
        {"/tmp/no-extension", G711Bytes({8000, 2, 0.3, 300, 0.5}), 8000, 2, 0.3, 300},
        {"/tmp/message.mp3", Mp3Bytes({16000, 1, 0.5, 440, 0.5}, 32), 16000, 2, 0.5, 440},
        {"/tmp/music.mp3", Mp3Bytes({44100, 2, 0.5, 1000, 0.5}, 128), 16000, 2, 0.5, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int closedBefore = neighbours().speakerClosed;
        const int notifiedBefore = neighbours().stopNotified;
        ASSERT_EQ(play_audio_once(Put(c.path, c.bytes).c_str(), PLAY_PRIO_PREVIEW, 3), 0);
        EXPECT_EQ(GetPlayAudioPriority(), PLAY_PRIO_PREVIEW);
        ASSERT_TRUE(WaitIdle());
        const PlayedSound played = Speaker();
        ASSERT_TRUE(played.valid);
        EXPECT_EQ(played.format.sampleRate, c.rate);
        EXPECT_EQ(played.format.channels, c.channels);
        EXPECT_GE(played.Seconds(), c.seconds - 0.02);
        EXPECT_LE(played.Seconds(), c.seconds + 0.2);
        // The tone at its own pitch (a wrong rate or channel count would move it), a sine of
        // half scale at mixer volume 76 %: about 0.27 RMS.
        EXPECT_NEAR(played.Frequency(), c.frequency, c.frequency * 0.05);
        EXPECT_GT(played.Rms(), 0.2);
        EXPECT_LT(played.Rms(), 0.32);
        EXPECT_EQ(GetPlayAudioPriority(), 0);
        EXPECT_EQ(neighbours().speakerClosed, closedBefore + 1);
        EXPECT_EQ(neighbours().stopNotified, notifiedBefore + 1);
    }
}

TEST_F(Playback, PrioritiesDecideWhichSoundPlays) {
    const std::string ring = Put("/tmp/ring.wav", WavBytes({16000, 1, 3.0, 440, 0.5}));
    const std::string click = Put("/tmp/click.wav", WavBytes({16000, 1, 3.0, 2000, 0.5}));
    enum Op { kOnce, kLoop, kStop };
    struct Step {
        Op op;
        const std::string* path;
        int priority;  // of the request (kStop: of the stop)
        int result;
        int priorityAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int speakerClosedNotices;
    };
    const std::vector<Case> cases = {
        {"a click does not cut a ring", {{kLoop, &ring, 7, 0, 7}, {kOnce, &click, 1, -3, 7}}, 0},
        {"an alarm cuts a ring", {{kLoop, &ring, 7, 0, 7}, {kOnce, &click, 8, 0, 8}}, 0},
        {"equal priority is refused", {{kOnce, &click, 1, 0, 1}, {kOnce, &click, 1, -3, 1}}, 0},
        {"a notice never cuts and changes nothing",
         {{kLoop, &ring, 7, 0, 7}, {kOnce, &click, 0, -1, 7}, {kOnce, &click, 1, -3, 7}},
         0},
        {"a notice plays when nothing else does", {{kOnce, &click, 0, 0, 0}}, 0},
        {"a stop with another priority is refused",
         {{kLoop, &ring, 7, 0, 7}, {kStop, nullptr, 6, -1, 7}, {kStop, nullptr, 7, 0, 0}},
         1},
        {"a stopped click sends no speaker notice", {{kOnce, &click, 1, 0, 1}, {kStop, nullptr, 1, 0, 0}}, 0},
        {"second call over a preview",
         {{kOnce, &click, 4, 0, 4}, {kLoop, &ring, 6, 0, 6}, {kStop, nullptr, 6, 0, 0}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int closedBefore = neighbours().speakerClosed;
        for (const Step& s : c.steps) {
            int r = 0;
            if (s.op == kOnce) r = play_audio_once(s.path->c_str(), s.priority, 2);
            if (s.op == kLoop) r = play_audio_loop(s.path->c_str(), s.priority, 2);
            if (s.op == kStop) r = play_audio_stop(0, s.priority);
            EXPECT_EQ(r, s.result);
            EXPECT_EQ(GetPlayAudioPriority(), s.priorityAfter);
        }
        EXPECT_EQ(neighbours().speakerClosed, closedBefore + c.speakerClosedNotices);
        CheckIfhaveAudioPlay();
        EXPECT_EQ(GetPlayChannel(), -1);
        EXPECT_EQ(GetPlayAudioPriority(), 0);
    }
}

TEST_F(Playback, TheCutSoundStopsAndTheNewOneIsHeard) {
    ASSERT_EQ(play_audio_loop(Put("/tmp/ring.wav", WavBytes({16000, 1, 3.0, 440, 0.5})).c_str(), 7, 3), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(play_audio_once(Put("/tmp/alarm.wav", WavBytes({8000, 1, 0.3, 800, 0.5})).c_str(), 8, 3), 0);
    ASSERT_TRUE(WaitIdle());
    // The output was reopened for the alarm: the speaker holds the alarm alone.
    const PlayedSound played = Speaker();
    EXPECT_EQ(played.format.sampleRate, 8000U);
    EXPECT_NEAR(played.Seconds(), 0.3, 0.05);
}

// While a start or a stop waits (for the sound's thread to end, for its pause), or the sound's
// write waits for the device to take it, the player's lock and the output are free: another
// thread's requests go through, and keep the priorities (a louder sound that cuts in refuses the
// lower ones). Each case holds the player in its wait until the other thread's requests have
// returned, or until a bound has passed when they do not return.
TEST_F(Playback, OtherRequestsGoThroughWhileAStartAStopOrAWriteWaits) {
    const std::string ring = Put("/tmp/ring.wav", WavBytes({16000, 1, 3.0, 440, 0.5}));
    const std::string alarm = Put("/tmp/alarm.wav", WavBytes({16000, 1, 0.3, 800, 0.5}));
    const std::string click = Put("/tmp/click.wav", WavBytes({16000, 1, 0.05, 2000, 0.5}));
    const std::string tone = Put("/tmp/tone.wav", WavBytes({16000, 1, 1.0, 440, 0.5}));
    // A recording whose thread waits for it to be opened (a pipe nobody writes yet): the sound's
    // thread cannot end until the test lets it.
    const std::string stuck = "/tmp/stuck.g711";
    ASSERT_EQ(mkfifo(root.path(stuck).c_str(), 0600), 0);
    // Opened for writing (and reading, which never waits), it lets the sound's thread open it.
    const auto unstick = [&] { return open(root.path(stuck).c_str(), O_RDWR); };
    // What keeps the player waiting: a pause, the join of a sound's thread, or the loudspeaker
    // taking no write.
    enum class Held { Pause, Join, Write };
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<int()> act;  // on a thread of its own
        int actResult;
        Held held;
        std::chrono::milliseconds pause;  // the pause held
        std::function<void()> others;     // another thread's requests, checked there
    };
    const std::vector<Case> cases = {
        {"a louder sound cuts in: its pause",
         [&] { ASSERT_EQ(play_audio_loop(ring.c_str(), PLAY_PRIO_RING, 3), 0); },
         [&] { return play_audio_once(alarm.c_str(), PLAY_PRIO_ALARM, 3); }, 0, Held::Pause, 50ms,
         [&] {
             EXPECT_EQ(GetPlayAudioPriority(), PLAY_PRIO_ALARM);
             EXPECT_EQ(play_audio_once(click.c_str(), PLAY_PRIO_TOUCH, 3), -3);
             EXPECT_EQ(play_audio_stop(1, PLAY_PRIO_TOUCH), -1);
         }},
        {"a louder sound cuts in: the join of the sound's thread",
         [&] { ASSERT_EQ(play_audio_once(stuck.c_str(), PLAY_PRIO_PREVIEW, 3), 0); },
         [&] { return play_audio_once(alarm.c_str(), PLAY_PRIO_ALARM, 3); }, 0, Held::Join, 0ms,
         [&] {
             EXPECT_EQ(GetPlayChannel(), 0);
             EXPECT_EQ(play_audio_once(click.c_str(), PLAY_PRIO_TOUCH, 3), -3);
         }},
        {"a stop: its pause", [&] { ASSERT_EQ(play_audio_loop(ring.c_str(), PLAY_PRIO_RING, 3), 0); },
         [&] { return play_audio_stop(0, PLAY_PRIO_RING); }, 0, Held::Pause, 40ms,
         [&] {
             EXPECT_EQ(GetPlayChannel(), -1);
             EXPECT_EQ(play_audio_once(click.c_str(), PLAY_PRIO_TOUCH, 3), 0);
             EXPECT_EQ(play_audio_stop(0, PLAY_PRIO_TOUCH), 0);
         }},
        {"a sound's write the device does not take: the query of what is left to play", [] {},
         [&] { return play_audio_once(tone.c_str(), PLAY_PRIO_PREVIEW, 3); }, 0, Held::Write, 0ms,
         [] { TI_MPI_AO_QueryDrained(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const int notified = neighbours().stopNotified;
        std::promise<int> acted;
        if (c.held == Held::Pause) heldpause::Arm(c.pause);
        if (c.held == Held::Write) heldspeaker::Hold();
        std::thread actor([&] { acted.set_value(c.act()); });
        // The player waits: in the pause held, or with the page that plays the preview told of
        // the cut (before its sound's thread is joined), or in the write held.
        const bool waiting = c.held == Held::Pause ? heldpause::AwaitHeld()
                             : c.held == Held::Join
                                 ? WaitFor([&] { return neighbours().stopNotified > notified; }, 10000ms)
                                 : heldspeaker::AwaitWriting();
        int writer = -1;
        const auto release = [&] {
            heldpause::Release();
            heldspeaker::Release();
            writer = unstick();
        };
        bool through = false;
        if (waiting)
            through = ReturnsWhileHeld(c.others, release);
        else
            release();
        actor.join();
        if (writer >= 0) close(writer);
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(through) << "the requests waited for the player";
        EXPECT_EQ(acted.get_future().get(), c.actResult);
        CheckIfhaveAudioPlay();
        ASSERT_TRUE(WaitIdle());
    }
}

// A sound ends once every sample of its file has reached the loudspeaker, however far the output
// falls behind the file: the loudspeaker takes no write for a while (a starved output thread),
// the decoder fills up meanwhile, and nothing is lost when the output catches up.
TEST_F(Playback, EverySampleOfASoundReachesTheSpeakerWhenTheOutputFallsBehind) {
    struct Case {
        const char* name;
        int blocks;  // of 40 A-law bytes, 2.5 ms of 8 kHz stereo; the decoder holds three
    };
    const Case cases[] = {
        {"as many blocks as the decoder holds", 3},
        {"more blocks than the decoder holds", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = G711Bytes({8000, 2, (c.blocks * 20 + 0.5) / 8000, 600, 0.5});
        const std::string path = Put("/tmp/short.g711", bytes);
        const int notified = neighbours().stopNotified;
        heldspeaker::Hold();
        ASSERT_EQ(play_audio_once(path.c_str(), PLAY_PRIO_PREVIEW, 3), 0);
        const bool writing = heldspeaker::AwaitWriting();
        // Held well past a moment's starvation: the sound does not end while samples wait.
        const bool endedWhileHeld = WaitFor([&] { return neighbours().stopNotified > notified; }, 1500ms);
        heldspeaker::Release();
        ASSERT_TRUE(writing);
        EXPECT_FALSE(endedWhileHeld) << "the sound ended before its samples were written";
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(SimSpeakerPlayed().frames, bytes.size() / 2);
    }
}

// The sound once, then its channel held, silent, until 5 s from the cycle's start, and once more.
// Each count is waited for, not timed: a starved player plays late, never early.
TEST_F(Playback, ALoopStartsOverEveryFiveSecondsUntilStopped) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(play_audio_loop(Put("/tmp/short.wav", WavBytes({16000, 1, 0.3, 440, 0.5})).c_str(), 7, 3), 0);
    ASSERT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.3 - 0.05; }, kAnswerTimeout));
    std::this_thread::sleep_until(started + 4s);
    EXPECT_NEAR(Speaker().Seconds(), 0.3, 0.05) << "once only before the cycle's 5 s";
    EXPECT_EQ(GetPlayChannel(), 0);  // still playing, silently, until the next cycle
    ASSERT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.6 - 0.05; }, kAnswerTimeout));
    EXPECT_NEAR(Speaker().Seconds(), 0.6, 0.05);
    ASSERT_EQ(play_audio_stop(0, 7), 0);
    EXPECT_EQ(GetPlayChannel(), -1);
}

TEST_F(Playback, VolumeLevelsSetTheMixer) {
    const std::string tone = Put("/tmp/tone.wav", WavBytes({16000, 1, 3.0, 440, 0.5}));
    EXPECT_EQ(SetAudioVolume(3), -1);  // nothing plays
    struct Case {
        int startLevel;
        int talkVolume;
        int startVolume;
        int setLevel;
        int setResult;
        int volumeAfter;
    };
    const Case cases[] = {
        {3, 3, 76, 5, 0, 93},   {0, 3, 0, 1, 0, 59},    {9, 3, 59, 7, -1, 59},  // level 9 starts as 1
        {12, 1, 82, 13, 0, 88}, {14, 5, 58, 11, 0, 64}, {2, 3, 66, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startLevel);
        ASSERT_EQ(SetTalkVolume(c.talkVolume), 1);
        ASSERT_EQ(play_audio_loop(tone.c_str(), PLAY_PRIO_SECONDCALL, c.startLevel), 0);
        EXPECT_EQ(SimMixerLoad().volumeLeft, c.startVolume);
        EXPECT_EQ(SetAudioVolume(c.setLevel), c.setResult);
        EXPECT_EQ(SimMixerLoad().volumeLeft, c.volumeAfter);
        EXPECT_EQ(SimMixerLoad().volumeRight, c.volumeAfter);
        ASSERT_EQ(play_audio_stop(0, PLAY_PRIO_SECONDCALL), 0);
    }
    ASSERT_EQ(play_audio_once(tone.c_str(), PLAY_PRIO_ALARM, 3), 0);
    EXPECT_EQ(SetAudioVolume(5), -1);  // the alarm keeps its volume
}

// A tap's sound is started on the GUI thread: setting the mixer for it never waits for the disk.
TEST_F(Playback, StartingASoundAtANewVolumeSyncsNothingOnTheCallersThread) {
    const std::string tone = Put("/tmp/tone.wav", WavBytes({16000, 1, 0.2, 440, 0.5}));
    tlDiskSyncs = 0;
    for (int level : {3, 5, 3}) {
        ASSERT_EQ(play_audio_once(tone.c_str(), PLAY_PRIO_PREVIEW, level), 0);
        EXPECT_EQ(SimMixerLoad().volumeLeft, level == 3 ? 76 : 93);
        ASSERT_EQ(play_audio_stop(0, PLAY_PRIO_PREVIEW), 0);
    }
    EXPECT_EQ(tlDiskSyncs, 0);
}

TEST_F(Playback, ASoundFromAMissingCardEndsSilently) {
    neighbours().sdCardInserted = 0;
    const std::string onCard = Put("/vfat/ring.wav", WavBytes({16000, 1, 1.0, 440, 0.5}));
    ASSERT_EQ(play_audio_once(onCard.c_str(), PLAY_PRIO_PREVIEW, 3), 0);
    ASSERT_TRUE(WaitIdle(2000ms));
    EXPECT_EQ(Speaker().samples.size(), 0U);
    // Elsewhere the card does not matter.
    ASSERT_EQ(play_audio_once(Put("/tmp/ring.wav", WavBytes({16000, 1, 0.2, 440, 0.5})).c_str(), 4, 3), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_NEAR(Speaker().Seconds(), 0.2, 0.05);
}

TEST_F(Playback, AMissingFileEndsAtOnceAndFreesTheChannel) {
    ASSERT_EQ(play_audio_once("/tmp/none.wav", PLAY_PRIO_RING, 3), 0);
    ASSERT_TRUE(WaitIdle(2000ms));
    EXPECT_EQ(GetPlayAudioPriority(), 0);
    EXPECT_EQ(play_audio_once(nullptr, 4, 3), -1);
    EXPECT_EQ(play_audio_once("/tmp/none.wav", -1, 3), -1);
    EXPECT_EQ(play_audio_stop(2, 4), -1);
}

// A program that ends while a sound's thread is ending that sound itself (a missing file ends at
// once) still ends: the player's shut-down lets the thread hand its sound over to be stopped. Each
// try in a process of its own, which ends right after the sound was started.
TEST(PlaybackAtTheEnd, AProgramEndingAsItsSoundEndsEnds) {
    TempRoot root;
    for (int run = 0; run < 20; ++run) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CfgInit();
            if (ABS_Media_Init() != 0) _exit(2);
            play_audio_once("/tmp/none.wav", PLAY_PRIO_RING, 3);
            std::exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 10s);
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        ASSERT_TRUE(ended) << "run " << run << ": the program hung at its end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ", status " << status;
    }
}

TEST_F(Playback, AWavFileOfAnotherSampleFormatPlaysFromItsFirstSampleNeverItsHeader) {
    for (const std::uint16_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        // Silent samples: whatever the player makes of them, the header would not be silence.
        const std::string samples(9600, '\0');
        const auto header = WavMakeHeader({8000, 1, bits}, static_cast<std::uint32_t>(samples.size()));
        const std::string file = std::string(header.begin(), header.end()) + samples;
        ASSERT_EQ(play_audio_once(Put("/tmp/other.wav", file).c_str(), PLAY_PRIO_PREVIEW, 3), 0);
        ASSERT_TRUE(WaitIdle());
        const PlayedSound played = Speaker();
        ASSERT_TRUE(played.valid);
        ASSERT_FALSE(played.samples.empty());
        EXPECT_EQ(played.Rms(), 0.0);
    }
}

TEST_F(Playback, TheTonesOfTheToneTablePlay) {
    // Where the configuration store finds them: the ring tones and the system sounds.
    for (int index : {0, 1, 2, 3, 4, 5, 100, 102, 104, 105, 106, 107, 108, 109, 110}) {
        SCOPED_TRACE(index);
        const std::string path = GetRingToneFilePath(index);
        // The speaker starts its file with the first samples, on the sound's thread: until
        // then the last tone's file would pass for this one's.
        std::filesystem::remove(root.path("sim/speaker.wav"));
        ASSERT_EQ(play_audio_once(path.c_str(), PLAY_PRIO_PREVIEW, 3), 0);
        // Long enough to be heard, then cut short to keep the test quick.
        ASSERT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.1; }, 3000ms));
        ASSERT_EQ(play_audio_stop(0, PLAY_PRIO_PREVIEW), 0);
        const PlayedSound played = Speaker();
        EXPECT_EQ(played.format.sampleRate, 16000U);
        EXPECT_GT(played.Rms(), 0.02);
    }
}

TEST_F(Playback, TheFactoryTestToneIsOneKilohertz) {
    ASSERT_EQ(play_audio_loop("/usr/app/test/1k-16k16bit.wav", PLAY_PRIO_PREVIEW, 3), 0);
    ASSERT_TRUE(WaitFor([&] { return Speaker().Seconds() >= 0.3; }, 3000ms));
    ASSERT_EQ(play_audio_stop(0, PLAY_PRIO_PREVIEW), 0);
    const PlayedSound played = Speaker();
    EXPECT_EQ(played.format.sampleRate, 16000U);
    EXPECT_EQ(played.format.channels, 1);
    EXPECT_NEAR(played.Frequency(), 1000, 10);
}

}  // namespace

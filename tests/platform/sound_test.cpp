// The codec engine's codecs and the simulated sound device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/soundcard.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine.h"
#include "g711.h"
#include "mp3dec.h"
#include "mpa_header.h"
#include "pf_dev.h"
#include "refused_reads.h"
#include "sim_sound.h"
#include "sound_files.h"
#include "temp_root.h"
#include "wait_bound.h"
#include "wav.h"

namespace {

// Reference points of ITU-T G.711 (the even-bit inversion of A-law included).
TEST(G711, KnownCodes) {
    struct Case {
        std::int16_t sample;
        std::uint8_t alaw;
        std::uint8_t ulaw;
    };
    // The A-law code of 1000, worked out: its segment runs from 512 in steps of 32, and (1000 -
    // 512) / 32 gives step 15. Sign bit, segment 2 and step 15 make 0xAF, and inverting the even
    // bits (XOR 0x55) gives 0xFA. In mu-law 1000 + 132 = 1132 falls in segment 3, step 1, or 0x31,
    // whose complement is 0xCE.
    const Case cases[] = {
        {0, 0xD5, 0xFF}, {-1, 0x55, 0x7E}, {32767, 0xAA, 0x80}, {-32768, 0x2A, 0x00}, {1000, 0xFA, 0xCE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G711_LinearToAlaw(c.sample), c.alaw) << c.sample;
        EXPECT_EQ(G711_LinearToUlaw(c.sample), c.ulaw) << c.sample;
    }
}

TEST(G711, EveryCodeSurvivesARoundTripAndSamplesStayClose) {
    for (int code = 0; code < 256; ++code) {
        const auto a = static_cast<std::uint8_t>(code);
        EXPECT_EQ(G711_LinearToAlaw(G711_AlawToLinear(a)), a) << code;
        // mu-law's negative zero (0x7F) comes back as the positive one.
        const std::uint8_t ulaw = code == 0x7F ? 0xFF : a;
        EXPECT_EQ(G711_LinearToUlaw(G711_UlawToLinear(a)), ulaw) << code;
    }
    // A step of 7 shares no factor with the powers of two by which the codes are spaced, so the
    // samples fall on varying places within a quantisation step and not just on its edges.
    for (int s = -32768; s <= 32767; s += 7) {
        const auto x = static_cast<std::int16_t>(s);
        // Quantisation error stays within the segment's step.
        const int tolerance = std::max(16, std::abs(s) / 16);
        EXPECT_LE(std::abs(G711_AlawToLinear(G711_LinearToAlaw(x)) - s), tolerance) << s;
        EXPECT_LE(std::abs(G711_UlawToLinear(G711_LinearToUlaw(x)) - s), tolerance) << s;
    }
}

TEST(SpeechCodecs, EncodeAndDecodeFramesThroughTheEngine) {
    Engine_Handle engine = Engine_open("alg_server", nullptr, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(Engine_open("other", nullptr, nullptr), nullptr);
    const SPHENC1_Params encParams{sizeof(SPHENC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
    const SPHDEC1_Params decParams{sizeof(SPHDEC1_Params), 160, ISPEECH1_PCM_COMPAND_ALAW};
    // The codec's name must fit the kind of instance: a decoder's name makes no encoder.
    EXPECT_EQ(SPHENC1_create(engine, "g711dec", &encParams), nullptr);
    const SPHENC1_Params badLaw{sizeof(SPHENC1_Params), 160, 3};
    EXPECT_EQ(SPHENC1_create(engine, "g711enc", &badLaw), nullptr);
    SPHENC1_Handle enc = SPHENC1_create(engine, "g711enc", &encParams);
    SPHDEC1_Handle dec = SPHDEC1_create(engine, "g711dec", &decParams);
    ASSERT_NE(enc, nullptr);
    ASSERT_NE(dec, nullptr);
    SPHENC1_Status status{};
    ASSERT_EQ(SPHENC1_control(enc, XDM_GETBUFINFO, nullptr, &status), XDM_EOK);
    // For a frame of 160 samples the encoder wants 320 bytes of 16-bit PCM and gives 160 bytes,
    // one code a sample.
    EXPECT_EQ(status.bufInfo.minInBufSize[0], 320);
    EXPECT_EQ(status.bufInfo.minOutBufSize[0], 160);

    // 0.02 s at 8000 Hz are 160 samples, exactly the frame length the codecs were created with.
    const auto samples = SineSamples({8000, 1, 0.02, 1000, 0.5});
    std::vector<std::uint8_t> codes(samples.size());
    // The descriptor has no const form, hence the cast on the input. Its size is in bytes, twice
    // the number of samples.
    XDM1_SingleBufDesc in{reinterpret_cast<std::uint8_t*>(const_cast<std::int16_t*>(samples.data())),
                          static_cast<std::int32_t>(samples.size() * 2)};
    XDM1_SingleBufDesc out{codes.data(), static_cast<std::int32_t>(codes.size())};
    ASSERT_EQ(SPHENC1_process(enc, &in, &out, nullptr, nullptr), XDM_EOK);
    std::vector<std::int16_t> back(samples.size());
    XDM1_SingleBufDesc codedIn{codes.data(), static_cast<std::int32_t>(codes.size())};
    XDM1_SingleBufDesc pcmOut{reinterpret_cast<std::uint8_t*>(back.data()),
                              static_cast<std::int32_t>(back.size() * 2)};
    ASSERT_EQ(SPHDEC1_process(dec, &codedIn, &pcmOut, nullptr, nullptr), XDM_EOK);
    // The coarsest A-law steps are 1024 wide, which puts a decoded sample at most about 512 from
    // its original; 600 leaves a little room.
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back[i], samples[i], 600) << i;
    // Too small an output is refused, and a deleted instance is no longer accepted.
    XDM1_SingleBufDesc small{codes.data(), 10};
    EXPECT_EQ(SPHENC1_process(enc, &in, &small, nullptr, nullptr), XDM_EFAIL);
    SPHENC1_delete(enc);
    // The handle is stale here on purpose: the call has to recognise it as deleted and answer with
    // an error.
    EXPECT_EQ(SPHENC1_process(enc, &in, &out, nullptr, nullptr), XDM_EFAIL);
    SPHDEC1_delete(dec);
    Engine_close(engine);
    // A closed engine is likewise refused when it is asked for a new instance.
    EXPECT_EQ(SPHDEC1_create(engine, "g711dec", &decParams), nullptr);
}

TEST(Wav, HeaderRoundTripsAndBadFilesAreRefused) {
    const auto h = WavMakeHeader({16000, 2, 16}, 6400);
    // The header alone, with no samples behind it: the parser reports the 6400 bytes that the
    // "data" chunk declares without needing them to be present.
    const std::vector<std::uint8_t> bytes(h.begin(), h.end());
    const auto info = WavParse(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.sampleRate, 16000U);
    EXPECT_EQ(info->format.channels, 2);
    EXPECT_EQ(info->dataOffset, 44U);
    EXPECT_EQ(info->dataBytes, 6400U);

    // A LIST chunk (odd length, padded) before "data" is skipped.
    std::vector<std::uint8_t> listed(bytes.begin(), bytes.begin() + 36);
    // The declared length is 3, but chunks are aligned to two bytes, so a zero follows that the
    // length does not count. The chunk takes 8 + 3 + 1 = 12 bytes and moves the samples from 44 to
    // 56. A parser that forgot the padding would look for "data" one byte too early.
    const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listed.insert(listed.end(), std::begin(list), std::end(list));
    listed.insert(listed.end(), bytes.begin() + 36, bytes.end());
    ASSERT_TRUE(WavParse(listed));
    EXPECT_EQ(WavParse(listed)->dataOffset, 56U);

    // Changes one byte in a fresh copy, so that each refusal below has a single cause.
    auto mutate = [&](std::size_t at, std::uint8_t v) {
        auto copy = bytes;
        copy[at] = v;
        return copy;
    };
    EXPECT_FALSE(WavParse(mutate(0, 'X')));   // not RIFF
    EXPECT_FALSE(WavParse(mutate(20, 3)));    // not PCM (float)
    EXPECT_FALSE(WavParse(mutate(22, 7)));    // 7 channels
    EXPECT_FALSE(WavParse(mutate(16, 200)));  // fmt chunk longer than the file
    // Cut off at 30 bytes, inside the "fmt " chunk, whose body runs from byte 20 to 36.
    EXPECT_FALSE(WavParse(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)));
}

TEST(MpaHeader, DecodesTheStandardFields) {
    struct Case {
        std::array<std::uint8_t, 4> bytes;
        bool valid;
        int bitrate, rate, samples, frameBytes, sideInfo;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true, 128, 44100, 1152, 417, 32},  // MPEG 1 layer III
        {{0xFF, 0xFB, 0x92, 0xC4}, true, 128, 44100, 1152, 418, 17},  // padded, mono
        {{0xFF, 0xF3, 0x48, 0xC4}, true, 32, 16000, 576, 144, 9},     // MPEG 2 layer III mono
        {{0xFF, 0xE3, 0x18, 0x00}, true, 8, 8000, 576, 72, 17},       // MPEG 2.5
        {{0xFF, 0xFD, 0x90, 0x00}, true, 160, 44100, 1152, 522, 32},  // layer II
        {{0xFF, 0xFF, 0x90, 0x00}, true, 288, 44100, 384, 312, 32},   // layer I
        {{0xFF, 0xEB, 0x90, 0x00}, false, 0, 0, 0, 0, 0},             // reserved version
        {{0xFF, 0xF9, 0x90, 0x00}, false, 0, 0, 0, 0, 0},             // reserved layer
        {{0xFF, 0xFB, 0xF0, 0x00}, false, 0, 0, 0, 0, 0},             // bitrate index 15
        {{0xFF, 0xFB, 0x9C, 0x00}, false, 0, 0, 0, 0, 0},             // rate index 3
        {{0x49, 0x44, 0x33, 0x04}, false, 0, 0, 0, 0, 0},             // "ID3"
    };
    for (const Case& c : cases) {
        const auto h = MpaParseHeader(c.bytes);
        ASSERT_EQ(h.has_value(), c.valid) << int(c.bytes[1]) << ' ' << int(c.bytes[2]);
        // Reached only by rows that are meant to be invalid; their numbers are fillers and there
        // is no header to compare them with.
        if (!h) continue;
        EXPECT_EQ(h->bitrateKbps, c.bitrate);
        EXPECT_EQ(h->sampleRate, c.rate);
        EXPECT_EQ(h->samplesPerFrame, c.samples);
        EXPECT_EQ(h->frameBytes, c.frameBytes);
        EXPECT_EQ(h->sideInfoBytes, c.sideInfo);
    }
}

TEST(Mp3Decoder, DecodesFrameByFrameToStereoAtTheOutputRate) {
    struct Case {
        ToneSpec tone;
        int kbps;
    };
    // Different input rates, mono and stereo: the decoder has to bring all of them to two channels
    // at kMp3OutputRate.
    const Case cases[] = {
        {{16000, 1, 1.0, 440, 0.5}, 32},
        {{44100, 2, 1.0, 1000, 0.5}, 128},
        {{8000, 1, 1.0, 300, 0.5}, 16},
    };
    for (const Case& c : cases) {
        const std::string mp3 = Mp3Bytes(c.tone, c.kbps);
        int calls = 0;
        const auto pcm = Mp3DecodeAll(mp3, &calls);
        // The samples are interleaved stereo, so two of them make one moment of time.
        const double seconds = static_cast<double>(pcm.size()) / 2 / kMp3OutputRate;
        // The encoder adds its delay and pads the last frame.
        EXPECT_GE(seconds, c.tone.seconds - 0.01) << c.tone.sampleRate;
        EXPECT_LE(seconds, c.tone.seconds + 0.2) << c.tone.sampleRate;
        // Guards the frame by frame working. The 8000 Hz tone has the fewest frames, 8000 / 576 or
        // about 14, so a decoder that took the whole input in a few calls would fail here.
        EXPECT_GT(calls, 10);
        // Wrapped by hand as if it had been played, to measure the pitch with the same helper as
        // the speaker tests. A wrong resampling ratio would show as a shifted frequency even where
        // the length is right.
        PlayedSound decoded;
        decoded.format = {static_cast<std::uint32_t>(kMp3OutputRate), 2, 16};
        decoded.samples = pcm;
        EXPECT_NEAR(decoded.Frequency(), c.tone.frequency, c.tone.frequency * 0.02) << c.tone.sampleRate;
        double sum = 0;
        for (std::int16_t s : pcm) sum += double(s) * s;
        // A sine of half the full amplitude has an RMS of about 0.35 of full scale, so 0.2 is
        // passed by real sound but not by near silence. The divisor is at least 1, so that an
        // empty result fails the check instead of dividing by zero.
        EXPECT_GT(std::sqrt(sum / std::max<std::size_t>(1, pcm.size())), 0.2 * 32768) << c.tone.sampleRate;
    }
}

TEST(Mp3Decoder, SkipsTagsAndJunkAndWaitsForAnIncompleteFrame) {
    const std::string mp3 = Mp3Bytes({16000, 1, 0.5, 440, 0.5}, 32);
    const std::string tagged =
        std::string("ID3\x04\x00\x00\x00\x00\x00\x05", 10) + "\xFF\xFB\x00\x00\x00" + "junk" + mp3;
    // The same number of samples with and without the additions: they must neither cost a real
    // frame nor be decoded as one.
    EXPECT_EQ(Mp3DecodeAll(tagged).size(), Mp3DecodeAll(mp3).size());

    Engine_Handle engine = Engine_open("alg_server", nullptr, nullptr);
    const AUDDEC1_Params params{sizeof(AUDDEC1_Params), 16, IAUDIO_INTERLEAVED, XDM_LE_16};
    AUDDEC1_Handle dec = AUDDEC1_create(engine, "mp3dec", &params);
    ASSERT_NE(dec, nullptr);
    std::vector<std::uint8_t> part(mp3.begin(), mp3.begin() + 100);  // less than one frame of 144
    // Room for 1152 stereo samples of 16 bits: 1152 * 2 * 2 = 4608 bytes.
    std::vector<std::uint8_t> out(4608);
    XDM1_BufDesc in{1, {{part.data(), 100}}};
    XDM1_BufDesc o{1, {{out.data(), 4608}}};
    AUDDEC1_InArgs inArgs{sizeof(AUDDEC1_InArgs), 100, 1, 0};
    AUDDEC1_OutArgs outArgs{};
    // An incomplete frame is no error. Success with nothing consumed and nothing produced tells
    // the caller to keep its bytes and come back with more, so a caller must not take this result
    // for the end of the stream.
    ASSERT_EQ(AUDDEC1_process(dec, &in, &o, &inArgs, &outArgs), XDM_EOK);
    EXPECT_EQ(outArgs.bytesConsumed, 0);
    EXPECT_EQ(outArgs.numSamples, 0);
    AUDDEC1_delete(dec);
    Engine_close(engine);
}

// A mixer whose levels cannot be read, for now (no file handles left) or for good, refuses its
// requests with the reader's error: it neither answers the default levels nor writes them over
// the kept ones.
TEST(SimSoundDevice, AMixerWhoseLevelsCannotBeReadRefusesItsRequestsAndLosesNothing) {
    TempRoot root;
    const std::string kept = "volume 40 40\nrecsrc 64\nigain 30 30\n";
    root.write("sim/mixer", kept);
    struct Ask {
        const char* what;
        unsigned long request;
        int value;
    };
    // A volume holds the left level in the low byte and the right one in the next, so 70 | 70 << 8
    // asks for 70 on both sides.
    const Ask asks[] = {
        {"the volume", SOUND_MIXER_READ_VOLUME, 0},
        {"the record source", SOUND_MIXER_READ_RECSRC, 0},
        {"a new volume", SOUND_MIXER_WRITE_VOLUME, 70 | 70 << 8},
        {"a new input gain", SOUND_MIXER_WRITE_IGAIN, 90 | 90 << 8},
    };
    // Opened before any refusal is in force. The requests further down can only fail if the device
    // reads its levels anew for each of them, not once at the open.
    const int mixer = PF_DevOpen("/dev/mixer", O_RDONLY);
    ASSERT_GE(mixer, 0);
    testing::internal::CaptureStdout();  // the reader's lines about the refusals
    for (const StateReadRefusal& r : kStateReadRefusals) {
        for (const Ask& a : asks) {
            SCOPED_TRACE(std::string(r.what) + ", " + a.what);
            int value = a.value;
            // The refusal surrounds just this one request, so the kept file can be read normally
            // again in the check below.
            const auto [rc, error] = UnderRefusal(r, [&] { return PF_DevIoctl(mixer, a.request, &value); });
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(error, r.error);
            // The caller's variable stays as it was: a failed read must not leave a default level
            // in it that could pass for an answer.
            EXPECT_EQ(value, a.value);
            EXPECT_EQ(root.read("sim/mixer"), kept);
        }
    }
    testing::internal::GetCapturedStdout();
    PF_DevClose(mixer);
    // With the refusals over, the original level is still found, through the mixer's own loader
    // this time.
    EXPECT_EQ(SimMixerLoad().volumeLeft, 40);
}

TEST(SimSoundDevice, WhatIsWrittenIsInSpeakerWavScaledByTheMixer) {
    TempRoot root;
    const int mixer = PF_DevOpen("/dev/mixer", O_RDONLY);
    ASSERT_GE(mixer, 0);
    int volume = 50 | 50 << 8;
    ASSERT_EQ(PF_DevIoctl(mixer, SOUND_MIXER_WRITE_VOLUME, &volume), 0);
    int source = 0x1234;
    // An unknown record source is turned down, and the volume set just before must survive that.
    EXPECT_EQ(PF_DevIoctl(mixer, SOUND_MIXER_WRITE_RECSRC, &source), -1);
    PF_DevClose(mixer);
    // Looked up after the mixer was closed: the level belongs to the device and not to the open
    // handle, and the playback below depends on it.
    EXPECT_EQ(SimMixerLoad().volumeLeft, 50);

    const int dsp = PF_DevOpen("/dev/dsp", O_WRONLY);
    ASSERT_GE(dsp, 0);
    int format = AFMT_S16_LE, channels = 2, rate = 16000;
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_SETFMT, &format), 0);
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_CHANNELS, &channels), 0);
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_SPEED, &rate), 0);
    int badFormat = AFMT_U8;
    EXPECT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_SETFMT, &badFormat), -1);

    // 640 samples are 320 stereo frames, and 320 / 16000 s = 20 ms.
    const std::vector<std::int16_t> block(640, 10000);  // 20 ms
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(PF_DevWrite(dsp, block.data(), block.size() * 2), static_cast<ssize_t>(block.size() * 2));
        const PlayedSound played = ReadPlayedSound(root.path("sim/speaker.wav"));
        ASSERT_TRUE(played.valid) << i;  // a complete file after every write
        // The file grows with the stream: 640 samples after the first write, 3200 after the fifth.
        EXPECT_EQ(played.samples.size(), block.size() * (i + 1));
    }
    const PlayedSound played = ReadPlayedSound(root.path("sim/speaker.wav"));
    EXPECT_EQ(played.format.sampleRate, 16000U);
    EXPECT_EQ(played.format.channels, 2);
    // 10000 at volume 50 of 100 comes out as 5000.
    EXPECT_EQ(played.samples.front(), 5000);

    // Half a second written at once is still queued right after.
    const std::vector<std::int16_t> longBlock(16000, 1000);
    ASSERT_EQ(PF_DevWrite(dsp, longBlock.data(), longBlock.size() * 2),
              static_cast<ssize_t>(longBlock.size() * 2));
    audio_buf_info info{};
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_GETOSPACE, &info), 0);
    // Fewer free fragments than the total means that sound is still waiting: the write came back
    // before the half second had been played.
    EXPECT_LT(info.fragments, info.fragstotal);
    const auto deadline = DeadlineAfter(std::chrono::seconds(2));
    // Polls until the queue has drained. The deadline of 2 s is well above the sound still queued;
    // when it passes, the loop ends and the check after it fails instead of the test hanging.
    while (info.fragments != info.fragstotal && std::chrono::steady_clock::now() < deadline)
        ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_GETOSPACE, &info), 0);
    EXPECT_EQ(info.fragments, info.fragstotal);
    PF_DevClose(dsp);
}

// Opening the device and setting its format is on the way of a tap (the touch tone): the
// speaker's file, whose emptying waits on the disk, is left alone until the stream's first
// samples come, on the thread that writes them. The device's record has the stream from its
// open on, and counts what it played.
TEST(SimSoundDevice, TheSpeakerFileIsEmptiedByTheFirstSamplesNotByTheOpen) {
    TempRoot root;
    // Another rate, channel count and content than the new stream, so that any remainder of the
    // old file would be noticed.
    const std::string earlier = WavBytes({8000, 1, 0.1, 500, 0.5});
    root.write("sim/speaker.wav", earlier);
    const auto fileBytes = [&] {
        std::ifstream in(root.path("sim/speaker.wav"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    const int dsp = PF_DevOpen("/dev/dsp", O_WRONLY);
    ASSERT_GE(dsp, 0);
    int channels = 2, rate = 16000;
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_CHANNELS, &channels), 0);
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_SPEED, &rate), 0);
    EXPECT_EQ(fileBytes(), earlier) << "the open and the format left the file alone";
    // Taken after the open and before any sample, as the base for the stream counts compared
    // below.
    const SimSpeakerRecord begun = SimSpeakerPlayed();
    EXPECT_EQ(begun.format.sampleRate, 16000U);
    EXPECT_EQ(begun.format.channels, 2);
    EXPECT_EQ(begun.frames, 0u);

    // 320 samples are 160 stereo frames, 0.01 s at 16000 Hz.
    const std::vector<std::int16_t> block(320, 2000);
    // The first write comes from a thread other than the one that opened the device. Its result is
    // not looked at here; a failed write would show in the frame count. The join makes sure the
    // write is over before anything is checked.
    std::thread player([&] { PF_DevWrite(dsp, block.data(), block.size() * 2); });
    player.join();
    const SimSpeakerRecord record = SimSpeakerPlayed();
    EXPECT_EQ(record.streams, begun.streams) << "the same stream";
    EXPECT_EQ(record.frames, block.size() / 2);
    EXPECT_DOUBLE_EQ(record.Seconds(), 0.01);
    const PlayedSound played = ReadPlayedSound(root.path("sim/speaker.wav"));
    ASSERT_TRUE(played.valid);
    EXPECT_EQ(played.format.sampleRate, 16000U);
    EXPECT_EQ(played.format.channels, 2);
    // No level was set in this root, and the samples arrive unscaled.
    EXPECT_EQ(played.samples, std::vector<std::int16_t>(block.size(), 2000)) << "only the new stream";
    PF_DevClose(dsp);
    const int reopened = PF_DevOpen("/dev/dsp", O_WRONLY);
    ASSERT_GE(reopened, 0);
    // The open alone begins a new stream in the record and sets its frames back to 0, before
    // anything is written.
    EXPECT_EQ(SimSpeakerPlayed().streams, begun.streams + 1);
    EXPECT_EQ(SimSpeakerPlayed().frames, 0u);
    PF_DevClose(reopened);
}

TEST(SimSoundDevice, RecordingReadsTheMicrophoneFileThenSilence) {
    TempRoot root;
    root.write("sim/microphone.wav", WavBytes({8000, 1, 0.05, 500, 0.5}));
    const int dsp = PF_DevOpen("/dev/dsp", O_RDONLY);
    ASSERT_GE(dsp, 0);
    int channels = 2, rate = 8000;
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_CHANNELS, &channels), 0);
    ASSERT_EQ(PF_DevIoctl(dsp, SNDCTL_DSP_SPEED, &rate), 0);
    // A device opened for reading takes no samples.
    EXPECT_EQ(PF_DevWrite(dsp, "x", 1), -1);
    const auto expected = SineSamples({8000, 1, 0.05, 500, 0.5});
    std::vector<std::int16_t> got;
    std::vector<std::int16_t> frame(160);  // 10 ms of stereo
    // Eight reads of 80 frames make 640 frames, while the file holds 0.05 * 8000 = 400. Five reads
    // are thus sound and three are the silence after its end.
    for (int i = 0; i < 8; ++i) {
        // A read is always filled completely, also past the end of the file, so a recorder never
        // sees a short read or an end.
        ASSERT_EQ(PF_DevRead(dsp, frame.data(), 320), 320);
        got.insert(got.end(), frame.begin(), frame.end());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(got[2 * i], expected[i]) << i;  // the mono file on both channels
        ASSERT_EQ(got[2 * i + 1], expected[i]) << i;
    }
    for (std::size_t i = expected.size() * 2; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
    PF_DevClose(dsp);

    // Without a microphone file the device still opens and gives full blocks of zeros instead of
    // an error.
    std::filesystem::remove(root.path("sim/microphone.wav"));
    const int silent = PF_DevOpen("/dev/dsp", O_RDONLY);
    ASSERT_EQ(PF_DevRead(silent, frame.data(), 320), 320);
    for (std::int16_t s : frame) EXPECT_EQ(s, 0);
    PF_DevClose(silent);
}

TEST(Tones, EveryToneOfTheTableIsAPleasantWavOfSensibleLength) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
        bool loops;  // a selectable ring tone: starts and ends in silence
    };
    const Case cases[] = {
        {"Tinkerbell.wav", 1.5, 5, true},
        {"Gong.wav", 1.5, 5, true},
        {"Echo.wav", 1.5, 5, true},
        {"Xylophon.wav", 1.5, 5, true},
        {"SoundLogo.wav", 1.5, 5, true},
        {"ringtone1.wav", 1.5, 5, true},
        {"OpenDoor.wav", 0.2, 2, false},
        {"Snapshot.wav", 0.1, 1, false},
        {"doorbell.wav", 0.5, 3, false},
        {"message_master_mono.wav", 0.2, 2, false},
        {"AlarmClock.wav", 0.5, 5, true},
        {"01_notice_master_stereo.wav", 0.2, 2, false},
        {"02b_warn_master_stereo.wav", 0.2, 2, false},
        {"ringback_Du.wav", 0.5, 2, true},
        {"Alarm.wav", 1, 5, true},
        {"Touch_master.wav", 0.01, 0.2, false},
    };
    // Nothing is written here: a fresh root already has the tones in its ring folder.
    TempRoot root;
    std::vector<double> levels;
    for (const Case& c : cases) {
        const PlayedSound tone = ReadPlayedSound(root.path(std::string("/usr/app/ring/") + c.name));
        ASSERT_TRUE(tone.valid) << c.name;
        EXPECT_EQ(tone.format.sampleRate, 16000U) << c.name;
        // The name decides: "stereo" in it asks for two channels, anything else for one, so a new
        // row has to follow this naming.
        EXPECT_EQ(tone.format.channels, std::string(c.name).find("stereo") != std::string::npos ? 2 : 1)
            << c.name;
        EXPECT_GE(tone.Seconds(), c.minSeconds) << c.name;
        EXPECT_LE(tone.Seconds(), c.maxSeconds) << c.name;
        EXPECT_GT(tone.Rms(), 0.03) << c.name;  // audible, and never clipped
        int peak = 0;
        for (std::int16_t s : tone.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 32000) << c.name;
        // A looping tone is joined end to start, and a jump in level there would be heard as a
        // click. 500 is about 1.5 percent of full scale.
        if (c.loops) {
            EXPECT_LT(std::abs(tone.samples.front()), 500) << c.name;
            EXPECT_LT(std::abs(tone.samples.back()), 500) << c.name;
        }
        levels.push_back(tone.Rms());
    }
    // Distinct tones: no two of the table are the same file.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (std::size_t j = i + 1; j < std::size(cases); ++j)
            EXPECT_NE(root.read(std::string("/usr/app/ring/") + cases[i].name),
                      root.read(std::string("/usr/app/ring/") + cases[j].name));
}

}  // namespace

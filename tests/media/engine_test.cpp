// The audio engine, the sound device module and the codec wrappers beneath the player.
#include <fcntl.h>
#include <sys/soundcard.h>

#include <filesystem>
#include <vector>

#include "audio.h"
#include "codec_engine.h"
#include "g711.h"
#include "media_test_util.h"
#include "pf_dev.h"

namespace {

using namespace std::chrono_literals;

// Gives the tests a path from decoder channel 0 to the simulated speaker. OpenPath leaves the
// mixer stopped, so a test can fill the channel before anything drains it; the test calls
// TI_MPI_AO_Start itself, and ClosePath undoes all three steps.
class Engine : public MediaTest {
protected:
    // The output at 8 kHz stereo (as for a recording) and decoder channel 0.
    void OpenPath(int payload) {
        ASSERT_EQ(ABS_Audio_AO_Open(AUDIO_PT_G711A, 5), 0);
        const CODEC_ATTRS_S attrs{payload, 3};
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(TI_MPI_ADEC_Open1(&attrs, 0), 0);
    }
    void ClosePath() {
        // The mixer is stopped first, so nothing is still drawing from the channel or feeding the
        // output when they close.
        EXPECT_EQ(TI_MPI_AO_Stop(AUDIO_PREVIEW_ADEC1_TO_AO), 0);
        EXPECT_EQ(TI_MPI_ADEC_Close1(0), 0);
        EXPECT_EQ(ABS_Audio_AO_Close(), 0);
    }
    std::size_t SpeakerBytesSoon(std::size_t want) {
        // The result is not checked here: after a timeout the caller's comparison fails with the
        // byte count actually reached.
        WaitFor([&] { return Speaker().samples.size() * 2 >= want; }, 2000ms);
        // The pause gives surplus bytes time to arrive, so the exact comparisons also catch sound
        // played twice.
        std::this_thread::sleep_for(50ms);
        return Speaker().samples.size() * 2;
    }
};

TEST_F(Engine, DecoderChannelsReportTheirErrors) {
    const CODEC_ATTRS_S g711{AUDIO_PT_G711A, 3};
    const CODEC_ATTRS_S mulaw{AUDIO_PT_G711U, 3};
    const CODEC_ATTRS_S bad{22, 3};
    // Channels 0 and 1 exist. Number 2 is refused as a channel, while closing the unused channel 1
    // has an error of its own.
    EXPECT_EQ(TI_MPI_ADEC_Open1(&g711, 2), AUDIO_ERR_ADEC_CHANNEL);
    EXPECT_EQ(TI_MPI_ADEC_Close1(2), AUDIO_ERR_ADEC_CHANNEL);
    EXPECT_EQ(TI_MPI_ADEC_Close1(1), AUDIO_ERR_ADEC_NOT_OPEN);
    // Failed opens must leave the channel free, because the mu-law open further down uses the same
    // one.
    EXPECT_EQ(TI_MPI_ADEC_Open1(&bad, 1), AUDIO_ERR_ADEC_PAYLOAD);
    EXPECT_EQ(TI_MPI_ADEC_Open1(nullptr, 1), -1);
    ASSERT_EQ(TI_MPI_ADEC_Open1(&mulaw, 1), 0);  // the engine itself takes mu-law
    EXPECT_EQ(TI_MPI_ADEC_Open1(&g711, 1), AUDIO_ERR_ADEC_OPEN);
    EXPECT_EQ(TI_MPI_ADEC_Close1(1), 0);
    EXPECT_EQ(ABS_Audio_ADEC_Open(AUDIO_PT_G711U, 0), -1);  // the player does not
    EXPECT_EQ(TI_MPI_AO_Open(nullptr), AUDIO_ERR_AO_NULL_ATTR);
    EXPECT_EQ(TI_MPI_AI_Open(nullptr), AUDIO_ERR_AI_NULL_ATTR);
    EXPECT_EQ(TI_MPI_AO_Start(7), -1);
    EXPECT_EQ(TI_MPI_AO_Stop(7), -1);
    const CODEC_ATTRS_S pcm{AUDIO_PT_PCM, 3};
    EXPECT_EQ(TI_MPI_AENC_Open(&pcm), -1);
}

TEST_F(Engine, G711StreamsAreDecodedInWholeBlocks) {
    OpenPath(AUDIO_PT_G711A);
    ASSERT_EQ(TI_MPI_AO_Start(AUDIO_PREVIEW_ADEC1_TO_AO), 0);
    // 8000 frames a second for 0.01 s in two channels make 160 codes of one byte each; every code
    // decodes to a two-byte sample.
    std::string codes = G711Bytes({8000, 2, 0.01, 440, 0.5});  // 160 codes
    AUDIO_STREAM_S s{reinterpret_cast<std::uint8_t*>(codes.data()), 40, 0, 0};
    ASSERT_EQ(TI_MPI_ADEC_SendStream(&s, 0), 0);
    EXPECT_EQ(SpeakerBytesSoon(80), 80U);  // one block of 40 codes: 80 bytes of samples
    s = {reinterpret_cast<std::uint8_t*>(codes.data()) + 40, 60, 0, 0};
    ASSERT_EQ(TI_MPI_ADEC_SendStream(&s, 0), 0);
    EXPECT_EQ(SpeakerBytesSoon(160), 160U);  // one more block; 20 codes wait
    // These 20 codes join the 20 left over from the 60 sent before and complete the third block.
    s = {reinterpret_cast<std::uint8_t*>(codes.data()) + 100, 20, 0, 0};
    ASSERT_EQ(TI_MPI_ADEC_SendStream(&s, 0), 0);
    EXPECT_EQ(SpeakerBytesSoon(240), 240U);
    const PlayedSound played = Speaker();
    const auto samples = SineSamples({8000, 2, 0.01, 440, 0.5});
    // Only the 120 samples played are compared, since the last 40 codes were never sent. The
    // tolerance is there because A-law is lossy.
    for (std::size_t i = 0; i < played.samples.size(); ++i)
        EXPECT_NEAR(played.samples[i], samples[i] * 93 / 100, 400) << i;  // at volume 93 %
    ClosePath();
}

TEST_F(Engine, AFullChannelHandsTheStreamBackAndItIsDecodedOnce) {
    OpenPath(AUDIO_PT_PCM);
    std::vector<std::int16_t> block(160);
    for (int b = 0; b < 4; ++b) {
        // Each block has its own level, 100 to 400, so a lost, repeated or reordered block shows
        // in the output.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(100 * (b + 1));
        AUDIO_STREAM_S s{reinterpret_cast<std::uint8_t*>(block.data()), 320, 0, 0};
        const auto start = std::chrono::steady_clock::now();
        const int r = TI_MPI_ADEC_SendStream(&s, 0);
        if (b < 3) {
            ASSERT_EQ(r, 0) << b;
            continue;
        }
        // No mixer runs: the three buffers are full.
        ASSERT_EQ(r, -2);
        // A full channel is waited on for a while before the stream is handed back.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
        // The length is untouched, so the caller can send the same stream again as it stands.
        EXPECT_EQ(s.u32Len, 320);
        // Starting the mixer frees buffers, and the retry then finds room.
        ASSERT_EQ(TI_MPI_AO_Start(AUDIO_PREVIEW_ADEC1_TO_AO), 0);
        ASSERT_EQ(TI_MPI_ADEC_SendStream(&s, 0), 0);
    }
    // Exactly four blocks, 1280 bytes: had the refused attempt queued anything, there would be
    // more.
    ASSERT_EQ(SpeakerBytesSoon(4 * 320), 4U * 320);
    const PlayedSound played = Speaker();
    // The first sample of each block is 93, 186, 279 and 372, the levels scaled by the volume of
    // 93 %.
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(played.samples[static_cast<std::size_t>(b) * 160], 100 * (b + 1) * 93 / 100);
    ClosePath();
}

TEST_F(Engine, MixingHalvesEachChannel) {
    struct Case {
        std::int16_t a, b, want;
    };
    // Each sample is halved toward zero before the sum, so two full-scale inputs cannot overflow:
    // 16383 + 16383 is 32766. The rounding shows in small values: 3 and 3 give 1 + 1 = 2, and -3
    // with 0 gives -1.
    const Case cases[] = {
        {1000, -1000, 0}, {32767, 32767, 32766}, {-32768, -32768, -32768}, {3, 3, 2}, {-3, 0, -1}};
    for (const Case& c : cases) {
        const std::vector<std::int16_t> zero{c.a};
        std::vector<std::int16_t> one{c.b};
        // The mix is written into the second block; the first is only read.
        Audio_MixBlock(zero, one);
        EXPECT_EQ(one[0], c.want) << c.a << ' ' << c.b;
    }
    const std::vector<std::int16_t> shortBlock{100};
    std::vector<std::int16_t> longBlock{100, 100};
    // Where the first block has run out, the second is still halved as if mixed with silence, so
    // its level does not jump: 100 becomes 50.
    Audio_MixBlock(shortBlock, longBlock);
    EXPECT_EQ(longBlock, (std::vector<std::int16_t>{100, 50}));
}

TEST_F(Engine, OutputOpensOnceAndKeepsItsFirstVolume) {
    ASSERT_EQ(ABS_Audio_AO_Open(AUDIO_PT_PCM, 3), 0);
    EXPECT_EQ(SimMixerLoad().volumeLeft, 76);
    // The second open succeeds but leaves the mixer alone; level 5 would otherwise have set 93.
    ASSERT_EQ(ABS_Audio_AO_Open(AUDIO_PT_PCM, 5), 0);
    EXPECT_EQ(SimMixerLoad().volumeLeft, 76);
    EXPECT_EQ(ABS_Audio_AO_Close(), 0);
    EXPECT_EQ(ABS_Audio_AO_Close(), 0);
    EXPECT_EQ(TI_MPI_AO_QueryDrained(), 0);  // no output
}

TEST_F(Engine, EachDeviceModeSetsOnlyItsOwnMixerControls) {
    SimMixerState before;
    // The starting values differ from those requested below, so any control that a mode touches by
    // mistake is noticed.
    before.volumeLeft = before.volumeRight = 10;
    before.recordSource = SOUND_MASK_LINE;
    before.gainLeft = before.gainRight = 20;
    ASSERT_TRUE(SimMixerStore(before));
    struct Case {
        int mode;
        bool created;
        int volume, source, gain;
    };
    const Case cases[] = {
        {1, true, 10, SOUND_MASK_MIC, 90},   // input: record source and gain only
        {0, true, 90, SOUND_MASK_LINE, 20},  // output: volume only
        {2, true, 90, SOUND_MASK_MIC, 90},
        {3, false, 10, SOUND_MASK_LINE, 20},  // no such mode: nothing set
    };
    for (const Case& c : cases) {
        // The mixer state outlives a device, so it is put back before each mode.
        ASSERT_TRUE(SimMixerStore(before));
        SOUND_ATTRS_S attrs{8000, 2, 90, 90, c.mode, 0, 0};
        SOUND_HANDLE h = Sound_oss_Create(&attrs);
        EXPECT_EQ(h != nullptr, c.created) << c.mode;
        const SimMixerState after = SimMixerLoad();
        EXPECT_EQ(after.volumeLeft, c.volume) << c.mode;
        EXPECT_EQ(after.recordSource, c.source) << c.mode;
        EXPECT_EQ(after.gainLeft, c.gain) << c.mode;
        // The mode that creates nothing passes a null handle here, which deletion accepts.
        EXPECT_EQ(Sound_oss_Delete(h), 0);
    }
    EXPECT_EQ(Sound_oss_Create(nullptr), nullptr);
    // Without the device node there is no device, and the one line said names the node.
    std::filesystem::remove(root.path("/dev/dsp"));
    SOUND_ATTRS_S out{8000, 2, 90, 90, 0, 0, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sound_oss_Create(&out), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "open the sound device error (/dev/dsp): No such file or directory\n");
    // With both nodes gone only the mixer's message appears, so the mixer is opened before the
    // sound device and its failure ends the attempt.
    std::filesystem::remove(root.path("/dev/mixer"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sound_oss_Create(&out), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "/dev/mixer: No such file or directory\n");
}

TEST_F(Engine, UpsamplingCarriesTheLastSampleAcrossBlocks) {
    SOUND_ATTRS_S attrs{8000, 2, 90, 90, 0, 0, 0};
    Sound_oss_Delete(Sound_oss_Create(&attrs));  // resets the carry
    std::vector<std::int16_t> buf{0, 0, 0, 0};
    // Feeding a single zero makes the carried sample a known 0 for the next call.
    Sound_oss_Upsample2x(buf.data(), std::vector<std::int16_t>{0}.data(), 1);
    std::vector<std::int16_t> inPlace{100, 200, 0, 0};  // the output overlays the input
    // Each input sample is preceded by its mean with the one before: (0 + 100) / 2 = 50, 100, (100
    // + 200) / 2 = 150, 200. Writing 100 to the second place destroys the input 200, so that
    // sample must be read before its place is overwritten.
    Sound_oss_Upsample2x(inPlace.data(), inPlace.data(), 2);
    EXPECT_EQ(inPlace, (std::vector<std::int16_t>{50, 100, 150, 200}));
    std::vector<std::int16_t> down(2);
    // The count is of output samples here, each the mean of a pair: (50 + 100) / 2 = 75 and (150 +
    // 200) / 2 = 175.
    Sound_oss_Downsample2x(down.data(), inPlace.data(), 2);
    EXPECT_EQ(down, (std::vector<std::int16_t>{75, 175}));
}

TEST_F(Engine, SpeechWrappersRefuseWhatTheyCannotCode) {
    EXPECT_EQ(Sdec1_create(Media_GetEngine(), "g711dec", AUDIO_PT_PCM), nullptr);
    EXPECT_EQ(Senc1_create(Media_GetEngine(), "g711enc", AUDIO_PT_MP3), nullptr);
    EXPECT_EQ(Sdec1_create(nullptr, "g711dec", AUDIO_PT_G711A), nullptr);
    SENC1_HANDLE enc = Senc1_create(Media_GetEngine(), "g711enc", AUDIO_PT_G711U);
    ASSERT_NE(enc, nullptr);
    // Sizes are in bytes: 160 samples of 16 bits go in and 160 one-byte codes come out.
    EXPECT_EQ(enc->bufInfo.minInBufSize[0], 320);
    EXPECT_EQ(enc->bufInfo.minOutBufSize[0], 160);
    EXPECT_EQ(Senc1_process(enc, nullptr, nullptr), -1);
    EXPECT_EQ(Senc1_delete(enc), 0);
    EXPECT_EQ(Sdec1_delete(nullptr), 0);
}

TEST_F(Engine, TheMp3DecoderConsumesOneFrameAtATime) {
    EXPECT_EQ(Adec1_getInBufSize(nullptr), -1);
    EXPECT_EQ(Adec1_getOutBufSize(nullptr), -1);
    Adec1_Handle dec = Adec1_create(Media_GetEngine(), "mp3dec");
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(Adec1_create(Media_GetEngine(), "aacdec"), nullptr);
    const std::string mp3 = Mp3Bytes({44100, 2, 0.5, 440, 0.5}, 128);
    std::vector<std::uint8_t> in(mp3.begin(), mp3.begin() + 2048);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(Adec1_getOutBufSize(dec)));
    OSA_BUFFER_S inBuf{};
    OSA_bufferSetUserPtr(&inBuf, in.data());
    OSA_bufferSetSize(&inBuf, 2048);
    OSA_BUFFER_S outBuf{};
    OSA_bufferSetUserPtr(&outBuf, out.data());
    OSA_bufferSetSize(&outBuf, static_cast<int>(out.size()));
    int produced = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // The used count works both ways: it says how much input is available and comes back as
        // the bytes consumed, so it is set again for every frame.
        OSA_bufferSetNumBytesUsed(&inBuf, 2048);
        ASSERT_EQ(Adec1_process(dec, &inBuf, &outBuf), 0);
        // 128 kbit/s at 44.1 kHz: frames of 417 or 418 bytes.
        EXPECT_GE(OSA_bufferGetNumBytesUsed(&inBuf), 417);
        EXPECT_LE(OSA_bufferGetNumBytesUsed(&inBuf), 418);
        // Output comes in whole stereo pairs of 16-bit samples, four bytes each.
        EXPECT_EQ(OSA_bufferGetNumBytesUsed(&outBuf) % 4, 0);
        produced += OSA_bufferGetNumBytesUsed(&outBuf);
        // The consumed frame is dropped so that the next one starts the buffer, and the tail is
        // padded with zeros. Three frames take at most 1254 of the 2048 real bytes, so the padding
        // is not reached.
        in.erase(in.begin(), in.begin() + OSA_bufferGetNumBytesUsed(&inBuf));
        in.resize(2048);
        OSA_bufferSetUserPtr(&inBuf, in.data());
    }
    // Only the total is checked, which allows a single frame to produce nothing.
    EXPECT_GT(produced, 0);
    EXPECT_EQ(dec->sampleRate, 16000);
    EXPECT_EQ(Adec1_process(dec, nullptr, &outBuf), -1);
    EXPECT_EQ(Adec1_delete(dec), 0);
}

TEST_F(Engine, MediaTimersFireOnceWithTheirValue) {
    ASSERT_EQ(ABS_Timer_Init(), 0);
    // These are static because a lambda converted to a plain function pointer cannot capture, and
    // atomic because the test polls them while the timer may call back from another thread.
    static std::atomic<int> fired{0}, value{0}, length{0};
    auto cb = +[](int, void* data, int len) {
        value = *static_cast<int*>(data);
        length = len;
        ++fired;
        return 0;
    };
    const int id = ABS_Timer_Set(1, 42, cb);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitFor([] { return fired == 1; }, 2000ms));
    EXPECT_EQ(value, 42);
    // The callback gets a pointer to the value and its size, the four bytes of an int.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(ABS_Timer_Kill(id), -1);  // already fired
    EXPECT_EQ(ABS_Timer_Set(0, 1, cb), -1);
    EXPECT_EQ(ABS_Timer_Set(1, 1, nullptr), -1);
    std::vector<int> ids;
    // All twenty fit although one timer has been used already, so firing gave its slot back. The
    // period is long enough for none to fire during the test.
    for (int i = 0; i < 20; ++i) ids.push_back(ABS_Timer_Set(600, i, cb));
    for (int t : ids) EXPECT_GT(t, 0);
    // One more than twenty is refused.
    EXPECT_EQ(ABS_Timer_Set(600, 21, cb), -1);
    for (int t : ids) EXPECT_EQ(ABS_Timer_Kill(t), 0);
}

}  // namespace

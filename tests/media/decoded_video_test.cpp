// tests/media/decoded_video_test.cpp — decoded video on the display window, and the file
// tests of the video codecs.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec_engine.h"
#include "decode.h"
#include "encode.h"
#include "live_fixture.h"
#include "media_test_util.h"
#include "video.h"
#include "video_pixels.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Looks at the red and blue bytes only. The wide limits leave room for losses in coding, scaling
// and colour conversion; black passes neither this nor IsBlue.
bool IsRed(std::uint32_t xrgb) {
    return (xrgb >> 16 & 0xFF) > 180 && (xrgb & 0xFF) < 80;
}
bool IsBlue(std::uint32_t xrgb) {
    return (xrgb & 0xFF) > 180 && (xrgb >> 16 & 0xFF) < 80;
}

// A 4:2:0 semi-planar picture, its left half one colour and its right half another.
VideoFrame TwoColours(int w, int h, std::uint32_t leftPair, std::uint32_t rightPair) {
    VideoFrame f(Video_BufferCreate(ColorSpace_YUV420PSEMI, w, h, 0));
    std::uint8_t* chroma = f->userAddr + w * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The pair holds U in its lowest byte, then Y, V and Y. At a width of 640 the colour
            // changes at x = 320.
            const std::uint32_t pair = x < w / 2 ? leftPair : rightPair;  // bytes U, Y, V, Y
            f->userAddr[y * w + x] = static_cast<std::uint8_t>(pair >> 8);
            if (y % 2 == 0) chroma[y / 2 * w + x] = static_cast<std::uint8_t>(x % 2 == 0 ? pair : pair >> 16);
        }
    OSA_bufferSetNumBytesUsed(f.get(), f->size);
    return f;
}

// An H.264 encoder of the tests' pictures; each frame comes back whole and as its packets.
class StreamMaker {
public:
    // Needs the engine, so create it only after the fixture's SetUp has run. EXPECT is used
    // because ASSERT cannot return from a constructor.
    StreamMaker(int w, int h) : w_(w), h_(h) {
        const VIDEO_CODEC_REQ_S req{6, w, h, VIDEO_CODEC_H264};
        enc_ = Video_EncCreate(Media_GetEngine(), &req);
        EXPECT_NE(enc_, nullptr);
        out_.reset(Video_BufferCreate(ColorSpace_UYVY, w, h, Video_EncGetOutBufSize(enc_)));
    }
    ~StreamMaker() { Video_EncDelete(enc_); }

    Bytes Frame(const VideoFrame& picture, bool key = false) {
        // The request applies to the next frame encoded, so it has to come before Video_EncRun.
        if (key) Video_EncForceFrame(enc_, IVIDEO_IDR_FRAME);
        EXPECT_EQ(Video_EncRun(enc_, picture.get(), out_.get()), 0);
        // Returns a copy, as the next frame overwrites out_. The encoder also carries its state
        // from frame to frame, so frames belong in the stream in the order they were made.
        return {out_->userAddr, out_->userAddr + out_->bytesUsed};
    }
    std::vector<Bytes> Packets(const VideoFrame& picture, bool key = false) {
        const Bytes whole = Frame(picture, key);
        // out_ still describes the frame just encoded, so its chunk lengths fit the copy in
        // `whole`. The packets laid end to end give that frame again.
        Video_EncPacketise(out_.get());
        std::vector<Bytes> packets;
        auto at = whole.begin();
        for (int i = 0; i < out_->numChunks; ++i) {
            const int len = out_->chunkLen[static_cast<std::size_t>(i)];
            packets.emplace_back(at, at + len);
            at += len;
        }
        return packets;
    }
    // `count` frames of the picture, back to back.
    Bytes Frames(const VideoFrame& picture, int count) {
        Bytes all;
        for (int n = 0; n < count; ++n) {
            const Bytes frame = Frame(picture);
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    }
    VideoFrame Colours(std::uint32_t left, std::uint32_t right) const {
        return TwoColours(w_, h_, left, right);
    }

private:
    int w_, h_;
    VideoEnc_Handle enc_ = nullptr;
    VideoFrame out_;
};

// A file test's result, with what it printed.
int RunPrinting(int (*fileTest)(), std::string& printed) {
    // Only one capture can be active at a time, so the file test is run and its text fetched
    // before anything else may capture.
    testing::internal::CaptureStdout();
    const int result = fileTest();
    printed = testing::internal::GetCapturedStdout();
    return result;
}

// The printed text without the lines that are exactly `line`.
std::string WithoutLine(const std::string& printed, const std::string& line) {
    std::string kept;
    std::size_t at = 0;
    while (at < printed.size()) {
        // When no newline is left, find returns npos and the minimum picks the last character, so
        // `end` becomes the text's size. For "a\nb" the ends are 2 and 3. An unfinished last line
        // is kept, because the comparison includes the newline.
        const std::size_t end = std::min(printed.find('\n', at), printed.size() - 1) + 1;
        if (printed.compare(at, end - at, line + "\n") != 0) kept.append(printed, at, end - at);
        at = end;
    }
    return kept;
}

void Send(const std::vector<Bytes>& packets) {
    for (const Bytes& p : packets) TI_MPI_VDEC_SendStream(p.data(), static_cast<int>(p.size()));
}

// Decoding and display run beside the test, so the pixel is polled for up to five seconds and not
// read once.
bool WaitVideo(int x, int y, bool (*want)(std::uint32_t)) {
    return WaitFor([&] { return want(VideoAt(x, y)); }, 5000ms);
}

const std::uint32_t kRed = PixRgbToUyvyPair(255, 0, 0);
const std::uint32_t kBlue = PixRgbToUyvyPair(0, 0, 255);

class DecodedVideo : public LiveVideoTest {
protected:
    // Stops the decoder and display before the base fixture takes down what they use. After a test
    // that has already stopped them, this second stop does nothing and returns 0.
    void TearDown() override {
        Video_DecodeShowStop();
        LiveVideoTest::TearDown();
    }
};

TEST_F(DecodedVideo, FollowsTheWindowTheFreezeAndStopsWhole) {
    Video_SetWindow(6, 42, 480, 360);
    ASSERT_EQ(Video_DecodeShowStart(), 0);
    EXPECT_EQ(Video_DecodeShowStart(), -1) << "a second start is refused";
    StreamMaker stream(640, 480);
    const VideoFrame redBlue = stream.Colours(kRed, kBlue);
    for (int n = 0; n < 3; ++n) Send(stream.Packets(redBlue));
    // The window spans x 6 to 485 and y 42 to 401. The two points lie at a quarter and three
    // quarters of its width, 6 + 120 and 6 + 360, at half its height; 500 is just beyond its right
    // edge.
    EXPECT_TRUE(WaitVideo(126, 222, IsRed));
    EXPECT_TRUE(WaitVideo(366, 222, IsBlue));
    EXPECT_EQ(VideoAt(500, 222), 0u) << "black beside the window";

    // Full screen is larger than the decoded picture.
    Video_SetDisplayRect(0, 0, 800, 480);
    // New frames are sent after the change of rectangle, so there is a picture to draw at the new
    // size.
    for (int n = 0; n < 3; ++n) Send(stream.Packets(redBlue));
    EXPECT_TRUE(WaitVideo(20, 20, IsRed));
    EXPECT_TRUE(WaitVideo(780, 460, IsBlue));

    // Frozen, the plane keeps its picture; the stream may arrive in pieces of any size.
    TI_MPI_VO_Freeze();
    // Gives pictures already on their way time to finish before the colours are swapped.
    std::this_thread::sleep_for(100ms);
    const VideoFrame blueRed = stream.Colours(kBlue, kRed);
    const Bytes key = stream.Frame(blueRed, true);
    // Pieces of 700 bytes ignore the packet boundaries, and the last is whatever remains.
    for (std::size_t at = 0; at < key.size(); at += 700)
        TI_MPI_VDEC_SendStream(key.data() + at,
                               static_cast<int>(std::min<std::size_t>(700, key.size() - at)));
    // A fixed wait, since there is no change to poll for: the swapped picture must have had its
    // chance to appear before the old red is checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsRed(VideoAt(20, 20)));
    TI_MPI_VO_Unfreeze();
    // These frames are not forced to be key frames and build on the one sent during the freeze, so
    // decoding must have gone on while the display stood still.
    for (int n = 0; n < 3; ++n) Send(stream.Packets(blueRed));
    EXPECT_TRUE(WaitVideo(20, 20, IsBlue));
    EXPECT_TRUE(WaitVideo(780, 460, IsRed));

    // The capture covers the stop alone, so output from the start and from decoding before it
    // stays out of the comparison.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Video_DecodeShowStop(), 0);
    // The decoder says so whenever its wait for the rest of a picture runs out; on a slow machine
    // the encoder above is slower than that wait, and one may run out while the stop is under way.
    EXPECT_EQ(WithoutLine(testing::internal::GetCapturedStdout(), "dataSyncPutData  --FAIL---! "),
              "======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======004\n"
              "======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======005\n"
              "======TI_MPI_VO_Stop======VIDEO_PREVIEW_TYPE_VI ======006\n");
    // A mask of 0 means no video module is left open, and closing the resizer once more fails
    // because nobody holds it.
    EXPECT_EQ(Video_GetModuleMask(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Close(), -1) << "the resizer was released";
    EXPECT_EQ(Video_DecodeShowStop(), 0);
}

TEST_F(DecodedVideo, ABrokenStreamShowsNothingUntilAGoodKeyFrame) {
    Video_SetWindow(6, 42, 480, 360);
    ASSERT_EQ(Video_DecodeShowStart(), 0);
    StreamMaker stream(640, 480);
    Send(stream.Packets(stream.Colours(kRed, kBlue), true));
    Send(stream.Packets(stream.Colours(kRed, kBlue)));
    ASSERT_TRUE(WaitVideo(126, 222, IsRed));

    // Noise, slices with noise behind their start code, and a slice cut short.
    std::mt19937 random(7);
    for (int n = 0; n < 40; ++n) {
        // Sizes run from 1 to 2048, so no piece exceeds a packet buffer.
        Bytes junk(1 + random() % 2048);
        for (std::uint8_t& b : junk) b = static_cast<std::uint8_t>(random());
        if (n % 2 == 0)
            std::memcpy(junk.data(), "\x00\x00\x00\x01\x65", std::min<std::size_t>(5, junk.size()));
        TI_MPI_VDEC_SendStream(junk.data(), static_cast<int>(junk.size()));
    }
    const std::vector<Bytes> cut = stream.Packets(stream.Colours(kBlue, kBlue), true);
    // Only half of the frame's last packet is sent, so an all-blue picture never arrives whole.
    TI_MPI_VDEC_SendStream(cut.back().data(), static_cast<int>(cut.back().size() / 2));

    // The encoder has moved on past a frame the decoder did not get, so a P frame would build on a
    // missing picture. A key frame needs none before it.
    Send(stream.Packets(stream.Colours(kBlue, kRed), true));
    Send(stream.Packets(stream.Colours(kBlue, kRed)));
    // The colours are now the reverse of the first picture, and the right half would be blue if
    // the cut frame had been shown. Neither can pass for the new picture.
    EXPECT_TRUE(WaitVideo(126, 222, IsBlue));
    EXPECT_TRUE(WaitVideo(366, 222, IsRed));
}

TEST_F(DecodedVideo, IsRefusedBesideTheLivePreviewAndLeavesItRunning) {
    CameraOn();
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    EXPECT_EQ(Video_DecodeShowStart(), -1);
    // The refused start leaves no decoder channel open, while the display module, which the
    // preview holds, stays open.
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VDEC), -1);
    EXPECT_EQ(Video_CheckModule(VIDEO_MODULE_VO), 0);
    const VideoFrame snap(Video_BufferCreate(ColorSpace_UYVY, 640, 480, 0));
    EXPECT_EQ(TI_MPI_VI_GetData(snap.get()), 0) << "the live preview still runs";
    // Stopping a show that never started returns 0 and must not close the modules of the preview,
    // so data is fetched once more afterwards.
    EXPECT_EQ(Video_DecodeShowStop(), 0);
    EXPECT_EQ(TI_MPI_VI_GetData(snap.get()), 0);
}

// The file tests read and write the working directory: the application's folder.
class VideoFileTest : public LiveVideoTest {
protected:
    void SetUp() override {
        LiveVideoTest::SetUp();
        // With a null buffer and size 0, getcwd allocates the string itself, so it has to be
        // freed.
        char* cwd = getcwd(nullptr, 0);
        previous_ = cwd != nullptr ? cwd : "";
        std::free(cwd);
        ASSERT_EQ(chdir(root.path("/usr/app").c_str()), 0);
    }
    void TearDown() override {
        // The working directory belongs to the whole process, so it is put back for the tests that
        // follow, and before the base fixture's cleanup.
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        LiveVideoTest::TearDown();
    }
    void Write(const std::string& name, const Bytes& bytes) {
        root.write("/usr/app/" + name, std::string(bytes.begin(), bytes.end()));
    }
    Bytes Read(const std::string& name) const {
        const std::string s = root.read("/usr/app/" + name);
        return {s.begin(), s.end()};
    }

private:
    std::string previous_;
};

TEST_F(VideoFileTest, EncodeFileTestEncodesEveryWholeFrame) {
    EXPECT_EQ(Video_EncodeFileTest(), -1) << "no input";
    const VideoFrame picture = TwoColours(640, 480, kRed, kBlue);
    Bytes in;
    // Three frames of 460800 bytes, 640 * 480 * 3 / 2, lie back to back as raw pictures without
    // headers.
    for (int n = 0; n < 3; ++n) in.insert(in.end(), picture->userAddr, picture->userAddr + picture->size);
    in.resize(in.size() + 1000, 0x10);  // a trailing part of a frame is not encoded
    Write("H264ENC_IN", in);
    ASSERT_EQ(Video_EncodeFileTest(), 0);
    EXPECT_EQ(Video_GetModuleMask(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Close(), -1) << "the resizer was released";

    // The channel's codec: three pictures, each starting with a picture start code.
    const Bytes out = Read("H264ENC_OUT");
    std::vector<std::size_t> pictures;
    for (std::size_t i = 0; i + 4 <= out.size(); ++i)
        if (out[i] == 0 && out[i + 1] == 0 && out[i + 2] == 1 && out[i + 3] == 0xB6) pictures.push_back(i);
    ASSERT_EQ(pictures.size(), 3u);
    const VIDEO_CODEC_REQ_S req{6, 640, 480, VIDEO_CODEC_MPEG4};
    VideoDec_Handle dec = Video_DecCreate(Media_GetEngine(), &req);
    ASSERT_NE(dec, nullptr);
    OSA_BUFFER_S first{};
    // Cuts before the second picture's start code, not from the first one's, so any stream headers
    // ahead of the first picture go to the decoder too.
    Bytes firstBytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(pictures[1]));
    first.userAddr = firstBytes.data();
    first.size = first.bytesUsed = static_cast<int>(firstBytes.size());
    const VideoFrame shown(Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, Vdec_getOutBufSize(dec)));
    ASSERT_EQ(Video_DecProcess(dec, &first, shown.get()), 0);
    // The second byte of a colour pair is its luma, the same byte TwoColours put in the picture.
    // Columns 100 and 540 lie well inside the two halves.
    const int redLuma = static_cast<std::uint8_t>(kRed >> 8),
              blueLuma = static_cast<std::uint8_t>(kBlue >> 8);
    EXPECT_NEAR(shown->userAddr[240 * 640 + 100], redLuma, 6);
    EXPECT_NEAR(shown->userAddr[240 * 640 + 540], blueLuma, 6);
    Video_DecDelete(dec);
}

TEST_F(VideoFileTest, DecodeFrameTestWritesTheFirstPictureWhole) {
    EXPECT_EQ(Video_DecodeFrameTest(), -1) << "no input";
    // A key frame of noise is larger than the stream queue holds at once.
    VideoFrame noise(Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0));
    std::mt19937 random(3);
    // Noise hardly compresses, which makes the key frame large; a plain picture would stay far
    // below the 51200 bytes asserted below.
    for (int i = 0; i < noise->size; ++i) noise->userAddr[i] = static_cast<std::uint8_t>(random());
    StreamMaker stream(640, 480);
    // Not forced: the first frame of a new encoder is a key frame by itself.
    const Bytes key = stream.Frame(noise);
    ASSERT_GT(key.size(), 25u * 2048);
    Bytes file = key;
    const Bytes more = stream.Frames(noise, 2);
    file.insert(file.end(), more.begin(), more.end());
    Write("H264ENC_640x480_00", file);

    std::string printed;
    ASSERT_EQ(RunPrinting(Video_DecodeFrameTest, printed), 0);
    EXPECT_NE(printed.find("Vdec_getInBufSize(s_hVDec) = 2048\n"), std::string::npos);
    // 460800 is one 640x480 picture in 4:2:0, the size the output file must also have.
    EXPECT_NE(printed.find("Vdec_getOutBufSize(s_hVDec) = 460800\n"), std::string::npos);
    EXPECT_EQ(Video_GetModuleMask(), 0);

    // The same as the key frame decoded in one piece.
    const VIDEO_CODEC_REQ_S req{6, 640, 480, VIDEO_CODEC_H264};
    VideoDec_Handle dec = Video_DecCreate(Media_GetEngine(), &req);
    // The reference is a decode by a fresh instance and not the source noise, because encoding is
    // lossy. Given the same key frame, the two results must agree in each byte, which shows that
    // feeding it in packets lost nothing.
    Bytes whole = key;
    OSA_BUFFER_S packet{};
    packet.userAddr = whole.data();
    packet.size = packet.bytesUsed = static_cast<int>(whole.size());
    const VideoFrame shown(Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, Vdec_getOutBufSize(dec)));
    ASSERT_EQ(Video_DecProcess(dec, &packet, shown.get()), 0);
    Video_DecDelete(dec);
    const Bytes out = Read("H264DEC_OUT");
    ASSERT_EQ(out.size(), 460800u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), shown->userAddr));
}

TEST_F(VideoFileTest, DecodeFileTestShowsTheStreamInItsWindowAndGivesItBack) {
    EXPECT_EQ(Video_DecodeFileTest(), -1) << "no stream";
    // Read before the run for comparison: the point (200, 200) lies inside the window the test
    // will open, and a missing stream leaves it unchanged.
    EXPECT_EQ(AttrAt(200, 200), 7);
    StreamMaker stream(352, 288);
    Write("hisi.h264", stream.Frames(stream.Colours(kRed, kBlue), 5));

    std::string printed;
    ASSERT_EQ(RunPrinting(Video_DecodeFileTest, printed), 0);
    EXPECT_NE(printed.find("02 baklen = "), std::string::npos);
    // The picture is shown at its own size, 352x288, from (96, 48). The points are at a quarter
    // and three quarters of its width, 88 and 264, and half its height, 144. They are read after
    // the test returned, so the last picture is still in the video plane.
    EXPECT_TRUE(IsRed(VideoAt(96 + 88, 48 + 144)));
    EXPECT_TRUE(IsBlue(VideoAt(96 + 264, 48 + 144)));
    EXPECT_EQ(AttrAt(200, 200), 7) << "the window is GUI again";
    EXPECT_EQ(Video_GetModuleMask(), 0);
    EXPECT_EQ(TI_MPI_RSZ_Close(), -1) << "the resizer was released";
}

}  // namespace

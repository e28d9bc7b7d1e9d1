// tests/media/picture_test.cpp — still pictures on the video plane and the JPEG size reader.
#include <initializer_list>

#include "live_fixture.h"
#include "video.h"

namespace {

// Shows still JPEG pictures on an 800 x 480 screen and probes single pixels to see how each was
// placed, then checks the JPEG size reader. The display tests write a picture with a red left half
// and a blue right half, open the display, execute the file and read the plane back through
// ColourAt. The size tests join hand-built segments into short byte strings without picture data,
// as the reader answers from the headers alone.
enum class Colour { kBlack, kRed, kBlue, kOther };

// The thresholds leave room for what JPEG and the colour conversion change. Values between them
// give kOther, which no probe expects, so a blended or misplaced pixel fails the test.
Colour ColourAt(int x, int y) {
    const std::uint32_t p = VideoAt(x, y);
    const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
              b = static_cast<int>(p & 0xFF);
    if (r < 40 && g < 40 && b < 40) return Colour::kBlack;
    if (r > 180 && g < 80 && b < 80) return Colour::kRed;
    if (b > 180 && r < 80 && g < 80) return Colour::kBlue;
    return Colour::kOther;
}

class PictureDisplay : public LiveVideoTest {};

TEST_F(PictureDisplay, PicturesArePlacedAsTheirSizeAsks) {
    struct Probe {
        int x;
        Colour want;
    };
    struct Case {
        int w, h;
        std::vector<Probe> row240;  // along the middle line of the screen
    };
    // The probes follow from the widths. 640 on 800 leaves bars of 80, so x 40 and 760 are black
    // and 100 and 700 lie in the picture. 600 leaves bars of 100. Of 1000 columns, 100 to 899 are
    // shown, which puts the colour change at 500 on screen x 400, between the probes at 396 and
    // 404.
    const Case cases[] = {
        // centred, black bars left and right
        {640, 480, {{40, Colour::kBlack}, {100, Colour::kRed}, {700, Colour::kBlue}, {760, Colour::kBlack}}},
        // scaled to the screen (1024 is a multiple of 16)
        {1024, 768, {{4, Colour::kRed}, {390, Colour::kRed}, {410, Colour::kBlue}, {796, Colour::kBlue}}},
        // cropped to 1360 x 768, then scaled: the blue half loses its last columns only
        {1366, 768, {{4, Colour::kRed}, {390, Colour::kRed}, {410, Colour::kBlue}, {796, Colour::kBlue}}},
        // rows 360 to 839 of a tall picture, centred
        {600, 1200, {{50, Colour::kBlack}, {150, Colour::kRed}, {650, Colour::kBlue}, {750, Colour::kBlack}}},
        // wider than the screen, not as high: the middle 800 columns
        {1000, 300, {{4, Colour::kRed}, {396, Colour::kRed}, {404, Colour::kBlue}, {796, Colour::kBlue}}},
    };
    ASSERT_EQ(Jpeg2Screen_DriveOpen(), 0);
    EXPECT_EQ(AttrAt(400, 240), 0);  // the whole video plane shows through the GUI
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::string path = PutJpeg("/vfat/pic.jpg", c.w, c.h);
        ASSERT_EQ(Jpeg2Screen_Execute(path.c_str(), 800, 480), 0);
        for (const Probe& p : c.row240) EXPECT_EQ(ColourAt(p.x, 240), p.want) << "x " << p.x;
    }
    // Closing must bring the GUI back over the plane and leave no video module marked as running.
    EXPECT_EQ(Jpeg2Screen_DriveClose(), 0);
    EXPECT_EQ(AttrAt(400, 240), 7);
    EXPECT_EQ(Video_GetModuleMask(), 0);
}

TEST_F(PictureDisplay, RefusesPicturesItCannotShowAndStaysOpen) {
    ASSERT_EQ(Jpeg2Screen_DriveOpen(), 0);
    root.write("/vfat/text.jpg", "not a picture");
    // Building this list writes the first three files; none.jpg is never written and stands for a
    // missing file.
    const std::string refused[] = {
        PutJpeg("/vfat/wide.jpg", 2064, 100),  // wider than 2048
        PutJpeg("/vfat/tall.jpg", 100, 1608),  // higher than 1600
        PutJpeg("/vfat/tiny.jpg", 48, 48),     // both sides below 64
        "/vfat/text.jpg",
        "/vfat/none.jpg",
    };
    for (const std::string& p : refused) EXPECT_EQ(Jpeg2Screen_Execute(p.c_str(), 800, 480), -1) << p;
    const std::string narrow = PutJpeg("/vfat/narrow.jpg", 48, 200);  // one side of 64 or more will do
    // No second open comes before this: the refusals above must have left the display usable.
    EXPECT_EQ(Jpeg2Screen_Execute(narrow.c_str(), 800, 480), 0);
}

TEST_F(PictureDisplay, OpenAndCloseRefusals) {
    const std::string path = PutJpeg("/vfat/pic.jpg", 640, 480);
    EXPECT_EQ(Jpeg2Screen_Execute(path.c_str(), 800, 480), -1);  // not open
    EXPECT_EQ(Jpeg2Screen_DriveClose(), -1);
    ASSERT_EQ(Jpeg2Screen_DriveOpen(), 0);
    EXPECT_EQ(Jpeg2Screen_DriveOpen(), -1);
    // The refused second open must not have disturbed the first, which still closes normally.
    EXPECT_EQ(Jpeg2Screen_DriveClose(), 0);

    CameraOn();
    // Mode 2 leaves the GUI plane alone, yet the live video still holds the video plane. TearDown
    // stops it.
    ASSERT_EQ(Start_videoShow(6, 42, 480, 360, 2), 0);
    EXPECT_EQ(Jpeg2Screen_DriveOpen(), -1);  // the call has the video plane
}

TEST(JpegSize, ListedSizesAndLimits) {
    for (auto [w, h] : {std::pair{1440, 960}, {1366, 768}, {1280, 854}, {1024, 768}, {800, 600}})
        EXPECT_EQ(IsJpegSizeListed(w, h), 1) << w << "x" << h;
    // The list is no test of what can be displayed: 640 x 480 is shown in a test above but is not
    // listed. Width and height are not interchangeable either, as 768 x 1024 shows.
    for (auto [w, h] : {std::pair{640, 480}, {768, 1024}, {800, 480}, {0, 0}})
        EXPECT_EQ(IsJpegSizeListed(w, h), 0) << w << "x" << h;
    EXPECT_EQ(GetJpegMaxWidth(), 2048);
    EXPECT_EQ(GetJpegMaxHeight(), 1600);
    EXPECT_EQ(GetJpegMinWidth(), 64);
    EXPECT_EQ(GetJpegMinHeight(), 64);
}

using Bytes = std::vector<unsigned char>;

// A frame header: length, precision 8, height, width, components, then the first one's id and
// sampling.
Bytes Sof(unsigned char code, int h, int w, unsigned char sampling, int length = 17) {
    // Numbers go in high byte first: a height of 480 becomes 0x01, 0xE0. The sampling byte holds
    // the horizontal factor in its upper four bits and the vertical one in its lower four, so 0x21
    // means 2 x 1.
    Bytes b = {0xFF,
               code,
               static_cast<unsigned char>(length >> 8),
               static_cast<unsigned char>(length & 0xFF),
               8,
               static_cast<unsigned char>(h >> 8),
               static_cast<unsigned char>(h),
               static_cast<unsigned char>(w >> 8),
               static_cast<unsigned char>(w),
               3,
               1,
               sampling};
    // The length counts its own two bytes but not the marker's two, so 17 gives 19 bytes. At least
    // 12 are kept, so a length of 7 is wrong only in its field, with the bytes after it still
    // there.
    b.resize(2 + static_cast<std::size_t>(std::max(length, 10)), 0);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// n is meant to be no larger than the size, since resize would otherwise add zeros.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

const Bytes kSoi = {0xFF, 0xD8};
const Bytes kApp0 = {0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};

TEST(JpegSize, HeaderWalkCases) {
    struct Case {
        const char* name;
        Bytes bytes;
        int ok, w, h;
    };
    // Several refused cases carry a good frame header after the fault, so a walk that stepped over
    // it would wrongly answer 1. Lengths 0 and 1 are impossible because the field itself takes two
    // bytes. The cut at 10 keeps the start marker and 8 header bytes, ending between the two bytes
    // of the width. The 1027 case is present in full, so its length alone gets it refused.
    const Case cases[] = {
        {"baseline after a segment", Cat({kSoi, kApp0, Sof(0xC0, 480, 640, 0x21)}), 1, 640, 480},
        {"sampling 2x2", Cat({kSoi, Sof(0xC0, 1600, 2048, 0x22)}), 1, 2048, 1600},
        {"unsupported sampling skipped", Cat({kSoi, Sof(0xC0, 1, 1, 0x12), Sof(0xC0, 768, 1024, 0x11)}), 1,
         1024, 768},
        {"progressive", Cat({kSoi, Sof(0xC2, 480, 640, 0x21)}), 0, 0, 0},
        {"end of image first", Cat({kSoi, {0xFF, 0xD9}, Sof(0xC0, 480, 640, 0x21)}), 0, 0, 0},
        {"no start of image", Cat({Sof(0xC0, 480, 640, 0x21)}), 0, 0, 0},
        {"marker length 0", Cat({kSoi, {0xFF, 0xE1, 0x00, 0x00}, Sof(0xC0, 480, 640, 0x21)}), 0, 0, 0},
        {"marker length 1", Cat({kSoi, {0xFF, 0xE1, 0x00, 0x01}, Sof(0xC0, 480, 640, 0x21)}), 0, 0, 0},
        {"frame header too short", Cat({kSoi, Sof(0xC0, 480, 640, 0x21, 7)}), 0, 0, 0},
        {"frame header cut by the end", Cut(Cat({kSoi, Sof(0xC0, 480, 640, 0x21)}), 10), 0, 0, 0},
        {"frame header over 1024 bytes", Cat({kSoi, Sof(0xC0, 480, 640, 0x21, 1027)}), 0, 0, 0},
        {"segment beyond the end", Cat({kSoi, {0xFF, 0xE1, 0xFF, 0xFF}}), 0, 0, 0},
        {"empty", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a failed walk writes 0 to both sizes and does not just leave
        // them.
        int w = -1, h = -1;
        EXPECT_EQ(GetJPEGSizeFromMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), &w, &h), c.ok)
            << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

TEST(JpegSize, FilesAndArguments) {
    // Only files are read here, so a root is enough and the media layer is not started.
    TempRoot root;
    const Bytes good = Cat({kSoi, kApp0, Sof(0xC0, 600, 800, 0x21)});
    root.write("/vfat/a.jpg", std::string(good.begin(), good.end()));
    const Bytes bad = Cat({kSoi, {0xFF, 0xE1, 0x00, 0x00}});
    root.write("/vfat/b.jpg", std::string(bad.begin(), bad.end()));
    int w = -1, h = -1;
    EXPECT_EQ(GetJPEGSize("/vfat/a.jpg", &w, &h), 1);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(GetJPEGSize("/vfat/b.jpg", &w, &h), 0);
    // The 800 from the good file must not survive a file that fails to parse.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(GetJPEGSize("/vfat/missing.jpg", &w, &h), 0);
    // A value that is neither 0 nor a real size tells untouched from cleared.
    w = h = 5;
    EXPECT_EQ(GetJPEGSize("", &w, &h), 0);
    EXPECT_EQ(GetJPEGSize(nullptr, &w, &h), 0);
    EXPECT_EQ(GetJPEGSize("/vfat/a.jpg", nullptr, &h), 0);
    EXPECT_EQ(w, 5);  // untouched for bad arguments
    EXPECT_EQ(h, 5);
}

}  // namespace

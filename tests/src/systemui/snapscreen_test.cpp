// The screen snapshot: the BMP layout, the numbering of the files and the free-space guards.
#include "snapscreen.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "gui_picture.h"
#include "minigui.h"
#include "pf_display.h"
#include "temp_root.h"
#include "traces_on.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Going through unsigned bytes keeps values such as 0x80 and 0xE0 positive, so file contents can
// be compared with plain byte lists and a mismatch shows as numbers.
Bytes BytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Reads four bytes as a little-endian number: 76 00 00 00 gives 118. Each char becomes unsigned
// before it is shifted, because a negative char would fill the higher bits with ones, and the top
// byte is widened first so that it cannot shift into an int's sign bit. The caller makes sure that
// at + 3 lies inside the string.
std::uint32_t U32At(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// A bitmap of the given depth over bytes the test owns.
BITMAP Bitmap(std::uint8_t bits, std::uint32_t w, std::uint32_t h, std::uint32_t pitch, Bytes& pixels) {
    BITMAP b{};
    b.bmBitsPerPixel = bits;
    b.bmBytesPerPixel = bits / 8;
    b.bmWidth = w;
    b.bmHeight = h;
    b.bmPitch = pitch;
    // The bitmap only borrows the vector's storage, so the vector must outlive it and must not be
    // resized while it is in use.
    b.bmBits = pixels.data();
    return b;
}

// SnapScreen takes paths as the unit knows them and the tests find its files under root_, while
// CreateBMP is handed the real path from root_.path(). The root is a member, so it exists before
// the GUI starts and is removed after the GUI has ended.
class Snapshot : public testing::Test {
protected:
    void SetUp() override {
        setenv("VALLORN_GUI", "headless", 1);
        // A failure here ends SetUp and the test body is skipped, but TearDown still runs.
        ASSERT_EQ(InitGUI(0, nullptr), 0);
    }
    void TearDown() override { TerminateGUI(0); }
    std::string Read(const std::string& unitPath) const { return root_.read(unitPath); }
    TempRoot root_;
};

TEST_F(Snapshot, AFullScreenIsA24BitPictureBottomRowFirst) {
    // Something to see: a band at the top and one at the bottom.
    SetBrushColor(HDC_SCREEN, RGB2Pixel(HDC_SCREEN, 200, 10, 20));
    FillBox(HDC_SCREEN, 0, 0, 800, 40);
    SetBrushColor(HDC_SCREEN, RGB2Pixel(HDC_SCREEN, 5, 100, 250));
    // The bands cover rows 0 to 39 and 440 to 479 in different colours, so a picture stored upside
    // down cannot pass.
    FillBox(HDC_SCREEN, 0, 440, 800, 40);
    std::filesystem::create_directories(root_.path("/tmp/shots"));
    {
        const ScopedQuietConsole quiet;  // the unit prints this line, not a trace
        testing::internal::CaptureStdout();
        SnapScreen("/tmp/shots", 800, 480);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("SnapScreen end \n"), std::string::npos);

    const std::string bmp = Read("/tmp/shots/snapscreen00.bmp");
    // A row is 800 * 3 = 2400 bytes, already a multiple of four, so 480 rows take 1,152,000 bytes
    // after the 54 bytes of header.
    ASSERT_EQ(bmp.size(), 1152054u);
    const Bytes head = {0x42, 0x4D, 0x36, 0x94, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00,
                        0x00, 0x28, 0x00, 0x00, 0x00, 0x20, 0x03, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00,
                        0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x94, 0x11, 0x00};
    EXPECT_EQ(BytesOf(bmp.substr(0, head.size())), head);
    // The list above covers the first 38 bytes; the other 16 of the header, up to the pixels at
    // 54, must be zero.
    EXPECT_EQ(BytesOf(bmp.substr(38, 16)), Bytes(16, 0));
    // Every pixel is the GUI plane's, the screen's bottom row stored first.
    const auto gui = guitest::GuiPlanePixels(0, 0, 800, 480);
    // Mismatches are counted and checked once, so a wrong picture gives one failure and not up to
    // 384,000.
    std::size_t unlike = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            // Screen row 479 starts at byte 54, and row 0 comes last, at 54 + 479 * 2400 =
            // 1,149,654.
            const std::size_t at = 54 + static_cast<std::size_t>(479 - y) * 2400 + x * 3;
            const std::uint32_t stored = static_cast<std::uint8_t>(bmp[at]) |
                                         static_cast<std::uint8_t>(bmp[at + 1]) << 8 |
                                         static_cast<std::uint8_t>(bmp[at + 2]) << 16;
            unlike += stored != gui[static_cast<std::size_t>(y) * 800 + x] ? 1 : 0;
        }
    EXPECT_EQ(unlike, 0u);
    EXPECT_EQ(BytesOf(bmp.substr(54, 3)), (Bytes{250, 100, 5}));  // blue, green, red
}

TEST_F(Snapshot, FilesAreNumberedFromZeroWithOrWithoutATrailingSlash) {
    std::filesystem::create_directories(root_.path("/tmp/dir"));
    testing::internal::CaptureStdout();
    SnapScreen("/tmp/dir", 4, 2);
    SnapScreen("/tmp/dir/", 4, 2);
    // The two calls above take 00 and 01, and these 99 take 02 to 100. A number used twice would
    // overwrite a file and leave fewer than 101. Two digits are only the least width, so the last
    // name has three.
    for (int i = 2; i < 101; ++i) SnapScreen("/tmp/dir", 4, 2);
    testing::internal::GetCapturedStdout();
    const auto files = root_.list("/tmp/dir");
    EXPECT_EQ(files.size(), 101u);
    for (const char* name : {"snapscreen00.bmp", "snapscreen01.bmp", "snapscreen99.bmp", "snapscreen100.bmp"})
        EXPECT_FALSE(Read(std::string("/tmp/dir/") + name).empty()) << name;
}

TEST_F(Snapshot, BadArgumentsWriteNothing) {
    // The folder exists, so an empty listing at the end means that nothing was written, not that
    // there was nowhere to write.
    std::filesystem::create_directories(root_.path("/tmp/dir"));
    const std::string tooLong(256, 'a');
    testing::internal::CaptureStdout();
    SnapScreen(nullptr, 10, 10);
    SnapScreen("", 10, 10);
    SnapScreen(tooLong.c_str(), 10, 10);
    SnapScreen("/tmp/dir", 0, 10);
    SnapScreen("/tmp/dir", 10, -1);
    // Not even the closing "SnapScreen end" line is printed for a refused call.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(root_.list("/tmp/dir").empty());
}

TEST_F(Snapshot, RowsArePaddedToFourBytesAndReadByThePitch) {
    // 10 x 2 pixels of 32 bits in rows of 48 bytes: the 8 bytes past each row are not pixels.
    Bytes px(96, 0xEE);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 10; ++c) {
            // Each pixel carries its own column and row, so a swapped or shifted one is
            // recognised. The 0xEE left past byte 40 of a row would show up if rows were read by
            // width instead of pitch.
            std::uint8_t* p = &px[static_cast<std::size_t>(r) * 48 + c * 4];
            p[0] = static_cast<std::uint8_t>(c);  // blue
            p[1] = static_cast<std::uint8_t>(r);  // green
            p[2] = 0x80;                          // red
        }
    const BITMAP bmp = Bitmap(32, 10, 2, 48, px);
    CreateBMP(root_.path("/tmp/ten.bmp").c_str(), &bmp);
    const std::string file = Read("/tmp/ten.bmp");
    // Ten pixels take 30 bytes and are padded to 32, so two rows make 64, and the whole file is
    // 118.
    ASSERT_EQ(file.size(), 54u + 64u);
    EXPECT_EQ(U32At(file, 2), 118u);
    EXPECT_EQ(U32At(file, 34), 64u);
    for (int fileRow = 0; fileRow < 2; ++fileRow) {
        const std::string row = file.substr(54 + fileRow * 32, 32);
        // File row 0 holds source row 1, since the bottom row is stored first.
        const int r = 1 - fileRow;
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(BytesOf(row.substr(c * 3, 3)),
                      (Bytes{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), 0x80}))
                << "row " << r << " column " << c;
        EXPECT_EQ(BytesOf(row.substr(30)), Bytes(2, 0));
    }
}

TEST_F(Snapshot, SixteenBitPixelsAreWidenedAndOtherDepthsComeOutBlack) {
    Bytes px = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};  // red, green, blue, white in RGB565
    BITMAP bmp = Bitmap(16, 4, 1, 8, px);
    CreateBMP(root_.path("/tmp/565.bmp").c_str(), &bmp);
    const std::string file = Read("/tmp/565.bmp");
    ASSERT_EQ(file.size(), 54u + 12u);
    // Full five-bit and six-bit channels must both widen to 255, not to 248 or 252 as a bare shift
    // would give. Four pixels make 12 bytes, which need no padding.
    EXPECT_EQ(BytesOf(file.substr(54)), (Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));

    // The first four bytes of px serve as 8-bit pixels here. Three of them are not zero, so black
    // output shows that they were not copied.
    bmp = Bitmap(8, 4, 1, 4, px);
    CreateBMP(root_.path("/tmp/8.bmp").c_str(), &bmp);
    EXPECT_EQ(BytesOf(Read("/tmp/8.bmp").substr(54)), Bytes(12, 0));
}

TEST_F(Snapshot, ALargerOlderFileIsReplacedWhole) {
    root_.write("/tmp/old.bmp", std::string(5000, 'x'));
    Bytes px(4 * 4, 0x11);
    const BITMAP bmp = Bitmap(32, 2, 2, 8, px);
    CreateBMP(root_.path("/tmp/old.bmp").c_str(), &bmp);
    // Two rows of 6 bytes padded to 8 give 16. Without truncation the file would still be 5000
    // bytes long.
    EXPECT_EQ(Read("/tmp/old.bmp").size(), 54u + 16u);
}

// In a process of its own with a small volume mounted (a user and mount namespace, where the
// machine allows one): whether a snapshot was written there.
enum class Small { RootVolume, TargetFolder };
// The child reports through its exit code: 0 for no file, 1 for a file, 77 when the namespace or
// the mount could not be had, which the parent turns into an exception. RootVolume covers the
// whole test root with the small volume, TargetFolder only the snapshot folder.
bool WrittenOnSmallVolume(const TempRoot& root, Small which, const char* size) {
    const std::string target = root.path("/tmp/small");
    std::filesystem::create_directories(target);
    const std::string mountAt = which == Small::RootVolume ? root.dir() : target;
    // Both ids are read before unshare, because inside a new user namespace without a mapping the
    // process no longer sees its own.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    // No exception may leave the child, or a second copy of the test run would carry on. It ends
    // with _exit so that the parent's exit handlers and buffered output are not run twice.
    if (child == 0) try {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
            // Stay who we were inside the namespace, so that the new volume's files are ours.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            // The kernel accepts an unprivileged group mapping only after setgroups has been
            // denied, so that write has to come first. Each temporary stream closes at its
            // semicolon, which gets the text out before the mount.
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            if (mount("tmpfs", mountAt.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
                _exit(77);
            // A volume mounted over the root hides the folder made before the fork, so it is made
            // again on the new volume.
            std::filesystem::create_directories(target);
            Bytes px(8 * 4, 0x22);
            const BITMAP bmp = Bitmap(32, 8, 1, 32, px);
            if (which == Small::RootVolume) {
                CreateBMP((target + "/shot.bmp").c_str(), &bmp);
                _exit(std::filesystem::exists(target + "/shot.bmp") ? 1 : 0);
            }
            SnapScreen("/tmp/small", 8, 1);
            _exit(std::filesystem::exists(target + "/snapscreen00.bmp") ? 1 : 0);
        } catch (...) {
            _exit(77);
        }
    int status = 0;
    waitpid(child, &status, 0);
    if (WEXITSTATUS(status) == 77) throw std::runtime_error("no namespace");
    return WEXITSTATUS(status) == 1;
}

TEST_F(Snapshot, NothingIsWrittenWhenTheVolumeIsNearlyFull) {
    try {
        // 3,940,352 bytes is the root volume's least room: its 2 MiB margin and 1,843,200 bytes.
        EXPECT_FALSE(WrittenOnSmallVolume(root_, Small::RootVolume, "3848k"));  // 3,940,352 bytes
        // One 4 KiB page above the limit is enough, while exactly the limit is refused.
        EXPECT_TRUE(WrittenOnSmallVolume(root_, Small::RootVolume, "3852k"));
        // The folder's volume needs more than 0x3FFFFF bytes.
        EXPECT_FALSE(WrittenOnSmallVolume(root_, Small::TargetFolder, "4092k"));
        // 4092k is 4,190,208 bytes, below 0x3FFFFF = 4,194,303, and 4100k is 4,198,400, above it.
        EXPECT_TRUE(WrittenOnSmallVolume(root_, Small::TargetFolder, "4100k"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "this machine mounts no volume for a test";
    }
}

}  // namespace

// Display: the channel's sysfs set-up, the attribute plane and the video plane.
#include "display.h"

#include <cstring>

#include "pf_display.h"
#include "video.h"
#include "video_fixture.h"
#include "video_pixels.h"

namespace {

// Opens the attribute plane before each test and closes it afterwards, so every test starts from
// the all-GUI state that UI_init leaves. The checks are EXPECT because ASSERT returns from its
// function and cannot be used in a constructor or destructor.
class AttrPlaneTest : public VideoTest {
protected:
    AttrPlaneTest() { EXPECT_EQ(UI_init(), 0); }
    ~AttrPlaneTest() override { EXPECT_EQ(UI_deinit(), 0); }

    // One byte holds two neighbouring pixels, so the 800-pixel panel has 400 bytes to a row and
    // pixel x lies in byte x / 2.
    static std::uint8_t At(int byteX, int row) {
        return PF_AttrPlane()[static_cast<std::size_t>(row * 400 + byteX)];
    }

    // Every byte of the plane is `inside` within the byte rectangle and `outside` elsewhere.
    static void ExpectPlane(int bx0, int by0, int bx1, int by1, std::uint8_t inside, std::uint8_t outside,
                            const char* what) {
        // Mismatches are counted and reported once; an expectation per byte could print 192000
        // failures for one bad call.
        int wrong = 0;
        for (int r = 0; r < 480; ++r)
            for (int b = 0; b < 400; ++b) {
                // The right and bottom edges are exclusive, so an empty rectangle such as 0, 0, 0,
                // 0 compares the whole plane with `outside`.
                const bool in = b >= bx0 && b < bx1 && r >= by0 && r < by1;
                wrong += At(b, r) != (in ? inside : outside);
            }
        EXPECT_EQ(wrong, 0) << what;
    }
};

}  // namespace

TEST_F(AttrPlaneTest, RectanglesAndLevelsWriteTheirBytes) {
    ExpectPlane(0, 0, 0, 0, 0, 0x77, "after UI_init the whole panel is GUI");
    struct Case {
        const char* what;
        int (*op)();
        int bx0, by0, bx1, by1;
        std::uint8_t inside, outside;
    };
    // The cases share one plane and run in order. A last flag of 1 on hide or show also rewrites
    // everything outside the rectangle, which makes the result independent of the case before.
    // Pixels become bytes by halving x: hiding 480 pixels from x = 6 covers bytes 3 to 242, and
    // 360 rows from 42 end before row 402.
    const Case cases[] = {
        {"video window with the rest filled", [] { return Set_OsdHide(6, 42, 480, 360, 1); }, 3, 42, 243, 402,
         0x00, 0x77},
        {"semi-transparent", [] { return Set_OsdSemiShow(100, 10, 40, 4, 1); }, 50, 10, 70, 14, 0x33, 0x77},
        {"level 5", [] { return Set_OsdBlend(0, 0, 8, 2, 1, 5); }, 0, 0, 4, 2, 0x55, 0x77},
        {"level 9 is 7", [] { return Set_OsdBlend(10, 10, 10, 10, 1, 9); }, 5, 10, 10, 20, 0x77, 0x00},
        {"level -1 is 7", [] { return Set_OsdBlend(10, 10, 10, 10, 1, -1); }, 5, 10, 10, 20, 0x77, 0x00},
        {"GUI opaque inside, video elsewhere", [] { return Set_OsdShow(0, 0, 2, 1, 1); }, 0, 0, 1, 1, 0x77,
         0x00},
        {"odd x starts at its byte, odd width loses a pixel",
         [] {
             // The hide below passes 0 and leaves the rest alone, so the panel is first made all
             // GUI. Then 7 / 2 gives byte 3 and 5 / 2 gives two bytes, which are pixels 6 to 9.
             Set_OsdShow(0, 0, 800, 480, 1);
             return Set_OsdHide(7, 3, 5, 1, 0);
         },
         3, 3, 5, 4, 0x00, 0x77},
        {"clipped to the plane",
         [] {
             // Pixel 790 is byte 395; unclipped, the rectangle would run to byte 445 and row 570,
             // beyond the 400 by 480 plane.
             Set_OsdShow(0, 0, 800, 480, 1);
             return Set_OsdHide(790, 470, 100, 100, 0);
         },
         395, 470, 400, 480, 0x00, 0x77},
        {"negative corner clipped",
         [] {
             // Clipping keeps the far corner: -20 + 40 leaves 20 pixels, or 10 bytes, and -20 + 30
             // leaves 10 rows.
             Set_OsdShow(0, 0, 800, 480, 1);
             return Set_OsdHide(-20, -20, 40, 30, 0);
         },
         0, 0, 10, 10, 0x00, 0x77},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(), 0) << c.what;
        ExpectPlane(c.bx0, c.by0, c.bx1, c.by1, c.inside, c.outside, c.what);
    }
}

TEST_F(AttrPlaneTest, ShowingTheWholePanelRestoresTheGui) {
    EXPECT_EQ(Set_OsdHide(0, 0, 800, 480, 0), 0);
    ExpectPlane(0, 0, 400, 480, 0x00, 0x77, "all video");
    EXPECT_EQ(Set_OsdShow(0, 0, 800, 480, 0), 0);
    ExpectPlane(0, 0, 0, 0, 0, 0x77, "all GUI again");
}

TEST(AttrPlaneClosed, OperationsWithoutThePlaneFail) {
    // This is a plain TEST without the fixture, so UI_init has not run and there is no plane to
    // write to.
    EXPECT_EQ(Set_OsdHide(0, 0, 10, 10, 0), -1);
}

TEST_F(VideoTest, SysfsFilesAreReadAndWrittenAsTheChannelNeeds) {
    char text[50];
    root.write("/sys/test", "NTSC\nmore");
    // Only the first line is returned, without its newline.
    EXPECT_EQ(_Z6200_readSysFs("/sys/test", text, sizeof text), 0);
    EXPECT_STREQ(text, "NTSC");
    char small[3];
    EXPECT_EQ(_Z6200_readSysFs("/sys/test", small, sizeof small), 0);
    EXPECT_STREQ(small, "NT") << "the text always ends inside the buffer";
    EXPECT_EQ(_Z6200_readSysFs("/sys/missing", text, sizeof text), -1);
    root.write("/sys/empty", "");
    // A file that exists but holds nothing fails just like a missing one.
    EXPECT_EQ(_Z6200_readSysFs("/sys/empty", text, sizeof text), -1);

    Display_Attrs a = Display_Attrs_DM365_ATTR_DEFAULT;
    // Output 5 is settled from the channel's output file, and the value found is written back into
    // the attributes. The same request fails below once that file holds HDMI.
    a.videoOutput = 5;
    a.videoStd = 0;
    EXPECT_EQ(_Display_sysfsSetup(&a, 0), 0);
    EXPECT_EQ(a.videoOutput, 3) << "LCD";
    EXPECT_EQ(a.videoStd, 0) << "the panel's own mode has no name";

    root.write("/sys/class/davinci_display/ch0/output", "HDMI\n");
    a.videoOutput = 5;
    EXPECT_EQ(_Display_sysfsSetup(&a, 0), -1);

    // A definite output does not depend on what the file held: HDMI is overwritten with the new
    // name.
    a.videoOutput = 1;
    a.videoStd = 6;
    EXPECT_EQ(_Display_sysfsSetup(&a, 0), 0);
    // Going through c_str() ends the text at the first NUL, so a terminator written along with the
    // name does not upset the comparison.
    EXPECT_EQ(std::string(root.read("/sys/class/davinci_display/ch0/output").c_str()), "COMPOSITE");
    EXPECT_EQ(std::string(root.read("/sys/class/davinci_display/ch0/mode").c_str()), "PAL");
    a.videoStd = 2;
    EXPECT_EQ(_Display_sysfsSetup(&a, 0), -1) << "a standard without a mode name";
    a.videoOutput = 6;
    EXPECT_EQ(_Display_sysfsSetup(&a, 0), -1);
}

TEST_F(VideoTest, TheVideoPlaneShowsWhatIsPutAndTheAttributePlaneMixesIt) {
    OSA_BUFTAB_S tab{};
    const VIDEO_CHN_ATTR_S attr{0, 5, 0, 0, 0, 0, ColorSpace_UYVY, 3};
    Display_Handle d = Display_open(&tab, &attr);
    ASSERT_NE(d, nullptr);
    OSA_BUFFER_S* buf = nullptr;
    ASSERT_EQ(Display_get(d, &buf), 0);
    OSA_BUF_DIMS_S dims{};
    OSA_bufferGetDimensions(buf, &dims);
    EXPECT_EQ(dims.width, 800);
    EXPECT_EQ(dims.height, 480);
    EXPECT_EQ(dims.lineLength, 1600);
    const std::uint32_t red = PixRgbToUyvyPair(255, 0, 0);
    // One four-byte group carries two UYVY pixels, hence the step of 4 over 800 * 480 * 2 bytes.
    for (int i = 0; i < 800 * 480 * 2; i += 4) std::memcpy(buf->userAddr + i, &red, 4);
    ASSERT_EQ(Display_put(d, buf), 0);
    // The shift brings the red byte of the centre pixel down. It is compared with a bound because
    // the trip through YUV need not return exactly 255.
    EXPECT_GT(PF_VideoPlane()[240 * 800 + 400] >> 16 & 0xFF, 0xF0u);

    ASSERT_EQ(UI_init(), 0);
    // The GUI pixel is blue over red video, so the composed colour tells which plane won.
    PF_GuiPlane()[240 * 800 + 400] = 0x0000FF;
    EXPECT_EQ(PF_ComposeScreen()[240 * 800 + 400], 0x0000FFu) << "GUI opaque";
    Set_OsdHide(0, 0, 800, 480, 0);
    EXPECT_GT(PF_ComposeScreen()[240 * 800 + 400] >> 16 & 0xFF, 0xF0u) << "video shows through";
    UI_deinit();

    // Three buffers cycle between the application and the display.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds with three buffers can succeed only if the buffers put are handed out again.
        ASSERT_EQ(Display_get(d, &buf), 0);
        ASSERT_EQ(Display_put(d, buf), 0);
    }
    // The display is closed before the buffer table it was opened with is freed.
    EXPECT_EQ(Display_close(d), 0);
    EXPECT_EQ(Media_bufFree(&tab), 0);
    EXPECT_EQ(Display_close(nullptr), 0);
}

// The GUI plane's frame buffer: what is written through its mapping is the display's GUI plane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fb.h>
#include <sys/mman.h>

#include "pf_dev.h"
#include "pf_display.h"
#include "temp_root.h"

TEST(SimFrameBuffer, TheGuiPlanesMappingIsThePlaneItself) {
    TempRoot root;
    const int fd = PF_DevOpen("/dev/fb/0", O_RDWR);
    ASSERT_GE(fd, 0);
    fb_fix_screeninfo fix{};
    ASSERT_EQ(PF_DevIoctl(fd, FBIOGET_FSCREENINFO, &fix), 0);
    // 800 x 480 pixels of 4 bytes make 1536000 bytes, and a line of 800 pixels makes 3200, so
    // lines follow each other without padding.
    EXPECT_EQ(fix.smem_len, 1536000u);
    EXPECT_EQ(fix.line_length, 3200u);
    fb_var_screeninfo var{};
    ASSERT_EQ(PF_DevIoctl(fd, FBIOGET_VSCREENINFO, &var), 0);
    EXPECT_EQ(var.bits_per_pixel, 32u);
    // A single byte more than the plane must be refused, while the exact length below is granted.
    EXPECT_EQ(PF_DevMmap(nullptr, fix.smem_len + 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    void* mem = PF_DevMmap(nullptr, fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* pixels = static_cast<std::uint32_t*>(mem);
    pixels[0] = 0x00FF0000;
    // The last pixel as well as the first: the mapping has to share the whole plane, not just its
    // first page.
    pixels[800 * 480 - 1] = 0x000000FF;
    EXPECT_EQ(PF_GuiPlane()[0], 0x00FF0000u);
    EXPECT_EQ(PF_GuiPlane()[800 * 480 - 1], 0x000000FFu);
    EXPECT_EQ(PF_DevMunmap(fd, mem, fix.smem_len), 0);
    EXPECT_EQ(PF_DevClose(fd), 0);
}

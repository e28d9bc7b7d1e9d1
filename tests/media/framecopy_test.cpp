// The DMA frame copier: rectangles between contiguous frames.
#include <unistd.h>

#include <cstring>

#include "_Framecopy.h"
#include "capture.h"
#include "video.h"
#include "video_fixture.h"

namespace {

// Each byte of the frame carries its own row number.
OSA_BUFFER_S* RowNumbered(int colorSpace, int w, int h) {
    OSA_BUFFER_S* b = Video_BufferCreate(colorSpace, w, h, 0);
    // The line length is in bytes, 2048 for 1024 UYVY pixels, so the division below yields the
    // row.
    const int line = ColorSpace_getLineLength(w, colorSpace);
    // The number is kept modulo 256: row 300 holds 44.
    for (int i = 0; i < b->size; ++i) b->userAddr[i] = static_cast<std::uint8_t>(i / line);
    return b;
}

}  // namespace

TEST_F(VideoTest, TheShownPartOfTheWorkFrameLandsAtTheWindow) {
    Framecopy_Handle fc = Framecopy_create();
    ASSERT_NE(fc, nullptr);
    OSA_BUFFER_S* src = RowNumbered(ColorSpace_UYVY, 1024, 768);
    OSA_BUFFER_S* dst = UyvyFrame(1024, 600, 0);
    // The filler marks every destination byte that the copy does not reach.
    std::memset(dst->userAddr, 0xEE, static_cast<std::size_t>(dst->size));
    // The copier is configured with the full frames; the rectangles are set afterwards and are
    // picked up by each execute, so no new configuration is needed.
    ASSERT_EQ(Framecopy_config(fc, src, dst), 0);
    // Starting at row 84 centres 600 of the 768 rows: (768 - 600) / 2.
    const OSA_BUF_DIMS_S shown{0, 84, 1024, 600, 2048};
    OSA_bufferSetDimensions(src, &shown);
    ASSERT_EQ(Framecopy_execute(fc, src, dst), 0);
    for (int row : {0, 1, 299, 599}) {
        // The first and last byte of a line are both checked, so a short copy shows. Destination
        // row 599 holds 683 modulo 256, which is 171.
        EXPECT_EQ(dst->userAddr[row * 2048], static_cast<std::uint8_t>(row + 84)) << row;
        EXPECT_EQ(dst->userAddr[row * 2048 + 2047], static_cast<std::uint8_t>(row + 84)) << row;
    }
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), 1024 * 600 * 2);

    // A smaller window placed inside the destination touches only its rectangle.
    std::memset(dst->userAddr, 0xEE, static_cast<std::size_t>(dst->size));
    const OSA_BUF_DIMS_S part{0, 0, 480, 360, 2048};
    OSA_bufferSetDimensions(src, &part);
    // At two bytes a pixel, x = 6 is byte 12 and 480 pixels span 960 bytes, so the window covers
    // bytes 12 to 971 of rows 42 to 401.
    const OSA_BUF_DIMS_S at{6, 42, 480, 360, 2048};
    OSA_bufferSetDimensions(dst, &at);
    ASSERT_EQ(Framecopy_execute(fc, src, dst), 0);
    // The bytes just above, left, right and below must keep the filler. Inside, row 42 carries
    // source row 0 and row 401 carries source row 359, stored as 103.
    EXPECT_EQ(dst->userAddr[41 * 2048 + 12], 0xEE);
    EXPECT_EQ(dst->userAddr[42 * 2048 + 11], 0xEE);
    EXPECT_EQ(dst->userAddr[42 * 2048 + 12], 0);
    EXPECT_EQ(dst->userAddr[401 * 2048 + 12 + 959], 359 & 0xFF);
    EXPECT_EQ(dst->userAddr[401 * 2048 + 12 + 960], 0xEE);
    EXPECT_EQ(dst->userAddr[402 * 2048 + 12], 0xEE);
    // The used count is the size of the copied rectangle, 345600 bytes, not that of the whole
    // destination.
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), 480 * 360 * 2);
    OSA_bufferDelete(src);
    OSA_bufferDelete(dst);
    EXPECT_EQ(Framecopy_delete(fc), 0);
}

TEST_F(VideoTest, SemiPlanarFramesCopyBothPlanes) {
    Framecopy_Handle fc = Framecopy_create();
    ASSERT_NE(fc, nullptr);
    OSA_BUFFER_S* src = Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0);
    OSA_BUFFER_S* dst = Video_BufferCreate(ColorSpace_YUV420PSEMI, 640, 480, 0);
    // The full-height luma plane comes first and the half-height chroma plane follows it directly;
    // different fill values tell them apart.
    std::memset(src->userAddr, 0x21, 640 * 480);
    std::memset(src->userAddr + 640 * 480, 0x42, 640 * 240);
    std::memset(dst->userAddr, 0, static_cast<std::size_t>(dst->size));
    ASSERT_EQ(Framecopy_config(fc, src, dst), 0);
    ASSERT_EQ(Framecopy_execute(fc, src, dst), 0);
    // The last luma byte and the first chroma byte pin down the border between the planes, and
    // byte 640 * 720 - 1 is the end of the frame.
    EXPECT_EQ(dst->userAddr[640 * 480 - 1], 0x21);
    EXPECT_EQ(dst->userAddr[640 * 480], 0x42);
    EXPECT_EQ(dst->userAddr[640 * 720 - 1], 0x42);
    EXPECT_EQ(OSA_bufferGetNumBytesUsed(dst), 460800);
    OSA_bufferDelete(src);
    OSA_bufferDelete(dst);
    Framecopy_delete(fc);
}

TEST_F(VideoTest, CopierRefusalsAndRelease) {
    Framecopy_Handle fc = Framecopy_create();
    ASSERT_NE(fc, nullptr);
    OSA_BUFFER_S* uyvy = Video_BufferCreate(ColorSpace_UYVY, 64, 64, 0);
    OSA_BUFFER_S* nv12 = Video_BufferCreate(ColorSpace_YUV420PSEMI, 64, 64, 0);
    OSA_BUFFER_S* semi422 = Video_BufferCreate(ColorSpace_YUV422PSEMI, 64, 64, 64 * 64 * 2);
    EXPECT_EQ(Framecopy_config(fc, uyvy, nv12), -1);
    // Matching formats are not enough: this one is refused even between identical frames.
    EXPECT_EQ(Framecopy_config(fc, semi422, semi422), -1);
    EXPECT_EQ(Framecopy_config(fc, uyvy, uyvy), 0);
    // A frame outside contiguous memory makes the request fail.
    OSA_BUFFER_S heap = *uyvy;
    heap.physAddr = 0;
    EXPECT_EQ(Framecopy_execute(fc, uyvy, &heap), -1);
    OSA_bufferDelete(uyvy);
    OSA_bufferDelete(nv12);
    OSA_bufferDelete(semi422);
    EXPECT_EQ(Framecopy_delete(fc), 0);
    EXPECT_EQ(Framecopy_delete(nullptr), 0);
    // With the device node removed from the test's own root, a new copier cannot be created.
    ASSERT_EQ(unlink(root.path("/dev/dm365mmap").c_str()), 0);
    EXPECT_EQ(Framecopy_create(), nullptr);
}

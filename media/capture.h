// media/capture.h — colour spaces, the video standard and the capture device of the station's
// video input.
#pragma once
#include <linux/videodev2.h>
#include <sys/select.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "osa_buf.h"

// Colour-space codes of the media layer's frame buffers.
constexpr int ColorSpace_YUV420PSEMI = 0;
constexpr int ColorSpace_YUV422PSEMI = 1;
constexpr int ColorSpace_UYVY = 2;
constexpr int ColorSpace_OSD = 4;  // the attribute plane: two 4-bit blend levels a byte

int ColorSpace_getBpp(int colorSpace);                               // bits per pixel; 255 for none
int ColorSpace_getLineLength(int width, int colorSpace);             // width x bpp / 8
int ColorSpace_getFrameSize(int width, int height, int colorSpace);  // 3/2 for 4:2:0, else x 2

// The video standard of the next capture run.
struct VIDEO_STD_CONF_S {
    std::int32_t videoStd;  // 5 NTSC, 6 PAL (VideoStd_getResolution's codes)
    std::int32_t width, height;
    std::int32_t frameRate;  // frames per 1000 seconds
    std::int32_t cropX, cropY, cropWidth, cropHeight;
};
VIDEO_STD_CONF_S* VideoStd_Conf();
#define g_stVideoConf (*VideoStd_Conf())

void Init_VideoStd();          // fills g_stVideoConf from the NTSC flag when /dev/video0 opens
void SetVideoStdNtsc(int on);  // NTSC flag := on != 0
int GetVideoStdNtsc();         // 1 while the NTSC flag is set

// Record of a video channel, filled by the video module for Capture_open and Display_open.
struct VIDEO_CHN_ATTR_S {
    std::int32_t input, output, videoStd, unused, width, height, colorSpace, numBufs;
};

struct Capture_Attrs {
    int numBufs;
    int videoInput;  // carried, never applied
    int cropWidth, cropHeight, cropX, cropY;
    const char* captureDevice;
    int unused1;
    int videoStd;
    int unused2;
    int colorSpace;
    const OSA_BUF_DIMS_S* captureDimension;  // null: the standard's size
};
extern const Capture_Attrs Capture_Attrs_DM365_DEFAULT;

// One driver buffer and the frame buffer bound to it.
struct V4l2BufDesc {
    v4l2_buffer v4l2buf;
    OSA_BUFFER_S* hBuf;
    std::uint32_t used;  // 1 while the application holds it
};

struct Capture_Object;
using Capture_Handle = Capture_Object*;

Capture_Handle Capture_open(OSA_BUFTAB_S* tab, const VIDEO_CHN_ATTR_S* attr);  // null on failure
int Capture_close(Capture_Handle h);                    // 0, or -1 when a release step failed
int Capture_get(Capture_Handle h, OSA_BUFFER_S** buf);  // the next filled frame
int Capture_put(Capture_Handle h, OSA_BUFFER_S* buf);   // gives it back to the driver
// When the picture of a frame held from Capture_get was taken (the driver's monotonic time
// stamp); none for a frame not held or not stamped.
std::optional<std::chrono::steady_clock::time_point> Capture_takenAt(Capture_Handle h,
                                                                     const OSA_BUFFER_S* buf);
Capture_Handle Capture_v4l2_create(OSA_BUFTAB_S* tab, const Capture_Attrs* attrs);
int Capture_v4l2_delete(Capture_Handle h);
int Capture_v4l2_get(Capture_Handle h, OSA_BUFFER_S** buf);
int Capture_v4l2_put(Capture_Handle h, OSA_BUFFER_S* buf);

// Picture controls: kind 1 brightness (its read gives the video decoder's status byte),
// 2 contrast, 3 saturation, 4 auto gain; -1 for another kind, or when the driver refuses the
// read (errno set).
int Capture_getControl(Capture_Handle h, int kind);
int Capture_setControl(Capture_Handle h, int kind, int value);

// Waits up to 50 ms for a frame; 0 when one is ready. Keeps the capture run's presence state:
// reports video-present on the 7th ready frame with a signal, or no-video at the 40th call
// without one, each at most once a run (MEDIA_NEIGHBOURS::showVideo).
int CaptureFd_Select(Capture_Handle h, fd_set* set);

// Requests, maps, blacks and queues n driver buffers into the table (memory of the driver).
int _Z6200_v4l2DriverAlloc(int fd, int n, v4l2_buf_type type, V4l2BufDesc** descs, OSA_BUFTAB_S* tab,
                           int topOffset, int colorSpace);
// Gives the descriptor in use back to the driver with the frame buffer bound to it.
int _Z6200_v4l2Put(int fd, v4l2_buf_type type, V4l2BufDesc* descs, int n, OSA_BUFFER_S* buf);
// Takes the next frame buffer from the driver.
int _Z6200_v4l2Get(int fd, v4l2_buf_type type, bool userAlloc, V4l2BufDesc* descs, OSA_BUFFER_S** buf);
// Stops streaming (when started), unmaps the table's buffers (when mapped) and closes the device;
// -1 when a step failed.
int _Z6200_v4l2Release(int fd, v4l2_buf_type type, bool started, bool mapped, OSA_BUFTAB_S* tab,
                       const V4l2BufDesc* descs, int n, int topOffset);
int _Z6200_blackFill(OSA_BUFFER_S* buf);  // black for the buffer's colour space; 0, -1 for none

// media/display.h — the display channel: its sysfs set-up, the V4L2 video plane, the
// framebuffer displays and the attribute plane that decides, per pixel, how much of the GUI
// covers the video (levels 0 video only .. 7 GUI only).
#pragma once
#include "capture.h"
#include "osa_buf.h"

struct Display_Attrs {
    int numBufs;
    int displayType;  // 0 V4L2 video plane, 1 framebuffer (carried)
    int videoStd;     // 0: keep the channel's mode
    int videoOutput;  // 5: keep the channel's output
    const char* displayDevice;
    int unused;
    int colorSpace;
};
extern const Display_Attrs Display_Attrs_DM365_VID_DEFAULT;
extern const Display_Attrs Display_Attrs_DM365_ATTR_DEFAULT;

struct Display_Object;
using Display_Handle = Display_Object*;

// Writes the text (with its terminating zero) and checks it reads back; 0 or -1.
int _Z6200_writeSysFs(const char* path, const char* text);
// The file's first line, cut at the newline and always terminated; 0, or -1 when nothing came.
int _Z6200_readSysFs(const char* path, char* buf, int len);
// Sets (or, for output 5 and mode 0, reads back into attrs) the channel's output and mode.
int _Display_sysfsSetup(Display_Attrs* attrs, int channel);

// The V4L2 video plane ("/dev/video2" or "/dev/video3").
Display_Handle Display_open(OSA_BUFTAB_S* tab, const VIDEO_CHN_ATTR_S* attr);  // null on failure
int Display_close(Display_Handle h);                                           // 0 without a display
int Display_get(Display_Handle h, OSA_BUFFER_S** buf);                         // an empty buffer to fill
int Display_put(Display_Handle h, OSA_BUFFER_S* buf);                          // shows a filled buffer
Display_Handle Display_v4l2_create(OSA_BUFTAB_S* tab, const Display_Attrs* attrs);
int Display_v4l2_delete(Display_Handle h);

// Framebuffer displays with panning buffers.
Display_Handle Display_fbdev_create(OSA_BUFTAB_S* tab, const Display_Attrs* attrs);
int Display_fbdev_delete(Display_Handle h);
int Display_fbdev_get(Display_Handle h, OSA_BUFFER_S** buf);  // waits for the vertical sync
int Display_fbdev_put(Display_Handle h);                      // shows the next buffer
int setDisplayBuffer(Display_Handle h, int index);

// The attribute plane (/dev/fb/2). Rectangles are in panel pixels; x and width are halved to
// bytes (two pixels a byte) and everything is clipped to the plane. A fill flag of 1 first sets
// the whole plane to the level outside. Results are the flip's, -1 without the plane.
int UI_init();                                                      // creates the plane, all GUI (0x77)
int UI_deinit();                                                    // -1 when the deletion reported an error
int Set_OsdBlend(int x, int y, int w, int h, int fill, int level);  // a level outside 0..7 is 7
int Set_OsdSemiShow(int x, int y, int w, int h, int fill);          // level 3
int Set_OsdHide(int x, int y, int w, int h, int fill);              // video inside (0x00), else 0x77
int Set_OsdShow(int x, int y, int w, int h, int fill);              // GUI inside (0x77), else 0x00

// media/_Resize.h — the hardware resizer: scales a window of one contiguous frame into a window
// of another (single shot), with checks on pitch and ratio; and the continuous configuration of
// the resizer and the previewer.
#pragma once
#include "osa_buf.h"

struct Resize_Attrs {
    int values[5];  // carried; the creation does not read them
};
extern const Resize_Attrs Resize_Attrs_DEFAULT;

struct Resize_Object;
using Resize_Handle = Resize_Object*;

Resize_Handle Resize_create(const Resize_Attrs* attrs);  // single shot; null on failure
int Resize_Config(Resize_Handle h);                      // loads the driver's defaults; 0 or -1
// Mode 1 scales one field of an interlaced source (every second line); any other mode the
// whole source. Prints the failed check and returns -1 for a zero-sized destination, a line
// length that is not a multiple of 32 bytes, or more than 8x up or 1/16 down.
int Resize_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst, int mode);
int Resize_deinterlace(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst);
int Resize_422_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst);
// A 4:2:0 semi-planar source, plane by plane (its chroma two thirds into the buffer), into a
// 4:2:0 or a UYVY destination.
int Resize_420_execute(Resize_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst);
int Resize_delete(Resize_Handle h);  // 0; -1 without a resizer

// media/_Framecopy.h — rectangle copies between contiguous frames by the DMA engine.
#pragma once
#include <pthread.h>

#include "osa_buf.h"

struct Framecopy_Object {
    int fd;
    int bpp;  // bits per pixel of the configured colour space; 0 until configured
};
using Framecopy_Handle = Framecopy_Object*;

// Held around every DMA request so that requests of different threads never overlap.
pthread_mutex_t* Framecopy_DmaLock();
#define Z6200_DM365dmaLock (*Framecopy_DmaLock())

Framecopy_Handle Framecopy_create();  // null when /dev/dm365mmap cannot be opened
// 0; -1 when the colour spaces differ or are 4:2:2 semi-planar.
int Framecopy_config(Framecopy_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst);
// Copies the source's window (x, y, width x height) to the destination's x, y; 0, -1 when a
// request fails. The destination's used byte count becomes its own width x height in bytes.
int Framecopy_execute(Framecopy_Handle h, OSA_BUFFER_S* src, OSA_BUFFER_S* dst);
int Framecopy_delete(Framecopy_Handle h);  // 0, also for none

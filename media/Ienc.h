// media/Ienc.h — the still-image encoder: a JPEG encoder instance ("jpegenc") for 4:2:2
// interleaved pictures of a requested size, and the image encoder channel for the full
// captured picture of the video standard.
#pragma once
#include "image.h"
#include "osa_buf.h"

extern const IMGENC1_Params Ienc1_Params_DEFAULT;
extern const IMGENC1_DynamicParams Ienc1_DynamicParams_DEFAULT;

struct IENC_REQ_S {
    int videoStd;
    int reserved;  // -1
    int width, height;
    int colorSpace;  // the input's pixel layout: ColorSpace_UYVY
};

struct Ienc1_Object {
    Imagenc1_Handle instance;         // the JPEG encoder instance it runs on
    IMGENC1_DynamicParams dynParams;  // as applied
};
using Ienc_Handle = Ienc1_Object*;

// An encoder for the request's width x height at quality 75; null without an engine or a
// name, or when the codec refuses.
Ienc_Handle Ienc_create(Engine_Handle engine, const char* name, const IENC_REQ_S* req);
// Encodes the picture that starts at the input frame's x, y (its lines the encoder's width
// apart) into the output frame, within its size; the output's used bytes become the JPEG's
// length. 0, or -1 (also when the frame ends before the picture does).
int Ienc_process(Ienc_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
int Ienc_delete(Ienc_Handle h);  // 0, also for none
IMGENC1_Handle Ienc_getVisaHandle(Ienc_Handle h);
int Ienc_getInBufSize(Ienc_Handle h);   // sum of the minimum input sizes; -1 for none
int Ienc_getOutBufSize(Ienc_Handle h);  // sum of the minimum output sizes; -1 for none

// The channel: one encoder for the standard's full picture (720 x 480 or 720 x 576).
int TI_MPI_IENC_Open();               // 0, also when open; -1 when no encoder could be made
int TI_MPI_IENC_Close();              // 0, also when closed
Ienc_Handle TI_MPI_IENC_GetHandle();  // null while closed

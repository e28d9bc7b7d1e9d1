// media/image.h — the JPEG decoder and encoder instances of the codec engine, and the
// process-wide decoder (JpegDec_*) and snapshot encoder (JpegEnc_*).
#pragma once
#include <cstdint>

#include "imgcodec.h"
#include "osa_buf.h"

struct Imagdec1_Object {
    IMGDEC1_Handle hCodec;
    std::int32_t minNumInBufs;
    std::int32_t minInBufSize[XDM_MAX_IO_BUFFERS];
    std::int32_t minNumOutBufs;
    std::int32_t minOutBufSize[XDM_MAX_IO_BUFFERS];
    std::int32_t unused[2];
    std::uint8_t* inBuf;   // contiguous, 32-byte aligned (JpegDec_Init)
    std::uint8_t* outBuf;  // where JpegDec_start leaves the decoded picture
};
using Imagdec1_Handle = Imagdec1_Object*;

struct Imagenc1_Object {
    IMGENC1_Handle hCodec;
    std::int32_t minNumInBufs;
    std::int32_t minInBufSize[XDM_MAX_IO_BUFFERS];
    std::int32_t minNumOutBufs;
    std::int32_t minOutBufSize[XDM_MAX_IO_BUFFERS];
};
using Imagenc1_Handle = Imagenc1_Object*;

extern const IMGDEC1_Params Imagdec1_Params_DEFAULT;
extern const IMGDEC1_DynamicParams Imagdec1_DynamicParams_DEFAULT;
extern const IMGENC1_Params Imagenc1_Params_DEFAULT;
extern const IMGENC1_DynamicParams Imagenc1_DynamicParams_DEFAULT;

Imagdec1_Handle Imagdec1_create(Engine_Handle engine, const char* name, const IMGDEC1_Params* params,
                                const IMGDEC1_DynamicParams* dynParams);  // null on failure
int Imagdec1_delete(Imagdec1_Handle h);                                   // 0
// Decodes the input frame's used bytes into the output frame: its set width and height and
// used bytes (width x 2 x height) become the picture's; 0, or -1.
int Imagdec1_process(Imagdec1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out,
                     const IJPEGDEC_DynamicParams* dynParams);

Imagenc1_Handle Imagenc1_create(Engine_Handle engine, const char* name, const IMGENC1_Params* params,
                                const IMGENC1_DynamicParams* dynParams);
int Imagenc1_delete(Imagenc1_Handle h);
// Encodes the input frame (at least the codec's minimum input) into the output frame, within
// its size; its used bytes become the JPEG's length. 0, or -1.
int Imagenc1_process(Imagenc1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
int Imagenc1_getInBufSize(Imagenc1_Handle h);   // sum of the minimum input sizes; -1 for none
int Imagenc1_getOutBufSize(Imagenc1_Handle h);  // sum of the minimum output sizes; -1 for none

// The process-wide decoder; -1 while a video encoder or decoder channel is open.
int JpegDec_Init(int maxWidth, int maxHeight);
void JpegDec_DeInit();
// Decodes a JPEG file, scaled by the decoder's resize option (3 thumbnail, 6 detail page, 0
// full size): the UYVY picture in the decoder's output buffer (valid until the next decode)
// with its size through width and height; null on failure. A failed decode re-creates the
// codec instance for the next picture.
std::uint8_t* JpegDec_start(const char* path, int* width, int* height, int option);
Imagdec1_Handle JpegDec_Handle();
#define g_hDImage (JpegDec_Handle())

// The snapshot encoder: width x height UYVY in, JPEG at quality 97 out.
int JpegEnc_Init(int width, int height);
void JpegEnc_DeInit();
// The output frame gets a new contiguous block (the caller frees it with OSA_cmemFree) holding
// the JPEG, its used bytes the length; -1 (output address cleared) on failure.
int JpegEnc_start(int width, int height, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
Imagenc1_Handle JpegEnc_Handle();
#define g_hImage (JpegEnc_Handle())

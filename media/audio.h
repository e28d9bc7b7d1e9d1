// media/audio.h — an MP3 decoder instance ("mp3dec") of the codec engine for one playback
// channel of the audio engine.
#pragma once
#include <cstdint>

#include "engine.h"
#include "mp3dec.h"
#include "osa_buf.h"

struct Adec1_Object {
    AUDDEC1_Handle hCodec;
    std::int32_t sampleRate;  // reported by the last successful decode; 0 until then
    XDM_AlgBufInfo bufInfo;   // the buffers the codec needs (minimum counts and sizes)
};
using Adec1_Handle = Adec1_Object*;

extern const AUDDEC1_Params Adec1_Params_DEFAULT;  // 16-bit interleaved little-endian
extern const AUDDEC1_DynamicParams Adec1_DynamicParams_DEFAULT;

Adec1_Handle Adec1_create(Engine_Handle engine, const char* name);  // null on any failure
int Adec1_delete(Adec1_Handle h);                                   // 0
// Decodes from the in buffer's used bytes into out. On success the in buffer's used count
// becomes the bytes consumed and the out buffer's the bytes produced; 0. -1 changes nothing.
int Adec1_process(Adec1_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
int Adec1_getInBufSize(Adec1_Handle h);   // -1 for null
int Adec1_getOutBufSize(Adec1_Handle h);  // -1 for null

// media/speech.h — the G.711 speech decoder and encoder of the codec engine, for the audio
// engine's decoder channels and its recording encoder.
#pragma once
#include <cstdint>

#include "engine.h"
#include "g711.h"
#include "osa_buf.h"

// Payload types of the media layer.
constexpr int AUDIO_PT_G711A = 19;
constexpr int AUDIO_PT_G711U = 20;
constexpr int AUDIO_PT_PCM = 21;
constexpr int AUDIO_PT_MP3 = 43;

// A speech codec instance and the buffers it needs (minimum counts and sizes).
struct SDEC1_OBJ_S {
    SPHDEC1_Handle hCodec;
    XDM_AlgBufInfo bufInfo;
};
using SDEC1_HANDLE = SDEC1_OBJ_S*;

struct SENC1_OBJ_S {
    SPHENC1_Handle hCodec;
    XDM_AlgBufInfo bufInfo;
};
using SENC1_HANDLE = SENC1_OBJ_S*;

extern const SPHDEC1_Params Sdec1_Params_DEFAULT;
extern const SPHDEC1_DynamicParams Sdec1_DynamicParams_DEFAULT;
extern const SPHENC1_Params Senc1_Params_DEFAULT;  // frames of 160 samples
extern const SPHENC1_DynamicParams Senc1_DynamicParams_DEFAULT;

// A decoder / encoder for payload 19 (A-law) or 20 (mu-law); null for any other payload or
// when the engine refuses (nothing stays allocated).
SDEC1_HANDLE Sdec1_create(Engine_Handle engine, const char* name, int payload);
SENC1_HANDLE Senc1_create(Engine_Handle engine, const char* name, int payload);
// Decodes the in buffer's used bytes; the out buffer's used count becomes twice that. 0, or -1.
int Sdec1_process(SDEC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
// Encodes the in buffer's used bytes; the out buffer's used count becomes half that. 0, or -1.
int Senc1_process(SENC1_HANDLE h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
int Sdec1_delete(SDEC1_HANDLE h);  // 0
int Senc1_delete(SENC1_HANDLE h);  // 0

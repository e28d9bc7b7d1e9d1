// platform/codec/g711.h — G.711 companding (A-law and mu-law) and the speech codec instances
// "g711enc" and "g711dec" of the codec engine.
#pragma once
#include <cstdint>
#include <span>

#include "engine.h"

// One sample each way (ITU-T G.711).
std::uint8_t G711_LinearToAlaw(std::int16_t sample);
std::int16_t G711_AlawToLinear(std::uint8_t code);
std::uint8_t G711_LinearToUlaw(std::int16_t sample);
std::int16_t G711_UlawToLinear(std::uint8_t code);

// Companding laws of the speech codecs.
constexpr std::int32_t ISPEECH1_PCM_COMPAND_ALAW = 1;
constexpr std::int32_t ISPEECH1_PCM_COMPAND_ULAW = 2;

// Whole blocks: out must hold in.size() entries. False for a law other than the two above.
bool G711_Encode(std::int32_t law, std::span<const std::int16_t> in, std::span<std::uint8_t> out);
bool G711_Decode(std::int32_t law, std::span<const std::uint8_t> in, std::span<std::int16_t> out);

struct SpeechCodecObject;

// Speech encoder (16-bit little-endian samples in, one byte per sample out).
using SPHENC1_Handle = SpeechCodecObject*;
struct SPHENC1_Params {
    std::int32_t size;
    std::int32_t frameSize;      // samples per frame
    std::int32_t compandingLaw;  // ISPEECH1_PCM_COMPAND_*
};
struct SPHENC1_DynamicParams {
    std::int32_t size;
};
struct SPHENC1_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM_AlgBufInfo bufInfo;
};
struct SPHENC1_InArgs {
    std::int32_t size;
};
struct SPHENC1_OutArgs {
    std::int32_t size;
    std::int32_t extendedError;
};

// Speech decoder (one byte per sample in, 16-bit little-endian samples out).
using SPHDEC1_Handle = SpeechCodecObject*;
struct SPHDEC1_Params {
    std::int32_t size;
    std::int32_t frameSize;
    std::int32_t compandingLaw;
};
using SPHDEC1_DynamicParams = SPHENC1_DynamicParams;
using SPHDEC1_Status = SPHENC1_Status;
using SPHDEC1_InArgs = SPHENC1_InArgs;
using SPHDEC1_OutArgs = SPHENC1_OutArgs;

// Creates the codec `name` ("g711enc" / "g711dec") on an open engine; null for an unknown
// name, a closed engine or a bad law.
SPHENC1_Handle SPHENC1_create(Engine_Handle engine, const char* name, const SPHENC1_Params* params);
std::int32_t SPHENC1_control(SPHENC1_Handle h, std::int32_t cmd, const SPHENC1_DynamicParams* params,
                             SPHENC1_Status* status);  // XDM_EOK / XDM_EFAIL
// Encodes in->bufSize bytes of samples into out (at least half as large).
std::int32_t SPHENC1_process(SPHENC1_Handle h, const XDM1_SingleBufDesc* in, XDM1_SingleBufDesc* out,
                             const SPHENC1_InArgs* inArgs, SPHENC1_OutArgs* outArgs);
void SPHENC1_delete(SPHENC1_Handle h);

SPHDEC1_Handle SPHDEC1_create(Engine_Handle engine, const char* name, const SPHDEC1_Params* params);
std::int32_t SPHDEC1_control(SPHDEC1_Handle h, std::int32_t cmd, const SPHDEC1_DynamicParams* params,
                             SPHDEC1_Status* status);
// Decodes in->bufSize bytes into out (at least twice as large).
std::int32_t SPHDEC1_process(SPHDEC1_Handle h, const XDM1_SingleBufDesc* in, XDM1_SingleBufDesc* out,
                             const SPHDEC1_InArgs* inArgs, SPHDEC1_OutArgs* outArgs);
void SPHDEC1_delete(SPHDEC1_Handle h);

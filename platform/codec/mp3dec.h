// platform/codec/mp3dec.h — the audio decoder "mp3dec" of the codec engine.
//
// Each process call decodes at most one MPEG audio frame from the start of the input and
// reports the bytes it consumed (the frame plus anything before its sync) and the samples it
// produced: 16-bit interleaved stereo at kMp3OutputRate, the rate of the station's sound
// output for MP3, whatever the rate of the file. A frame cut off at the end of the input is
// left unconsumed until more data follows.
#pragma once
#include <cstdint>

#include "engine.h"

constexpr std::int32_t kMp3OutputRate = 16000;

constexpr std::int32_t IAUDIO_1P0 = 0;  // channel mode: mono
constexpr std::int32_t IAUDIO_2P0 = 1;  // channel mode: stereo
constexpr std::int32_t IAUDIO_INTERLEAVED = 1;
constexpr std::int32_t XDM_LE_16 = 2;

struct AudioDecoderObject;
using AUDDEC1_Handle = AudioDecoderObject*;

struct AUDDEC1_Params {
    std::int32_t size;
    std::int32_t outputPCMWidth;  // bits per sample; 16
    std::int32_t pcmFormat;       // channels' samples: IAUDIO_INTERLEAVED
    std::int32_t dataEndianness;  // byte order of a sample: XDM_LE_16
};
struct AUDDEC1_DynamicParams {
    std::int32_t size;
    std::int32_t downSampleSbrFlag;
};
struct AUDDEC1_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM1_SingleBufDesc data;
    std::int32_t sampleRate;
    std::int32_t channelMode;
    XDM_AlgBufInfo bufInfo;
};
struct AUDDEC1_InArgs {
    std::int32_t size;
    std::int32_t numBytes;  // valid bytes in the input buffer
    std::int32_t desc;
    std::int32_t ancData;
};
struct AUDDEC1_OutArgs {
    std::int32_t size;
    std::int32_t extendedError;
    std::int32_t bytesConsumed;
    std::int32_t numSamples;  // per channel
    std::int32_t channelMode;
    std::int32_t sampleRate;
    std::int32_t lfeFlag;
    std::int32_t dualMonoMode;
};

// Creates "mp3dec" on an open engine; null for another name, a closed engine or parameters
// other than 16-bit interleaved little-endian output.
AUDDEC1_Handle AUDDEC1_create(Engine_Handle engine, const char* name, const AUDDEC1_Params* params);
std::int32_t AUDDEC1_control(AUDDEC1_Handle h, std::int32_t cmd, const AUDDEC1_DynamicParams* params,
                             AUDDEC1_Status* status);  // XDM_EOK / XDM_EFAIL
// Decodes from in->descs[0] (inArgs->numBytes valid) into out->descs[0].
std::int32_t AUDDEC1_process(AUDDEC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const AUDDEC1_InArgs* inArgs, AUDDEC1_OutArgs* outArgs);
void AUDDEC1_delete(AUDDEC1_Handle h);

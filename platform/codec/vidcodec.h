// platform/codec/vidcodec.h — the video codecs of the codec engine: the encoders "h264enc" and
// "mpeg4enc" (VIDENC1) and the decoders "h264dec" and "mpeg4dec" (VIDDEC2), run on the host
// over libavcodec.
//
// Records follow the video interfaces in the host's layout; a codec's extension words follow
// the base record and are told apart by the record's size. The H.264 encoder takes 4:2:0
// semi-planar pictures and limits its slices to the size its extension asks (2000 bytes by
// default); the MPEG-4 encoder takes 4:2:2 interleaved (UYVY) pictures. Both write elementary
// streams with their headers in front of every key frame. The decoders give 4:2:0
// semi-planar pictures. The H.264 decoder, like the unit's, takes its stream in pieces of any
// size: a picture comes out once all its slices are decoded, and while one is incomplete the
// data-sync function is asked for more; when that has nothing, what came ends the picture.
#pragma once
#include <cstdint>

#include "engine.h"

// Frame types of the encoded frames.
constexpr std::int32_t IVIDEO_I_FRAME = 0;
constexpr std::int32_t IVIDEO_P_FRAME = 1;
constexpr std::int32_t IVIDEO_IDR_FRAME = 3;
constexpr std::int32_t IVIDEO_NA_FRAME = -1;

struct VideoCodecObject;

// Encoders.
using VIDENC1_Handle = VideoCodecObject*;
struct VIDENC1_Params {
    std::int32_t size;
    std::int32_t encodingPreset, rateControlPreset;
    std::int32_t maxHeight, maxWidth;
    std::int32_t maxFrameRate;  // frames per 1000 s
    std::int32_t maxBitRate;
    std::int32_t dataEndianness, maxInterFrameInterval;
    std::int32_t inputChromaFormat, inputContentType, reconChromaFormat;
};
static_assert(sizeof(VIDENC1_Params) == 48);

struct VIDENC1_DynamicParams {
    std::int32_t size;
    std::int32_t inputHeight, inputWidth;
    std::int32_t refFrameRate, targetFrameRate, targetBitRate;
    std::int32_t intraFrameInterval, generateHeader, captureWidth;
    std::int32_t forceFrame;  // IVIDEO_NA_FRAME: none
    std::int32_t interFrameInterval, mbDataFlag;
};
static_assert(sizeof(VIDENC1_DynamicParams) == 48);

// The H.264 encoder's records: 124 and 212 bytes on the unit.
struct IH264VENC_Params {
    VIDENC1_Params videncParams;
    std::int32_t profileIdc, levelIdc;
    std::int32_t ext[17];
};
static_assert(sizeof(IH264VENC_Params) == 124);
struct IH264VENC_DynamicParams {
    VIDENC1_DynamicParams videncDynamicParams;
    std::int32_t ext[41];  // ext[10]: the largest slice in bytes (0: no limit)
};
static_assert(sizeof(IH264VENC_DynamicParams) == 212);
constexpr int kH264SliceSizeWord = 10;

// The MPEG-4 encoder's records: 68 and 100 bytes.
struct IMP4VENC_Params {
    VIDENC1_Params videncParams;
    std::int32_t ext[5];
};
static_assert(sizeof(IMP4VENC_Params) == 68);
struct IMP4VENC_DynamicParams {
    VIDENC1_DynamicParams videncDynamicParams;
    std::int32_t ext[13];
};
static_assert(sizeof(IMP4VENC_DynamicParams) == 100);

struct VIDENC1_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM1_SingleBufDesc data;
    XDM_AlgBufInfo bufInfo;
};

struct IVIDEO1_BufDescIn {
    std::int32_t numBufs;
    std::int32_t frameWidth, frameHeight, framePitch;
    XDM1_SingleBufDesc bufDesc[3];
};

struct VIDENC1_InArgs {
    std::int32_t size;
    std::int32_t inputID, topFieldFirstFlag;
};
static_assert(sizeof(VIDENC1_InArgs) == 12);

struct VIDENC1_OutArgs {
    std::int32_t size;
    std::int32_t extendedError;
    std::int32_t bytesGenerated;
    std::int32_t encodedFrameType;
    std::int32_t inputFrameSkip;
    std::int32_t outputID;
};

// Creates the encoder `name` on an open engine; null for an unknown name or bad parameters.
VIDENC1_Handle VIDENC1_create(Engine_Handle engine, const char* name, const VIDENC1_Params* params);
// XDM_SETPARAMS applies the dynamic record; XDM_GETBUFINFO fills status->bufInfo.
std::int32_t VIDENC1_control(VIDENC1_Handle h, std::int32_t cmd, const VIDENC1_DynamicParams* params,
                             VIDENC1_Status* status);
// Encodes one picture into outBufs->descs[0]; XDM_EFAIL when it does not fit.
std::int32_t VIDENC1_process(VIDENC1_Handle h, const IVIDEO1_BufDescIn* inBufs, XDM1_BufDesc* outBufs,
                             const VIDENC1_InArgs* inArgs, VIDENC1_OutArgs* outArgs);
void VIDENC1_delete(VIDENC1_Handle h);

// Decoders.
using VIDDEC2_Handle = VideoCodecObject*;
struct VIDDEC2_Params {
    std::int32_t size;
    std::int32_t maxHeight, maxWidth, maxFrameRate, maxBitRate;
    std::int32_t dataEndianness, forceChromaFormat;
};
static_assert(sizeof(VIDDEC2_Params) == 28);
struct IH264VDEC_Params {
    VIDDEC2_Params viddecParams;
    std::int32_t ext[7];
};
static_assert(sizeof(IH264VDEC_Params) == 56);

struct VIDDEC2_DynamicParams {
    std::int32_t size;
    std::int32_t decodeHeader, displayWidth, frameSkipMode, frameOrder, newFrameFlag, mbDataFlag;
};

// The descriptor through which a decoder asks for the next stream packet.
struct XDM_DataSyncDesc {
    std::int32_t size;
    std::int32_t scatteredBlocksFlag;
    std::uint8_t* baseAddr;  // the packet
    std::int32_t numBlocks;
    std::int32_t varBlockSizesFlag;
    std::int32_t blockSizes;  // the packet's length
};
using XDM_DataSyncHandle = void*;
using XDM_DataSyncGetFxn = std::int32_t (*)(XDM_DataSyncHandle handle, XDM_DataSyncDesc* desc);

struct IH264VDEC_DynamicParams {
    VIDDEC2_DynamicParams viddecDynamicParams;
    XDM_DataSyncGetFxn getDataFxn;  // asked for more data while a picture is incomplete
    XDM_DataSyncHandle getDataHandle;
    std::uint8_t resetHDVICPeveryFrame;
};

struct VIDDEC2_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM1_SingleBufDesc data;
    std::int32_t outputHeight, outputWidth;
    XDM_AlgBufInfo bufInfo;
};

struct VIDDEC2_InArgs {
    std::int32_t size;
    std::int32_t numBytes;
    std::int32_t inputID;
};
struct IH264VDEC_InArgs {
    VIDDEC2_InArgs viddecInArgs;
    std::int32_t ext[8];  // ext[3]: the packet's length again
};
static_assert(sizeof(IH264VDEC_InArgs) == 44);

struct IVIDEO1_BufDesc {
    std::int32_t numBufs;
    std::int32_t frameWidth, frameHeight, framePitch;
    XDM1_SingleBufDesc bufDesc[3];  // bufDesc[0].buf: the picture's first luma byte
};

struct VIDDEC2_OutArgs {
    std::int32_t size;
    std::int32_t extendedError;
    std::int32_t bytesConsumed;
    std::int32_t outputID;
    IVIDEO1_BufDesc displayBufs;  // numBufs 0: no picture came out
};

VIDDEC2_Handle VIDDEC2_create(Engine_Handle engine, const char* name, const VIDDEC2_Params* params);
std::int32_t VIDDEC2_control(VIDDEC2_Handle h, std::int32_t cmd, const VIDDEC2_DynamicParams* params,
                             VIDDEC2_Status* status);
// Decodes the packet in inBufs->descs[0] (inArgs->numBytes of it), asking the data-sync
// function for more while no picture came out; the picture goes to outBufs (luma, chroma).
std::int32_t VIDDEC2_process(VIDDEC2_Handle h, const XDM1_BufDesc* inBufs, XDM1_BufDesc* outBufs,
                             const VIDDEC2_InArgs* inArgs, VIDDEC2_OutArgs* outArgs);
void VIDDEC2_delete(VIDDEC2_Handle h);

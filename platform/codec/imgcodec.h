// platform/codec/imgcodec.h — the image codecs of the codec engine: the JPEG decoder
// "jpegdec" (IMGDEC1) and the JPEG encoder "jpegenc" (IMGENC1).
//
// Records follow the image interfaces in the host's layout; the JPEG codecs' extension fields
// follow the base records. The decoder gives 4:2:2 interleaved (UYVY) pictures, scaled by the
// resize option of its dynamic parameters; the encoder takes 4:2:2 interleaved pictures and
// writes baseline JPEG with 4:2:2 sampling.
#pragma once
#include <cstdint>

#include "engine.h"

// Chroma formats of the image interfaces.
constexpr std::int32_t XDM_YUV_420P = 1;
constexpr std::int32_t XDM_YUV_422P = 2;
constexpr std::int32_t XDM_YUV_422ILE = 4;  // 4:2:2 interleaved: UYVY
constexpr std::int32_t XDM_YUV_444P = 5;
constexpr std::int32_t XDM_YUV_420SP = 9;
constexpr std::int32_t XDM_BYTE = 1;  // data endianness: a byte stream

struct ImageCodecObject;

// Decoder.
using IMGDEC1_Handle = ImageCodecObject*;
struct IMGDEC1_Params {
    std::int32_t size;
    std::int32_t maxHeight, maxWidth, maxScans;
    std::int32_t dataEndianness;
    std::int32_t forceChromaFormat;  // of the pictures given: XDM_YUV_422ILE
};
struct IJPEGDEC_Params {
    IMGDEC1_Params imgdecParams;
    std::int32_t progressiveDecFlag, outImgRes;
};
struct IMGDEC1_DynamicParams {
    std::int32_t size;
    std::int32_t numAU, decodeHeader, displayWidth;
};
struct IJPEGDEC_DynamicParams {
    IMGDEC1_DynamicParams imgdecDynamicParams;
    std::int16_t disableEOI;
    std::int32_t resizeOption;  // the scale of the pictures given (JpegResizeOptionScale)
    std::int16_t subRegionUpLeftX, subRegionUpLeftY, subRegionDownRightX, subRegionDownRightY, rotation;
};
struct IMGDEC1_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM1_SingleBufDesc data;
    std::int32_t outputHeight, outputWidth;  // of the last picture given
    std::int32_t imageWidth, outputChromaFormat, totalAU, totalScan;
    XDM_AlgBufInfo bufInfo;
};
struct IJPEGDEC_Status {
    IMGDEC1_Status imgdecStatus;
    std::int32_t decodedChromaFormat;  // of the last JPEG: XDM_YUV_420P, XDM_YUV_422P or XDM_YUV_444P
};
struct IMGDEC1_InArgs {
    std::int32_t size;
    std::int32_t numBytes;  // bytes of JPEG in the input buffer
};
struct IJPEGDEC_InArgs {
    IMGDEC1_InArgs imgdecInArgs;
    std::uint8_t* ringBufStart;
    std::int32_t ringBufSize;
};
struct IMGDEC1_OutArgs {
    std::int32_t size;
    std::int32_t extendedError, bytesConsumed, currentAU, currentScan;
};

// Creates "jpegdec" on an open engine; null for another name, a closed engine, a maximum size
// below 1 or a chroma format other than XDM_YUV_422ILE.
IMGDEC1_Handle IMGDEC1_create(Engine_Handle engine, const char* name, const IMGDEC1_Params* params);
// XDM_SETPARAMS (an IJPEGDEC_DynamicParams when its size says so), XDM_GETSTATUS and
// XDM_GETBUFINFO (status an IJPEGDEC_Status when its size says so); XDM_EOK / XDM_EFAIL.
std::int32_t IMGDEC1_control(IMGDEC1_Handle h, std::int32_t cmd, const IMGDEC1_DynamicParams* params,
                             IMGDEC1_Status* status);
// Decodes inArgs->numBytes bytes of in->descs[0] into out->descs[0]; XDM_EFAIL for damaged data,
// a sampling other than 4:2:0, 4:2:2 and 4:4:4, or a picture beyond the maximum size.
std::int32_t IMGDEC1_process(IMGDEC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const IMGDEC1_InArgs* inArgs, IMGDEC1_OutArgs* outArgs);
void IMGDEC1_delete(IMGDEC1_Handle h);

// Encoder.
using IMGENC1_Handle = ImageCodecObject*;
struct IMGENC1_Params {
    std::int32_t size;
    std::int32_t maxHeight, maxWidth, maxScans;
    std::int32_t dataEndianness;
    std::int32_t forceChromaFormat;  // sampling of the JPEG written
};
struct IJPEGENC_Params {
    IMGENC1_Params imgencParams;
    std::int32_t halfBufCB, halfBufCBarg;
};
struct IMGENC1_DynamicParams {
    std::int32_t size;
    std::int32_t numAU;
    std::int32_t inputChromaFormat;  // the input's pixel layout: XDM_YUV_422ILE
    std::int32_t inputHeight, inputWidth, captureWidth;
    std::int32_t generateHeader;
    std::int32_t qValue;  // 1..100
};
struct IJPEGENC_DynamicParams {
    IMGENC1_DynamicParams imgencDynamicParams;
    std::int16_t rstInterval, disableEOI, rotation;
    std::int32_t customQ;
};
struct IMGENC1_Status {
    std::int32_t size;
    std::int32_t extendedError;
    XDM1_SingleBufDesc data;
    std::int32_t totalAU;
    XDM_AlgBufInfo bufInfo;
};
struct IMGENC1_InArgs {
    std::int32_t size;
};
struct IJPEGENC_InArgs {
    IMGENC1_InArgs imgencInArgs;
    std::uint8_t* ringBufStart;
    std::int32_t ringBufSize;
    std::int16_t insertCommentMarker, appDataType, commentSegLen;
};
struct IMGENC1_OutArgs {
    std::int32_t size;
    std::int32_t extendedError;
    std::int32_t bytesGenerated;
    std::int32_t currentAU;
};

// Creates "jpegenc" on an open engine; null for another name, a closed engine or a maximum
// size below 1.
IMGENC1_Handle IMGENC1_create(Engine_Handle engine, const char* name, const IMGENC1_Params* params);
// XDM_SETPARAMS (input 4:2:2 interleaved within the maximum size, quality 1..100),
// XDM_GETSTATUS, XDM_GETBUFINFO; XDM_EOK / XDM_EFAIL.
std::int32_t IMGENC1_control(IMGENC1_Handle h, std::int32_t cmd, const IMGENC1_DynamicParams* params,
                             IMGENC1_Status* status);
// Encodes the picture of the dynamic parameters from in->descs[0] into out->descs[0];
// outArgs->bytesGenerated is the JPEG's length.
std::int32_t IMGENC1_process(IMGENC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const IMGENC1_InArgs* inArgs, IMGENC1_OutArgs* outArgs);
void IMGENC1_delete(IMGENC1_Handle h);

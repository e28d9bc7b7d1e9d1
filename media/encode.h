// media/encode.h — the video encoder instance ("h264enc", "mpeg4enc"), the packetiser that
// cuts an encoded frame into stream packets, the stream header functions, the encoder channel
// and its file test.
#pragma once
#include <cstdint>

#include "osa_buf.h"
#include "vidcodec.h"

constexpr int VIDEO_CODEC_H264 = 0;
constexpr int VIDEO_CODEC_MPEG4 = 2;

struct VIDEO_CODEC_REQ_S {
    int videoStd;  // 5 NTSC, 6 PAL
    int width, height;
    int codec;  // VIDEO_CODEC_H264 or VIDEO_CODEC_MPEG4
};

struct VideoEnc_Object {
    VIDENC1_Handle hCodec;
    int codec;  // 0 H.264, 1 MPEG-4
    IH264VENC_Params h264Params;
    IH264VENC_DynamicParams h264Dyn;
    IMP4VENC_Params mp4Params;
    IMP4VENC_DynamicParams mp4Dyn;
    VIDENC1_Status status;
};
using VideoEnc_Handle = VideoEnc_Object*;

VideoEnc_Handle Video_EncCreate(Engine_Handle engine, const VIDEO_CODEC_REQ_S* req);  // null on failure
int Video_EncSetDynamicParams(VideoEnc_Handle h);                                     // 0 / -1
// Encodes the input frame (UYVY or 4:2:0 semi-planar) into the output frame: its used bytes and
// frame type (3 IDR) are set. 0 / -1.
int Video_EncRun(VideoEnc_Handle h, OSA_BUFFER_S* in, OSA_BUFFER_S* out);
int Video_EncForceFrame(VideoEnc_Handle h, int frameType);  // types 0..3 are applied; 0 / -1
int Video_EncDelete(VideoEnc_Handle h);                     // 0; -1 for none
int Video_EncGetInBufSize(VideoEnc_Handle h);
int Video_EncGetOutBufSize(VideoEnc_Handle h);

// The encoder thread's rules: frames 5, 10 .. 55 are forced to IDR; time stamps step by
// 90,000,000 / frame rate (frames per 1000 s).
bool Video_EncForcesIdr(int frameNumber);
int Video_EncTimeStampStep(int frameRate);
// The length of the stream packet that starts at pos: what is left when that is at most 2,048
// bytes, else at most 2,048 bytes ending before a 4-byte start code (2,048 without one).
int Video_EncChunkLength(const std::uint8_t* data, int pos, int used);
// Cuts the encoded frame into chunks of at most 2,048 bytes ending before a 4-byte start code
// (an IDR frame's first 128 bytes are a chunk of their own). A stretch without a start code is
// cut at 2,048 bytes; the 16th chunk takes what is left.
void Video_EncPacketise(OSA_BUFFER_S* frame);

// Stream headers: H.264 sequence and picture parameter sets, MPEG-4 visual object sequence and
// video object layer headers, kept from an encoded frame and put in front of later ones.
void TI_MPI_GET_H264_SPS(const std::uint8_t* data, int length);
void TI_MPI_GET_MEPG4_VOL(const std::uint8_t* data, int length);
// Puts the kept headers in front of the frame; the buffer must have room for them.
void TI_MPI_ADD_H264_SPS(std::uint8_t* data, int* length);
void TI_MPI_ADD_MEPG4_VOL(std::uint8_t* data, int* length);
// 0 when the data starts with a sequence set / a visual object header; -1 (also for data too
// short to tell).
int TI_MPI_CHK_H264_SPS(const std::uint8_t* data, int length);
int TI_MPI_CHK_MEPG4_VOL(const std::uint8_t* data, int length);
// By the picture's colour space: 2 (UYVY) MPEG-4, 0 (4:2:0) H.264.
void TI_MPI_GET_HEADER(const std::uint8_t* data, int length);
void TI_MPI_ADD_HEADER(std::uint8_t* data, int* length);
int TI_MPI_CHK_HEADER(const std::uint8_t* data, int length);  // -1 for another colour space

// The encoder channel (bit VIDEO_MODULE_VENC): an encoder of the picture's colour space (UYVY:
// MPEG-4) for 640 x 480, with 3 encoded frames out. The encoder thread takes the full frames of
// the VI frame table (captured ones, scaled by the held resizer, and those of
// TI_MPI_VI_PutFrame), so the video input is open first and closed last.
struct VENC_STREAM_S {
    std::uint8_t* data;
    std::int32_t used;
    std::int32_t timeStamp;
    std::int32_t zero;
    std::int32_t frameType;
    std::int32_t numChunks;
    std::int32_t chunkLen[OSA_BUF_CHUNK_MAX];
};
int TI_MPI_VENC_Open();   // 0 / -1
int TI_MPI_VENC_Close();  // 0
// Starts the capture-to-buffer and the encoder threads; 0 / -1 (also while the channel is closed).
int TI_MPI_VENC_Start();
int TI_MPI_VENC_Stop();  // stops and joins them, the encoder first; 0
// The next encoded frame (waits up to 100 ms); 0 / -1. The data stays valid until three more
// frames were encoded.
int TI_MPI_VENC_GetStream(VENC_STREAM_S* stream);

// Encodes the 640 x 480 4:2:0 semi-planar frames of "H264ENC_IN" (working directory) with the
// channel's encoder into "H264ENC_OUT". 0; -1 without the input, while the channel is open, or
// when a frame fails.
int Video_EncodeFileTest();

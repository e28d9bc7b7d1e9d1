// media/decode.h — the video decoder instance ("h264dec", "mpeg4dec"), the decoder channel
// with its workers, decoded video on the display window, and the decoder file tests.
#pragma once
#include <atomic>
#include <cstdint>

#include "encode.h"
#include "osa_buf.h"
#include "vidcodec.h"

struct VideoDec_Object {
    VIDDEC2_Handle hCodec;
    int codec;  // 0 H.264, 1 MPEG-4
    IH264VDEC_Params params;
    IH264VDEC_DynamicParams dyn;
    VIDDEC2_Status status;
};
using VideoDec_Handle = VideoDec_Object*;

// The request's codec is VIDEO_CODEC_H264 or VIDEO_CODEC_MPEG4; null on failure.
VideoDec_Handle Video_DecCreate(Engine_Handle engine, const VIDEO_CODEC_REQ_S* req);
int Video_DecSetDynamicParams(VideoDec_Handle h);  // 0 / -1
// Decodes one stream packet (its used bytes) into the 4:2:0 semi-planar output frame, whose
// dimensions become the picture's place in it. 0 / -1.
int Video_DecProcess(VideoDec_Handle h, OSA_BUFFER_S* packet, OSA_BUFFER_S* out);
int Video_DecDelete(VideoDec_Handle h);  // 0; -1 for none
int Vdec_getInBufSize(VideoDec_Handle h);
int Vdec_getOutBufSize(VideoDec_Handle h);
// Where a picture starting `offset` bytes into a frame of that pitch lies.
OSA_BUF_DIMS_S Video_DecPlacement(int offset, int pitch, int bytesPerPixel, int width, int height);

// Asked by the H.264 decoder for the next stream packet; defined by the decoder channel.
std::int32_t dataSyncPutData(XDM_DataSyncHandle handle, XDM_DataSyncDesc* desc);

// The decoder channel (bit VIDEO_MODULE_VDEC): an H.264 decoder for the 640 x 480 picture, 24
// stream packets of up to 2,048 bytes in, 3 decoded frames out.
int TI_MPI_VDEC_Open();   // 0 / -1
int TI_MPI_VDEC_Close();  // 0
// Queues one packet once the stream's first packet started with its header; later packets of
// a stream that did not are dropped.
void TI_MPI_VDEC_SendStream(const std::uint8_t* data, int length);
int TI_MPI_VDEC_PutStream(const std::uint8_t* data, int length);  // waits up to 100 ms; 0 / -1
// Gives the held packet back and takes the next one (waits up to 100 ms); 0 / -1.
int TI_MPI_VDEC_GetStream(std::uint8_t** data, int* length);
VideoDec_Handle TI_MPI_VDEC_GetDecoder();  // null while the channel is closed

// The decoder slot's worker: every queued packet decoded into a free output frame, queued full
// when a picture came out.
void video_TskVdec2Buf(const std::atomic<int>& stop);
// The display slot's worker for decoded video: each picture (4:2:0) converted and scaled by the
// resizer into the display window.
void video_TskVdecBuf2Vo(const std::atomic<int>& stop);

// Decoded video on the display window: the resizer held, the decoder channel and the video plane
// opened, both workers started. 0; -1 when a step fails (what it did is undone) or while the
// video plane or the decoder channel is already open.
int Video_DecodeShowStart();
int Video_DecodeShowStop();  // 0; nothing when no decoded video is shown

// The attribute plane without the fill (video visible / GUI opaque inside), and the geometry.
int Video_OsdHideRect(int x, int y, int w, int h);
int Video_OsdShowRect(int x, int y, int w, int h);
void Video_SetWindow(int x, int y, int w, int h);

// Shows the H.264 file "hisi.h264" of the working directory in a 352 x 288 window at 96, 48,
// one packet every 20 ms. 0, or -1 without the file or when the decoded video cannot start.
int Video_DecodeFileTest();
void Video_DecodeFileTest_Stop();  // the window back to GUI, the resizer and the decoded video released
// Decodes the first picture of "H264ENC_640x480_00" (at most 460,800 bytes, handed to the
// decoder in packets) and writes it, 640 x 480 4:2:0 semi-planar, to "H264DEC_OUT". 0, or -1
// without the file, while the decoder channel is open, or when no picture came out.
int Video_DecodeFrameTest();

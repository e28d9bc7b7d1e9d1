// media/sound.h — the audio engine: sound device, codecs and buffer tables joined by tasks.
//
// One audio input, one audio output, one speech encoder and two decoder channels whose
// blocks a mixer task writes to the output. Every queue wait is bounded by 100 ms so that a
// task notices its stop flag.
#pragma once
#include <cstdint>
#include <span>

#include "sound_oss.h"
#include "speech.h"

// Errors, 0xA0mm00nn: mm the module, nn the reason.
constexpr int AUDIO_ERR_AI_NULL_ATTR = static_cast<int>(0xA0010001);
constexpr int AUDIO_ERR_AI_BUFTAB = static_cast<int>(0xA0010005);
constexpr int AUDIO_ERR_AI_DEVICE = static_cast<int>(0xA0010006);
constexpr int AUDIO_ERR_AO_NULL_ATTR = static_cast<int>(0xA0020001);
constexpr int AUDIO_ERR_AO_DEVICE = static_cast<int>(0xA0020005);
constexpr int AUDIO_ERR_ADEC_CHANNEL = static_cast<int>(0xA0040002);
constexpr int AUDIO_ERR_ADEC_OPEN = static_cast<int>(0xA0040003);
constexpr int AUDIO_ERR_ADEC_NOT_OPEN = static_cast<int>(0xA0040004);
constexpr int AUDIO_ERR_ADEC_PAYLOAD = static_cast<int>(0xA0040005);

struct CODEC_ATTRS_S {
    std::int32_t iPayloadType;
    std::int32_t iBufCount;
};

// Output task types.
enum AUDIO_PREVIEW_TYPE_E : int {
    AUDIO_PREVIEW_AI_TO_AO = 0,     // microphone to loudspeaker
    AUDIO_PREVIEW_ADEC_TO_AO = 1,   // the single legacy decoder (not built: refused)
    AUDIO_PREVIEW_ADEC1_TO_AO = 2,  // mixer of decoder channels 0 and 1
};

struct AUDIO_STREAM_S {
    std::uint8_t* pStream;
    std::int32_t u32Len;
    std::uint64_t u64TimeStamp;
    std::int32_t iBufId;  // encoder streams: the buffer to give back
};

int TI_MPI_AO_Open(SOUND_ATTRS_S* attrs);  // 0, AUDIO_ERR_AO_*
int TI_MPI_AO_Close();
int TI_MPI_AI_Open(SOUND_ATTRS_S* attrs);  // 0, AUDIO_ERR_AI_*
int TI_MPI_AI_Close();
int TI_MPI_AENC_Open(const CODEC_ATTRS_S* attrs);  // payload 19 or 20; 0 or -1
int TI_MPI_AENC_Close(int payload);
// Decoder channel 0 or 1 for payload 19, 20, 21 or 43: 0, -1, AUDIO_ERR_ADEC_*.
int TI_MPI_ADEC_Open1(const CODEC_ATTRS_S* attrs, int channel);
int TI_MPI_ADEC_Close1(int channel);

int TI_MPI_AO_Start(int type);  // 0, the thread error, or -1 for another type
int TI_MPI_AO_Stop(int type);
int TI_MPI_AENC_Start();  // input task and encoder task
int TI_MPI_AENC_Stop();

// Decodes the whole blocks of the stream into the channel's table (the rest waits for the
// next call). 0; -2 when no free buffer came within 100 ms: the stream then holds what was
// not taken (its length shortened), to be sent again; the decoder's error when a block could
// not be decoded (that block is dropped and the stream's length set to 0).
int TI_MPI_ADEC_SendStream(AUDIO_STREAM_S* stream, int channel);
// The next encoded frame (100 ms wait); 0, or -1. Give it back with ReleaseStream.
int TI_MPI_AENC_GetStream(AUDIO_STREAM_S* stream);
int TI_MPI_AENC_ReleaseStream(AUDIO_STREAM_S* stream);
// 0 when no output is open or all decoded sound has been written and has left the device, -2
// while a decoded block waits for the mixer or sound is queued, -1 when the query fails.
int TI_MPI_AO_QueryDrained();

// The mixer's step: each sample of channel 1's block becomes half of channel 0's sample plus
// half of its own, each halved toward zero (channel 0 counts as silence past its end).
void Audio_MixBlock(std::span<const std::int16_t> channel0, std::span<std::int16_t> channel1);

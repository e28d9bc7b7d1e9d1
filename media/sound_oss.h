// media/sound_oss.h — the OSS sound device (/dev/dsp, /dev/mixer) under the audio engine.
#pragma once
#include <cstdint>

// Attributes of a sound device, filled by the media interface's open wrappers.
struct SOUND_ATTRS_S {
    std::int32_t iSampleRate;  // Hz
    std::int32_t iChannels;    // interleaved channels of the sample stream (1 or 2)
    std::int32_t iLeftVolume;  // mixer volume 0..100
    std::int32_t iRightVolume;
    std::int32_t iMode;   // 0 output, 1 input, 2 both
    std::int32_t iInput;  // 0 microphone, other line in
    std::int32_t iStd;
};

struct SOUND_OBJ_S {
    std::int32_t iStd;
    std::int32_t iFd;  // /dev/dsp
    std::int32_t iSampleRate;
    std::int32_t iChannels;
};
using SOUND_HANDLE = SOUND_OBJ_S*;

// Opens and configures the device for the attributes; null on any refusal (nothing left open).
SOUND_HANDLE Sound_oss_Create(const SOUND_ATTRS_S* attrs);
// Drops pending output and closes; 0 (also for null).
int Sound_oss_Delete(SOUND_HANDLE h);
// One read / write on the device: the system call's result (-1 for a null handle).
int Sound_oss_Read(SOUND_HANDLE h, void* buf, int size);
int Sound_oss_Write(SOUND_HANDLE h, const void* data, int len);
// Sets the output volume of whatever plays; 0, or -1.
int Sound_oss_SetVolume(const SOUND_ATTRS_S* attrs);
// 0 when every output fragment is free, -2 while sound is queued, -1 when the query fails.
int Sound_oss_QueryDrained(SOUND_HANDLE h);
// 8 <-> 16 kHz: `out` of Upsample2x (2 * count samples) may overlay `in`; the last sample of a
// block is carried into the next one (reset by Sound_oss_Create).
void Sound_oss_Upsample2x(std::int16_t* out, const std::int16_t* in, int count);
void Sound_oss_Downsample2x(std::int16_t* out, const std::int16_t* in, int count);

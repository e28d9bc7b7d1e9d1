// media/mediainterface.h — the media layer's face towards the application: start-up, the
// audio module handles, tone and sound playback, voice recording, sound file play times and
// the media timers.
#pragma once
#include <cstdint>
#include <cstdio>

#include "sound.h"

// Play priorities: a sound replaces the one that plays only with a strictly greater one;
// PLAY_PRIO_NONE sounds are not arbitrated (they start only when nothing plays).
constexpr int PLAY_PRIO_NONE = 0;
constexpr int PLAY_PRIO_TOUCH = 1;
constexpr int PLAY_PRIO_SNAPSHOT = 2;
constexpr int PLAY_PRIO_PREVIEW = 4;
constexpr int PLAY_PRIO_ALARMCLOCK = 5;
constexpr int PLAY_PRIO_SECONDCALL = 6;
constexpr int PLAY_PRIO_RING = 7;
constexpr int PLAY_PRIO_ALARM = 8;

// Start-up and shut-down.
int ABS_Media_Init();  // the media mutexes, play channels and codec system; 0, or -1
void ABS_Media_DeInit();
int Media_SystemInit();  // opens the codec engine; 0, or -1
void Media_SystemExit();

// Audio module handles: each module is opened at most once (0 also when it already is).
// Volume levels: 0..5 the ring table, 11..15 the configured talk volume, others count as 1.
int ABS_Audio_AO_Open(int payload, int volumeLevel);
int ABS_Audio_AO_Close();
int ABS_Audio_AI_Open(int payload);
int ABS_Audio_AI_Close();
int ABS_Audio_AENC_Open(int payload);
int ABS_Audio_AENC_Close();
int ABS_Audio_AO_Start(int taskType);               // 0, or -1
int ABS_Audio_AO_Stop(int taskType);                // 0, or -1
int ABS_Audio_ADEC_Open(int payload, int channel);  // payload 19, 21 or 43; the engine's result or -1
int ABS_Audio_ADEC_Close(int channel);              // 0, or -1

// Media timers: one-shot, in 100 ms ticks, on the timer list's thread. The callback gets
// (id, pointer to a copy of value, 4).
using ABS_TIMER_CALLBACK = int (*)(int id, void* data, int len);
int ABS_Timer_Init();                                            // 0, or -1
int ABS_Timer_Set(int ticks, int value, ABS_TIMER_CALLBACK cb);  // the timer id, or -1
int ABS_Timer_Kill(int id);                                      // 0, or -1

// Tone and sound playback on channel 0. Kinds by name: ".mp3", ".wav", anything else raw
// G.711 A-law. 0 (the channel) when the sound started, -3 when its priority is not above the
// one that plays, -1 otherwise.
int play_audio(const char* path, int repeat, int priority, int volumeLevel);
int play_audio_once(const char* path, int priority, int volumeLevel);
int play_audio_loop(const char* path, int priority, int volumeLevel);
// Stops the channel when it plays a sound of that priority; 0, or -1.
int play_audio_stop(int channel, int priority);
int GetPlayAudioPriority();                 // the priority of the sound that plays; 0 when none
int GetPlayChannel();                       // -1 none in use, 0 or 1 that channel, 2 both
int CheckIfhaveAudioPlay();                 // stops whatever plays; 0
int AllocPlayChannel();                     // the channel marked in use, or -1
int FreePlayChannel(int channel);           // 0, or -1
int SetAudioVolume(int volumeLevel);        // the mixer's result, or -1 when nothing plays
void* ABS_Audio_PlaySampleFile(void* arg);  // the playback thread
void SelfStopAudio(int channel);            // ends the channel's sound from another thread

// Voice recording (raw G.711 A-law, 16,000 bytes a second) and the audio loopback.
int Audio_record_start(const char* path);    // 0, or -1
int Audio_record_stop();                     // 0
void ABS_Audio_RecordFile(std::FILE* file);  // the recording thread; closes the file
int IsAudioRecording();
int Audio_loopback_start();
int Audio_loopback_stop();

// Play times in milliseconds, from the name and size (and an MP3's first frame); -1 when the
// file cannot be read or is of no known kind.
int CheckFilePlayTime(const char* path);
int GetFileLen(const char* path);
int GetMp3FilePlayTime(const char* path, int size);

// Defined by the application shell: tells the windows that a sound of theirs ended
// (MSG_STOPAUDIO_NOTIFY), and whether an SD card is in.
void BroadcastStopAudioNotify(int value);
int IsSDCardInserted();
// Defined by the call transport: tells the call thread that the loudspeaker is free.
void NotifyCallThrSpkBeenClosed();

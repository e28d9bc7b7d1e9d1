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
// one that plays, -1 otherwise (also while the loopback owns the loudspeaker).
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
// The loopback stops what plays and owns the loudspeaker until it is stopped.
int Audio_loopback_start();
int Audio_loopback_stop();

// Play times in milliseconds, from the name and size (and an MP3's first frame); -1 when the
// file cannot be read or is of no known kind.
int CheckFilePlayTime(const char* path);
int GetFileLen(const char* path);
int GetMp3FilePlayTime(const char* path, int size);

// What the media tell the layers above them, which hand it over once at start-up, before the
// media's threads run (ABS_Media_SetNeighbours). Until then nothing is told, and the SD card
// counts as out.
struct MEDIA_NEIGHBOURS {
    // The shell: a sound of the windows ended (MSG_STOPAUDIO_NOTIFY).
    void (*stopAudioNotify)(int value) = [](int) {};
    int (*isSDCardInserted)() = [] { return 0; };  // the shell: 1 while an SD card is in
    void (*speakerClosed)() = [] {};               // the call thread: the loudspeaker is free
    // The call thread: once per capture run, whether the door video is present (CaptureFd_Select).
    void (*showVideo)(int on) = [](int) {};
};
void ABS_Media_SetNeighbours(const MEDIA_NEIGHBOURS& neighbours);

// Video module handles: each module is opened at most once (0 also when it already is); the
// callee's error is passed up. The resizer is a counted hold: every open takes one.
int ABS_Video_VI_Open();
int ABS_Video_VI_Close();
int ABS_Video_Vo_Open();
int ABS_Video_Vo_Close();
int ABS_Video_VRsz_Open();      // 0, or -1
int ABS_Video_VRsz_Close();     // 0
int ABS_Video_GetModuleBits();  // VI 0x01, VO 0x02, live video shown 0x04, resizer held 0x10

// Picture controls of the captured video: kind 1 brightness, 2 contrast (stepped one unit at a
// time from the level set before), 3 saturation, 4 the input's fourth control; level 0..9.
int SetVideoPictureLevel(int kind, int level);  // 0, or -1 for a kind or level out of range
int SetVideoPictureDefault();                   // contrast and saturation level 5

// Live video. osdMode -1 also makes the window transparent in the attribute plane.
int Start_videoShow(int x, int y, int width, int height, int osdMode);  // 0, -2 when it runs, -1
int Start_videoOff(int restoreOsd);  // 0; restoreOsd non-zero makes the whole screen GUI again
void SwitchVideoFullScreen();        // between the call window and full screen while shown
int GetVideoFullScreen();
void SetVideoFullScreen(int value);
int ShowOsdRect(int x, int y, int width, int height);  // GUI opaque inside; 0
int HideOsdRect(int x, int y, int width, int height);  // video visible inside; 0

// Snapshots of the live video as JPEG files, each of a picture taken after it was asked for.
// The callback gets 2 (file written) or 3 (failed), the request's iNoFreeze flag and path.
constexpr int SNAP_RESULT_WRITTEN = 2;
constexpr int SNAP_RESULT_FAILED = 3;
using SNAP_CALLBACK = int (*)(int result, int iNoFreeze, const char* path);
// 0 when the snapshot thread started; -1 while one is in progress or without a thread.
int snappic(int width, int height, int iNoFreeze, const char* path, SNAP_CALLBACK callback);
int GetSnapResult();
void SetSnapResult(int value);
int GetSnapCount();  // snapshot requests accepted since start
// Waits until no snapshot is under way: 1. A written one is busy until its callback has
// returned, after the callback told of its end: whoever heard that from it waits here before
// asking for the next, which would be refused. A snapshot that has not ended within limitMs
// (longer than a working one takes, its file's write on a busy card included) is said on the
// console, and 0 returned. Never from a callback.
constexpr int SNAP_OVER_WAIT_MS = 10000;
int WaitSnapshotOver(int limitMs = SNAP_OVER_WAIT_MS);
// The live picture is another caller's from now on: a snapshot asked for before that has no
// picture yet fails rather than take one of the new caller.
void LivePictureChangesHands();

// Still pictures on the video plane (the screen saver).
int Jpeg2Screen_DriveOpen();   // 0; -1 when open, while a video channel is open, or on failure
int Jpeg2Screen_DriveClose();  // 0; -1 when not open
int Jpeg2Screen_Execute(const char* path, int screenWidth, int screenHeight);  // 0 shown, -1
// 1 and the size of a baseline JPEG file's frame; 0 (and 0 x 0) when it has none.
int GetJPEGSize(const char* path, int* width, int* height);
// The same on bytes already read; what the fuzzer drives.
int GetJPEGSizeFromMemory(const unsigned char* data, int len, int* width, int* height);
int IsJpegSizeListed(int width, int height);  // 1 for a size the screen saver accepts
int GetJpegMaxWidth();                        // 2048
int GetJpegMaxHeight();                       // 1600
int GetJpegMinWidth();                        // 64
int GetJpegMinHeight();                       // 64

// src/Logic/call_pending.h — what the call logic calls in subsystems that this build does not
// link yet: the media layer's tones, live video, snapshots and display, the status bar and the
// GUI's notify call.
//
// Each is a weak reference under the name and signature its owner gives it. Once the owner's
// library is linked the call goes through unchanged; until then CallIfPresent skips it and
// gives the zero of its result type. Replace a group with its owner's header when it lands.
#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

#define VALLORN_PENDING __attribute__((weak))

// Media layer: tones and sound playback (mediainterface).
int play_audio_once(const char* path, int priority, int volumeLevel) VALLORN_PENDING;
int play_audio_loop(const char* path, int priority, int volumeLevel) VALLORN_PENDING;
int play_audio_stop(int channel, int priority) VALLORN_PENDING;
int GetPlayAudioPriority() VALLORN_PENDING;
int GetPlayChannel() VALLORN_PENDING;
int SetAudioVolume(int volumeLevel) VALLORN_PENDING;
int CheckFilePlayTime(const char* path) VALLORN_PENDING;  // milliseconds; -1 unreadable

// Media layer: live video, snapshots, the attribute plane and the video output.
using SNAP_CALLBACK = int (*)(int result, int iNoFreeze, const char* path);
int Start_videoShow(int x, int y, int width, int height, int mode) VALLORN_PENDING;
int Start_videoOff(int mode) VALLORN_PENDING;
void SetVideoFullScreen(int value) VALLORN_PENDING;
int GetVideoFullScreen() VALLORN_PENDING;
void SwitchVideoFullScreen() VALLORN_PENDING;
int HideOsdRect(int x, int y, int width, int height) VALLORN_PENDING;
int Set_OsdShow(int x, int y, int width, int height, int level) VALLORN_PENDING;
int SetVideoPictureLevel(int item, int level) VALLORN_PENDING;
int snappic(int width, int height, int iNoFreeze, const char* path, SNAP_CALLBACK callback) VALLORN_PENDING;
void TI_MPI_VO_Freeze() VALLORN_PENDING;
void TI_MPI_VO_Unfreeze() VALLORN_PENDING;
int TI_MPI_VO_IsFrozen() VALLORN_PENDING;

// Application shell: the status bar.
int SetSTBusy(int on) VALLORN_PENDING;
int GetSTMuteStatus() VALLORN_PENDING;
int GetSTMicStatus() VALLORN_PENDING;
int GetSTUnlockStatus() VALLORN_PENDING;
std::uintptr_t GetSTBarWnd() VALLORN_PENDING;  // g_STBarWnd; 0 until the status bar exists

// GUI: posts a message to a window without waiting.
int SendNotifyMessage(std::uintptr_t hwnd, int msg, std::uintptr_t wParam,
                      std::intptr_t lParam) VALLORN_PENDING;

template <typename R, typename... P, typename... A>
R CallIfPresent(R (*fn)(P...), A&&... args) {
    if (fn == nullptr) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return fn(std::forward<A>(args)...);
}
